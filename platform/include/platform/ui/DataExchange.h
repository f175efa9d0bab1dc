#pragma once
// Dialog data exchange: moves values between a dialog's members and its
// controls, in the order DoDataExchange names them.
//
// Loading puts each member into its control. Saving reads each control back
// into its member; the first field that fails shows the platform's message
// in the application's message box, puts the focus into that field and
// fails the exchange: members earlier in the order have been updated, that
// field's member (except a text, which is taken before its length is
// tested) and every later one keep their values, and every later call does
// nothing.

#include "platform/Types.h"

#include <string>

namespace platform {

class CDialog;

// The platform's messages for fields that fail.
inline constexpr const char* kNotAnInteger = "Please enter an integer.";
inline constexpr const char* kNotAPositiveInteger = "Please enter a positive integer.";
// "%d" stands for the limit.
inline constexpr const char* kTooManyCharacters = "Enter no more than %d characters.";

class DataExchange {
public:
    DataExchange(CDialog& dialog, bool saveAndValidate);

    bool Failed() const { return m_failed; }

    // An edit's text (UTF-8).
    void Text(int id, std::string& value);
    // A signed 32-bit integer: optional blanks, an optional sign, decimal
    // digits, optional blanks; fails with kNotAnInteger otherwise or when the
    // value does not fit.
    void Text(int id, LONG& value);
    // An unsigned 32-bit integer, 0 to 4294967295; a minus sign, other text
    // or a larger value fails with kNotAPositiveInteger.
    void Text(int id, DWORD& value);
    // A check box or radio button: 0 unchecked, 1 checked.
    void Check(int id, BOOL& value);
    // A list box's selected item: loading selects the first item that begins
    // with the text (without regard to case; nothing for an empty text),
    // saving reads the selected item's text, or "" when none is selected.
    void ListBoxString(int id, std::string& value);
    // Limits the text last exchanged to `limit` characters. Loading limits
    // typing into the edit (text the program puts there is never cut);
    // saving fails with kTooManyCharacters when the text is longer.
    void MaxChars(const std::string& value, int limit);

private:
    bool begin(int id);
    void fail(const std::string& message);

    CDialog& m_dialog;
    bool m_saving;
    bool m_failed = false;
    int m_lastId = 0;
};

} // namespace platform
