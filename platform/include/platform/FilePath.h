#pragma once
// The parts of a file path as this system spells them.

#include <filesystem>
#include <string>

namespace platform {

// The drive and folder of `path`, ending in a separator ("/styles/" for
// "/styles/blue.style"); empty for a bare file name. Separators are '/' and,
// on Windows, '\\' too; a drive ("C:") exists on Windows only. The folder is
// kept whole, however long.
std::string FolderOfPath(const std::string& path);

// Whether `path` names an existing folder (a link to one counts).
bool IsFolder(const std::string& path);

// The UTF-8 path `path` as std::filesystem takes it: on Windows its UTF-16
// (a std::string would be read in the C library's code page there), as it
// is elsewhere.
std::filesystem::path NativePath(const std::string& path);

// The UTF-8 of a std::filesystem path, with the system's separators or
// (generic) with '/'.
std::string Utf8Path(const std::filesystem::path& path);
std::string Utf8GenericPath(const std::filesystem::path& path);

// The relative path `relative` inside `folder`, with one separator between
// them and the whole spelled with the system's separators, as a path read
// from a file is shown and opened: on Windows "C:/dir" and "pics/main.bmp"
// give "C:\dir\pics\main.bmp"; elsewhere "/dir" and "pics/main.bmp" give
// "/dir/pics/main.bmp", and '\\' is a character of a name.
std::string PathInFolder(const std::string& folder, const std::string& relative);

} // namespace platform
