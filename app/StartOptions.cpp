/*
 * Sorts the command line in one pass, left to right, into a file name or an exit code. Help, the
 * version or a mistake returns at once, so the arguments after it are not looked at. Text goes to
 * the streams the caller gives, and an unset exit code tells the caller to carry on with the
 * start.
 */
#include "app/StartOptions.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string_view>

namespace app {

namespace {

constexpr std::string_view kUsage = "Usage: tessaly [OPTION] [FILE]\n";
constexpr std::string_view kHelp =
    "Opens the Corvane Style File Compiler: one dialog that packs the parts of a\n"
    "user-interface style into one style file. FILE, a project (*.json) or a style\n"
    "file (*.style), is opened at start.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "The batch compiler is tessaly-style(1).\n";

// Qt's options, which QApplication takes off the command line itself; the
// first ones take a value.
constexpr std::array<std::string_view, 15> kQtOptionsWithValue = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
    "-display",     "-geometry",           "-name",          "-title",  "-visual"};
constexpr std::array<std::string_view, 5> kQtFlags = {"-reverse", "-widgetcount", "-nograb",
                                                      "-dograb", "-sync"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

StartRequest usageError(std::ostream& err, const std::string& problem) {
    err << "tessaly: " << problem << "\n" << kUsage << "Try 'tessaly --help'.\n";
    return {2, {}};
}

} // namespace

StartRequest ReadStartArguments(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err) {
    StartRequest request;
    bool optionsEnd = false;
    // Kept apart from `request.file` because an empty argument counts as the FILE too: an empty
    // one followed by a.json is refused.
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only the first -- ends the options; a second one is taken as the FILE.
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
            continue;
        }
        // A lone - is too short to be an option and becomes the FILE.
        if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            if (arg == "-h" || arg == "--help") {
                out << kUsage << kHelp;
                return {0, {}};
            }
            if (arg == "--version") {
                out << "tessaly " TESSALY_VERSION "\n";
                return {0, {}};
            }
            if (among(kQtOptionsWithValue, arg)) {
                // Steps over the option's value, which would otherwise be taken for the FILE: with
                // -style fusion a.json the loop goes on at a.json. When the value is missing, the
                // loop simply ends.
                ++i;
                continue;
            }
            if (among(kQtFlags, arg))
                continue;
            return usageError(err, "unknown option '" + arg + "'");
        }
        if (haveFile)
            return usageError(err, "one FILE at most, not also '" + arg + "'");
        request.file = arg;
        haveFile = true;
    }
    return request;
}

} // namespace app
