#pragma once
// A key press as the UI driver's PressKey names it ("Ctrl+Shift+S",
// "Alt+Space", "Keypad+Enter"): the key's name and the modifiers held.

#include <stdexcept>
#include <string>

namespace testsupport {

struct KeyChord {
    std::string key; // "Return", "Space", "F1", "A"...
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool keypad = false;
};

// Throws std::invalid_argument for a modifier it does not know.
inline KeyChord ParseKeyChord(const std::string& keys) {
    KeyChord chord;
    std::string rest = keys;
    for (auto plus = rest.find('+'); plus != std::string::npos && plus + 1 < rest.size();
         plus = rest.find('+')) {
        const std::string modifier = rest.substr(0, plus);
        bool* held = modifier == "Ctrl"     ? &chord.ctrl
                     : modifier == "Alt"    ? &chord.alt
                     : modifier == "Shift"  ? &chord.shift
                     : modifier == "Keypad" ? &chord.keypad
                                            : nullptr;
        if (held == nullptr)
            throw std::invalid_argument("unknown modifier in " + keys);
        *held = true;
        rest = rest.substr(plus + 1);
    }
    chord.key = rest;
    return chord;
}

} // namespace testsupport
