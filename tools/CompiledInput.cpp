/*
 * Reads a style file directly, or runs the compile command in-process with its messages captured,
 * then loads the scratch result.
 */
#include "CompiledInput.h"

#include "StyleTool.h"

#include <sstream>

namespace tools {

bool LoadInput(const std::string& path, reading::StyleSnapshot& snapshot, std::string& error) {
    if (reading::LooksLikeStyle(path))
        return reading::LoadSnapshot(path, snapshot, error);
    reading::ScratchFolder scratch;
    if (!scratch.Create(error))
        return false;
    const std::string style = scratch.File("compiled.style");
    std::ostringstream quiet, messages;
    if (StyleTool(quiet, messages).Run({"compile", path, "-o", style}) != kExitWritten) {
        error = messages.str();
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        // The prefix is 15 characters long; removing it leaves the bare reason.
        if (error.rfind("tessaly-style: ", 0) == 0)
            error.erase(0, 15);
        return false;
    }
    const bool loaded = reading::LoadSnapshot(style, snapshot, error);
    // The label names the path given, not the scratch file.
    snapshot.label = path;
    return loaded;
}

} // namespace tools
