/*
 * Turns a file's kind, which the caller has already determined, into a verdict through two
 * stateless switches that touch no file themselves.
 */
#include "stylefile/core/FileRules.h"

#include <cerrno>
#include <cstring>

namespace stylefile {

using platform::FileKind;
using platform::OutputAction;
using platform::OutputDecision;

// The text doubles as the verdict, so a refusal must never return an empty string.
std::string ReadableFileRule(FileKind kind) {
    switch (kind) {
    case FileKind::Regular:
    case FileKind::Pipe:
        return {};
    case FileKind::Folder:
        return std::strerror(EISDIR);
    case FileKind::CharacterDevice:
        return "is a character device, not a file";
    case FileKind::BlockDevice:
        return "is a block device, not a file";
    case FileKind::Socket:
        return "is a socket, not a file";
    case FileKind::None:
        return std::strerror(ENOENT);
    case FileKind::Other:
        break;
    }
    // Reached by Other and any value without a case, so unknown kinds are refused.
    return "is not a regular file";
}

OutputDecision OutputFileRule(FileKind kind) {
    switch (kind) {
    case FileKind::None:
    case FileKind::Regular:
        return {OutputAction::Replace, {}};
    case FileKind::Folder:
        return {OutputAction::Refuse, std::strerror(EISDIR)};
    case FileKind::Pipe:
    case FileKind::CharacterDevice:
    case FileKind::BlockDevice:
    case FileKind::Socket:
    case FileKind::Other:
        break;
    }
    // Here the fallback accepts instead: a kind without a case is written in place, not replaced.
    return {OutputAction::InPlace, {}};
}

} // namespace stylefile
