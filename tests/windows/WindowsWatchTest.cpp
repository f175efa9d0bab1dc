// The Win32 twins of the file watcher and of the shell commands.
#include "WindowsFolder.h"

#include "platform/FileWatcher.h"
#include "platform/ShellCommand.h"

#include <windows.h>

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using wintest::WindowsFolder;

// Takes a polling watcher through one file's life: a quiet start, a rewrite, a creation and a
// removal, with each wait expected to name just the path that changed. An interval of 0 asks for
// system notices, which must fail here with a message, so the 20 ms watcher is the one tested.
TEST(WindowsFileWatcher, PollingSeesFilesWrittenCreatedAndRemoved) {
    const WindowsFolder folder;
    folder.Write("style.json", "{}");
    std::string error;
    EXPECT_EQ(platform::FileWatcher::Create(0, error), nullptr) << "notifications: polling for now";
    EXPECT_FALSE(error.empty());
    const auto watcher = platform::FileWatcher::Create(20, error);
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(watcher->Polls());
    // new.bmp does not exist yet: a watched path may be missing, and its creation counts as a
    // change.
    const std::vector<std::string> files = {folder.At("style.json"), folder.At("new.bmp")};
    ASSERT_TRUE(watcher->SetFiles(files, error));
    EXPECT_TRUE(watcher->Wait(0).empty()) << "nothing changed yet";

    // The new text is longer than "{}", so the file differs in size as well as in write time.
    folder.Write("style.json", "{\"description\": \"longer now\"}");
    EXPECT_EQ(watcher->Wait(2000), std::vector<std::string>{files[0]});
    folder.Write("new.bmp", "BM");
    EXPECT_EQ(watcher->Wait(2000), std::vector<std::string>{files[1]});
    std::filesystem::remove(platform::NativePath(files[0]));
    EXPECT_EQ(watcher->Wait(2000), std::vector<std::string>{files[0]});
    // The removal was told once already; a missing file that stays missing is no further change.
    EXPECT_TRUE(watcher->Wait(50).empty());
}

// The poll interval of 10 s is longer than the 5 s allowed at the end, so a wait that slept
// through a whole interval before looking for the stop would fail.
TEST(WindowsFileWatcher, AStopRequestEndsAWaitAtOnce) {
    std::string error;
    const auto watcher = platform::FileWatcher::Create(10000, error);
    ASSERT_NE(watcher, nullptr);
    platform::CatchStopSignals();
    // The 100 ms give the main thread time to be inside Wait before the stop comes.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform::RequestStop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(watcher->Wait(-1).empty());
    // Joined before the test ends, since destroying a joinable std::thread terminates the program.
    stopper.join();
    EXPECT_TRUE(platform::StopRequested());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(WindowsShellCommand, RunsThroughCmdAndTellsTheExitStatus) {
    // The redirection to NUL is shell syntax, so this needs cmd and not a bare process start.
    const platform::ShellResult ok = platform::RunShellCommand("echo done > NUL");
    EXPECT_TRUE(ok.Succeeded()) << ok.Describe();
    const platform::ShellResult failed = platform::RunShellCommand("exit 3");
    ASSERT_TRUE(failed.started) << failed.error;
    EXPECT_EQ(failed.exitStatus, 3);
    EXPECT_EQ(failed.Describe(), "exited with status 3");
}

} // namespace
