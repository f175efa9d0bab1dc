#include "CommandLine.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tools {

namespace {

const stylefile::StyleComponent* FindOption(const std::string& option) {
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents) {
        if (option == field.option)
            return &field;
    }
    return nullptr;
}

// `text` broken into lines of at most kUsageWidth characters between words.
constexpr std::size_t kUsageWidth = 79;
std::string WrapWords(const std::string& text) {
    std::string wrapped;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > kUsageWidth) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    return wrapped + line + "\n";
}

// The manifest's keys: the table's, then the effects' own.
std::string ManifestKeysHelp() {
    std::string text = "Manifest keys:";
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents)
        text += std::string(" ") + field.manifestKey + ",";
    text += " and effects, which maps an effect's name (ROOM, NETGET, ...) to any of file,"
            " flags, dx, dy, interval, width, height, or instead of flags: style, animation,"
            " singleCycle, trail.";
    return WrapWords(text);
}

// An option word: its name and the value given after "=", if any
// ("--bitmap=main.bmp"; only long options take one that way).
struct OptionWord {
    std::string name;
    std::optional<std::string> value;
};
OptionWord SplitOption(const std::string& arg) {
    const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    if (equals == std::string::npos)
        return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

} // namespace

bool CommandLine::Parse(const std::vector<std::string>& args) {
    if (args.empty())
        return fail("no command given");
    if (IsHelp(args[0]) || args[0] == "help") {
        m_action = ToolAction::Help;
        return true;
    }
    if (args[0] == "--version") {
        m_action = ToolAction::Version;
        return true;
    }
    if (args[0] == "list" || args[0] == "extract" || args[0] == "unpack" || args[0] == "verify") {
        m_action = args[0] == "list"      ? ToolAction::List
                   : args[0] == "extract" ? ToolAction::Extract
                   : args[0] == "unpack"  ? ToolAction::Unpack
                                          : ToolAction::Verify;
        return parseReadArguments(args);
    }
    if (args[0] == "compile")
        m_action = ToolAction::Compile;
    else if (args[0] == "check")
        m_action = ToolAction::Check;
    else if (args[0] == "deps")
        m_action = ToolAction::Deps;
    else
        return fail("unknown command '" + args[0] + "'");
    const ToolAction command = m_action;
    if (!parseCompileArguments(args))
        return false;
    if (m_action != command) // --help or --version among the options
        return true;
    m_check = m_check || m_strict || m_action == ToolAction::Check;
    if (m_action == ToolAction::Compile && m_outputPath.empty())
        return fail("no output given (-o OUTPUT)");
    if (!m_depfilePath.empty() && m_action != ToolAction::Compile)
        return fail("option '--depfile' is for compile only");
    if (!m_depfilePath.empty() && m_outputPath == stylefile::kStandardOutput)
        return fail("option '--depfile' needs a file as the output, not standard output");
    return true;
}

bool CommandLine::parseCompileArguments(const std::vector<std::string>& args) {
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (!m_manifestPath.empty())
                return fail("more than one manifest given ('" + arg + "')");
            if (arg.empty())
                return fail("the manifest's path is empty");
            m_manifestPath = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (IsHelp(arg) || arg == "--version") {
            m_action = IsHelp(arg) ? ToolAction::Help : ToolAction::Version;
            return true;
        }
        if (arg == "--verbose" || arg == "-v") {
            m_verbose = true;
            continue;
        }
        if (arg == "--check" || arg == "--strict") {
            (arg == "--check" ? m_check : m_strict) = true;
            continue;
        }
        const auto [name, inlineValue] = SplitOption(arg);
        const std::string* given = inlineValue ? &*inlineValue : nullptr;
        if (name == "-o" || name == "--output") {
            if (!takeValue(args, i, name, given, m_outputPath))
                return false;
            if (m_outputPath.empty())
                return fail("the output path is empty");
            continue;
        }
        if (name == "--depfile") {
            if (!takeValue(args, i, name, given, m_depfilePath))
                return false;
            if (m_depfilePath.empty())
                return fail("the dependency file's path is empty");
            continue;
        }
        if (name == "-j" || name == "--jobs") {
            std::string count;
            if (!takeValue(args, i, name, given, count))
                return false;
            if (!parseJobs(count))
                return fail("option '" + name + "' needs a number of threads from 1 to " +
                            std::to_string(kMaxJobs) + ", not '" + count + "'");
            continue;
        }
        const stylefile::StyleComponent* field = FindOption(name);
        if (field == nullptr)
            return fail("unknown option '" + name + "'");
        FieldOverride override{field, {}};
        if (!takeValue(args, i, name, given, override.value))
            return false;
        m_overrides.push_back(std::move(override));
    }
    return true;
}

bool CommandLine::parseReadArguments(const std::vector<std::string>& args) {
    const std::string command = args[0];
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (IsHelp(arg) || arg == "--version") {
            m_action = IsHelp(arg) ? ToolAction::Help : ToolAction::Version;
            return true;
        }
        const auto [name, inlineValue] = SplitOption(arg);
        if (command == "list" && name == "--json" && !inlineValue) {
            m_json = true;
        } else if (command == "unpack" && name == "--force" && !inlineValue) {
            m_force = true;
        } else if ((command == "extract" || command == "unpack") &&
                   (name == "-o" || name == "--output")) {
            if (!takeValue(args, i, name, inlineValue ? &*inlineValue : nullptr, m_outputPath))
                return false;
            if (m_outputPath.empty())
                return fail("the output path is empty");
        } else {
            return fail("unknown option '" + name + "' for " + command);
        }
    }
    for (const std::string& operand : operands) {
        if (operand.empty())
            return fail("an empty path given to " + command);
    }
    const std::size_t wanted = command == "extract" ? 2 : 1;
    if (command == "verify" ? operands.empty() : operands.size() != wanted) {
        return fail(command == "extract"  ? "extract needs a style file and an element"
                    : command == "verify" ? "verify needs at least one style file"
                                          : command + " needs one style file");
    }
    if (command == "extract") {
        m_element = operands.back();
        operands.pop_back();
        if (m_outputPath.empty())
            m_outputPath = "-";
    }
    if (command == "unpack" && m_outputPath.empty())
        return fail("no folder given (-o FOLDER)");
    m_stylePaths = std::move(operands);
    return true;
}

bool CommandLine::takeValue(const std::vector<std::string>& args, std::size_t& i,
                            const std::string& name, const std::string* inlineValue,
                            std::string& value) {
    if (inlineValue != nullptr) {
        value = *inlineValue;
        return true;
    }
    if (i + 1 >= args.size())
        return fail("option '" + name + "' needs a value");
    value = args[++i];
    return true;
}

bool CommandLine::parseJobs(const std::string& text) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned count = unsigned(std::stoul(text));
    if (count < 1 || count > kMaxJobs)
        return false;
    m_jobs = count;
    return true;
}

bool CommandLine::fail(std::string message) {
    m_error = std::move(message);
    return false;
}

std::string CommandLine::Usage() {
    std::string usage =
        "Usage: tessaly-style compile [MANIFEST] [OPTION...] -o OUTPUT\n"
        "       tessaly-style check [MANIFEST] [OPTION...]\n"
        "       tessaly-style deps [MANIFEST] [OPTION...]\n"
        "       tessaly-style list STYLE [--json]\n"
        "       tessaly-style extract STYLE ELEMENT [-o FILE|-]\n"
        "       tessaly-style unpack STYLE -o FOLDER [--force]\n"
        "       tessaly-style verify STYLE...\n"
        "       tessaly-style --help | --version\n"
        "\n"
        "Compiles a style file from a JSON manifest, from options, or both; options\n"
        "override the manifest. Relative paths in a manifest are taken from its folder,\n"
        "relative paths given as options from the current folder. check checks each\n"
        "component against what the client expects, as its Help note in the dialog\n"
        "says, and writes each finding as \"path:line: warning: ...\"; it never stops a\n"
        "compile. deps lists the files the style is made from, one a line.\n"
        "\n"
        "A MANIFEST of \"-\" is read from standard input; its relative paths are then\n"
        "taken from the current folder.\n"
        "\n"
        "  -o, --output PATH      the style file to write; an existing file is replaced\n"
        "                         only when the new one is complete; a device or pipe\n"
        "                         is written in place; \"-\" is standard output\n";
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents) {
        std::string left = std::string("  ") + field.option + (field.IsPath() ? " PATH" : " TEXT");
        left.resize(25, ' ');
        usage += left + field.summary + "\n";
    }
    usage += "  -j, --jobs N           deflate on N threads (default: one per core); the\n"
             "                         style file is the same for every N\n"
             "      --check            check the components as the check command does\n"
             "      --strict           exit with 1 when a check finds something (implies\n"
             "                         --check; the style file is written all the same)\n"
             "      --depfile FILE     write a Make rule: OUTPUT depends on the manifest and\n"
             "                         every file it names, as absolute paths\n"
             "  -v, --verbose          list what goes into the style file\n"
             "  -h, --help             show this help\n"
             "      --version          show the version\n"
             "\n";
    usage += ManifestKeysHelp();
    usage += "\n"
             "Reading style files:\n"
             "  list STYLE             the elements with their sizes; for each effect its Info\n"
             "                         values and whether its picture is the built-in one\n"
             "      --json             the same as a JSON object, for scripts\n"
             "  extract STYLE ELEMENT  one element's bytes, named as listed (\"NETGET/Bitmap\",\n"
             "                         \"Colors\"; case does not matter), to standard output\n"
             "                         or, with -o FILE, into FILE\n"
             "  unpack STYLE -o FOLDER every component as a file (.bmp, .avi, .txt), each\n"
             "                         effect's picture unless it is the built-in one, and\n"
             "                         FOLDER/style.json, from which compile writes the same\n"
             "                         style file again\n"
             "      --force            unpack into a folder that is not empty\n"
             "  verify STYLE...        check that each file is what the client needs; every\n"
             "                         problem is printed, one line each\n"
             "\n"
             "A style file is read as untrusted input. Limits: the inflated content is at\n"
             "most 4 GiB (more is refused as a zlib bomb), a stream less than 4 GiB, the\n"
             "file has at most 4096 elements, names have 1 to 31 characters. Memory stays\n"
             "small whatever the file's size: the content is inflated into a temporary\n"
             "file and read from there.\n"
             "\n"
             "Exit status: 0 written (check: nothing found, or found without --strict;\n"
             "verify: every file is good), 1 the compile failed, or with --strict a check\n"
             "found something, or a style file could not be read (verify: a problem was\n"
             "found), 2 a usage error.\n";
    return usage;
}

} // namespace tools
