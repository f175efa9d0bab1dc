// Peak memory of reading style files back: `tessaly-style unpack`, `list`
// and `extract` of a style whose Bitmap component is `--size` bytes (512 MiB
// by default), beside the same commands on a 1 MiB component and beside the
// binary's own floor (`--version`). Each command is a child process of its
// own, so that its peak resident memory (ru_maxrss) is its alone.
//
// Usage: unpack_bench [--size 512M] [--dir FOLDER]
// FOLDER (default: the temporary folder) needs about three times the size
// free: the component, the style file, the unpacked copy, and the inflated
// temporary file of each command while it runs.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Measure {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

Measure run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Measure m;
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m.peakKiB = usage.ru_maxrss;
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return m;
}

std::uint64_t parseSize(const std::string& text) {
    char* end = nullptr;
    std::uint64_t value = std::strtoull(text.c_str(), &end, 10);
    if (*end == 'K')
        value <<= 10;
    else if (*end == 'M')
        value <<= 20;
    else if (*end == 'G')
        value <<= 30;
    return value;
}

// A component of `size` bytes that deflates, but not to nothing.
bool writeComponent(const std::string& path, std::uint64_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    std::uint32_t seed = 12345;
    for (char& c : block) {
        seed = seed * 1664525u + 1013904223u;
        c = "etaoin shrdlu\n"[seed >> 28 & 7];
    }
    for (std::uint64_t done = 0; done < size; done += block.size())
        out.write(block.data(),
                  std::streamsize(std::min<std::uint64_t>(block.size(), size - done)));
    return bool(out.flush());
}

struct Row {
    std::string what;
    Measure m;
};

} // namespace

int main(int argc, char** argv) {
    std::uint64_t size = 512ull << 20;
    std::string dir = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            size = parseSize(argv[i + 1]);
        else if (std::strcmp(argv[i], "--dir") == 0)
            dir = argv[i + 1];
    }
    const std::string tool = TESSALY_STYLE_BINARY;
    const std::string work = dir + "/unpack-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(work);
    std::vector<Row> rows;
    rows.push_back({"tessaly-style --version (floor)", run({tool, "--version"})});
    for (const std::uint64_t bytes : {std::uint64_t(1) << 20, size}) {
        const std::string tag = std::to_string(bytes >> 20) + " MiB";
        const std::string component = work + "/bitmap-" + tag.substr(0, tag.find(' ')) + ".bmp";
        const std::string style = work + "/big-" + tag.substr(0, tag.find(' ')) + ".style";
        if (!writeComponent(component, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", component.c_str());
            return 1;
        }
        if (!run({tool, "compile", "--bitmap", component, "-o", style}).ok) {
            std::fprintf(stderr, "the compile of %s failed\n", style.c_str());
            return 1;
        }
        std::filesystem::remove(component);
        const std::string folder = work + "/unpacked-" + tag.substr(0, tag.find(' '));
        rows.push_back(
            {"unpack, " + tag + " component", run({tool, "unpack", style, "-o", folder})});
        rows.push_back({"list, " + tag + " component", run({tool, "list", style})});
        rows.push_back({"extract Bitmap, " + tag,
                        run({tool, "extract", style, "Bitmap", "-o", work + "/extracted.bmp"})});
        rows.push_back({"verify, " + tag + " component", run({tool, "verify", style})});
        std::filesystem::remove_all(folder);
        std::filesystem::remove(work + "/extracted.bmp");
        std::filesystem::remove(style);
    }
    std::filesystem::remove_all(work);
    std::printf("%-34s %8s %14s\n", "command", "seconds", "peak RSS MiB");
    bool allOk = true;
    for (const Row& row : rows) {
        std::printf("%-34s %8.2f %14.1f%s\n", row.what.c_str(), row.m.seconds,
                    double(row.m.peakKiB) / 1024, row.m.ok ? "" : "  (FAILED)");
        allOk = allOk && row.m.ok;
    }
    std::printf("target: unpack of the %llu MiB component peaks under 32 MiB; the baseline is the "
                "1 MiB rows and the floor\n",
                static_cast<unsigned long long>(size >> 20));
    return allOk ? 0 : 1;
}
