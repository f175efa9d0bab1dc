// compile --watch as users run it: the binary in the background, its
// inputs saved in place and by rename-over as editors save them, its lines
// read as they come, and Ctrl-C at the end.
#include "ToolProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tools::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// A build takes a few hundred milliseconds (changes settle for 200); a line
// that has not come after this long is not coming.
constexpr int kLineTimeoutMs = 15000;

class WatchProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        for (const char* folder : {"work", "tmp", "out"})
            ASSERT_TRUE(QDir(m_root.path()).mkdir(folder));
        ASSERT_TRUE(WriteBytes(Work("colors.txt"), "StandardBk:1,2,3\r\n"));
        ASSERT_TRUE(WriteBytes(Work("style.json"), R"({"colors": "colors.txt"})"));
    }
    void TearDown() override {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString Work(const QString& name) const { return m_root.filePath("work/" + name); }
    QString Out(const QString& name) const { return m_root.filePath("out/" + name); }
    QString TempDir() const { return m_root.filePath("tmp"); }

    void Start(const QStringList& options) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), TempDir());
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(m_root.filePath("work"));
        m_process.start(QStringLiteral(TESSALY_STYLE_BINARY),
                        QStringList{"compile", "style.json", "-o", Out("x.style"), "--watch"} +
                            options);
        ASSERT_TRUE(m_process.waitForStarted(10000));
    }

    // Reads the standard output until it holds `count` build lines; the
    // build lines so far.
    std::vector<std::string> WaitForBuilds(std::size_t count) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            m_out += m_process.readAllStandardOutput().toStdString();
            m_err += m_process.readAllStandardError().toStdString();
            std::vector<std::string> builds;
            std::size_t at = 0;
            for (std::size_t end; (end = m_out.find('\n', at)) != std::string::npos; at = end + 1)
                builds.push_back(m_out.substr(at, end - at));
            if (builds.size() >= count || clock.elapsed() > kLineTimeoutMs ||
                m_process.state() == QProcess::NotRunning)
                return builds;
            m_process.waitForReadyRead(50);
        }
    }

    // Saves `bytes` into `name` as image editors and vim save: a new file
    // beside it, renamed over it.
    void SaveByRename(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(WriteBytes(Work(name + ".new"), bytes));
        ASSERT_EQ(std::rename(Work(name + ".new").toLocal8Bit().constData(),
                              Work(name).toLocal8Bit().constData()),
                  0);
    }

    // What a single compile of the manifest as it stands writes.
    QByteArray CompiledOnce() {
        const ToolRun run = RunTool({"compile", "style.json", "-o", Out("once.style")},
                                    m_root.filePath("work"), TempDir());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const QByteArray bytes = ReadBytes(Out("once.style"));
        QFile::remove(Out("once.style"));
        return bytes;
    }

    // Sends `signal` and waits for the end; the exit code, or -1 when it did
    // not exit normally.
    int Stop(int signal) {
        ::kill(pid_t(m_process.processId()), signal);
        if (!m_process.waitForFinished(10000) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        m_out += m_process.readAllStandardOutput().toStdString();
        m_err += m_process.readAllStandardError().toStdString();
        return m_process.exitCode();
    }

    QTemporaryDir m_root;
    QProcess m_process;
    std::string m_out;
    std::string m_err;
};

TEST_F(WatchProcessTest, BuildsAtEverySaveKeepsTheLastGoodStyleAndEndsCleanlyOnCtrlC) {
    Start({});
    std::vector<std::string> builds = WaitForBuilds(1);
    ASSERT_EQ(builds.size(), 1u) << m_err;
    EXPECT_THAT(builds[0], MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2} start: wrote .*x\\.style "
                                        "\\([0-9,]+ bytes\\)"));
    EXPECT_EQ(ReadBytes(Out("x.style")), CompiledOnce());

    // A change in place, then two saves by rename-over: three builds, each
    // the style a single compile writes.
    const QByteArray colours[] = {"StandardBk:4,5,6\r\n", "StandardBk:7,8,9\r\n",
                                  "StandardBk:10,11,12\r\n"};
    ASSERT_TRUE(WriteBytes(Work("colors.txt"), colours[0]));
    builds = WaitForBuilds(2);
    ASSERT_EQ(builds.size(), 2u) << m_err;
    EXPECT_THAT(builds[1], HasSubstr(" colors.txt: wrote "));
    EXPECT_EQ(ReadBytes(Out("x.style")), CompiledOnce());
    for (std::size_t save = 1; save <= 2; ++save) {
        SaveByRename("colors.txt", colours[save]);
        builds = WaitForBuilds(2 + save);
        ASSERT_EQ(builds.size(), 2 + save) << "save " << save << ": " << m_err;
        EXPECT_THAT(builds.back(), HasSubstr(" colors.txt: wrote "));
        EXPECT_EQ(ReadBytes(Out("x.style")), CompiledOnce()) << "save " << save;
    }

    // A broken manifest: the build says why and the last style stands.
    const QByteArray lastGood = ReadBytes(Out("x.style"));
    SaveByRename("style.json", R"({"colors": "colors.txt",)");
    builds = WaitForBuilds(5);
    ASSERT_EQ(builds.size(), 5u) << m_err;
    EXPECT_THAT(builds[4], MatchesRegex(".* style\\.json: failed, .*x\\.style left as it was: "
                                        ".*style\\.json.*"));
    EXPECT_EQ(ReadBytes(Out("x.style")), lastGood);

    // Fixed, and naming a new file (not watched before: writing it built
    // nothing): it builds again, and the new file is watched from then on.
    ASSERT_TRUE(WriteBytes(Work("metrics.txt"), "PanelBottomMargin:15\r\n"));
    SaveByRename("style.json", R"({"colors": "colors.txt", "metrics": "metrics.txt"})");
    builds = WaitForBuilds(6);
    ASSERT_EQ(builds.size(), 6u) << m_err;
    EXPECT_THAT(builds[5], HasSubstr(" style.json: wrote "));
    EXPECT_EQ(ReadBytes(Out("x.style")), CompiledOnce());
    SaveByRename("metrics.txt", "PanelBottomMargin:16\r\n");
    builds = WaitForBuilds(7);
    ASSERT_EQ(builds.size(), 7u) << m_err;
    EXPECT_THAT(builds[6], HasSubstr(" metrics.txt: wrote "));
    EXPECT_EQ(ReadBytes(Out("x.style")), CompiledOnce());

    // A file named before it exists: the build says which; once saved, it
    // builds.
    const QByteArray beforeFonts = ReadBytes(Out("x.style"));
    SaveByRename("style.json",
                 R"({"colors": "colors.txt", "metrics": "metrics.txt", "fonts": "fonts.txt"})");
    builds = WaitForBuilds(8);
    ASSERT_EQ(builds.size(), 8u) << m_err;
    EXPECT_THAT(builds[7], HasSubstr(" style.json: failed, "));
    EXPECT_THAT(builds[7], HasSubstr("fonts.txt"));
    EXPECT_EQ(ReadBytes(Out("x.style")), beforeFonts);
    ASSERT_TRUE(WriteBytes(Work("fonts.txt"), "RoomName:Arial,*14,BU\r\n"));
    builds = WaitForBuilds(9);
    ASSERT_EQ(builds.size(), 9u) << m_err;
    EXPECT_THAT(builds[8], HasSubstr(" fonts.txt: wrote "));
    EXPECT_EQ(ReadBytes(Out("x.style")), CompiledOnce());

    // A file the manifest does not name is no change: saved together with
    // one it names, the build names only that one.
    ASSERT_TRUE(WriteBytes(Work("notes.txt"), "not part of the style"));
    SaveByRename("colors.txt", "StandardBk:13,14,15\r\n");
    builds = WaitForBuilds(10);
    ASSERT_EQ(builds.size(), 10u) << m_err;
    EXPECT_THAT(builds[9], MatchesRegex("[0-9:]{8} colors\\.txt: wrote .*"));

    EXPECT_EQ(Stop(SIGINT), 0) << m_err;
    EXPECT_EQ(WaitForBuilds(11).size(), 10u) << m_out;
    EXPECT_THAT(m_err, HasSubstr("stopped watching"));
    EXPECT_EQ(Entries(TempDir()), QStringList());
    EXPECT_EQ(Entries(m_root.filePath("out")), QStringList{"x.style"});
}

TEST_F(WatchProcessTest, PollingRunsExecAfterEachGoodBuildAndGoesOnWhenItFails) {
    // The command counts its runs and fails every time.
    Start({"--poll", "20", "--exec", "printf x >> ../out/runs; exit 3"});
    ASSERT_EQ(WaitForBuilds(1).size(), 1u) << m_err;
    SaveByRename("colors.txt", "StandardBk:9,9,9\r\n");
    ASSERT_EQ(WaitForBuilds(2).size(), 2u) << m_err;
    // A failed build runs nothing.
    ASSERT_TRUE(QFile::remove(Work("colors.txt")));
    const std::vector<std::string> builds = WaitForBuilds(3);
    ASSERT_EQ(builds.size(), 3u) << m_err;
    EXPECT_THAT(builds[2], HasSubstr(" colors.txt: failed, "));

    EXPECT_EQ(Stop(SIGTERM), 0) << m_err;
    EXPECT_EQ(ReadBytes(Out("runs")), "xx");
    EXPECT_THAT(m_err, HasSubstr("--exec: 'printf x >> ../out/runs; exit 3' exited with status 3"));
    EXPECT_EQ(Entries(TempDir()), QStringList());
}

} // namespace
} // namespace tools::test
