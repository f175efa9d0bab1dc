#pragma once
// The compile core: turns a style's field values and the effect table into a
// style file. The main dialog and the batch compiler both call CompileStyle.
//
// A run creates a temporary "TY" file in the temporary folder, writes the
// compound file into it, and deflates it at level 6 into the output
// (platform::OutputFile; for a large style going to a file, while the
// compound file is written): a regular file is replaced in one step only when
// the new one is complete, a device, FIFO or socket is written in place, a
// folder is refused. Temporary files are held by descriptor and vanish on
// every path. A failed run leaves a file that stood at the output path as
// it was.

#include "stylefile/StyleLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace stylefile {

// How a run ended; each failure has its fixed message (OutcomeMessage).
enum class CompileOutcome {
    Success,
    StorageFileFailed, // "Couldn't create the storage file\n"
    WriteFailed,       // "Couldn't create Style file"
    SubStorageFailed,  // "Couldn't create a storage\n"
    ZipFailed,         // "Couldn't zip Style file"
};

struct CompileResult {
    CompileOutcome outcome = CompileOutcome::Success;
    // What failed, for a tool that can say more than the message box: the
    // path concerned and the system's reason. Empty on success.
    std::string failedPath;
    std::string reason;
    // The element of the style file being written when the run failed
    // ("Colors", "TIP", "TIP/Bitmap"); empty when the compound file or the
    // output as a whole failed.
    std::string element;
    // Texts that Windows-1252 could not hold completely ("Description",
    // "Creator"): their unmappable characters were stored as '?'.
    std::vector<std::string> lossyTexts;

    // Whether the run ended because a progress callback cancelled it.
    bool Cancelled() const;
};

// The output path that names standard output.
inline constexpr char kStandardOutput[] = "-";

// The fixed message of an outcome; empty for Success.
const char* OutcomeMessage(CompileOutcome outcome);

// How a run compresses; the defaults are the dialog's.
struct CompileOptions {
    // Threads that deflate the style file: 0 for one per core. The style
    // file's bytes are the same for every count.
    unsigned jobs = 0;
    // Called on the compiling thread while the style file is deflated, after
    // each block, with the compound file's bytes done and its size.
    // Returning false cancels the run: ZipFailed with the reason
    // kCancelledReason, and the output is left as it was. With it set, the
    // deflating always follows the writing of the compound file (the bytes
    // are the same).
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
    // Called on the compiling thread while the compound file is written:
    // before each element ("Description", "Colors", "TIP/Bitmap") and after
    // each block copied into it, with the element, the bytes of component
    // and picture files copied so far and their sum. Returning false
    // cancels the run: WriteFailed with the reason kCancelledReason, and the
    // output is left as it was.
    std::function<bool(const std::string& element, std::uint64_t done, std::uint64_t total)>
        writing;
};

// The reason a cancelled run gives.
inline constexpr char kCancelledReason[] = "cancelled";

// Compiles `fields` (in the order of kStyleComponents) and the twelve rows
// of effects::EffectTable into the style file at `outputPath`
// (kStandardOutput: standard output).
CompileResult CompileStyle(const StyleFields& fields, const std::string& outputPath,
                           const CompileOptions& options = {});

} // namespace stylefile
