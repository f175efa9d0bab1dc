/*
 * Parses the sheet command, loads the style and writes its sheet as a page or a PNG, as the output
 * name's ending says. RunSheet checks the arguments in full before LoadInput, so a usage error
 * reads and writes no file. The later steps share one error string and run only while the earlier
 * ones succeeded, which leaves a single place to report a failure. RunSheetCommand decides whether
 * the command is meant at all and turns exhausted memory into an exit status.
 */
#include "SheetCommand.h"

#include "CompiledInput.h"
#include "StyleTool.h"
#include "images/ImageFiles.h"
#include "reading/StyleSheet.h"
#include "platform/DeviceContext.h"
#include "platform/FileStream.h"
#include "platform/OutputFile.h"
#include "stylefile/core/FileRules.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace tools {

namespace {

constexpr char kProgram[] = "tessaly-style: ";
// Writes `bytes` to `path`, replacing a file there only once complete.
bool WriteOutput(const std::string& path, const std::string& bytes, std::string& error) {
    platform::OutputFile output;
    if (!output.Open(path, stylefile::OutputFileRule)) {
        error = output.ErrorPath() + ": " + output.Error();
        return false;
    }
    std::string reason;
    std::FILE* stream = platform::OpenDescriptorStream(output.Descriptor(), "wb", &reason);
    if (stream == nullptr) {
        error = path + ": " + reason;
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
                   platform::SyncStream(stream);
    // Taken before fclose, which may set errno itself.
    const int writeErrno = errno;
    // fclose stands first so that the stream is closed even after a failed write; with the
    // operands swapped it would be skipped then.
    written = std::fclose(stream) == 0 && written;
    if (!written) {
        error = path + ": " + std::strerror(writeErrno != 0 ? writeErrno : EIO);
        return false;
    }
    // Comes after the close, when the stream's buffer has been flushed, so that an incomplete file
    // is not committed.
    if (!output.Commit()) {
        error = output.ErrorPath() + ": " + output.Error();
        return false;
    }
    return true;
}

int Usage(const std::string& message, std::ostream& err) {
    err << kProgram << message << '\n';
    return kExitUsage;
}

int RunSheet(const std::vector<std::string>& args, std::ostream& err) {
    std::string input, output;
    // Starts at 1 because args[0] is the word "sheet".
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            // The increment steps onto the value. For {"sheet", "a", "-o"} i goes from 2 to 3, the
            // size, and args[i - 1] is again "-o" for the message. A repeated option replaces the
            // earlier path.
            if (++i == args.size())
                return Usage(args[i - 1] + " needs a path", err);
            output = args[i];
        } else if (args[i].rfind("--output=", 0) == 0) {
            // 9 is the length of "--output=". An empty rest is caught by the test after the loop.
            output = args[i].substr(9);
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            // The size test lets a lone "-" through as the input name.
            return Usage("unknown option \"" + args[i] + "\" for sheet (see --help)", err);
        } else if (input.empty()) {
            input = args[i];
        } else {
            return Usage("sheet takes one style file or manifest", err);
        }
    }
    if (input.empty() || output.empty())
        return Usage("sheet needs a style file or manifest and -o OUT.html", err);
    std::string lower = output;
    // Only this copy is lowered, so "OUT.PNG" counts as a PNG and keeps its spelling on disk. The
    // unsigned char parameter matters because tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        // The strict comparison refuses a name that is nothing but the ending: ".png" has 4
        // characters, and 4 > 4 is false.
        return lower.size() > n && lower.compare(lower.size() - n, n, suffix) == 0;
    };
    const bool png = endsWith(".png");
    if (!png && !endsWith(".html"))
        return Usage(output + ": name the sheet OUT.html (a page) or OUT.png (its pictures)", err);
    reading::StyleSnapshot style;
    reading::StyleSheet sheet;
    std::string error;
    bool written = LoadInput(input, style, error) && reading::MakeStyleSheet(style, sheet, error);
    if (written && png) {
        // A copy, so the sheet's own picture stays unchanged. It must outlive `surface`, which is
        // given a pointer to its data.
        std::vector<std::uint32_t> pixels = sheet.picture.rgb;
        // Fills the top byte and keeps the other three: 0x00336699 becomes 0xFF336699.
        for (std::uint32_t& pixel : pixels)
            pixel |= 0xFF000000;
        const platform::PixelSurface surface{pixels.data(), sheet.picture.width, sheet.picture.height,
                                             sheet.picture.width};
        written = images::WritePngFile(surface, output, error);
    } else if (written) {
        written = WriteOutput(output, sheet.html, error);
    }
    if (!written) {
        err << kProgram << error << '\n';
        return kExitCompileFailed;
    }
    return kExitWritten;
}

} // namespace

bool RunSheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     int& status) {
    (void)out;
    // Returns with `status` untouched, so a caller may read it only after true.
    if (args.empty() || args[0] != "sheet")
        return false;
    try {
        // Only std::bad_alloc is caught below; another exception passes on to the caller.
        status = RunSheet(args, err);
    } catch (const std::bad_alloc&) {
        err << kProgram << "out of memory\n";
        status = kExitCompileFailed;
    }
    return true;
}

} // namespace tools
