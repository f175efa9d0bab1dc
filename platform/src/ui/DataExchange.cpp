/*
 * Moves values between a dialog's controls and the caller's variables, in the direction fixed at
 * construction: control to variable when saving, variable to control otherwise. Each field call
 * passes begin, which remembers the control's id; MaxChars takes no id and so applies to the field
 * exchanged just before it. The first value that does not parse or is too long shows a message,
 * puts the focus on its control and sets m_failed, after which later calls return at once.
 */
#include "platform/ui/DataExchange.h"

#include "TextLimit.h"
#include "platform/CodePage.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace platform {

namespace {

// Splits "  -123  " into its sign and digits; false for anything else.
bool splitInteger(const std::string& text, bool& negative, unsigned long long& magnitude) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto blank = [&](std::size_t k) { return std::isspace(static_cast<unsigned char>(text[k])); };
    while (i < n && blank(i))
        ++i;
    negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    magnitude = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
        magnitude = magnitude * 10 + unsigned(text[i] - '0');
        // Checked after each digit, so magnitude is at most 4294967296 when the next one comes in
        // and the 64-bit multiplication cannot overflow, however long the text.
        if (magnitude > 0xFFFFFFFFULL + 1)
            return false; // too large for any 32-bit field
        ++i;
    }
    // Blank text or a lone sign has no digits and is refused.
    if (i == digitsStart)
        return false;
    while (i < n && blank(i))
        ++i;
    return i == n;
}

// The parsing rules of the integer fields; false when `text` does not give
// a value of the kind.
bool ParseSigned32(const std::string& text, LONG& value) {
    bool negative = false;
    unsigned long long magnitude = 0;
    if (!splitInteger(text, negative, magnitude))
        return false;
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const unsigned long long limit = negative ? 0x80000000ULL : 0x7FFFFFFFULL;
    if (magnitude > limit)
        return false;
    // Negated in 64 bits, because 2147483648 itself does not fit a LONG.
    value = negative ? LONG(-(long long)magnitude) : LONG(magnitude);
    return true;
}

bool ParseUnsigned32(const std::string& text, DWORD& value) {
    bool negative = false;
    unsigned long long magnitude = 0;
    if (!splitInteger(text, negative, magnitude) || magnitude > 0xFFFFFFFFULL)
        return false;
    // "-0" passes as 0, while "-5" is refused instead of wrapping to a large number.
    if (negative && magnitude != 0)
        return false;
    value = DWORD(magnitude);
    return true;
}

} // namespace

DataExchange::DataExchange(CDialog& dialog, bool saveAndValidate)
    : m_dialog(dialog), m_saving(saveAndValidate) {}

bool DataExchange::begin(int id) {
    if (m_failed)
        return false;
    m_lastId = id;
    return true;
}

void DataExchange::fail(const std::string& message) {
    m_failed = true;
    AppMessageBox(message, MB_ICONEXCLAMATION);
    m_dialog.GotoDlgCtrl(m_lastId);
}

void DataExchange::Text(int id, std::string& value) {
    if (!begin(id))
        return;
    if (m_saving)
        value = m_dialog.GetDlgItemText(id);
    else
        m_dialog.SetDlgItemText(id, value);
}

void DataExchange::Text(int id, LONG& value) {
    if (!begin(id))
        return;
    if (!m_saving) {
        m_dialog.SetDlgItemText(id, std::to_string(value));
        return;
    }
    // Parsed into a local, so the caller's value stays as it was when the text is refused.
    LONG parsed = 0;
    if (ParseSigned32(m_dialog.GetDlgItemText(id), parsed))
        value = parsed;
    else
        fail(kNotAnInteger);
}

void DataExchange::Text(int id, DWORD& value) {
    if (!begin(id))
        return;
    if (!m_saving) {
        m_dialog.SetDlgItemText(id, std::to_string(value));
        return;
    }
    DWORD parsed = 0;
    if (ParseUnsigned32(m_dialog.GetDlgItemText(id), parsed))
        value = parsed;
    else
        fail(kNotAPositiveInteger);
}

void DataExchange::Check(int id, BOOL& value) {
    if (!begin(id))
        return;
    if (m_saving)
        value = BOOL(m_dialog.IsDlgButtonChecked(id));
    else
        m_dialog.CheckDlgButton(id, UINT(value));
}

void DataExchange::ListBoxString(int id, std::string& value) {
    if (!begin(id))
        return;
    if (m_saving) {
        const int selected = m_dialog.GetCurSel(id);
        value = selected < 0 ? std::string() : m_dialog.GetListText(id, selected);
        return;
    }
    // An empty value skips the search and leaves match at -1, which clears the selection.
    // Otherwise the first matching item ends the loop.
    int match = -1;
    for (int i = 0; !value.empty() && i < m_dialog.GetCount(id) && match < 0; ++i)
        if (BeginsWithNoCase(m_dialog.GetListText(id, i), value))
            match = i;
    m_dialog.SetCurSel(id, match);
}

void DataExchange::MaxChars(const std::string& value, int limit) {
    if (m_failed)
        return;
    if (!m_saving) {
        // When filling the dialog the limit is put on the control; the length is checked only when
        // saving.
        LimitTyping(m_dialog, m_lastId, limit);
        return;
    }
    // Characters as the controls count them: UTF-16 units.
    if (std::int64_t(Utf16Length(value)) > limit) {
        char message[96];
        std::snprintf(message, sizeof message, kTooManyCharacters, limit);
        fail(message);
    }
}

} // namespace platform
