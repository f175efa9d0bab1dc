/*
 * Turns the text form of a dialog into a DialogTemplate, one line at a time. Each line is cut into
 * tokens, which a Cursor then hands out in order to the header or control parser, depending on the
 * section reached. The section moves only forward, from the header through BEGIN to the controls
 * and through END to done. Any step may throw a LineError; ParseDialogTemplate catches it, adds
 * the line number and gives up at that first error. LoadDialogTemplate feeds the same parser from
 * a resource.
 */
#include "platform/ui/DialogTemplate.h"

#include "platform/Resources.h"
#include "platform/ui/WindowDefs.h"

#include <cctype>
#include <charconv>
#include <map>

namespace platform {

namespace {

// The table is built on the first call and kept. Its keys are views of string literals, which live
// as long as the program. A style that has no entry here can still be written as a number in a
// template.
const std::map<std::string_view, DWORD>& styleNames() {
    static const std::map<std::string_view, DWORD> names = {
        {"WS_POPUP", WS_POPUP},
        {"WS_CHILD", WS_CHILD},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_BORDER", WS_BORDER},
        {"WS_VSCROLL", WS_VSCROLL},
        {"WS_HSCROLL", WS_HSCROLL},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_THICKFRAME", WS_THICKFRAME},
        {"WS_GROUP", WS_GROUP},
        {"WS_TABSTOP", WS_TABSTOP},
        {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
        {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
        {"WS_EX_APPWINDOW", WS_EX_APPWINDOW},
        {"DS_SETFONT", DS_SETFONT},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"DS_CENTER", DS_CENTER},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON},
        {"BS_GROUPBOX", BS_GROUPBOX},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"ES_LEFT", ES_LEFT},
        {"ES_PASSWORD", ES_PASSWORD},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"ES_READONLY", ES_READONLY},
        {"SS_LEFT", SS_LEFT},
        {"SS_CENTER", SS_CENTER},
        {"SS_RIGHT", SS_RIGHT},
        {"SS_ICON", SS_ICON},
        {"SS_NOPREFIX", SS_NOPREFIX},
        {"LBS_NOTIFY", LBS_NOTIFY},
        {"LBS_SORT", LBS_SORT},
        {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
    };
    return names;
}

enum class TokenType { Word, Number, String, Comma, Bar };

// Only Number tokens fill `number`, and only Word and String tokens fill `text`; Comma and Bar
// carry nothing but their type.
struct Token {
    TokenType type;
    std::string text; // word or string contents
    long long number = 0;
};

// Thrown without a position, since the code that finds the error does not know its line;
// ParseDialogTemplate puts the line number in front.
struct LineError {
    std::string what;
};

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Takes decimal or 0x-prefixed hexadecimal with an optional minus: "-0x10" drops the sign, then
// the prefix, reads 10 in base 16 and gives -16. A bare "0x" is too short to count as hexadecimal
// and fails as a decimal.
long long parseNumber(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole token must be used up, so "12ab" is refused rather than read as 12. The limit lets
    // a full 32-bit style value through; smaller fields are narrowed later by toInt.
    if (ec != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFLL)
        throw LineError{"bad number"};
    return negative ? -value : value;
}

// Expects `pos` on the opening quote and leaves it just past the closing one, where tokenize
// carries on.
std::string readString(std::string_view line, std::size_t& pos) {
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        // A backslash that ends the line has nothing to escape; it is taken as a plain character
        // and the text is then reported as unterminated.
        if (c == '\\' && pos + 1 < line.size()) {
            char e = line[++pos];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                throw LineError{std::string("unknown escape \\") + e};
            }
            continue;
        }
        out += c;
    }
    throw LineError{"unterminated text"};
}

std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        char c = line[pos];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos;
        } else if (c == '/' && pos + 1 < line.size() && line[pos + 1] == '/') {
            // A "//" inside quotes never gets here, because readString has already consumed the
            // whole text.
            break;
        } else if (c == ',' || c == '|') {
            tokens.push_back({c == ',' ? TokenType::Comma : TokenType::Bar, {}});
            ++pos;
        } else if (c == '"') {
            tokens.push_back({TokenType::String, readString(line, pos)});
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            // Letters are swallowed along with the digits, so that hexadecimal stays one token and
            // a slip such as "12ab" reaches parseNumber whole.
            std::size_t start = pos++;
            while (pos < line.size() && isWordChar(line[pos]))
                ++pos;
            tokens.push_back({TokenType::Number, {}, parseNumber(line.substr(start, pos - start))});
        } else if (isWordChar(c)) {
            std::size_t start = pos;
            while (pos < line.size() && isWordChar(line[pos]))
                ++pos;
            tokens.push_back({TokenType::Word, std::string(line.substr(start, pos - start))});
        } else {
            throw LineError{std::string("unexpected character '") + c + "'"};
        }
    }
    return tokens;
}

// Reads the tokens of one line in order, with clear errors.
class Cursor {
public:
    explicit Cursor(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    bool atEnd() const { return m_pos == m_tokens.size(); }

    // A name before a number, or "" when a number comes next.
    std::string optionalName() {
        if (atEnd() || m_tokens[m_pos].type != TokenType::Word)
            return {};
        return m_tokens[m_pos++].text;
    }

    long long number() {
        const Token& t = next("a number");
        if (t.type != TokenType::Number)
            throw LineError{"expected a number"};
        return t.number;
    }

    std::string string() {
        const Token& t = next("a text in quotes");
        if (t.type != TokenType::String)
            throw LineError{"expected a text in quotes"};
        return t.text;
    }

    void comma() {
        if (next("','").type != TokenType::Comma)
            throw LineError{"expected ','"};
    }

    // A style expression: names and numbers joined by '|'.
    DWORD styles() {
        // Reads up to the end of the line, so a style expression must be the last item on it. A
        // Bar must be followed by another style: "WS_CHILD |" fails with "missing a style".
        DWORD value = 0;
        for (;;) {
            const Token& t = next("a style");
            if (t.type == TokenType::Number) {
                value |= DWORD(t.number);
            } else if (t.type == TokenType::Word) {
                auto style = StyleByName(t.text);
                if (!style)
                    throw LineError{"unknown style " + t.text};
                value |= *style;
            } else {
                throw LineError{"expected a style"};
            }
            if (atEnd())
                return value;
            if (next("'|'").type != TokenType::Bar)
                throw LineError{"expected '|' between styles"};
        }
    }

    void end() {
        if (!atEnd())
            throw LineError{"unexpected text at the end of the line"};
    }

private:
    // The reference stays good while the Cursor lives, since the token list is not changed after
    // construction. `what` only serves the message when the line ends too early.
    const Token& next(const char* what) {
        if (atEnd())
            throw LineError{std::string("missing ") + what};
        return m_tokens[m_pos++];
    }

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
};

// Admits both the signed and the unsigned 16-bit range: -1 stays -1 and 65535 stays 65535, with no
// wrapping from one to the other.
int toInt(long long v) {
    if (v < -32768 || v > 65535)
        throw LineError{"number out of range"};
    return int(v);
}

ControlKind kindByName(const std::string& word) {
    if (word == "BUTTON")
        return ControlKind::Button;
    if (word == "EDIT")
        return ControlKind::Edit;
    if (word == "STATIC")
        return ControlKind::Static;
    if (word == "LISTBOX")
        return ControlKind::ListBox;
    throw LineError{"unknown item " + word};
}

// Reads a line such as: BUTTON IDOK 1, "OK", 10, 20, 50, 14, WS_TABSTOP. The keyword is already
// gone, the name may be left out, and no comma stands between name and number. Every other field
// is required.
ControlTemplate parseControl(ControlKind kind, Cursor& c) {
    ControlTemplate control;
    control.kind = kind;
    control.name = c.optionalName();
    control.id = toInt(c.number());
    c.comma();
    control.text = c.string();
    // The array order is the order of the numbers in the text: position first, then size.
    int* fields[] = {&control.x, &control.y, &control.cx, &control.cy};
    for (int* field : fields) {
        c.comma();
        *field = toInt(c.number());
    }
    c.comma();
    control.style = c.styles();
    return control;
}

// Header items, before BEGIN.
void parseHeader(const std::string& word, Cursor& c, DialogTemplate& dialog) {
    // Header items may come in any order, and one left out keeps the template's default. A
    // repeated item replaces the earlier value; two STYLE lines are not combined.
    if (word == "DIALOG") {
        dialog.name = c.optionalName();
        dialog.resourceId = UINT(toInt(c.number()));
    } else if (word == "CAPTION") {
        dialog.caption = c.string();
    } else if (word == "FONT") {
        dialog.pointSize = toInt(c.number());
        c.comma();
        dialog.fontName = c.string();
    } else if (word == "POSITION") {
        dialog.x = toInt(c.number());
        c.comma();
        dialog.y = toInt(c.number());
    } else if (word == "SIZE") {
        dialog.cx = toInt(c.number());
        c.comma();
        dialog.cy = toInt(c.number());
    } else if (word == "STYLE") {
        dialog.style = c.styles();
    } else if (word == "EXSTYLE") {
        dialog.exStyle = c.styles();
    } else {
        throw LineError{"unknown item " + word};
    }
}

enum class Section { Header, Controls, Done };

void parseLine(std::string_view line, Section& section, DialogTemplate& dialog) {
    auto tokens = tokenize(line);
    // Blank lines and lines holding only a comment are accepted in every section, even after END.
    if (tokens.empty())
        return;
    if (tokens.front().type != TokenType::Word)
        throw LineError{"a line must begin with a keyword"};
    // Copied, not referenced, because erasing the first token moves the others down over it.
    const std::string word = tokens.front().text;
    tokens.erase(tokens.begin());
    Cursor c(std::move(tokens));
    if (section == Section::Done)
        throw LineError{"text after END"};
    if (word == "BEGIN" || word == "END") {
        const bool begin = word == "BEGIN";
        // BEGIN is right only in the header and END only outside it. In the controls section,
        // BEGIN gives true against false and is refused, while END gives false against false and
        // passes.
        if (begin != (section == Section::Header))
            throw LineError{begin ? "second BEGIN" : "END without BEGIN"};
        section = begin ? Section::Controls : Section::Done;
    } else if (section == Section::Header) {
        parseHeader(word, c, dialog);
    } else {
        dialog.controls.push_back(parseControl(kindByName(word), c));
    }
    // Catches leftovers after any keyword, BEGIN and END included.
    c.end();
}

} // namespace

// The match is exact and case-sensitive; an unknown name gives an empty result, which styles()
// turns into an error.
std::optional<DWORD> StyleByName(std::string_view name) {
    auto it = styleNames().find(name);
    if (it == styleNames().end())
        return std::nullopt;
    return it->second;
}

TemplateParseResult ParseDialogTemplate(std::string_view text) {
    DialogTemplate dialog;
    Section section = Section::Header;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t eol = text.find('\n');
        // Without a newline, `eol` is npos and the line is all the remaining text. The '\r' of a
        // CRLF ending stays on the line, where tokenize skips it as white space.
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        try {
            parseLine(line, section, dialog);
        } catch (const LineError& e) {
            return {std::nullopt, "line " + std::to_string(lineNumber) + ": " + e.what};
        }
    }
    if (section != Section::Done)
        return {std::nullopt, "line " + std::to_string(lineNumber) + ": missing END"};
    if (dialog.cx <= 0 || dialog.cy <= 0)
        return {std::nullopt, "the dialog has no SIZE"};
    return {std::move(dialog), {}};
}

// A missing resource and a text that fails to parse both give an empty result; the parser's
// message is not passed on. The size goes along with the bytes, so the text needs no terminating
// zero.
std::optional<DialogTemplate> LoadDialogTemplate(UINT id) {
    HRSRC res = FindResource(RT_DIALOG, id);
    const void* bytes = LockResource(LoadResource(res));
    if (bytes == nullptr)
        return std::nullopt;
    auto parsed =
        ParseDialogTemplate(std::string_view(static_cast<const char*>(bytes), SizeofResource(res)));
    return std::move(parsed.dialog);
}

} // namespace platform
