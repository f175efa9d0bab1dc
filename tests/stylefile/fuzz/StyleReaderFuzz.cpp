// Fuzz entry for the style reader. The first byte chooses what the rest is:
// even, a whole style file (a zlib stream); odd, the compound file inside
// one, which is deflated here first, so that the fuzzer reaches the
// compound-file reader instead of spending itself on zlib's checksum. Every
// accepted file is listed and every stream read to its end, and every file
// is unpacked into a scratch folder of this process, emptied after each run.
#include "ReadCommands.h"
#include "StyleTool.h"
#include "platform/TempFile.h"
#include "stylefile/StyleReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

volatile std::uint64_t g_sink = 0;

void readEverything(stylefile::StyleReader& reader) {
    for (const stylefile::ListedElement& listed : reader.Elements()) {
        if (listed.element->isStorage)
            continue;
        std::uint64_t total = 0;
        const bool read = reader.Read(*listed.element, [&](const void* data, std::size_t size) {
            total += size;
            g_sink = g_sink + static_cast<const unsigned char*>(data)[size - 1];
            return true;
        });
        // A stream read to its end gives exactly its stored length.
        if (read && total != listed.element->size)
            std::abort();
    }
    std::string text;
    reader.ReadText(stylefile::kStyleComponents[0], text);
    for (const std::string& problem : reader.Problems())
        g_sink = g_sink + problem.size();
}

// Where the scratch files go: TMPDIR when it is set, else memory (/dev/shm)
// where the system has it, since unpack brings its file system to the disk
// once per input, which on a disk costs about as much as the rest of a run.
std::string fuzzFolder() {
    if (const char* tmp = std::getenv("TMPDIR"))
        return tmp;
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
}

// Unpacks `path` into `folder`: a success leaves a manifest there, a
// refusal says why; the folder is emptied afterwards.
void unpack(const std::string& path, const std::string& folder) {
    std::ostringstream out, err;
    const int status = tools::UnpackStyle(path, folder, false, out, err);
    std::error_code ec;
    if (status == tools::kExitWritten &&
        !std::filesystem::is_regular_file(folder + "/style.json", ec))
        std::abort();
    if (status != tools::kExitWritten && err.str().empty())
        std::abort();
    std::filesystem::remove_all(folder, ec);
    if (ec)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::vector<unsigned char> style;
    if ((data[0] & 1) == 0) {
        style.assign(data + 1, data + size);
    } else {
        uLongf packed = compressBound(uLong(size - 1));
        style.resize(packed);
        if (compress2(style.data(), &packed, data + 1, uLong(size - 1), 1) != Z_OK)
            return 0;
        style.resize(packed);
    }
    static const std::string path =
        fuzzFolder() + "/style-reader-fuzz-" + std::to_string(::getpid()) + ".style";
    static const std::string folder =
        fuzzFolder() + "/style-reader-fuzz-" + std::to_string(::getpid()) + ".unpacked";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (!style.empty())
        std::fwrite(style.data(), 1, style.size(), file);
    std::fclose(file);
    stylefile::ReaderLimits limits;
    limits.maxInflatedSize = 32u << 20; // a bomb is refused, not written out
    stylefile::StyleReader reader;
    if (reader.Open(path, limits))
        readEverything(reader);
    else if (reader.Error().empty())
        std::abort(); // every refusal says why
    unpack(path, folder);
    std::remove(path.c_str());
    return 0;
}
