// The compile against its floor, on a component that mixes what styles hold:
// 1 MiB of random bytes (compressed pictures, noise) and 1 MiB of short text
// lines (colours, metrics) by turns; with --picture also 1 MiB of 24-bit
// picture rows (a gradient with noise in the low bits, as uncompressed BMP
// and AVI frames hold), which deflate shrinks to about 85 %.
//
// The floor is zlib at level 6 compressing the compound file alone, with
// 64 KiB buffers, from file to file on one thread: what the compile cannot
// beat on one thread. Beside it: `tessaly-style compile` with --jobs 1, 4 and
// all cores, and `pigz -z -6` (all cores and -p 4) over the same compound
// bytes when pigz is installed; the floor and --jobs 1 are kept to the same
// two cores, the cases with four threads to four. Each case runs `--rounds`
// times, the cases
// interleaved round by round so that a noisy neighbour hurts all of them
// alike; the table gives medians and their ratios, and each case's fastest
// and slowest round to show how noisy the machine was. Then the compile's peak
// resident memory for each `--memory` size at each thread count.
//
// Usage: compile_bench [--size 96M] [--rounds 5] [--memory 16M,512M]
//                      [--picture] [--tool PATH]
// Work files go to a fresh folder in TMPDIR (or /tmp) and are removed.
// Every measurement is a child process of its own, so that its peak memory
// is its own.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFloorBuffer = 64 * 1024;
constexpr std::size_t kRun = 1 << 20;       // each stretch of random bytes, text or picture
constexpr std::size_t kPictureWidth = 1024; // pixels of a picture row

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

// 1 MiB of random bytes, 1 MiB of short text lines, (with `picture`, 1 MiB
// of picture rows,) and so on.
bool writeMixedComponent(const std::string& path, std::uint64_t size, bool picture) {
    static const char* const kWords[] = {"frame",  "colour", "menu",  "toolbar", "12",
                                         "255",    "zoom",   "flip",  "dialog",  "0x1F",
                                         "bitmap", "scroll", "title", "border",  "font"};
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    std::string run;
    std::uint32_t x = 12345;
    bool ok = true;
    for (std::uint64_t written = 0, index = 0; ok && written < size; ++index) {
        run.clear();
        const unsigned kind = unsigned(index % (picture ? 3 : 2));
        if (kind == 2) {
            // Rows of blue, green, red bytes: a gradient across and down, plus 0-7.
            for (std::size_t row = 0; run.size() < kRun; ++row)
                for (std::size_t at = 0; at < 3 * kPictureWidth; ++at) {
                    x = x * 1664525u + 1013904223u;
                    run += char((at / 3 + row + index * 7) / 4 + (x >> 29));
                }
            run.resize(kRun);
        } else if (kind == 0) {
            run.resize(kRun);
            for (char& c : run) {
                x = x * 1664525u + 1013904223u;
                c = char(x >> 24);
            }
        } else {
            while (run.size() < kRun) {
                x = x * 1664525u + 1013904223u;
                run += kWords[(x >> 16) % std::size(kWords)];
                run += (x >> 28) < 4 ? '\n' : ' ';
            }
            run.resize(kRun);
        }
        const std::size_t n = std::size_t(std::min<std::uint64_t>(kRun, size - written));
        ok = std::fwrite(run.data(), 1, n, out) == n;
        written += n;
    }
    return std::fclose(out) == 0 && ok;
}

bool writeText(const std::string& path, const std::string& text) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool ok = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return out != nullptr && std::fclose(out) == 0 && ok;
}

// Inflates the style file back into the compound file it holds.
bool inflateFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    z_stream z{};
    inflateInit(&z);
    std::vector<unsigned char> ib(kFloorBuffer), ob(kFloorBuffer);
    int result = Z_OK;
    while (in && out && result == Z_OK) {
        if (z.avail_in == 0) {
            z.avail_in = uInt(std::fread(ib.data(), 1, ib.size(), in));
            z.next_in = ib.data();
            if (z.avail_in == 0)
                break;
        }
        z.next_out = ob.data();
        z.avail_out = uInt(ob.size());
        result = inflate(&z, Z_NO_FLUSH);
        std::fwrite(ob.data(), 1, ob.size() - z.avail_out, out);
    }
    inflateEnd(&z);
    const bool closed = (!in || std::fclose(in) == 0) & (!out || std::fclose(out) == 0);
    return result == Z_STREAM_END && closed;
}

// The floor: plain zlib at level 6 from file to file, 64 KiB at a time.
bool deflateFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    z_stream z{};
    deflateInit(&z, 6);
    std::vector<unsigned char> ib(kFloorBuffer), ob(kFloorBuffer);
    int flush = Z_NO_FLUSH;
    int result = Z_OK;
    while (in && out && result != Z_STREAM_END) {
        if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
            z.avail_in = uInt(std::fread(ib.data(), 1, ib.size(), in));
            z.next_in = ib.data();
            flush = z.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH;
        }
        z.next_out = ob.data();
        z.avail_out = uInt(ob.size());
        result = deflate(&z, flush);
        std::fwrite(ob.data(), 1, ob.size() - z.avail_out, out);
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
    std::uint64_t writeBytes = 0; // what the process had written to the disk
};

// write_bytes of the exited, not yet reaped process `pid`.
std::uint64_t writtenToDisk(pid_t pid) {
    std::FILE* io = std::fopen(("/proc/" + std::to_string(pid) + "/io").c_str(), "r");
    if (io == nullptr)
        return 0;
    char line[128];
    unsigned long long bytes = 0;
    while (std::fgets(line, sizeof line, io) != nullptr)
        if (std::sscanf(line, "write_bytes: %llu", &bytes) == 1)
            break;
    std::fclose(io);
    return bytes;
}

// Runs `work` in a child process: its wall time and peak resident memory.
Measure inChild(const std::function<bool()>& work) {
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    Measure m;
    siginfo_t exited{};
    if (pid > 0 && waitid(P_PID, id_t(pid), &exited, WEXITED | WNOWAIT) == 0)
        m.writeBytes = writtenToDisk(pid);
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m.peakKiB = usage.ru_maxrss;
    }
    return m;
}

// Keeps the calling process to the first `cores` processors it may use.
bool pinToCores(unsigned cores) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int cpu = 0; cpu < CPU_SETSIZE && unsigned(CPU_COUNT(&chosen)) < cores; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &chosen);
    return sched_setaffinity(0, sizeof chosen, &chosen) == 0;
}

// Runs the program `args[0]` with standard output into `output` (when not
// empty), on the first `cores` processors when that is not 0.
Measure runProgram(const std::vector<std::string>& args, const std::string& output = {},
                   unsigned cores = 0) {
    return inChild([&] {
        if (cores != 0 && !pinToCores(cores))
            return false;
        if (!output.empty()) {
            const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0)
                return false;
            close(fd);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        return false;
    });
}

bool havePigz() {
    return runProgram({"pigz", "--version"}, "/dev/null").ok;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Options {
    std::uint64_t size = 96ull << 20;
    int rounds = 5;
    std::vector<std::uint64_t> memorySizes = {16ull << 20, 512ull << 20};
    std::string tool = TESSALY_STYLE_BINARY;
    bool picture = false; // picture rows as a third kind of stretch
};

bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--picture") {
            options.picture = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", arg.c_str());
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--size") {
            options.size = parseSize(value);
        } else if (arg == "--rounds") {
            options.rounds = std::max(1, std::stoi(value));
        } else if (arg == "--tool") {
            options.tool = value;
        } else if (arg == "--memory") {
            options.memorySizes.clear();
            for (std::size_t at = 0; at <= value.size();) {
                const std::size_t comma = std::min(value.find(',', at), value.size());
                if (comma > at)
                    options.memorySizes.push_back(parseSize(value.substr(at, comma - at)));
                at = comma + 1;
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

class Bench {
public:
    Bench(const Options& options, fs::path work) : m_options(options), m_work(std::move(work)) {}

    bool Run() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        std::printf("machine: %u cores; component: %s, random%s by turns; %d rounds\n", cores,
                    sizeLabel(m_options.size).c_str(),
                    m_options.picture ? ", text and picture rows" : " and text", m_options.rounds);
        if (!Prepare(m_options.size))
            return false;
        const std::string compound = Path("bench.cfb");
        std::printf("compound file: %.1f MB\n\n", double(fs::file_size(compound)) / 1e6);

        struct Case {
            std::string label;
            std::function<Measure()> run;
            std::string output;
            std::vector<double> seconds;
            std::vector<double> written; // bytes written to the disk per round
        };
        std::vector<Case> cases;
        // The floor and --jobs 1 share the same two cores (the compile's
        // reading and writing thread beside its compressing one), so that
        // their ratio does not hang on where the scheduler put them; four
        // threads run on four cores; all cores is the whole machine.
        const auto pinned = [cores](unsigned jobs) {
            return jobs == 1 && cores > 2 ? 2u : jobs == 4 && cores > 4 ? 4u : 0u;
        };
        const auto where = [pinned](unsigned jobs) {
            const unsigned n = pinned(jobs);
            return n == 0 ? std::string() : " (" + std::to_string(n) + " cores)";
        };
        cases.push_back({"floor: zlib 6, 64 KiB, 1 thread" + where(1),
                         [&] {
                             return inChild([&] {
                                 return (pinned(1) == 0 || pinToCores(pinned(1))) &&
                                        deflateFile(compound, Path("floor.z"));
                             });
                         },
                         Path("floor.z"),
                         {},
                         {}});
        for (unsigned jobs : {1u, 4u, cores})
            cases.push_back(
                {"compile --jobs " + std::to_string(jobs) + where(jobs),
                 [this, jobs, pinned] { return Compile(jobs, Path("bench.style"), pinned(jobs)); },
                 Path("bench.style"),
                 {},
                 {}});
        const bool pigz = havePigz();
        if (pigz) {
            for (unsigned jobs : {4u, cores})
                cases.push_back({"pigz -z -6 -p " + std::to_string(jobs) + where(jobs),
                                 [&, jobs] {
                                     return runProgram({"pigz", "-z", "-6", "-p",
                                                        std::to_string(jobs), "-c", compound},
                                                       Path("pigz.z"), pinned(jobs));
                                 },
                                 Path("pigz.z"),
                                 {},
                                 {}});
        }
        std::map<std::string, std::uintmax_t> sizes;
        for (int round = 0; round < m_options.rounds; ++round) {
            for (Case& c : cases) {
                const Measure m = c.run();
                if (!m.ok) {
                    std::fprintf(stderr, "%s failed\n", c.label.c_str());
                    return false;
                }
                c.seconds.push_back(m.seconds);
                c.written.push_back(double(m.writeBytes));
                sizes[c.label] = fs::file_size(c.output);
            }
        }
        const double floor = median(cases[0].seconds);
        std::printf("%-42s %9s %9s %9s %12s %15s %11s\n", "case", "median s", "/ floor", "/ pigz",
                    "output MB", "min-max s", "disk/style");
        for (const Case& c : cases) {
            const double t = median(c.seconds);
            std::string pigzRatio = "";
            if (pigz && c.label.rfind("compile --jobs ", 0) == 0) {
                const std::string jobs = c.label.substr(std::strlen("compile --jobs "));
                for (const Case& p : cases)
                    if (p.label == "pigz -z -6 -p " + jobs) {
                        char text[32];
                        std::snprintf(text, sizeof text, "%.3f", t / median(p.seconds));
                        pigzRatio = text;
                    }
            }
            const auto [fastest, slowest] = std::minmax_element(c.seconds.begin(), c.seconds.end());
            std::string disk;
            if (c.label.rfind("compile --jobs ", 0) == 0) {
                char text[32];
                std::snprintf(text, sizeof text, "%.4f",
                              median(c.written) / double(sizes[c.label]));
                disk = text;
            }
            std::printf("%-42s %9.3f %9.3f %9s %12.3f %7.3f-%-7.3f %11s\n", c.label.c_str(), t,
                        t / floor, pigzRatio.c_str(), double(sizes[c.label]) / 1e6, *fastest,
                        *slowest, disk.c_str());
        }
        std::printf("size: compile / single-thread zlib 6 = %.5f\n",
                    double(sizes[cases[1].label]) / double(sizes[cases[0].label]));
        std::printf("targets: --jobs 1 <= 0.85 x floor; all cores <= 0.90 x pigz on as many "
                    "threads; size <= 1.002; disk/style <= 1.01\n\n");
        if (!pigz)
            std::printf("(pigz is not installed: its rows are left out)\n\n");

        std::printf("%-10s %8s %14s\n", "component", "--jobs", "peak RSS MiB");
        for (const std::uint64_t size : m_options.memorySizes) {
            if (!Prepare(size))
                return false;
            for (unsigned jobs : {1u, 4u, cores}) {
                const Measure m = Compile(jobs, Path("bench.style"));
                if (!m.ok)
                    return false;
                std::printf("%-10s %8u %14.1f\n", sizeLabel(size).c_str(), jobs,
                            double(m.peakKiB) / 1024);
                std::fflush(stdout);
            }
        }
        std::printf("targets: peak RSS <= 32 MiB and within 4 MiB from the smallest size to the "
                    "largest, at every --jobs\n\n");
        return SmallStyle(cores);
    }

private:
    std::string Path(const char* name) const { return (m_work / name).string(); }

    // A 1 MiB style, where starting the program counts: the compile (all
    // cores) against the floor on its compound file plus gzip -6's start-up
    // (gzip compressing nothing), the rounds interleaved.
    bool SmallStyle(unsigned cores) {
        if (!Prepare(1ull << 20))
            return false;
        const std::string compound = Path("bench.cfb");
        std::vector<double> floor, start, compile;
        for (int round = 0; round < 3 * m_options.rounds; ++round) {
            const Measure f = inChild([&] { return deflateFile(compound, Path("floor.z")); });
            const Measure g = runProgram({"gzip", "-6", "-c", "/dev/null"}, Path("empty.gz"));
            const Measure c = Compile(cores, Path("bench.style"));
            if (!f.ok || !g.ok || !c.ok)
                return false;
            floor.push_back(f.seconds);
            start.push_back(g.seconds);
            compile.push_back(c.seconds);
        }
        const double base = median(floor) + median(start);
        std::printf("1 MiB style: compile %.4f s, floor %.4f s + gzip -6 start-up %.4f s: "
                    "%.3f x (target <= 1.1)\n",
                    median(compile), median(floor), median(start), median(compile) / base);
        return true;
    }

    Measure Compile(unsigned jobs, const std::string& output, unsigned cores = 0) {
        return runProgram({m_options.tool, "compile", Path("bench.json"), "--jobs",
                           std::to_string(jobs), "-o", output},
                          {}, cores);
    }

    // The component of `size`, its manifest, one compile, and the compound
    // file that compile holds.
    bool Prepare(std::uint64_t size) {
        if (!writeMixedComponent(Path("large.avi"), size, m_options.picture) ||
            !writeText(Path("bench.json"),
                       "{\"description\": \"benchmark\", \"largeAvi\": \"large.avi\"}\n")) {
            std::fprintf(stderr, "cannot write the component in %s\n", m_work.c_str());
            return false;
        }
        if (!Compile(1, Path("bench.style")).ok ||
            !inflateFile(Path("bench.style"), Path("bench.cfb"))) {
            std::fprintf(stderr, "the compile with %s failed\n", m_options.tool.c_str());
            return false;
        }
        return true;
    }

    const Options& m_options;
    fs::path m_work;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options))
        return 2;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/compile-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const bool ok = Bench(options, pattern).Run();
    fs::remove_all(pattern);
    return ok ? 0 : 1;
}
