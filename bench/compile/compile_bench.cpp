// Compiles a style with one large component and prints, per size, the
// compile's wall time beside zlib level 6 compressing the same compound file
// alone (the floor), their ratio, and the compile's peak resident memory.
//
// Usage: compile_bench [size...]   sizes like 64K, 16M, 512M (default 16M 512M)
// Work files go to a fresh folder in TMPDIR (or /tmp) and are removed.
// Each measurement runs in a child process of its own, so that its peak
// memory is its own.

#include "effects/EffectTable.h"
#include "stylefile/StyleCompiler.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = 1 << 16;

std::uint64_t parseSize(const std::string& text) {
    const std::uint64_t n = std::stoull(text);
    switch (text.empty() ? ' ' : text.back()) {
    case 'K':
        return n << 10;
    case 'M':
        return n << 20;
    case 'G':
        return n << 30;
    default:
        return n;
    }
}

std::string sizeLabel(std::uint64_t bytes) {
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB"
                               : std::to_string(bytes >> 10) + " KiB";
}

// Pseudo-random text from a small vocabulary: compressible, not trivial.
bool writeComponent(const std::string& path, std::uint64_t size) {
    static const char* const kWords[] = {
        "style ", "frame ", "colour ", "bitmap ", "menu ", "toolbar ", "dialog ", "effect ",
        "zoom ",  "flip ",  "scroll ", "12, ",    "255 ",  "0x1F ",    "\n",      "Tessaly "};
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    std::string block;
    std::uint32_t x = 12345;
    for (std::uint64_t written = 0; written < size;) {
        block.clear();
        while (block.size() < kBlock) {
            x = x * 1664525u + 1013904223u;
            block += kWords[x >> 28];
            block.push_back(char('a' + ((x >> 20) & 15)));
        }
        const std::size_t n = std::size_t(std::min<std::uint64_t>(block.size(), size - written));
        if (std::fwrite(block.data(), 1, n, out) != n)
            break;
        written += n;
    }
    return std::fclose(out) == 0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Inflates the style file back into the compound file it holds.
bool inflateFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    z_stream z{};
    inflateInit(&z);
    std::vector<unsigned char> ib(kBlock), ob(kBlock);
    int result = Z_OK;
    while (in && out && result == Z_OK) {
        if (z.avail_in == 0) {
            z.avail_in = uInt(std::fread(ib.data(), 1, kBlock, in));
            z.next_in = ib.data();
            if (z.avail_in == 0)
                break;
        }
        z.next_out = ob.data();
        z.avail_out = uInt(kBlock);
        result = inflate(&z, Z_NO_FLUSH);
        std::fwrite(ob.data(), 1, kBlock - z.avail_out, out);
    }
    inflateEnd(&z);
    const bool closed = (!in || std::fclose(in) == 0) & (!out || std::fclose(out) == 0);
    return result == Z_STREAM_END && closed;
}

// The floor: plain zlib at level 6 from file to file.
bool deflateFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    z_stream z{};
    deflateInit(&z, 6);
    std::vector<unsigned char> ib(kBlock), ob(kBlock);
    int flush = Z_NO_FLUSH;
    int result = Z_OK;
    while (in && out && result != Z_STREAM_END) {
        if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
            z.avail_in = uInt(std::fread(ib.data(), 1, kBlock, in));
            z.next_in = ib.data();
            flush = z.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH;
        }
        z.next_out = ob.data();
        z.avail_out = uInt(kBlock);
        result = deflate(&z, flush);
        std::fwrite(ob.data(), 1, kBlock - z.avail_out, out);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            break;
    }
    deflateEnd(&z);
    const bool closed = (!in || std::fclose(in) == 0) & (!out || std::fclose(out) == 0);
    return result == Z_STREAM_END && closed;
}

struct Measure {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

// Runs `work` in a child process; its wall time and peak resident memory.
template <typename Work> Measure inChild(Work work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    Measure m;
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        m.seconds = secondsSince(start);
        m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m.peakKiB = usage.ru_maxrss;
    }
    return m;
}

bool runSize(const fs::path& work, std::uint64_t size) {
    const std::string component = (work / "large.avi").string();
    const std::string style = (work / "bench.style").string();
    const std::string compound = (work / "bench.cfb").string();
    const std::string floorOut = (work / "floor.z").string();
    if (!writeComponent(component, size)) {
        std::fprintf(stderr, "cannot write the component in %s\n", work.c_str());
        return false;
    }
    const Measure compile = inChild([&] {
        effects::EffectTableRestoreDefaults();
        stylefile::StyleFields fields;
        fields.description = "benchmark";
        fields.largeAvi = component;
        return stylefile::CompileStyle(fields, style).outcome == stylefile::CompileOutcome::Success;
    });
    const bool inflated = compile.ok && inflateFile(style, compound);
    const Measure floor = inChild([&] { return deflateFile(compound, floorOut); });
    if (!compile.ok || !inflated || !floor.ok) {
        std::fprintf(stderr, "%s: the compile or its floor failed\n", sizeLabel(size).c_str());
        return false;
    }
    std::printf("%-10s %12.3f %12.3f %8.3f %14.1f %12.1f\n", sizeLabel(size).c_str(),
                compile.seconds, floor.seconds, compile.seconds / floor.seconds,
                double(compile.peakKiB) / 1024, double(fs::file_size(style)) / (1 << 20));
    std::fflush(stdout);
    for (const auto& path : {component, style, compound, floorOut})
        fs::remove(path);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::uint64_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(parseSize(argv[i]));
    if (sizes.empty())
        sizes = {16ull << 20, 512ull << 20};

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/compile-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern;
    std::printf("%-10s %12s %12s %8s %14s %12s\n", "component", "compile s", "zlib-6 s", "ratio",
                "peak RSS MiB", "style MiB");
    bool ok = true;
    for (std::uint64_t size : sizes)
        ok = runSize(work, size) && ok;
    std::printf("targets: ratio <= 1.10; peak RSS <= 32 MiB and the same for every size\n");
    fs::remove_all(work);
    return ok ? 0 : 1;
}
