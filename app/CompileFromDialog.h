#pragma once
// The dialog side of "Write Style File": what surrounds the compile core
// when the main dialog runs it (the remembered style folder, the save dialog
// that asks for the output path, the dialog's fields as the core takes them
// and the message that tells how a compile ended).

#include "stylefile/StyleCompiler.h"

#include <optional>
#include <string>

class CTessalyDlg;

namespace app {

// Where the folder of the last chosen style file is remembered.
inline constexpr char kSettingsKey[] = "Software\\Corvane\\Tessaly\\1.0\\Settings";
inline constexpr char kStyleDirValue[] = "StyleDir";

// The save dialog's filter: two entries, the style files (selected) and all
// files; the display texts keep their spaces.
inline constexpr char kStyleFilter[] = "Style files (*.style) |*.style| All Files (*.*) |*.*||";
inline constexpr char kStyleExtension[] = "style";

// Creates and opens the settings key, shows the save dialog through the UI
// host in the remembered folder (the dialog's default when none is
// remembered) and, when the user confirms, remembers the chosen folder before
// anything is written. Returns the chosen full path, or nothing when the
// user did not confirm.
std::optional<std::string> AskStylePath();

// The dialog's members as the compile core takes them (the password is not
// part of a style).
stylefile::StyleFields StyleFieldsOf(const CTessalyDlg& dlg);
// The same from what the edits show now, without a data exchange.
stylefile::StyleFields StyleFieldsShown(const CTessalyDlg& dlg);
// Puts `fields` into the members and the edits.
void ShowStyleFields(CTessalyDlg& dlg, const stylefile::StyleFields& fields);

// The label the dialog shows before the edit `editId`, without its colon
// ("Created by" for the Creator's edit); empty when there is none.
std::string FieldLabel(const CTessalyDlg& dlg, int editId);

// Before a compile: when Description or Created by hold characters that
// Windows-1252 cannot store (they would be stored as "?"), says which in a
// question box; false when the user chose not to write.
bool ConfirmLossyTexts(const CTessalyDlg& dlg, const stylefile::StyleFields& fields);

// What failed, for the message box: the field's label or the effect's name
// (or "Compound file", "Style file") with the path, and on the next line
// the system's reason: "Colors: /styles/c.txt\nNo such file or directory".
std::string FailureDetail(const CTessalyDlg& dlg, const stylefile::CompileResult& result);

// How long a compile runs before its progress window appears.
inline constexpr unsigned kProgressDelayMs = 500;

// Compiles `fields` and the effect `rows` (the dialog's: a snapshot of the
// effect table, effects::EffectTableRows) into `outputPath` under a progress
// window (the element being written and the bytes done of the total, with
// Cancel) that appears once the compile has run kProgressDelayMs. Cancel
// stops the run: the result is Cancelled(), an existing style file stands
// as it was and no temporary file is left.
stylefile::CompileResult CompileWithProgress(const CTessalyDlg& dlg,
                                             const stylefile::StyleFields& fields,
                                             const stylefile::EffectRows& rows,
                                             const std::string& outputPath);

// Tells a failed compile in the application's message box (caption the
// program's name, exclamation icon) with the outcome's fixed text as the
// main text and FailureDetail below it. A successful one shows no box; it
// returns the line the dialog shows instead (where the file went and its
// size). Empty after a failure.
std::string ShowCompileOutcome(const CTessalyDlg& dlg, const stylefile::CompileResult& result,
                               const std::string& outputPath);

} // namespace app
