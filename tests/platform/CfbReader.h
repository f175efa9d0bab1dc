#pragma once
// Reads a compound file back with libgsf's reader, so that what our storage
// layer wrote is checked by a reader we did not write.

#include <map>
#include <string>

namespace testing_cfb {

struct Element {
    bool isStorage = false;
    std::string bytes; // a stream's content; empty for a storage
};

// Every element of the compound file held in `bytes`, by its path below the
// root ("Description", "ROOM", "ROOM/Info"). Empty with `error` set when
// libgsf cannot open it.
std::map<std::string, Element> ReadCompound(const std::string& bytes, std::string* error);

// The whole content of the file `path` (empty when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// Writes `bytes` to `path`, replacing it; false on failure.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

} // namespace testing_cfb
