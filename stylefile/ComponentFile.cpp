/*
 * Opens component files and serves reads from them at given offsets. OpenComponent hands a regular
 * file's own descriptor on, while a pipe first goes through copyPipe; both ways end in
 * OpenedComponent, which applies the size limit. ReadAt holds the file to the size recorded at
 * opening, since a compound file planned with that size has no room for another.
 */
#include "stylefile/ComponentFile.h"

#include "platform/FileReader.h"
#include "platform/FileStream.h"
#include "platform/TempFile.h"
#include "stylefile/core/FileRules.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace stylefile {

namespace {

const char kTooLarge[] =
    "the file is 4 GiB or larger; a version 3 compound file holds streams of less than 4 GiB";
const char kChanged[] = "the file changed size while the style was being compiled";

// Copies the pipe `reader` into an anonymous temporary file; null with
// `error` set when the pipe fails, the copy fails, or it reaches 4 GiB.
std::shared_ptr<platform::TempFile> copyPipe(platform::FileReader& reader, std::uint64_t& size,
                                             std::string& error) {
    error.clear();
    auto copy = std::make_shared<platform::TempFile>();
    if (!copy->Create(platform::TempPath(), "TY")) {
        error = "no temporary file for the pipe's bytes in " + platform::TempPath() + ": " +
                copy->Error();
        return nullptr;
    }
    std::string reason;
    std::FILE* out = platform::OpenDescriptorStream(copy->Descriptor(), "wb", &reason);
    if (out == nullptr) {
        error = reason;
        return nullptr;
    }
    // The limit is tested before the write, so a block that would pass it never reaches the copy,
    // and size grows only after a full write. At the pipe's end got is 0, which sets no error and
    // ends the loop.
    std::vector<char> buffer(256 * 1024);
    size = 0;
    for (;;) {
        const long long got = reader.Read(buffer.data(), buffer.size());
        if (got < 0)
            error = reader.Error();
        else if (size + std::uint64_t(got) > cfb::kMaxStreamSize)
            error = kTooLarge;
        else if (got > 0 && std::fwrite(buffer.data(), 1, std::size_t(got), out) != std::size_t(got))
            error = std::strerror(errno);
        if (!error.empty() || got == 0)
            break;
        size += std::uint64_t(got);
    }
    // Buffered bytes may reach the file only at this close, so its failure counts as a failed
    // write; an earlier error is kept. OpenComponent goes on using the copy's own descriptor
    // afterwards.
    if (std::fclose(out) != 0 && error.empty())
        error = std::strerror(errno);
    return error.empty() ? copy : nullptr;
}

} // namespace

ComponentFile::ComponentFile(int descriptor, std::uint64_t size, std::string path,
                             std::shared_ptr<void> owner)
    : m_descriptor(descriptor), m_size(size), m_path(std::move(path)), m_owner(std::move(owner)) {}

bool ComponentFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                           std::string& error) {
    auto* out = static_cast<char*>(buffer);
    // A read may return fewer bytes than asked: with 60 of 100 read, the next round asks for 40 at
    // offset + 60. Getting 0 while bytes are still wanted means the file is shorter than it was.
    while (size > 0) {
        const long long got = platform::ReadAt(m_descriptor, offset, out, size);
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (got == 0) {
            error = kChanged;
            return false;
        }
        out += got;
        offset += std::uint64_t(got);
        size -= std::size_t(got);
    }
    // The read that reaches the end also looks one byte past it: a file that
    // grew would otherwise be stored cut.
    if (offset == m_size) {
        // By now offset is the end of the read: in a file of 100 bytes, 40 bytes read at 60 lead
        // here, 40 read at 50 do not.
        char extra;
        const long long got = platform::ReadAt(m_descriptor, offset, &extra, 1);
        if (got != 0) {
            error = got < 0 ? std::strerror(errno) : kChanged;
            return false;
        }
    }
    return true;
}

std::shared_ptr<ComponentFile> OpenComponent(const std::string& path, std::string& error) {
    // Shared, because the reader also becomes the component's owner and so keeps the descriptor
    // open after this function returns.
    auto reader = std::make_shared<platform::FileReader>();
    if (!reader->Open(path, ReadableFileRule)) {
        error = reader->Error();
        return nullptr;
    }
    if (!reader->IsPipe())
        return OpenedComponent(reader->Descriptor(), reader->Size(), path, reader, error);
    std::uint64_t size = 0;
    std::shared_ptr<platform::TempFile> copy = copyPipe(*reader, size, error);
    if (!copy)
        return nullptr;
    return OpenedComponent(copy->Descriptor(), size, path, copy, error);
}

std::shared_ptr<ComponentFile> OpenedComponent(int descriptor, std::uint64_t size,
                                               std::string path, std::shared_ptr<void> owner,
                                               std::string& error) {
    if (size > cfb::kMaxStreamSize) {
        error = kTooLarge;
        return nullptr;
    }
    return std::make_shared<ComponentFile>(descriptor, size, std::move(path), std::move(owner));
}

} // namespace stylefile
