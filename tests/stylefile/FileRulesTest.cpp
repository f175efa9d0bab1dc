// The program's rules for the files it reads and writes: what each kind of
// file standing at a path gets.
#include "stylefile/core/FileRules.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using platform::FileKind;
using platform::OutputAction;

// Puts each row's kind through both rules. Reading and writing can differ for one kind: a block
// device is refused as input, yet written in place as output.
TEST(FileRules, EachKindIsReadWrittenOrRefusedWithItsReason) {
    struct Case {
        FileKind kind;
        const char* label;
        std::string readRefusal; // empty: read
        OutputAction output;
        std::string outputRefusal;
    };
    // The system's own text for EISDIR, expected from both rules. It is copied into a string at
    // once, since strerror may reuse its buffer on the next call.
    const std::string isAFolder = std::strerror(EISDIR);
    const Case cases[] = {
        {FileKind::None, "a free name", std::strerror(ENOENT), OutputAction::Replace, ""},
        {FileKind::Regular, "a regular file", "", OutputAction::Replace, ""},
        {FileKind::Pipe, "a pipe", "", OutputAction::InPlace, ""},
        {FileKind::Folder, "a folder", isAFolder, OutputAction::Refuse, isAFolder},
        {FileKind::CharacterDevice, "a character device", "is a character device, not a file",
         OutputAction::InPlace, ""},
        {FileKind::BlockDevice, "a block device", "is a block device, not a file",
         OutputAction::InPlace, ""},
        {FileKind::Socket, "a socket", "is a socket, not a file", OutputAction::InPlace, ""},
        {FileKind::Other, "another kind", "is not a regular file", OutputAction::InPlace, ""},
    };
    for (const Case& c : cases) {
        // An empty string means no refusal, so one comparison checks both the verdict and its
        // wording; the label names the row that failed.
        EXPECT_EQ(stylefile::ReadableFileRule(c.kind), c.readRefusal) << c.label;
        const platform::OutputDecision decision = stylefile::OutputFileRule(c.kind);
        EXPECT_EQ(decision.action, c.output) << c.label;
        EXPECT_EQ(decision.reason, c.outputRefusal) << c.label;
    }
}

} // namespace
