#pragma once
// The compile core: turns a style's field values and its effect rows into a
// style file. The main dialog and the batch compiler both call CompileStyle.
//
// A run opens every component file and plans the compound file's layout
// from their sizes (cfb/), then deflates it at level 6 into the output
// (platform::OutputFile): each compression block reads its bytes straight
// from the component files on the thread that compresses it, so no
// compound file is ever written. A regular output file is replaced in one
// step only when the new one is complete, a device, FIFO or socket is
// written in place, a folder is refused. Only a component that is a pipe
// goes through a temporary file (held by descriptor, without a name where
// the system allows). A failed run leaves a file that stood at the output
// path as it was; a component that changes size or cannot be read while
// the style is compiled fails the run with its path and the reason.

#include "effects/EffectTable.h"
#include "stylefile/Convert.h"
#include "stylefile/StyleLayout.h"

#include <cstdint>
#include <functional>
#include <map>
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
    // The pictures converted for the style (PNG, GIF, JPEG), one line each:
    // "Bitmap: art/main.png (PNG): a 480 x 372 BMP of 16 bits (5-5-5)".
    std::vector<std::string> converted;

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
    // The compound file's bytes go into the compression as one stream; after
    // each block the calling thread tells where it stands, with the bytes
    // of the compound file done and its size: to `writing`, with the
    // element whose bytes the block ended in ("LargeAVI", "TIP/Bitmap"; and
    // once before the first block, with the first element in the file), and
    // to `progress` when it ended in the tables after them; with only one of
    // them set, it is told everything. Returning false cancels the run, and the
    // output is left as it was: from `writing` WriteFailed, from `progress`
    // ZipFailed, both with the reason kCancelledReason.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
    std::function<bool(const std::string& element, std::uint64_t done, std::uint64_t total)>
        writing;
    // How a component or an effect's picture that is a PNG, GIF or JPEG is
    // converted, by its element's name ("Bitmap", "LargeAVI", "NETGET"); one
    // that is not named here is converted with the default options.
    std::map<std::string, ConvertOptions> conversions;
};

// The reason a cancelled run gives.
inline constexpr char kCancelledReason[] = "cancelled";

// The twelve effect rows a style is made of, as values (the dialog passes a
// snapshot of effects::EffectTable, the batch compiler its manifest's rows).
using effects::EffectRows;

// Compiles `fields` (in the order of kStyleComponents) and the twelve effect
// `rows` into the style file at `outputPath`
// (kStandardOutput: standard output). A component or effect picture that is
// a PNG, GIF or JPEG (by its content) is converted for its role first
// (CompileConversion.h); one that cannot be is a WriteFailed naming it and
// the reason, before anything is written.
CompileResult CompileStyle(const StyleFields& fields, const EffectRows& rows,
                           const std::string& outputPath, const CompileOptions& options = {});

} // namespace stylefile
