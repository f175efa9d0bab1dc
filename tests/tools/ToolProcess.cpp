/*
 * Starts the tool as a child process, waits for it in stages and gathers the result in a ToolRun,
 * so that a test can assert on plain values. The shorter RunTool passes empty input to the longer
 * one, which returns early when a wait fails and leaves the later fields at their defaults. The
 * helpers below it prepare input files and read back what a run left.
 */
#include "ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>
#include <sys/resource.h>

namespace tools::test {

ToolRun RunTool(const QStringList& args, const QString& workingDir, const QString& tempDir) {
    return RunTool(args, workingDir, tempDir, QByteArray());
}

ToolRun RunTool(const QStringList& args, const QString& workingDir, const QString& tempDir,
                const QByteArray& input, qint64 addressSpace) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tempDir);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDir);
    if (addressSpace > 0) {
        // Runs in the child between fork and exec, so the limit binds the tool and not the test
        // program; it has to be set before start.
        process.setChildProcessModifier([addressSpace] {
            const rlimit limit{rlim_t(addressSpace), rlim_t(addressSpace)};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }
    process.start(QStringLiteral(TESSALY_STYLE_BINARY), args);
    ToolRun run;
    if (!process.waitForStarted(60000))
        return run;
    run.started = true;
    process.write(input);
    // Ends the child's standard input once the pending bytes are written; a tool that reads to the
    // end would otherwise keep waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return run;
    // After a crash finished stays false although exitCode is still overwritten, so finished has
    // to be looked at first.
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray TinyFramePicture() {
    auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto u16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray rows;
    // The first row stored is y = 15 with the bytes 00 01, the last is y = 0 with 80 00.
    for (int y = 15; y >= 0; --y) { // bottom-up, 4 bytes per row
        const quint16 bits = static_cast<quint16>(0x8000u >> y);
        rows += static_cast<char>(bits >> 8);
        rows += static_cast<char>(bits & 0xFF);
        rows += QByteArray(2, '\0');
    }
    const QByteArray palette("\0\0\0\0\xff\xff\xff\0", 8);
    QByteArray info = u32(40) + u32(16) + u32(16) + u16(1) + u16(1) + u32(0) + u32(rows.size()) +
                      u32(0) + u32(0) + u32(2) + u32(0);
    const quint32 offset = 14 + 40 + 8;
    return "BM" + u32(offset + rows.size()) + u32(0) + u32(offset) + info + palette + rows;
}

} // namespace tools::test
