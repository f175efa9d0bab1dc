#pragma once
// Reading a style file back for the tests, with readers we did not write:
// zlib's inflate and libgsf's compound-file reader in the process, and
// python3-olefile in a child process.

#include "CfbReader.h"

#include <QJsonObject>
#include <map>
#include <string>
#include <vector>

namespace stylefile_test {

struct OuterLayer {
    std::string content; // the inflated bytes
    bool header789C = false;
    bool oneStream = false; // inflate ended exactly at the last byte
    bool adlerMatches = false;
    std::string error;
};

// Inflates the whole file `bytes` as one zlib stream and checks its framing.
OuterLayer Inflate(const std::string& bytes);

// Inflates the style file at `path` and reads the compound file with libgsf.
// Empty with `error` set when either layer fails.
std::map<std::string, testing_cfb::Element> ReadStyle(const std::string& path, std::string* error);

// What read_style.py (python3-olefile) reports of the style file at `path`.
QJsonObject ReadStyleWithOlefile(const std::string& path, std::string* error);

// Hex digits of the SHA-256 of `bytes`, as the script prints them.
std::string Sha256Hex(const std::string& bytes);

// A style file that another writer made (libgsf directly): the effects
// first and in reverse, names in other case ("problem", "INFO", "bitmap",
// "settings", "CREATOR", "description"), class ids on the root and every
// effect, creation and modification times on every effect, a stream for
// each of `extras` that belongs to no style, Creator "\xE9t\xE9"
// (Windows-1252), an empty Description, Settings of 4097 's' bytes, each
// effect's Info "8,<index>,0,100,5,5" and Bitmap "BM foreign <index>".
std::string ForeignStyleFile(const std::vector<std::string>& extras = {"Extra"});

} // namespace stylefile_test
