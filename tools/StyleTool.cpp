/*
 * Carries out one invocation of the batch compiler and turns its outcome into an exit status. Run
 * offers the arguments first to the compare and sheet commands, and what neither takes goes to
 * runCommand, which parses the command line and either dispatches to a command or falls through to
 * a compile. CompileOnce builds a manifest from defaults, file and command line overrides in that
 * order, then runs the checks, the compile core and the dependency file, leaving early for actions
 * that need less. The watch command calls CompileOnce directly, once per build, and learns what
 * happened from the CompileReport. Results go to m_out and diagnostics to m_err, except where the
 * style file itself takes standard output.
 */
#include "StyleTool.h"

#include "CommandLine.h"
#include "ConvertCommands.h"
#include "DiffCommand.h"
#include "SheetCommand.h"
#include "InputListing.h"
#include "Messages.h"
#include "manifest/ManifestInputs.h"
#include "manifest/ManifestParser.h"
#include "manifest/ManifestSchema.h"
#include "ReadCommands.h"
#include "StyleInputs.h"
#include "WatchCommand.h"
#include "manifest/StyleManifest.h"
#include "effects/PreviewExport.h"
#include "effects/SharedPictures.h"
#include "platform/FilePath.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <new>
#include <ostream>
#include <system_error>

namespace tools {

namespace {

// The findings as one JSON document: {"findings": [{"id", "file", "line",
// "severity", "message"}, ...]}, one line, for CI annotations.
std::string FindingsJson(const std::vector<stylefile::Finding>& findings) {
    // Starting from an explicit array makes a run without findings print {"findings":[]} and not a
    // null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const stylefile::Finding& finding : findings) {
        list.push_back({{"id", finding.id},
                        {"file", finding.path},
                        {"line", finding.line},
                        {"severity", "warning"},
                        {"message", finding.message}});
    }
    // An indent of -1 keeps the document on one line. The replace handler substitutes bytes that
    // are not valid UTF-8, for instance in a file name, where the default handler would throw.
    return nlohmann::ordered_json{{"findings", list}}.dump(-1, ' ', false,
                                                          nlohmann::json::error_handler_t::replace) +
           "\n";
}

// The outcome's fixed message without its trailing line feed, which two of
// them carry for the message box.
std::string TrimmedMessage(stylefile::CompileOutcome outcome) {
    std::string message = stylefile::OutcomeMessage(outcome);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    return message;
}

// Tells the general outcome first and the detail after it: "path: reason" when a file is to blame,
// the bare reason when there is only that, and nothing more when both are empty.
void ReportFailure(const stylefile::CompileResult& result, std::ostream& err) {
    PrintMessage(err, TrimmedMessage(result.outcome));
    if (!result.failedPath.empty())
        PrintMessage(err, result.failedPath + ": " + result.reason);
    else if (!result.reason.empty())
        PrintMessage(err, result.reason);
}

} // namespace

// Only references are kept, so both streams must outlive the tool.
StyleTool::StyleTool(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

int StyleTool::Run(const std::vector<std::string>& args) {
    try {
        int compared = kExitWritten;
        // Each of the two reports by its return value whether the arguments were its own, and
        // leaves its exit status in compared. The sheet command is tried only when the compare
        // command declined.
        if (RunCompareCommand(args, m_out, m_err, compared) ||
            RunSheetCommand(args, m_out, m_err, compared))
            return compared;
        return runCommand(args);
    } catch (const std::bad_alloc&) {
        // Nothing was written: the output is only put in place when complete.
        // Whatever the command, this is a failure of the run, not of its usage.
        m_err << "tessaly-style: out of memory\n";
        return kExitCompileFailed;
    }
}

int StyleTool::runCommand(const std::vector<std::string>& args) {
    CommandLine commandLine;
    if (!commandLine.Parse(args))
        return usageError(commandLine.error());
    if (commandLine.action() == ToolAction::Help) {
        m_out << CommandLine::Usage();
        return kExitWritten;
    }
    if (commandLine.action() == ToolAction::Version) {
        // The macro is joined to its neighbours as adjacent literals, so it must expand to a
        // string literal.
        m_out << "tessaly-style " TESSALY_VERSION "\n";
        return kExitWritten;
    }
    // Actions without a case here, Deps and Check among them, leave the switch and go on to
    // CompileOnce, which tells them apart itself.
    switch (commandLine.action()) {
    case ToolAction::List:
        return ListStyle(commandLine.stylePaths()[0], commandLine.json(), m_out, m_err);
    case ToolAction::Extract:
        return ExtractElement(commandLine.stylePaths()[0], commandLine.element(),
                              commandLine.outputPath(), m_err);
    case ToolAction::Unpack:
        return UnpackStyle(commandLine.stylePaths()[0], commandLine.outputPath(),
                           commandLine.force(), m_out, m_err);
    case ToolAction::Verify:
        return VerifyStyles(commandLine.stylePaths(), m_out, m_err);
    case ToolAction::Preview:
        return runPreview(commandLine);
    case ToolAction::Schema:
        m_out << manifest::ManifestSchema();
        return kExitWritten;
    case ToolAction::Convert:
    case ToolAction::Avi:
        return RunConvert(commandLine.conversion(), commandLine.outputPath(),
                          commandLine.verbose(), m_out, m_err);
    default:
        break;
    }
    if (commandLine.watch())
        return WatchAndCompile(commandLine, m_out, m_err);
    bool compiling = false;
    return CompileOnce(commandLine, compiling);
}

// Steps run from cheap to costly, and each early return leaves the later ones undone: an
// unreadable manifest gives kExitUsage, Deps and Check end before anything is compiled, and a
// failed compile writes no dependency file.
int StyleTool::CompileOnce(const CommandLine& commandLine, bool& compiling, CompileReport* report,
                           std::function<bool()> cancel) {
    manifest::StyleManifest manifest = manifest::StyleManifest::Defaults();
    bool warned = false;
    if (!readManifest(commandLine.manifestPath(), manifest, &warned))
        return kExitUsage;
    // Applied after the manifest is read, so the command line wins over the file; of two overrides
    // for one field the later one stays. Each override's field entry holds a pointer to member,
    // which selects the string to replace.
    for (const FieldOverride& override : commandLine.overrides())
        manifest.fields.*override.field->member = override.value;
    // Filled in before anything later can fail, so a watching caller knows which files to watch
    // even when this compile goes wrong.
    if (report != nullptr)
        report->inputs = manifest::StyleInputs(manifest, commandLine.manifestPath());
    if (commandLine.action() == ToolAction::Deps) {
        for (const std::string& input : manifest::StyleInputs(manifest, commandLine.manifestPath()))
            m_out << input << '\n';
        return kExitWritten;
    }
    bool found = false;
    if (commandLine.check()) {
        const std::vector<stylefile::Finding> findings = CheckStyleInputs(manifest);
        if (commandLine.jsonFindings()) {
            // check's standard output holds nothing else; compile's may hold
            // the style file or the listing.
            (commandLine.action() == ToolAction::Check ? m_out : m_err) << FindingsJson(findings);
        } else {
            for (const stylefile::Finding& finding : findings)
                m_err << EscapedForMessage(stylefile::FormatFinding(finding)) << '\n';
        }
        found = !findings.empty();
    }
    // Findings and manifest warnings count only under --strict: one finding gives status 1 with it
    // and 0 without. The status is merely kept here; a compile still goes ahead and returns it at
    // the end, so a style file can be written and the status still be 1.
    const int checked =
        (found || warned) && commandLine.strict() ? kExitCompileFailed : kExitWritten;
    if (commandLine.action() == ToolAction::Check)
        return checked;

    // With the style file on standard output, the listing goes beside it.
    const bool toStandardOutput = commandLine.outputPath() == stylefile::kStandardOutput;
    if (commandLine.verbose())
        ListInputs(manifest, toStandardOutput ? m_err : m_out);

    stylefile::CompileOptions options;
    options.jobs = commandLine.jobs();
    options.conversions = manifest::CompileConversions(manifest);
    // An empty function leaves both hooks unset. The hooks answer whether to go on, the opposite
    // of cancel, hence the negation. They hold cancel by reference, which is sound because it
    // lives until this method returns.
    if (cancel) {
        // Asked while the compound file is written and while it is deflated
        // (so the deflating follows the writing; the bytes are the same).
        options.writing = [&cancel](const std::string&, std::uint64_t, std::uint64_t) {
            return !cancel();
        };
        options.progress = [&cancel](std::uint64_t, std::uint64_t) { return !cancel(); };
    }
    compiling = true;
    const stylefile::CompileResult result = stylefile::CompileStyle(
        manifest.fields, manifest.effects, commandLine.outputPath(), options);
    // Told before the outcome is looked at, so these warnings appear for a failed compile too.
    for (const std::string& text : result.lossyTexts) {
        m_err << "tessaly-style: warning: " << text
              << " has characters that Windows-1252 cannot hold; they were stored as \"?\"\n";
    }
    if (result.outcome != stylefile::CompileOutcome::Success) {
        ReportFailure(result, m_err);
        return kExitCompileFailed;
    }
    if (commandLine.verbose() && !result.converted.empty()) {
        std::ostream& listing = toStandardOutput ? m_err : m_out;
        listing << "Converted:\n";
        for (const std::string& line : result.converted)
            listing << "  " << EscapedForMessage(line) << '\n';
    }
    // Set before the dependency file is tried: if that fails the status is 1, yet the report still
    // says the style file was written, and a watch prints its "wrote" line.
    if (report != nullptr)
        report->written = true;
    if (!commandLine.depfilePath().empty() &&
        !writeDepfile(commandLine.depfilePath(),
                      MakeDependencies(commandLine.outputPath(),
                                       manifest::StyleInputs(manifest, commandLine.manifestPath())))) {
        return kExitCompileFailed;
    }
    return checked;
}

bool StyleTool::writeDepfile(const std::string& path, const std::string& rule) {
    // Written beside its place and renamed over it, so a reader never sees
    // half a rule.
    const std::string temporary = path + ".tmp";
    // The stream is an unnamed temporary, closed at the end of this statement. That flushes the
    // text before its size is checked and before the file is renamed.
    std::ofstream(platform::NativePath(temporary), std::ios::binary | std::ios::trunc) << rule;
    std::error_code error;
    std::error_code removal;
    // The size check catches a short write, such as on a full disk, because the stream's own state
    // is gone by now. A file that cannot be measured keeps the error from file_size, and one of
    // the wrong length gets io_error.
    if (std::filesystem::file_size(platform::NativePath(temporary), error) == rule.size() && !error)
        std::filesystem::rename(platform::NativePath(temporary), platform::NativePath(path), error);
    else if (!error)
        error = std::make_error_code(std::errc::io_error);
    if (!error)
        return true;
    // The removal has its own error code so that the message below still names the first cause.
    std::filesystem::remove(platform::NativePath(temporary), removal);
    PrintMessage(m_err, "cannot write the dependency file " + path + ": " + error.message());
    return false;
}

// The effect name and the output's type are checked before the manifest is read, so a mistyped
// command line is told first, as a usage error.
int StyleTool::runPreview(const CommandLine& commandLine) {
    const PreviewRequest& request = commandLine.preview();
    const int index = effects::EffectFindByName(request.effect.c_str());
    if (index < 0)
        return usageError("unknown effect '" + request.effect + "' (the names are " +
                          effects::EffectNameList() + ", in capitals)");
    if (effects::PreviewTargetOf(commandLine.outputPath()) == effects::PreviewTarget::Unknown)
        return usageError(effects::UnknownTargetMessage(commandLine.outputPath()));
    manifest::StyleManifest manifest = manifest::StyleManifest::Defaults();
    if (!readManifest(commandLine.manifestPath(), manifest))
        return kExitUsage;
    // The request is laid over the effect as the manifest left it, so what the command line does
    // not change keeps the manifest's setting.
    manifest.effects[std::size_t(index)] = request.Apply(manifest.effects[std::size_t(index)]);
    // The export is given the effect's index and not its settings, so these must be in the effect
    // table before it runs.
    manifest.ApplyToEffectTable();
    effects::LoadSharedPictures();
    std::string error;
    if (!effects::ExportPreview(index, request.ticks, commandLine.outputPath(), error,
                                commandLine.force(), stylefile::ReadEffectPicture)) {
        PrintMessage(m_err, error);
        return kExitCompileFailed;
    }
    return kExitWritten;
}

bool StyleTool::readManifest(const std::string& path, manifest::StyleManifest& manifest,
                             bool* warned) {
    std::string error;
    std::vector<std::string> warnings;
    // An empty path skips the parser and counts as success, leaving the caller's manifest as it
    // came.
    const bool read =
        path.empty() || manifest::ManifestParser::ReadFile(path, manifest, error, &warnings);
    // Warnings are told whether or not the read succeeded, so a failing manifest shows them ahead
    // of its error.
    for (const std::string& warning : warnings)
        m_err << "tessaly-style: warning: " << warning << '\n';
    if (warned != nullptr)
        *warned = !warnings.empty();
    if (read)
        return true;
    PrintMessage(m_err, error);
    return false;
}

// Returns the usage status so that callers can report and leave in one statement.
int StyleTool::usageError(const std::string& message) {
    PrintMessage(m_err, message);
    m_err << "Try 'tessaly-style --help'.\n";
    return kExitUsage;
}

} // namespace tools
