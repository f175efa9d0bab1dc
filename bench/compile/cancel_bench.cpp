// How soon a cancelled compile stops: the dialog's Cancel is seen at the
// next progress callback, so the delay is the longest gap between two
// callbacks plus the time from the refused callback to CompileStyle's
// return (closing and removing what the run had begun).
//
// A component of `--size` bytes (random, so the deflating works hard) is
// compiled with the dialog's options; each round cancels once while the
// compound file is written and once while it is deflated, halfway through.
// The table gives the worst gap, the worst stop and their sum over the
// rounds, per phase.
//
// Usage: cancel_bench [--size 256] [--rounds 5] [--jobs 0]   (size in MiB;
// jobs 0: one thread per core, as the dialog compiles)
// Work files go to a fresh folder in TMPDIR (or /tmp) and are removed.

#include "effects/EffectTable.h"
#include "platform/TempFile.h"
#include "stylefile/StyleCompiler.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Stop {
    double worstGap = 0; // between two callbacks before the cancel, ms
    double stop = 0;     // from the refused callback to the return, ms
    bool cancelled = false;
};

// One compile that cancels in `phase` ("writing" or "compressing") once
// half of that phase's bytes are done.
Stop cancelOnce(const stylefile::StyleFields& fields, const std::string& output, bool inWriting,
                unsigned jobs) {
    Stop result;
    Clock::time_point last = Clock::now();
    Clock::time_point refused{};
    auto tick = [&](bool thisPhase, std::uint64_t done, std::uint64_t total) {
        const Clock::time_point now = Clock::now();
        result.worstGap = std::max(result.worstGap, ms(now - last));
        last = now;
        if (thisPhase && total != 0 && done * 2 >= total) {
            refused = now;
            return false;
        }
        return true;
    };
    stylefile::CompileOptions options;
    options.jobs = jobs;
    options.writing = [&](const std::string&, std::uint64_t done, std::uint64_t total) {
        return tick(inWriting, done, total);
    };
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        return tick(!inWriting, done, total);
    };
    const stylefile::CompileResult r =
        stylefile::CompileStyle(fields, effects::EffectTableRows(), output, options);
    result.stop = ms(Clock::now() - refused);
    result.cancelled = r.Cancelled();
    return result;
}

} // namespace

int main(int argc, char* argv[]) {
    std::uint64_t size = 256ull << 20;
    int rounds = 5;
    unsigned jobs = 0; // the dialog's: one thread per core
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--size")
            size = std::stoull(argv[i + 1]) << 20;
        else if (arg == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (arg == "--jobs")
            jobs = unsigned(std::atoi(argv[i + 1]));
    }
    const fs::path work =
        fs::path(platform::TempPath()) / ("cancel_bench." + std::to_string(getpid()));
    fs::create_directories(work);
    const std::string component = (work / "large.avi").string();
    {
        std::ofstream out(component, std::ios::binary);
        std::mt19937_64 random(7);
        std::vector<std::uint64_t> block(1 << 17);
        for (std::uint64_t written = 0; written < size; written += block.size() * 8) {
            for (auto& word : block)
                word = random();
            out.write(reinterpret_cast<const char*>(block.data()),
                      std::streamsize(block.size() * 8));
        }
    }
    effects::EffectTableRestoreDefaults();
    for (int i = 0; i < effects::EFFECT_COUNT; ++i)
        effects::EffectSetFileName(i, effects::kStandardFileName);
    stylefile::StyleFields fields;
    fields.largeAvi = component;
    const std::string output = (work / "out.style").string();

    std::printf("component %llu MiB, %d rounds, %s\n", (unsigned long long)(size >> 20), rounds,
                jobs == 0 ? "one thread per core (the dialog's)"
                          : (std::to_string(jobs) + " threads").c_str());
    std::printf("%-12s %12s %12s %12s\n", "phase", "worst gap", "worst stop", "sum (ms)");
    bool ok = true;
    for (bool inWriting : {true, false}) {
        Stop worst;
        for (int round = 0; round < rounds; ++round) {
            const Stop s = cancelOnce(fields, output, inWriting, jobs);
            ok &= s.cancelled && !fs::exists(output);
            worst.worstGap = std::max(worst.worstGap, s.worstGap);
            worst.stop = std::max(worst.stop, s.stop);
        }
        std::printf("%-12s %12.1f %12.1f %12.1f\n", inWriting ? "writing" : "compressing",
                    worst.worstGap, worst.stop, worst.worstGap + worst.stop);
    }
    fs::remove_all(work);
    if (!ok)
        std::printf("a run was not cancelled, or left a style file\n");
    return ok ? 0 : 1;
}
