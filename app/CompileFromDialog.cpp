/*
 * Carries a style's fields from the main dialog to the compile core and the result back to the
 * user. Before a write, ConfirmLossyTexts asks about characters that would be lost and
 * AskStylePath supplies the target; CompileWithProgress runs the core on such fields, and
 * ShowCompileOutcome turns its result into a status line or a message box. The rows of
 * kStyleComponents drive the field functions, matching members, edits and labels. Nothing is kept
 * here between calls apart from the remembered folder in the settings.
 */
#include "app/CompileFromDialog.h"

#include "manifest/ManifestInputs.h"
#include "app/CTessalyDlg.h"
#include "effects/EffectTable.h"
#include "platform/CodePage.h"
#include "platform/FilePath.h"
#include "platform/ui/Registry.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"

#include <filesystem>

namespace app {

std::optional<std::string> AskStylePath() {
    // A key that cannot be made or read leaves the folder unknown; the
    // dialog then opens in its default folder and nothing is remembered.
    platform::Registry registry;
    registry.CreateKey(kSettingsKey);
    registry.OpenKey(kSettingsKey);
    platform::FileDialogRequest request;
    request.owner = platform::ActiveWindow();
    request.filter = kStyleFilter;
    request.defaultExt = kStyleExtension;
    request.initialDir = registry.QueryValue(kStyleDirValue);
    request.overwritePrompt = true;
    std::optional<std::string> chosen = platform::AskSaveFileName(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    // Remembered now, so that a compile that fails still keeps the folder.
    registry.SetValue(kStyleDirValue, platform::FolderOfPath(*chosen));
    return chosen;
}

using stylefile::kStyleComponents;
using stylefile::StyleComponent;
using stylefile::StyleFields;

stylefile::StyleFields StyleFieldsOf(const CTessalyDlg& dlg) {
    return dlg.m_fields;
}

// Reads the edits and leaves m_fields as it was, which lets the change check run while the user is
// still typing.
StyleFields StyleFieldsShown(const CTessalyDlg& dlg) {
    StyleFields fields;
    for (const StyleComponent& row : kStyleComponents)
        fields.*row.member = dlg.GetDlgItemText(row.editId);
    return fields;
}

void ShowStyleFields(CTessalyDlg& dlg, const StyleFields& fields) {
    dlg.m_fields = fields;
    for (const StyleComponent& row : kStyleComponents)
        dlg.SetDlgItemText(row.editId, fields.*row.member);
}

std::string FieldLabel(const CTessalyDlg& dlg, int editId) {
    const platform::DialogTemplate* dialog = dlg.Template();
    if (dialog == nullptr)
        return {};
    // Walks the controls in template order and remembers the text of the last static one, so a
    // label has to stand before its edit in the template. Controls of other kinds in between do
    // not change it.
    std::string label;
    for (const platform::ControlTemplate& c : dialog->controls) {
        if (c.kind == platform::ControlKind::Static)
            label = c.text;
        else if (c.id == editId)
            return label.ends_with(':') ? label.substr(0, label.size() - 1) : label;
    }
    return {};
}

namespace {

// The characters of `text` (UTF-8) that Windows-1252 cannot store.
std::string unstorable(const std::string& text) {
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the UTF-8 character: 0xC3 starts two bytes, 0xE2
        // three, 0xF0 four. A byte below 0xC0, even a stray continuation byte, counts as one, so
        // the loop keeps advancing.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const std::string character = text.substr(i, length);
        bool lossy = false;
        platform::Utf8ToWindows1252(character, &lossy);
        if (lossy && result.find(character) == std::string::npos)
            result += character;
        i += length;
    }
    return result;
}

std::string withThousands(std::uintmax_t n) {
    std::string digits = std::to_string(n);
    // Works from the right so that the positions still to come stay valid: 1234567 becomes
    // 1234,567 at position 4 and 1,234,567 at position 1. With three digits or fewer the loop does
    // not run.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

} // namespace

bool ConfirmLossyTexts(const CTessalyDlg& dlg, const StyleFields& fields) {
    std::string lines;
    for (const StyleComponent& row : kStyleComponents) {
        // Path fields are not tested; they yield an empty string and so no line in the question.
        const std::string lost = row.IsPath() ? std::string() : unstorable(fields.*row.member);
        if (!lost.empty())
            lines += FieldLabel(dlg, row.editId) + ": " + lost + "\n";
    }
    if (lines.empty())
        return true;
    const std::string text = "Some characters cannot be stored in a style file; they will be "
                             "stored as \"?\":\n" +
                             lines + "\nWrite the style file anyway?";
    return platform::AppMessageBox(text, platform::MB_OKCANCEL) == platform::IDOK;
}

std::string FailureDetail(const CTessalyDlg& dlg, const stylefile::CompileResult& result) {
    // The element names the field or the effect; without one the compound
    // file being planned or the style file itself failed.
    std::string what =
        result.outcome == stylefile::CompileOutcome::ZipFailed ? "Style file" : "Compound file";
    std::string path = result.failedPath;
    // Takes the element up to its first slash, or whole when it has none, since substr with npos
    // runs to the end.
    const std::string effect = result.element.substr(0, result.element.find('/'));
    if (effects::EffectFindByName(effect.c_str()) >= 0) {
        what = "Effect " + effect;
        // The compile core names the effect in front of the path already.
        const std::string owner = "effect " + effect;
        // Skips the owner and the two characters after it: for an effect named Glow the owner has
        // 11 characters and the rest starts at index 13. The min keeps substr from throwing when
        // the path ends sooner.
        if (path.starts_with(owner))
            path = path.substr(std::min(path.size(), owner.size() + 2));
    }
    if (const StyleComponent* row = stylefile::FindComponent(result.element))
        what = FieldLabel(dlg, row->editId);
    std::string detail = what;
    if (!path.empty())
        detail += ": " + path;
    if (!result.reason.empty())
        detail += "\n" + result.reason;
    return detail;
}

stylefile::CompileResult CompileWithProgress(const CTessalyDlg& dlg, const StyleFields& fields,
                                             const stylefile::EffectRows& rows,
                                             const std::string& outputPath) {
    // Declared before the options, whose callbacks refer to it, so it outlives them.
    const std::unique_ptr<platform::ProgressWindow> progress =
        platform::Host().BeginProgress(dlg.Window(), "Writing Style File", kProgressDelayMs);
    stylefile::CompileOptions options;
    // The conversion options of the project's object forms, for each
    // component and effect picture whose path is still the one it names.
    manifest::StyleManifest current;
    current.fields = fields;
    current.effects = rows;
    // Needs the fields and effects set above, since conversions are matched by path.
    current.KeepConversionsOf(dlg.CurrentProject().Saved());
    options.conversions = manifest::CompileConversions(current);
    // Update's answer is handed back to the compile core, which is how Cancel reaches it.
    options.writing = [&](const std::string& element, std::uint64_t done, std::uint64_t total) {
        return progress->Update("Writing " + element, done, total);
    };
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        return progress->Update("Compressing", done, total);
    };
    return stylefile::CompileStyle(fields, rows, outputPath, options);
}

std::string ShowCompileOutcome(const CTessalyDlg& dlg, const stylefile::CompileResult& result,
                               const std::string& outputPath) {
    if (result.outcome == stylefile::CompileOutcome::Success) {
        // With an error code file_size does not throw; if the size cannot be read, the line just
        // leaves it out. A file of 1234 bytes adds " (1,234 bytes)".
        std::error_code error;
        const std::uintmax_t size =
            std::filesystem::file_size(platform::NativePath(outputPath), error);
        return "Wrote " + outputPath +
               (error ? std::string() : " (" + withThousands(size) + " bytes)");
    }
    platform::AppMessageBox(stylefile::OutcomeMessage(result.outcome), platform::MB_OK,
                            FailureDetail(dlg, result));
    return {};
}

} // namespace app
