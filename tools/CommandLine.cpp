/*
 * Turns the program's arguments into the settings of one run: the action, the paths, the flags and
 * the values laid over a manifest. Parse chooses the action from the first word and passes the
 * rest to the parser for that group of commands, which hands walkArguments one function for
 * operands and one for options. Rules that join several settings are checked after the walk,
 * because options may come in any order. An error is stored by fail, whose false travels back up
 * through the callers to Parse. PreviewRequest::Apply belongs to a later step: it puts the parsed
 * preview options over an effect's row.
 */
#include "CommandLine.h"

#include "effects/PreviewExport.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

namespace tools {

namespace {

// Looks for an exact, case-sensitive match in the component table. The pointer leads into that
// table, so the caller owns nothing; null means that no component has this option.
const stylefile::StyleComponent* FindOption(const std::string& option) {
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents) {
        if (option == field.option)
            return &field;
    }
    return nullptr;
}

// `text` broken into lines of at most kUsageWidth characters between words.
constexpr std::size_t kUsageWidth = 79;
// Fills each line greedily: a word goes on the current line while it fits, and otherwise starts
// the next. The result ends with a newline, even for an empty text.
std::string WrapWords(const std::string& text) {
    std::string wrapped;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        // find gives npos for the last word, which has no space after it; the minimum turns that
        // into the end of the text.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        // The 1 is the space before the word: a line of 70 characters takes a word of 8 (79 in
        // all), but one of 9 would make 80 and wraps. An empty line takes a word of any length, so
        // an overlong word gets a line of its own instead of being cut.
        if (!line.empty() && line.size() + 1 + word.size() > kUsageWidth) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Steps over the space. After the last word this is one past the size, which ends the
        // loop.
        at = end + 1;
    }
    return wrapped + line + "\n";
}

// The manifest's keys: the table's, then the effects' own.
std::string ManifestKeysHelp() {
    // The text is put together as one long line and wrapped at the very end, so a row added to one
    // of the tables shows up in the help without any line breaks to redo.
    std::string text = "Manifest keys:";
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents)
        text += std::string(" ") + field.manifestKey + ",";
    text += " and effects, which maps an effect's name (ROOM, NETGET, ...) to any of " +
            std::string(manifest::kEffectFileKey) + ",";
    for (const effects::EffectColumn& column : effects::kEffectColumns)
        text += std::string(" ") + column.key + ",";
    // The flags column was listed with the others just above; the choice keys that follow are the
    // other way to give the same value.
    text +=
        " or instead of " + std::string(effects::kEffectColumns[effects::kFlagsColumn].key) + ":";
    const std::size_t choices = std::size(manifest::kChoiceKeys);
    // The last choice ends the sentence with a full stop, the ones before it take a comma.
    for (std::size_t i = 0; i < choices; ++i)
        text += std::string(" ") + manifest::kChoiceKeys[i] + (i + 1 < choices ? "," : ".");
    text += " A path (also an effect's file) may be given as an object"
            " of source (the path)"
            " and the conversion options rgb, fit, dither, matte and threshold, with which"
            " a PNG, GIF or JPEG source is converted (a BMP or AVI is copied as it is).";
    return WrapWords(text);
}

// An option word: its name and the value given after "=", if any
// ("--bitmap=main.bmp"; only long options take one that way).
struct OptionWord {
    std::string name;
    // No value and an empty value are different: "--exec" has none and takes the next argument,
    // while "--exec=" has an empty one, which the option itself can refuse.
    std::optional<std::string> value;
};
// Splits at the first "=" only, so "--exec=set A=1" gives the name "--exec" and the value "set
// A=1".
OptionWord SplitOption(const std::string& arg) {
    // rfind from position 0 is a test for the prefix "--". An argument such as "-o=x" is left
    // whole and so does not match the option "-o".
    const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    if (equals == std::string::npos)
        return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// A decimal integer from `min` to `max` (a leading '-' where `min` allows).
std::optional<std::int64_t> ParseInteger(const std::string& text, std::int64_t min,
                                         std::int64_t max) {
    // Where the digits start: 1 after a minus sign, else 0. A plus sign or a space is not skipped,
    // so the digit test below refuses it.
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    // At least one digit and at most ten, so "-" alone fails and std::stoll can neither throw nor
    // overflow. Leading zeros count towards the ten.
    if (text.size() == digits || text.size() > digits + 10 ||
        text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    // Ten digits reach 9999999999, more than 32 bits hold, so the range is checked on the 64-bit
    // value before a caller narrows it.
    const std::int64_t value = std::stoll(text);
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

// Compares without regard to case. The sizes must be compared first: std::equal is given no end
// for the second word and would read past a shorter one.
bool SameWord(const std::string& a, const char* b) {
    const std::string other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char above 127 can
               // have; hence the cast.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The choice that `value` names among `words`, in any case.
std::optional<effects::EffectChoice> ChoiceNamed(effects::EffectChoiceWords words,
                                                 const std::string& value) {
    // The first matching word wins. Without a match the caller gets nothing and writes the error,
    // since it knows the option's name.
    for (const effects::EffectChoiceWord& w : words)
        if (SameWord(value, w.word))
            return w.choice;
    return std::nullopt;
}

// The preview option that takes a whole number beside the row's columns
// (effects::kEffectColumns, each its option and range).
constexpr char kTicksOption[] = "--ticks";
// Starting at 1 leaves 0 free to mean that no --ticks was given, which parsePreviewArguments tests
// after the walk.
constexpr std::int64_t kMinTicks = 1;

} // namespace

// Expects the arguments without the program's name, so args[0] is the command. After a false the
// error text is set, but members may already hold values from arguments read before the error.
bool CommandLine::Parse(const std::vector<std::string>& args) {
    if (args.empty())
        return fail("no command given");
    // Returns at once, so whatever follows a leading help word is not looked at, not even to
    // refuse it.
    if (IsHelp(args[0]) || args[0] == "help") {
        m_action = ToolAction::Help;
        return true;
    }
    if (args[0] == "--version") {
        m_action = ToolAction::Version;
        return true;
    }
    // These four share one parser, which tells them apart again by args[0].
    if (args[0] == "list" || args[0] == "extract" || args[0] == "unpack" || args[0] == "verify") {
        m_action = args[0] == "list"      ? ToolAction::List
                   : args[0] == "extract" ? ToolAction::Extract
                   : args[0] == "unpack"  ? ToolAction::Unpack
                                          : ToolAction::Verify;
        return parseReadArguments(args);
    }
    if (args[0] == "schema") {
        m_action = ToolAction::Schema;
        // Only the first argument after the command decides: help wins, and any other is an error
        // that quotes it.
        if (args.size() > 1 && IsHelp(args[1]))
            m_action = ToolAction::Help;
        else if (args.size() > 1)
            return fail("schema takes no arguments ('" + args[1] + "')");
        return true;
    }
    if (args[0] == "preview") {
        m_action = ToolAction::Preview;
        return parsePreviewArguments(args);
    }
    if (args[0] == "convert" || args[0] == "avi") {
        m_action = args[0] == "convert" ? ToolAction::Convert : ToolAction::Avi;
        return parseConvertArguments(args);
    }
    // These three take the same arguments. What is allowed for just one of them is sorted out
    // below, once all the options are known.
    if (args[0] == "compile")
        m_action = ToolAction::Compile;
    else if (args[0] == "check")
        m_action = ToolAction::Check;
    else if (args[0] == "deps")
        m_action = ToolAction::Deps;
    else
        return fail("unknown command '" + args[0] + "'");
    bool stopped = false;
    if (!parseCompileArguments(args, stopped))
        return false;
    // Must come before the checks below: "compile --help" has no output path and would otherwise
    // end as an error instead of showing the help.
    if (stopped) // --help or --version among the options
        return true;
    // Checking is switched on by any of three ways: the check command, --check, or --strict, which
    // has no effect without findings to judge.
    m_check = m_check || m_strict || m_action == ToolAction::Check;
    // Only compile demands an output; check and deps go on without one.
    if (m_action == ToolAction::Compile && m_outputPath.empty())
        return fail("no output given (-o OUTPUT)");
    if (!m_depfilePath.empty() && m_action != ToolAction::Compile)
        return fail("option '--depfile' is for compile only");
    // A Make rule needs a file name as its target, and standard output has none.
    if (!m_depfilePath.empty() && m_outputPath == stylefile::kStandardOutput)
        return fail("option '--depfile' needs a file as the output, not standard output");
    if (m_watch && m_action != ToolAction::Compile)
        return fail("option '--watch' is for compile only");
    // A poll interval of 0 means that --poll was not given, as a parsed one is at least
    // kMinPollMs. With both options present the message names --poll.
    if (!m_watch && (!m_execCommand.empty() || m_pollMs != 0))
        return fail(std::string("option '") + (m_pollMs != 0 ? "--poll" : "--exec") +
                    "' needs '--watch'");
    if (m_watch && m_outputPath == stylefile::kStandardOutput)
        return fail("option '--watch' needs a file as the output, not standard output");
    // A style made from options alone has no manifest to watch, and standard input cannot be read
    // again when something changes.
    if (m_watch && (m_manifestPath.empty() || m_manifestPath == "-"))
        return fail("option '--watch' needs a manifest file to watch, not standard input");
    return true;
}

// Goes through the arguments after the command and calls `operand` or `option` for each. Either
// function stops the walk by returning false, with the error already set through fail. `stopped`
// together with a true result means that help or the version was asked for, and the caller must
// then skip its checks for missing arguments.
bool CommandLine::walkArguments(const std::vector<std::string>& args, bool& stopped,
                                const OperandFunction& operand, const OptionFunction& option) {
    stopped = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is shorter than 2 and so counts as an operand, which lets it stand for
        // standard input. An empty string lands here too, so the parsers have to refuse it
        // themselves.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (!operand(arg))
                return false;
            continue;
        }
        // Ends the options, so "-- -dark.json" gives a manifest whose name starts with a dash. A
        // second "--" is an operand.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Seen only where an option could stand: in "-o --help" the word has already been taken as
        // the value of -o. Arguments after this one are not read.
        if (IsHelp(arg) || arg == "--version") {
            m_action = IsHelp(arg) ? ToolAction::Help : ToolAction::Version;
            stopped = true;
            return true;
        }
        const auto [name, inlineValue] = SplitOption(arg);
        // `i` goes by reference: when the option takes the next argument as its value, takeValue
        // moves the index on and the loop does not see that argument again. The pointer to the
        // inline value is good only during this call.
        if (!option(arg, name, inlineValue ? &*inlineValue : nullptr, i))
            return false;
    }
    return true;
}

// Reads the arguments shared by compile, check and deps. A repeated option such as -o replaces the
// earlier value, while component options are collected. Which option suits which command is left
// to Parse.
bool CommandLine::parseCompileArguments(const std::vector<std::string>& args, bool& stopped) {
    const auto operand = [this](const std::string& arg) {
        // An empty m_manifestPath means that none was given yet. That is why an empty operand is
        // refused below: stored, it would look like no manifest at all.
        if (!m_manifestPath.empty())
            return fail("more than one manifest given ('" + arg + "')");
        if (arg.empty())
            return fail("the manifest's path is empty");
        m_manifestPath = arg;
        return true;
    };
    const auto option = [&](const std::string& arg, const std::string& name,
                            const std::string* given, std::size_t& i) {
        // The flags are compared with the whole argument and not the split name, so
        // "--verbose=yes" does not pass as --verbose. It goes on to the component search at the
        // end.
        if (arg == "--verbose" || arg == "-v") {
            m_verbose = true;
            return true;
        }
        if (arg == "--check" || arg == "--strict") {
            (arg == "--check" ? m_check : m_strict) = true;
            return true;
        }
        if (name == "--format") {
            std::string format;
            // takeValue has already set the error when it returns false, so this and the calls
            // like it just pass the false on.
            if (!takeValue(args, i, name, given, format))
                return false;
            if (format != "text" && format != "json")
                return fail("--format takes text or json, not '" + format + "'");
            m_jsonFindings = format == "json";
            return true;
        }
        if (name == "-o" || name == "--output") {
            if (!takeValue(args, i, name, given, m_outputPath))
                return false;
            // fail returns false, so the expression is true for a path and otherwise records the
            // error and gives false.
            return !m_outputPath.empty() || fail("the output path is empty");
        }
        if (name == "--depfile") {
            if (!takeValue(args, i, name, given, m_depfilePath))
                return false;
            return !m_depfilePath.empty() || fail("the dependency file's path is empty");
        }
        if (arg == "--watch") {
            m_watch = true;
            return true;
        }
        if (name == "--exec") {
            if (!takeValue(args, i, name, given, m_execCommand))
                return false;
            return !m_execCommand.empty() || fail("the command of '--exec' is empty");
        }
        if (name == "--poll") {
            std::string interval;
            if (!takeValue(args, i, name, given, interval))
                return false;
            // Parsed as a 64-bit number and checked against both limits, so the cast to unsigned
            // below gets a value in range and never a negative one.
            const std::optional<std::int64_t> ms = ParseInteger(interval, kMinPollMs, kMaxPollMs);
            if (!ms)
                return fail("option '--poll' needs milliseconds from " +
                            std::to_string(kMinPollMs) + " to " + std::to_string(kMaxPollMs) +
                            ", not '" + interval + "'");
            m_pollMs = unsigned(*ms);
            return true;
        }
        // The number is a separate argument ("-j 4") or follows "=" in the long form ("--jobs=4").
        // "-j4" is one word that does not match here.
        if (name == "-j" || name == "--jobs") {
            std::string count;
            if (!takeValue(args, i, name, given, count))
                return false;
            // parseJobs leaves no error text of its own; the message is written here, where the
            // spelling used for the option is known.
            return parseJobs(count) ||
                   fail("option '" + name + "' needs a number of threads from 1 to " +
                        std::to_string(kMaxJobs) + ", not '" + count + "'");
        }
        // What is left can only be a component's option, so this search has to stay last: it is
        // also what reports an unknown option.
        const stylefile::StyleComponent* field = FindOption(name);
        if (field == nullptr)
            return fail("unknown option '" + name + "'");
        // Holds a pointer to the table's row together with the text given. An empty value is
        // accepted here, unlike for the paths above.
        FieldOverride override{field, {}};
        if (!takeValue(args, i, name, given, override.value))
            return false;
        // Appended in the order given, repeats included, so whoever applies the overrides decides
        // what a second one for the same component does.
        m_overrides.push_back(std::move(override));
        return true;
    };
    return walkArguments(args, stopped, operand, option);
}

// Serves list, extract, unpack and verify. Operands are only collected during the walk and are
// counted and sorted afterwards, because their number and meaning depend on the command.
bool CommandLine::parseReadArguments(const std::vector<std::string>& args) {
    const std::string command = args[0];
    std::vector<std::string> operands;
    const auto operand = [&](const std::string& arg) {
        operands.push_back(arg);
        return true;
    };
    const auto option = [&](const std::string&, const std::string& name, const std::string* given,
                            std::size_t& i) {
        // Each option is tied to its commands, so --json with verify reaches the last branch and
        // is unknown there. The null test sends "--json=x" the same way, since a flag takes no
        // value.
        if (command == "list" && name == "--json" && given == nullptr) {
            m_json = true;
        } else if (command == "unpack" && name == "--force" && given == nullptr) {
            m_force = true;
        } else if ((command == "extract" || command == "unpack") &&
                   (name == "-o" || name == "--output")) {
            if (!takeValue(args, i, name, given, m_outputPath))
                return false;
            if (m_outputPath.empty())
                return fail("the output path is empty");
        } else {
            return fail("unknown option '" + name + "' for " + command);
        }
        return true;
    };
    bool stopped = false;
    if (!walkArguments(args, stopped, operand, option))
        return false;
    // Help or the version was asked for, so missing operands are no error.
    if (stopped)
        return true;
    for (const std::string& operand : operands) {
        if (operand.empty())
            return fail("an empty path given to " + command);
    }
    // extract takes a style file and an element, list and unpack a single file. verify ignores
    // this number and takes one file or more.
    const std::size_t wanted = command == "extract" ? 2 : 1;
    if (command == "verify" ? operands.empty() : operands.size() != wanted) {
        return fail(command == "extract"  ? "extract needs a style file and an element"
                    : command == "verify" ? "verify needs at least one style file"
                                          : command + " needs one style file");
    }
    // The element is the last operand. Taking it off leaves just the file: "extract a.style
    // Colors" gives the element "Colors" and the one path "a.style".
    if (command == "extract") {
        m_element = operands.back();
        operands.pop_back();
        // Without -o the element's bytes go to standard output.
        if (m_outputPath.empty())
            m_outputPath = "-";
    }
    // unpack has no default output, as a folder cannot be replaced by standard output.
    if (command == "unpack" && m_outputPath.empty())
        return fail("no folder given (-o FOLDER)");
    m_stylePaths = std::move(operands);
    return true;
}

// Fills m_preview with just the options given, so that Apply can tell them from values to be kept
// from the manifest's row. The numeric options come from effects::kEffectColumns, so a new column
// there needs no branch here.
bool CommandLine::parsePreviewArguments(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    // Kept only for the check against --flags and its message, hence the first name is enough.
    std::string choiceGiven; // the first of --style, --animation, ... given
    const auto operand = [&](const std::string& arg) {
        operands.push_back(arg);
        return true;
    };
    const auto option = [&](const std::string&, const std::string& name, const std::string* given,
                            std::size_t& i) {
        if (name == "--force" && given == nullptr) {
            m_force = true;
            return true;
        }
        // Both are flags without a value. --single-cycle joins the list of choices, while --trail
        // is kept apart because Apply sets its bit directly.
        if ((name == "--single-cycle" || name == "--trail") && given == nullptr) {
            if (name == "--trail")
                m_preview.trail = true;
            else
                m_preview.choices.push_back(effects::EffectChoice::SingleCycleOn);
            choiceGiven = choiceGiven.empty() ? name : choiceGiven;
            return true;
        }
        std::string value;
        // The options with fixed names take their value here. The numeric ones do so further down,
        // after their name has been found, so that an unknown option is reported as unknown and
        // not as lacking a value.
        if (name == "-o" || name == "--output" || name == "--file" || name == "--style" ||
            name == "--animation") {
            if (!takeValue(args, i, name, given, value))
                return false;
        }
        if (name == "-o" || name == "--output") {
            if (value.empty())
                return fail("the output path is empty");
            m_outputPath = value;
        } else if (name == "--file") {
            m_preview.file = value;
        } else if (name == "--style" || name == "--animation") {
            // The two options differ only in their word list, which both the search and the error
            // message choose by this flag.
            const bool style = name == "--style";
            const std::optional<effects::EffectChoice> choice =
                ChoiceNamed(style ? effects::EffectChoiceWords(effects::kEffectStyleWords)
                                  : effects::EffectChoiceWords(effects::kEffectAnimationWords),
                            value);
            if (!choice)
                return fail("option '" + name + "' needs " +
                            effects::EffectWordList(
                                style
                                    ? effects::EffectChoiceWords(effects::kEffectStyleWords)
                                    : effects::EffectChoiceWords(effects::kEffectAnimationWords)) +
                            ", not '" + value + "'");
            // A repeated --style is not an error: the choices are kept in order and applied one
            // after the other.
            m_preview.choices.push_back(*choice);
            choiceGiven = choiceGiven.empty() ? name : choiceGiven;
        } else {
            // For --ticks, which is no column, this finds the end of the table. `column` must then
            // not be dereferenced, so `ticks` is tested first wherever a column would be used.
            const auto column =
                std::find_if(std::begin(effects::kEffectColumns), std::end(effects::kEffectColumns),
                             [&](const effects::EffectColumn& c) { return name == c.option; });
            const bool ticks = name == kTicksOption;
            if (column == std::end(effects::kEffectColumns) && !ticks)
                return fail("unknown option '" + name + "' for preview");
            if (!takeValue(args, i, name, given, value))
                return false;
            // The limits come from the column's own row, so the check and the message agree with
            // the table.
            const std::int64_t min = ticks ? kMinTicks : column->min;
            const std::int64_t max = ticks ? std::int64_t(effects::kMaxPreviewTicks) : column->max;
            const std::optional<std::int64_t> parsed = ParseInteger(value, min, max);
            if (!parsed)
                return fail("option '" + name + "' needs a whole number from " +
                            std::to_string(min) + " to " + std::to_string(max) + ", not '" + value +
                            "'");
            // A column's place in the table is also its index in m_preview.numbers; Apply relies
            // on the same order.
            if (ticks)
                m_preview.ticks = std::uint32_t(*parsed);
            else
                m_preview.numbers[std::size_t(column - std::begin(effects::kEffectColumns))] =
                    *parsed;
        }
        return true;
    };
    bool stopped = false;
    if (!walkArguments(args, stopped, operand, option))
        return false;
    if (stopped)
        return true;
    // Tests whether --flags was given and not its value, so "--flags 0" conflicts as well. Done
    // after the walk, it catches the pair in either order.
    if (m_preview.numbers[effects::kFlagsColumn] && !choiceGiven.empty())
        return fail("option '--flags' cannot be given together with '" + choiceGiven + "'");
    for (const std::string& operand : operands) {
        if (operand.empty())
            return fail("an empty path or name given to preview");
    }
    // One operand is the effect alone, two are the manifest and then the effect.
    if (operands.empty() || operands.size() > 2)
        return fail("preview needs an effect's name, after the manifest if there is one");
    // The effect is the last operand in both forms: "preview ROOM" has no manifest, "preview
    // style.json ROOM" has one in front.
    m_preview.effect = operands.back();
    if (operands.size() == 2)
        m_manifestPath = operands.front();
    // ParseInteger refuses an explicit 0 with its own message, so a 0 here means that the option
    // is missing.
    if (m_preview.ticks == 0)
        return fail("no number of ticks given (--ticks N)");
    if (m_outputPath.empty())
        return fail("no output given (-o OUT)");
    return true;
}

// The convert and avi commands: the inputs, the role and the options of the
// conversion (each command takes the options that apply to what it makes).
bool CommandLine::parseConvertArguments(const std::vector<std::string>& args) {
    // Decides throughout this function which options are known, how the role is looked up and how
    // the messages read.
    const bool avi = args[0] == "avi";
    const std::string command = args[0];
    // Empty until --as or --size is given. An empty word counts as given and then fails in the
    // role search, with a message that lists the words.
    std::optional<std::string> roleWord;
    // A reference into m_conversion, so each option is stored as soon as it is read.
    stylefile::ConvertOptions& options = m_conversion.options;
    const auto operand = [&](const std::string& arg) {
        if (arg.empty())
            return fail("an empty path given to " + command);
        // The order of the inputs is kept, as it is the order of the frames when several pictures
        // make one result.
        m_conversion.inputs.push_back(arg);
        return true;
    };
    const auto option = [&](const std::string&, const std::string& name, const std::string* given,
                            std::size_t& i) {
        if ((name == "--verbose" || name == "-v") && given == nullptr) {
            m_verbose = true;
            return true;
        }
        // Without the test for avi, "avi --dither" would be accepted; this way it falls through to
        // the unknown options.
        if (name == "--dither" && !avi && given == nullptr) {
            options.dither = true;
            return true;
        }
        // Lists the options that take a value, each command with its own. It comes before
        // takeValue so that an unknown option at the end of the line is not reported as lacking a
        // value. A new option needs an entry here and a branch below.
        const bool known = name == "-o" || name == "--output" || name == "--fit" ||
                           name == "--matte" ||
                           (avi ? name == "--size" || name == "--fps"
                                : name == "--as" || name == "--rgb" || name == "--threshold");
        if (!known)
            return fail("unknown option '" + name + "' for " + command);
        std::string value;
        if (!takeValue(args, i, name, given, value))
            return false;
        if (name == "-o" || name == "--output") {
            if (value.empty())
                return fail("the output path is empty");
            // One variable is enough for --as and --size, because the list above lets each command
            // have only one of them.
            m_outputPath = value;
        } else if (name == "--as" || name == "--size") {
            roleWord = value;
        } else if (name == "--fit") {
            const auto fit = stylefile::ParseFit(value);
            if (!fit)
                return fail("option '--fit' needs crop or pad, not '" + value + "'");
            options.fit = *fit;
        } else if (name == "--matte") {
            // Assigned before the test: a failed parse leaves the option empty, which does no harm
            // as the whole parse then fails.
            options.matte = stylefile::ParseMatte(value);
            if (!options.matte)
                return fail("option '--matte' needs a colour as RRGGBB (six hexadecimal "
                            "digits), not '" +
                            value + "'");
        } else if (name == "--rgb") {
            const auto rgb = stylefile::ParseRgb(value);
            if (!rgb)
                return fail("option '--rgb' needs 555 or 565, not '" + value + "'");
            options.rgb = *rgb;
        } else if (name == "--threshold") {
            const std::optional<std::int64_t> threshold = ParseInteger(value, 0, 255);
            if (!threshold)
                return fail("option '--threshold' needs a whole number from 0 to 255, not '" +
                            value + "'");
            options.threshold = int(*threshold);
        } else {
            // --fps is the one known option left, so a new name added to the list above without
            // its own branch would be read as a frame rate.
            char* end = nullptr;
            const double fps = std::strtod(value.c_str(), &end);
            // *end must be the closing zero, or "25x" would pass as 25. An empty text also ends
            // there and is tested by itself. The lower limit is written as a negation so that
            // "nan", which strtod accepts, fails: every comparison with it is false. "inf" is over
            // the upper limit.
            if (value.empty() || *end != '\0' || !(fps >= stylefile::kMinFps) ||
                fps > stylefile::kMaxFps)
                return fail("option '--fps' needs a number of frames a second from 0.01 to "
                            "1000, not '" +
                            value + "'");
            options.fps = fps;
        }
        return true;
    };
    bool stopped = false;
    if (!walkArguments(args, stopped, operand, option))
        return false;
    if (stopped)
        return true;
    // The checks run in the order inputs, role, output, so a bare "convert" complains about the
    // pictures first.
    if (m_conversion.inputs.empty())
        return fail(command + " needs at least one picture");
    if (!roleWord)
        return fail(avi ? "no size given (--size large|small)"
                        : "no role given (--as bitmap|toolbars|menu-pics|item-pics|effect)");
    // The words for pictures and for clips are looked up separately, so "convert --as large" is
    // not taken for a clip's size.
    const auto role =
        avi ? stylefile::AviRoleNamed(*roleWord) : stylefile::PictureRoleNamed(*roleWord);
    if (!role)
        return fail(avi ? "option '--size' needs large or small, not '" + *roleWord + "'"
                        : "option '--as' needs bitmap, toolbars, menu-pics, item-pics or "
                          "effect, not '" +
                              *roleWord + "'");
    m_conversion.role = *role;
    if (m_outputPath.empty())
        return fail("no output given (-o OUT)");
    return true;
}

// Works on its own copy of the row and returns it, so neither the request nor the caller's row
// changes. Fields without an option keep the value they came with.
manifest::EffectSettings PreviewRequest::Apply(manifest::EffectSettings row) const {
    if (file)
        row.fileName = *file;
    // Tests whether a number was given, so an explicit 0 replaces the row's value too. The row's
    // flags, perhaps from --flags, must be in place before the choices below change them.
    for (std::size_t i = 0; i < effects::kEffectColumnCount; ++i) {
        if (numbers[i])
            effects::kEffectColumns[i].set(row, *numbers[i]);
    }
    // Each choice works on the result of the one before, starting from the row's flags, so the
    // order on the command line matters.
    for (const effects::EffectChoice choice : choices)
        row.flags = effects::EffectApplyChoice(row.flags, choice);
    // The bit is only ever added: without --trail a row that has it keeps it.
    if (trail)
        row.flags |= effects::EFFECT_TRAIL;
    return row;
}

// Gives the value of an option from either form, "--output=a" or "--output a". On failure `value`
// stays as it was.
bool CommandLine::takeValue(const std::vector<std::string>& args, std::size_t& i,
                            const std::string& name, const std::string* inlineValue,
                            std::string& value) {
    if (inlineValue != nullptr) {
        value = *inlineValue;
        return true;
    }
    // The option is the last argument, so there is nothing to take.
    if (i + 1 >= args.size())
        return fail("option '" + name + "' needs a value");
    // The next argument is taken whatever it looks like, which is what lets "-o -" name standard
    // output; likewise "-o --check" writes to a file called "--check". The increment moves the
    // index of walkArguments.
    value = args[++i];
    return true;
}

// Returns false without setting an error, unlike the other parsing methods; the caller writes the
// message. m_jobs changes only on success.
bool CommandLine::parseJobs(const std::string& text) {
    // Four digits at most keep std::stoul from overflowing. The digit test also stops "-1", which
    // stoul would accept and wrap to a huge number.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned count = unsigned(std::stoul(text));
    if (count < 1 || count > kMaxJobs)
        return false;
    m_jobs = count;
    return true;
}

// Returns false in every case, so a caller can report and leave with one `return fail(...)`. A
// later message would replace an earlier one.
bool CommandLine::fail(std::string message) {
    m_error = std::move(message);
    return false;
}

// Joins fixed text with parts made from the tables: the component options, the manifest's keys and
// the words for styles and animations. A new row there needs no edit here, but a new command or a
// fixed option does.
std::string CommandLine::Usage() {
    std::string usage =
        "Usage: tessaly-style compile [MANIFEST] [OPTION...] -o OUTPUT\n"
        "       tessaly-style check [MANIFEST] [OPTION...]\n"
        "       tessaly-style deps [MANIFEST] [OPTION...]\n"
        "       tessaly-style list STYLE [--json]\n"
        "       tessaly-style extract STYLE ELEMENT [-o FILE|-]\n"
        "       tessaly-style unpack STYLE -o FOLDER [--force]\n"
        "       tessaly-style verify STYLE...\n"
        "       tessaly-style diff A B [--json] [--images DIR]\n"
        "       tessaly-style dump STYLE\n"
        "       tessaly-style sheet STYLE -o OUT.html|OUT.png\n"
        "       tessaly-style preview [MANIFEST] EFFECT [OPTION...] --ticks N -o OUT\n"
        "       tessaly-style schema\n"
        "       tessaly-style convert IN... --as ROLE [OPTION...] -o OUT\n"
        "       tessaly-style avi IN... --size large|small [OPTION...] -o OUT\n"
        "       tessaly-style --help | --version\n"
        "\n"
        "Compiles a style file from a JSON manifest, from options, or both; options\n"
        "override the manifest. Relative paths in a manifest are taken from its folder,\n"
        "relative paths given as options from the current folder. check checks each\n"
        "component against what the client expects, as its Help note in the dialog\n"
        "says, and writes each finding as \"path:line: warning: ...\"; it never stops a\n"
        "compile. deps lists the files the style is made from, one a line.\n"
        "\n"
        "A manifest key this program does not know is a warning (\"unknown key ...,\n"
        "ignored\"), and with --strict an exit with 1; \"$schema\" names the manifest's\n"
        "schema for editors and is otherwise ignored. schema prints that JSON Schema.\n"
        "\n"
        "A MANIFEST of \"-\" is read from standard input; its relative paths are then\n"
        "taken from the current folder.\n"
        "\n"
        "  -o, --output PATH      the style file to write; an existing file is replaced\n"
        "                         only when the new one is complete; a device or pipe\n"
        "                         is written in place; \"-\" is standard output\n";
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents) {
        std::string left = std::string("  ") + field.option + (field.IsPath() ? " PATH" : " TEXT");
        // Pads the left side to the column where the summaries start: "  --bitmap PATH" has 15
        // characters and gets 10 spaces. resize also cuts, so an option with its PATH or TEXT must
        // stay below 25 characters to be shown whole with a space after it.
        left.resize(25, ' ');
        usage += left + field.summary + "\n";
    }
    // The limits in this text are typed out and not taken from kMaxJobs, kMinPollMs and
    // kMaxPollMs, so a change to those constants has to be repeated here.
    usage += "  -j, --jobs N           deflate on N threads (default: one per core this\n"
             "                         process may use, at most 16); the style file is\n"
             "                         the same for every N\n"
             "      --check            check the components as the check command does\n"
             "      --format F         how check writes its findings: text (\"path:line:\n"
             "                         warning: ...\", the default) or json (one object\n"
             "                         with each finding's id, file, line and message;\n"
             "                         check: on standard output, compile: on standard\n"
             "                         error)\n"
             "      --strict           exit with 1 when a check finds something or the\n"
             "                         manifest has an unknown key (implies --check; the\n"
             "                         style file is written all the same)\n"
             "      --depfile FILE     write a Make rule: OUTPUT depends on the manifest and\n"
             "                         every file it names, as absolute paths\n"
             "      --watch            compile, then watch the manifest and every file it\n"
             "                         names (the list is read again when the manifest\n"
             "                         changes) and compile again once changes settle,\n"
             "                         one line per build; a failed build keeps the last\n"
             "                         good style file; Ctrl-C or SIGTERM ends it (exit 0)\n"
             "      --exec CMD         with --watch: run the shell command CMD after each\n"
             "                         good build; its failure is told, the watch goes on\n"
             "      --poll MS          with --watch: look at the files every MS\n"
             "                         milliseconds (10 to 60000) instead of waiting for\n"
             "                         the system's notices, for network file systems\n"
             "  -v, --verbose          list what goes into the style file, or what was made\n"
             "  -h, --help             show this help\n"
             "      --version          show the version\n"
             "\n";
    // This part ends with its own newline, so the one that starts the next text makes the blank
    // line between them.
    usage += ManifestKeysHelp();
    // Limits are typed out here as well: the range of --ticks and the default of --threshold have
    // to be kept in step with the code by hand. The word lists of --style and --animation are the
    // exception, as they come from the tables that ChoiceNamed searches.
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
             "      --force            unpack into a folder that is not empty (a link or\n"
             "                         FIFO where a file goes is still refused)\n"
             "  verify STYLE...        check that each file is what the client needs; every\n"
             "                         problem is printed, one line each\n"
             "\n"
             "Comparing styles (each a style file or a manifest, which is compiled first):\n"
             "  diff A B               what differs: elements added, removed or changed (size,\n"
             "                         SHA-256), a unified diff of each text, each effect's\n"
             "                         Info field by field, for pictures the header fields\n"
             "                         and the count of pixels that differ; element order\n"
             "                         and letter case are no difference\n"
             "      --json             the same as a JSON object, for scripts\n"
             "      --images DIR       write each changed picture's before, after and\n"
             "                         difference as PNG files into DIR\n"
             "  dump STYLE             one stable text form of the style, for version\n"
             "                         control (git's textconv): every element with its size\n"
             "                         and SHA-256, the texts, each Info in words, each\n"
             "                         picture's header\n"
             "  sheet STYLE -o OUT.html|OUT.png\n"
             "                         the whole skin on one self-contained page: the\n"
             "                         pictures (toolbar and menu cells numbered), the\n"
             "                         clips' frames, the colours as swatches, the\n"
             "                         definitions as tables, the effects animated; .png:\n"
             "                         the page's pictures as one image, without its texts\n"
             "\n"
             "Previewing an effect:\n"
             "  preview [MANIFEST] EFFECT --ticks N -o OUT\n"
             "                         renders what the effect editor's preview paints,\n"
             "                         tick by tick, with the editor's own code: the row of\n"
             "                         EFFECT (ROOM, NETGET, ...) from the manifest, or at\n"
             "                         its start values, with the options below over it.\n"
             "                         OUT ending in .gif: an animated GIF of every tick,\n"
             "                         each shown for the interval, looping; .png: the\n"
             "                         frame after the last tick; an existing folder: one\n"
             "                         PNG per tick (0001.png, ...). The frames are the\n"
             "                         painted area (16 x 16 cells, or the Bitmap window),\n"
             "                         at most 2048 pixels a side\n"
             "      --force            write frames into a folder that holds some already\n"
             "                         (they are replaced, and those beyond N removed)\n"
             "      --file PATH        the effect's picture (\"(Standard)\": the built-in one)\n"
             "      --flags N          the effect's flags as one number, instead of:\n"
             "      --style S          " +
             effects::EffectWordList(effects::kEffectStyleWords) +
             "\n"
             "      --animation A      " +
             effects::EffectWordList(effects::kEffectAnimationWords) +
             "\n"
             "      --single-cycle     stop after one cycle\n"
             "      --trail            draw the trail\n"
             "      --dx N, --dy N     the view's step per tick, pixels\n"
             "      --interval MS      milliseconds between ticks\n"
             "      --width N          the cell width (Bitmap style: the window's), pixels\n"
             "      --height N         the cell height (Bitmap style: the window's), pixels\n"
             "      --ticks N          how many ticks to render, 1 to 100000\n"
             "\n"
             "Converting pictures:\n"
             "  convert IN... --as ROLE -o OUT\n"
             "                         makes a PNG, GIF, JPEG or BMP picture into exactly the\n"
             "                         BMP file the client reads for ROLE: bitmap (480 x 372,\n"
             "                         16 bits, the pixels after 12 bytes of colour masks),\n"
             "                         toolbars (n x 24 x 72, 24 bits), menu-pics (n x 32 x\n"
             "                         32, 24 bits), item-pics (24 bits) or effect (1 bit,\n"
             "                         black and white, 16 rows: every frame of an animated\n"
             "                         GIF or of several INs side by side). Another size is\n"
             "                         an error unless --fit; so is a picture with\n"
             "                         transparent pixels unless --matte\n"
             "  avi IN... --size large|small -o OUT\n"
             "                         makes a busy animation: an AVI of one video stream of\n"
             "                         uncompressed 24-bit frames, 50 x 54 (large) or 35 x 13\n"
             "                         (small), at most 65535 frames. IN: an animated GIF\n"
             "                         (each frame keeps its delay), pictures, or a folder\n"
             "                         (its pictures in the order of their names)\n"
             "      --rgb 555|565      convert --as bitmap: 5-5-5 with compression 0 (the\n"
             "                         default) or 5-6-5 with bit fields\n"
             "      --dither           convert --as bitmap: diffuse the error of the 16 bits\n"
             "                         (for gradients)\n"
             "      --fit crop|pad     scale a picture of another size to cover the size and\n"
             "                         cut the rest evenly (crop), or to fit inside it and\n"
             "                         border it evenly (pad) with the matte colour or black\n"
             "      --matte RRGGBB     compose transparent pixels over this colour\n"
             "      --threshold N      convert --as effect: a pixel at least this bright (0 to\n"
             "                         255, default 128) is a lit dot\n"
             "      --fps N            avi: frames a second, each frame shown once (default:\n"
             "                         a GIF's delays, 10 for still pictures)\n"
             "An existing OUT is replaced only by a complete new file; \"-\" is standard\n"
             "output.\n"
             "\n"
             "A style file is read as untrusted input. Limits: the inflated content is at\n"
             "most 4 GiB (more is refused as a zlib bomb), a stream less than 4 GiB, the\n"
             "file has at most 4096 elements, names have 1 to 31 characters. Memory stays\n"
             "small whatever the file's size: the content is inflated into a temporary\n"
             "file and read from there.\n"
             "\n"
             "Exit status: 0 written (check: nothing found, or found without --strict;\n"
             "verify: every file is good; compile --watch: ended by Ctrl-C or SIGTERM),\n"
             "1 the compile failed, or with --strict a check found something or the\n"
             "manifest has an unknown key, or a style file could not be read (verify: a\n"
             "problem was found), or a preview could not be rendered, or a conversion\n"
             "failed, 2 a usage error. diff: 0 the same, 1 different, 2 trouble (a file\n"
             "that cannot be read or compiled).\n";
    return usage;
}

} // namespace tools
