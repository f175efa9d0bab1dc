/*
 * Builds the text of a C++ header from the dialog templates and the resource list. A single
 * collector takes the resource names and numbers from both sources, which is how a clash between a
 * template and the list is found. The templates are read first, so their constants come first and
 * a clash with the list is reported at the list's line. Control enums are gathered separately and
 * placed after the constants.
 */
#include "IdsHeader.h"

#include <cctype>
#include <set>
#include <sstream>

namespace resgen {

namespace {

// Accepts "IDC_OK2" but not "2ND" or "Name". ReadDialog also uses this to tell named controls from
// the others, where a false result skips the line and is no fault.
bool IsName(const std::string& word) {
    if (word.empty() || !(std::isupper(static_cast<unsigned char>(word[0])) || word[0] == '_'))
        return false;
    for (const char c : word)
        if (!(std::isupper(static_cast<unsigned char>(c)) ||
              std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// The names and numbers already given at the namespace's level, so that
// neither is given twice for one kind.
class Ids {
public:
    // Appends one constant, but only after the name and the number have both passed. The constants
    // therefore stand in the order of the calls.
    void Add(const SourceText& source, int line, const std::string& kind, const std::string& name,
             int id) {
        if (!IsName(name))
            source.fail(line, "\"" + name + "\" is not a name (capitals, digits and '_')");
        // Names are compared across kinds because all constants share one namespace.
        if (!m_names.insert(name).second)
            source.fail(line, name + " is given twice");
        // The kind is part of the key, so a BITMAP and a PFF may both be 143, while two BITMAPs
        // may not.
        if (!m_numbers.insert({kind, id}).second)
            source.fail(line, kind + " " + std::to_string(id) + " is given twice");
        m_lines << "inline constexpr unsigned " << name << " = " << id << ";\n";
    }
    std::string Text() const { return m_lines.str(); }

private:
    std::set<std::string> m_names;
    std::set<std::pair<std::string, int>> m_numbers;
    std::ostringstream m_lines;
};

// Each entry must have exactly the word count of its kind, or it ends in the last branch.
void ReadList(const SourceText& list, Ids& ids) {
    for (const SourceLine& line : list.lines()) {
        const std::vector<std::string> w = SplitWords(line.text);
        if (w.empty())
            continue;
        auto number = [&](std::size_t i, const char* what) {
            if (i >= w.size())
                list.fail(line.number, std::string("missing ") + what);
            return ParseNumber(list, line.number, w[i], what, 1, 65535);
        };
        if (w[0] == "cell" && w.size() == 3) {
            ids.Add(list, line.number, "BITMAP", w[1], number(2, "the bitmap id"));
        } else if (w[0] == "effect" && w.size() == 6) {
            // One effect line yields two constants: with w[1] = ROOM, w[2] = 143 and w[3] = 161 it
            // gives IDB_ROOM = 143 and IDF_ROOM = 161. The last two words are only counted here.
            ids.Add(list, line.number, "BITMAP", "IDB_" + w[1], number(2, "the bitmap id"));
            ids.Add(list, line.number, "PFF", "IDF_" + w[1], number(3, "the PFF id"));
        } else if (w[0] == "icon" && w.size() == 4) {
            ids.Add(list, line.number, "ICON", w[1], number(2, "the icon id"));
        } else if (w[0] == "string" && w.size() == 3) {
            ids.Add(list, line.number, "STRING", w[1], number(2, "the string id"));
        } else {
            list.fail(line.number, "expected cell, effect, icon or string with its values");
        }
    }
}

// "effect-editor.dlg" -> "effect_editor_dlg".
std::string NamespaceOf(const std::string& path) {
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // kept.
    std::string stem = path.substr(path.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find('.'));
    // A hyphen cannot stand in a C++ identifier.
    for (char& c : stem)
        c = c == '-' ? '_' : c;
    return stem + "_dlg";
}

bool IsControlKind(const std::string& word) {
    return word == "BUTTON" || word == "EDIT" || word == "STATIC" || word == "LISTBOX";
}

// The template's DIALOG name and number, and its named controls as an enum.
std::string ReadDialog(const SourceText& dialog, Ids& ids) {
    std::ostringstream controls;
    // Both sets are local to the call, so two templates may each have a control 1001. Control
    // names do not enter `ids` either, as each template's enum sits in its own namespace.
    std::set<std::string> names;
    std::set<int> numbers;
    bool named = false;
    for (const SourceLine& line : dialog.lines()) {
        // Without a "//" the find gives npos and the whole line stays.
        std::string text = line.text.substr(0, line.text.find("//"));
        // Commas become blanks so that "EDIT IDC_NAME,1001,8" splits into the words EDIT,
        // IDC_NAME, 1001 and 8.
        for (char& c : text)
            c = c == ',' ? ' ' : c;
        const std::vector<std::string> w = SplitWords(text);
        if (w.size() >= 3 && w[0] == "DIALOG") {
            ids.Add(dialog, line.number, "DIALOG", w[1],
                    ParseNumber(dialog, line.number, w[2], "the dialog id", 1, 65535));
            named = true;
        } else if (w.size() >= 3 && IsControlKind(w[0]) && IsName(w[1])) {
            // Reached only when the second word is a name in capitals. Lines that match neither
            // form are passed over without a fault, because a template holds much that this header
            // does not need.
            const int id = ParseNumber(dialog, line.number, w[2], "the control id", 1, 65535);
            if (!names.insert(w[1]).second)
                dialog.fail(line.number, w[1] + " is given twice");
            if (!numbers.insert(id).second)
                dialog.fail(line.number, "control " + std::to_string(id) + " is given twice");
            controls << "    " << w[1] << " = " << id << ",\n";
        }
    }
    if (!named)
        dialog.fail(0, "the template has no \"DIALOG <name> <id>\" line");
    // An empty result tells WriteIdsHeader to leave out the heading comment as well.
    if (names.empty())
        return {};
    return "namespace " + NamespaceOf(dialog.name()) + " {\nenum Control : int {\n" +
           controls.str() + "};\n} // namespace " + NamespaceOf(dialog.name()) + "\n";
}

} // namespace

std::string WriteIdsHeader(const SourceText& list, const std::vector<SourceText>& dialogs) {
    Ids ids;
    std::string controls;
    for (const SourceText& dialog : dialogs) {
        const std::string block = ReadDialog(dialog, ids);
        if (!block.empty())
            controls += "\n// the named controls of " +
                        dialog.name().substr(dialog.name().find_last_of('/') + 1) + "\n" + block;
    }
    ReadList(list, ids);
    return "#pragma once\n"
           "// The numbers of the program's resources and of its dialogs' controls.\n"
           "// Written by tessaly-resgen from res/resources.txt and res/dialogs/*.dlg:\n"
           "// change them there.\n\n"
           "namespace res {\n\n" +
           ids.Text() + controls +
           "\n// the resource type of the effect pictures as BMP files\n"
           "inline constexpr const char* RT_PFF = \"PFF\";\n\n"
           "} // namespace res\n";
}

} // namespace resgen
