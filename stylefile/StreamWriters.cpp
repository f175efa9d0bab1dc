#include "stylefile/StreamWriters.h"

#include "platform/CodePage.h"
#include "platform/FileReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace stylefile {

namespace {

char16_t g_wideBuffer[kWideBufferSize];
unsigned char g_copyBuffer[kCopyBufferSize];

int fail(StreamError* error, std::string path, std::string reason, bool fileFailed = false) {
    if (error != nullptr) {
        error->fileFailed = fileFailed;
        error->path = std::move(path);
        error->reason = std::move(reason);
    }
    return 0;
}

// The file name of `path` without folder and extension.
std::string baseName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot != 0)
        name = name.substr(0, dot);
    return std::string(name.substr(0, 255));
}

// Copies everything `file` holds into `stream`; 0 with `error` set on failure.
int copyFile(platform::FileReader& file, const char* path, platform::StorageStream& stream,
             StreamError* error, const CopyObserver* copied) {
    for (;;) {
        const long long got = file.Read(g_copyBuffer, sizeof g_copyBuffer);
        if (got < 0)
            return fail(error, path, file.Error(), true);
        if (got == 0)
            return 1;
        if (!stream.Write(g_copyBuffer, std::size_t(got)))
            return fail(error, {}, stream.Error());
        if (copied != nullptr && *copied && !(*copied)(std::size_t(got)))
            return fail(error, {}, "cancelled");
    }
}

// Commits and releases `stream`; a failure of either fails the writer.
int finishStream(platform::StorageStream& stream, StreamError* error) {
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
    std::size_t length = std::min(wide.size(), kWideBufferSize - 1);
    // Never leave half of a surrogate pair at the cut.
    if (length < wide.size() && length > 0 && wide[length - 1] >= 0xD800 &&
        wide[length - 1] <= 0xDBFF)
        --length;
    std::copy_n(wide.begin(), length, g_wideBuffer);
    g_wideBuffer[length] = u'\0';
    return g_wideBuffer;
}

int WriteTextStream(platform::Storage& storage, const char* text, const char16_t* name,
                    StreamError* error) {
    return WriteMemoryStream(storage, text, std::strlen(text), name, error);
}

int WriteMemoryStream(platform::Storage& storage, const void* data, std::size_t size,
                      const char16_t* name, StreamError* error) {
    platform::StorageStream stream = storage.CreateStream(name);
    if (!stream.IsOpen())
        return fail(error, {}, stream.Error());
    if (!stream.Write(data, size)) {
        std::string reason = stream.Error();
        stream.Release();
        return fail(error, {}, reason);
    }
    return finishStream(stream, error);
}

int WriteFileStream(const char* path, platform::Storage& storage, const char16_t* name,
                    StreamError* error, const CopyObserver* copied) {
    const std::string base = baseName(path);
    platform::FileReader file;
    if (!file.Open(path))
        return fail(error, path, file.Error(), true);
    if (file.Size() > platform::kMaxStreamSize)
        return fail(error, path,
                    "the file is 4 GiB or larger; a version 3 compound file holds streams of "
                    "less than 4 GiB",
                    true);
    platform::StorageStream stream =
        storage.CreateStream(name != nullptr ? name : AnsiToWide(base.c_str()));
    if (!stream.IsOpen())
        return fail(error, {}, stream.Error());
    if (!copyFile(file, path, stream, error, copied)) {
        stream.Release();
        return 0;
    }
    file.Close();
    return finishStream(stream, error);
}

} // namespace stylefile
