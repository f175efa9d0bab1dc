#pragma once
// Runs the tessaly-style binary as a child process and collects what it
// said. Each run gets its own temporary folder (TMPDIR) so that a test can
// check that no temporary file is left behind.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

namespace tools::test {

struct ToolRun {
    int exitCode = -1;
    bool finished = false; // false when it crashed or did not start
    bool started = false;
    std::string out;
    std::string err;
};

// Runs the binary with `args` in `workingDir` with TMPDIR set to `tempDir`.
ToolRun RunTool(const QStringList& args, const QString& workingDir, const QString& tempDir);

// The same with `input` on standard input and, when `addressSpace` is not
// 0, the child's address space limited to that many bytes.
ToolRun RunTool(const QStringList& args, const QString& workingDir, const QString& tempDir,
                const QByteArray& input, qint64 addressSpace = 0);

// The bytes of `path`, or an empty array when it cannot be read.
QByteArray ReadBytes(const QString& path);

// Writes `bytes` to `path`, replacing it; false on failure.
bool WriteBytes(const QString& path, const QByteArray& bytes);

// The names in `folder`, sorted; what a run must leave alone.
QStringList Entries(const QString& folder);

// A one-bit 16 x 16 BMP file with a lit diagonal: a small valid frame picture.
QByteArray TinyFramePicture();

} // namespace tools::test
