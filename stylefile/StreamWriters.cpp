/*
 * Puts texts, memory blocks and files into a compound file as streams. Texts are measured and
 * passed on as memory; a path is opened as a component and passed on as one. Both routes then
 * create the stream, hand it the content, and commit and release it. The first step that fails
 * ends the writer and fills in the caller's error record.
 */
#include "stylefile/StreamWriters.h"

#include "platform/CodePage.h"
#include "platform/FilePath.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace stylefile {

namespace {

// Each AnsiToWide call overwrites this, so a result needed for longer must be copied first.
char16_t g_wideBuffer[kWideBufferSize];

// Returns 0 so that a writer can return the call itself. All three fields are set, so a reused
// record keeps nothing from an earlier failure.
int fail(StreamError* error, std::string path, std::string reason, bool fileFailed = false) {
    if (error != nullptr) {
        error->fileFailed = fileFailed;
        error->path = std::move(path);
        error->reason = std::move(reason);
    }
    return 0;
}

// The file name of `path` without drive, folder and extension (on Windows
// after a '\\' too).
std::string baseName(const std::string& path) {
    std::string_view name = std::string_view(path).substr(platform::FolderOfPath(path).size());
    const std::size_t dot = name.find_last_of('.');
    // A leading dot starts no extension: ".pff" stays whole, while "a.b.pff" gives "a.b".
    if (dot != std::string_view::npos && dot != 0)
        name = name.substr(0, dot);
    return std::string(name.substr(0, 255));
}

// Commits and releases `stream`; a failure of either fails the writer.
int finishStream(cfb::StorageStream& stream, StreamError* error) {
    // Release runs even after a failed commit. The commit's reason is read first and kept, and the
    // release's reason counts only when the commit succeeded.
    const bool committed = stream.Commit();
    std::string reason = stream.Error();
    if (!stream.Release() && committed)
        reason = stream.Error();
    else if (committed)
        return 1;
    return fail(error, {}, reason);
}

} // namespace

const char16_t* AnsiToWide(const char* text) {
    std::u16string wide = platform::SystemToUtf16(text);
    // One unit is kept for the terminator: 1500 units become 1023, or 1022 if the last one kept
    // would begin a pair.
    std::size_t length = std::min(wide.size(), kWideBufferSize - 1);
    // Never leave half of a surrogate pair at the cut.
    if (length < wide.size() && length > 0 && wide[length - 1] >= 0xD800 &&
        wide[length - 1] <= 0xDBFF)
        --length;
    std::copy_n(wide.begin(), length, g_wideBuffer);
    g_wideBuffer[length] = u'\0';
    return g_wideBuffer;
}

int WriteTextStream(cfb::Storage& storage, const char* text, const char16_t* name,
                    StreamError* error) {
    return WriteMemoryStream(storage, text, std::strlen(text), name, error);
}

int WriteMemoryStream(cfb::Storage& storage, const void* data, std::size_t size,
                      const char16_t* name, StreamError* error) {
    cfb::StorageStream stream = storage.CreateStream(name);
    if (!stream.IsOpen())
        return fail(error, {}, stream.Error());
    if (!stream.Write(data, size)) {
        // Copied before Release, which could change what Error returns.
        std::string reason = stream.Error();
        stream.Release();
        return fail(error, {}, reason);
    }
    return finishStream(stream, error);
}

int WriteFileStream(const char* path, cfb::Storage& storage, const char16_t* name,
                    StreamError* error) {
    std::string reason;
    std::shared_ptr<ComponentFile> file = OpenComponent(path, reason);
    if (!file)
        return fail(error, path, reason, true);
    // The copy frees the name from the shared buffer.
    const std::u16string streamName = name != nullptr ? name : AnsiToWide(baseName(path).c_str());
    return WriteComponentStream(std::move(file), storage, streamName.c_str(), error);
}

int WriteComponentStream(std::shared_ptr<ComponentFile> file, cfb::Storage& storage,
                         const char16_t* name, StreamError* error) {
    cfb::StorageStream stream = storage.CreateStream(name);
    if (!stream.IsOpen())
        return fail(error, {}, stream.Error());
    // Read before the call below, whose argument moves `file` away.
    const std::uint64_t size = file->Size();
    if (!stream.WriteFrom(std::move(file), size)) {
        std::string reason = stream.Error();
        stream.Release();
        return fail(error, {}, reason);
    }
    return finishStream(stream, error);
}

} // namespace stylefile
