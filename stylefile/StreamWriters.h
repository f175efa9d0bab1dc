#pragma once
// The stream writers of the compile: each creates one stream in a storage of
// the compound file being planned (cfb::Storage), gives it its content,
// commits and releases it, so that at most one stream is open.
// They return 1 for success and 0 for failure; when `error` is given, a
// failure also leaves there what failed and why.
//
// The process-wide name conversion buffer of AnsiToWide serves one compile
// at a time on the user-interface thread.

#include "cfb/Storage.h"
#include "stylefile/ComponentFile.h"

#include <cstddef>
#include <memory>
#include <string>

namespace stylefile {

// Size of the conversion buffer, in UTF-16 units with the terminator.
inline constexpr std::size_t kWideBufferSize = 1024;

// What a failed writer could not do.
struct StreamError {
    // Whether the file failed (it could not be opened or read) rather than
    // the storage.
    bool fileFailed = false;
    // The file that could not be read, as it was given (possibly empty).
    std::string path;
    // The system's reason.
    std::string reason;
};

// Converts the zero-terminated text `text` (system encoding) to UTF-16 in the
// process-wide conversion buffer and returns it, terminated. A text longer
// than the buffer is cut at 1023 units, never inside a character. The result
// stays valid until the next call.
const char16_t* AnsiToWide(const char* text);

// Creates the stream `name` in `storage` and writes the bytes of the
// zero-terminated `text` into it without the terminator (an empty text gives
// an empty stream). 0 when the stream cannot be created, written or closed.
int WriteTextStream(cfb::Storage& storage, const char* text, const char16_t* name,
                    StreamError* error = nullptr);

// The same for `size` bytes at `data`.
int WriteMemoryStream(cfb::Storage& storage, const void* data, std::size_t size,
                      const char16_t* name, StreamError* error = nullptr);

// Makes the file `path`, byte for byte, the content of a new stream of
// `storage`: the file is opened and its size taken now (a pipe is copied
// into a temporary file first, see ComponentFile), and it is read when the
// compound file's bytes are produced. The stream is named `name`, or, when
// `name` is null, after the file's base name (without folder and
// extension). 0 when the file cannot be opened, names a folder, is 4 GiB or
// larger, or cannot be read to its end, and when the stream cannot be
// created or closed.
int WriteFileStream(const char* path, cfb::Storage& storage, const char16_t* name,
                    StreamError* error = nullptr);

// The same for a component already open (ComponentFile).
int WriteComponentStream(std::shared_ptr<ComponentFile> file, cfb::Storage& storage,
                         const char16_t* name, StreamError* error = nullptr);

} // namespace stylefile
