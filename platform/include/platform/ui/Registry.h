#pragma once
// The one remembered setting, kept where the desktop keeps user settings.
//
// Keys are written as registry paths under the current user,
// "Software\<organisation>\<application>\<sub\key>": on Windows exactly that
// key under HKEY_CURRENT_USER; on Linux QSettings with that organisation and
// application and the rest as a group, in the user's config file
// (~/.config/<organisation>/<application>.conf).
//
// Failures are quiet: a value that cannot be read reads as empty, and the
// caller goes on without it. A settings file that is not a regular file (a
// FIFO, a device, a folder, or a link to one) is never read or written: the
// key then does not open.

#include <memory>
#include <string>

namespace platform {

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Creates the key if it is missing (on Linux: the settings file and its
    // folder), then makes it the current key. False for a path that is not of
    // the form above.
    bool CreateKey(const std::string& path);

    // Makes an existing or new key the current key for reads and writes.
    // False for a malformed path or an unusable settings file.
    bool OpenKey(const std::string& path);

    // The string value `name` of the current key; empty when it is missing or
    // no key is open.
    std::string QueryValue(const std::string& name) const;

    // Stores `value` under `name` in the current key and writes it out.
    bool SetValue(const std::string& name, const std::string& value);

    // Closes the current key; the destructor does it too.
    void Close();

private:
    struct Key; // the back end's open key
    std::unique_ptr<Key> m_key;
};

} // namespace platform
