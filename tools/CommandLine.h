#pragma once
// The batch compiler's command line:
//
//   tessaly-style compile [MANIFEST] [--description TEXT] [--creator TEXT]
//                 [--bitmap PATH] ... [--jobs N] [--check] [--strict]
//                 [--depfile FILE] [--verbose] -o OUTPUT
//                 [--watch [--exec CMD] [--poll MS]]
//   tessaly-style check [MANIFEST] [options as compile, -o not needed]
//   tessaly-style deps [MANIFEST] [options as compile, -o not needed]
//   tessaly-style list STYLE [--json]
//   tessaly-style extract STYLE ELEMENT [-o FILE|-]
//   tessaly-style unpack STYLE -o FOLDER [--force]
//   tessaly-style verify STYLE...
//   tessaly-style preview [MANIFEST] EFFECT [--file PATH] [--flags N | --style S
//                 --animation A --single-cycle --trail] [--dx N] [--dy N]
//                 [--interval MS] [--width N] [--height N] --ticks N -o OUT
//   tessaly-style convert IN... --as ROLE [--rgb 555|565] [--fit crop|pad]
//                 [--dither] [--matte RRGGBB] [--threshold N] -o OUT
//   tessaly-style avi IN... --size large|small [--fps N] [--fit crop|pad]
//                 [--matte RRGGBB] -o OUT
//   tessaly-style --help | --version
//
// Every option that takes a value accepts it as the next argument or after
// "=" ("--bitmap=main.bmp"); "--" ends the options. A repeated option keeps
// its last value.

#include "manifest/StyleManifest.h"
#include "stylefile/Convert.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tools {

enum class ToolAction {
    Compile,
    Check,
    Deps,
    List,
    Extract,
    Unpack,
    Verify,
    Preview,
    Schema,
    Convert,
    Avi,
    Help,
    Version
};

// The most threads --jobs takes.
inline constexpr unsigned kMaxJobs = 256;
// The range of --poll, in milliseconds.
inline constexpr unsigned kMinPollMs = 10;
inline constexpr unsigned kMaxPollMs = 60000;

// A text member set on the command line; it overrides the manifest.
struct FieldOverride {
    const stylefile::StyleComponent* field;
    std::string value; // as given: a relative path is taken from the current folder
};

// What the preview command renders: an effect's row as the manifest (or
// the table's start values) has it, with the options' values over it.
struct PreviewRequest {
    std::string effect; // the effect's name, as given
    std::optional<std::string> file;
    // The number columns given (--flags, --dx, ...), by their place in
    // effects::kEffectColumns.
    std::array<std::optional<std::int64_t>, effects::kEffectColumnCount> numbers;
    // Choices over the row's flags (each changes only the bits it names,
    // after --flags).
    std::vector<effects::EffectChoice> choices;
    bool trail = false;
    std::uint32_t ticks = 0;

    // The row with the options applied.
    manifest::EffectSettings Apply(manifest::EffectSettings row) const;
};

// What the convert and avi commands make: the inputs as given (avi: files,
// or folders of pictures), the role (convert's --as, avi's --size) and the
// conversion's options.
struct ConvertRequest {
    std::vector<std::string> inputs;
    stylefile::ConvertRole role;
    stylefile::ConvertOptions options;
};

class CommandLine {
public:
    // Parses `args` (without the program's name). False, with error() set,
    // on a missing or unknown command, an unknown option, an option without
    // its value, a second manifest, a compile without -o, --depfile for
    // another command than compile or with standard output as the output,
    // or --watch with standard input or output, or --exec and --poll
    // without --watch.
    bool Parse(const std::vector<std::string>& args);

    ToolAction action() const { return m_action; }
    const std::string& manifestPath() const { return m_manifestPath; } // "" when none
    const std::string& outputPath() const { return m_outputPath; }
    bool verbose() const { return m_verbose; }
    // --format json: the check's findings as one JSON document.
    bool jsonFindings() const { return m_jsonFindings; }
    unsigned jobs() const { return m_jobs; } // 0: one per core
    // Check the components (the check command, --check, or --strict).
    bool check() const { return m_check; }
    // Findings make the exit status 1.
    bool strict() const { return m_strict; }
    const std::string& depfilePath() const { return m_depfilePath; } // "" when none
    // compile --watch: compile again whenever an input changes; --exec's
    // command line ("" for none) runs after each good build; --poll's
    // interval (0: the system's change notifications).
    bool watch() const { return m_watch; }
    const std::string& execCommand() const { return m_execCommand; }
    unsigned pollMs() const { return m_pollMs; }
    const std::vector<FieldOverride>& overrides() const { return m_overrides; }
    // The reading commands: the style files (one for list, extract and
    // unpack), the element of extract, list's --json and the --force of
    // unpack and preview.
    const std::vector<std::string>& stylePaths() const { return m_stylePaths; }
    const std::string& element() const { return m_element; }
    bool json() const { return m_json; }
    bool force() const { return m_force; }
    const PreviewRequest& preview() const { return m_preview; }
    const ConvertRequest& conversion() const { return m_conversion; }
    const std::string& error() const { return m_error; }

    // The text that --help prints.
    static std::string Usage();

private:
    // The word after "--" or without a leading '-', and an option: the
    // word, its name, the value given after "=" (null for none) and its
    // index, which the function moves past a value it takes. False ends the
    // walk with the error set.
    using OperandFunction = std::function<bool(const std::string& word)>;
    using OptionFunction = std::function<bool(const std::string& word, const std::string& name,
                                              const std::string* value, std::size_t& i)>;
    // Walks the words after the command, handing each to `operand` or
    // `option`; "--" ends the options, and --help or --version anywhere ends
    // the walk with that action (`stopped` set).
    bool walkArguments(const std::vector<std::string>& args, bool& stopped,
                       const OperandFunction& operand, const OptionFunction& option);
    bool parseCompileArguments(const std::vector<std::string>& args, bool& stopped);
    bool takeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                   const std::string* inlineValue, std::string& value);
    bool parseJobs(const std::string& text);
    bool parseReadArguments(const std::vector<std::string>& args);
    bool parsePreviewArguments(const std::vector<std::string>& args);
    bool parseConvertArguments(const std::vector<std::string>& args);
    bool fail(std::string message);

    ToolAction m_action = ToolAction::Compile;
    std::string m_manifestPath;
    std::string m_outputPath;
    bool m_verbose = false;
    bool m_jsonFindings = false;
    unsigned m_jobs = 0;
    bool m_check = false;
    bool m_strict = false;
    std::string m_depfilePath;
    bool m_watch = false;
    std::string m_execCommand;
    unsigned m_pollMs = 0;
    std::vector<FieldOverride> m_overrides;
    std::vector<std::string> m_stylePaths;
    std::string m_element;
    bool m_json = false;
    bool m_force = false;
    PreviewRequest m_preview;
    ConvertRequest m_conversion;
    std::string m_error;
};

} // namespace tools
