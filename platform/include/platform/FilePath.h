#pragma once
// The parts of a file path as this system spells them.

#include <string>

namespace platform {

// The drive and folder of `path`, ending in a separator ("/styles/" for
// "/styles/blue.style"); empty for a bare file name. Separators are '/' and,
// on Windows, '\\' too; a drive ("C:") exists on Windows only. The folder is
// kept whole, however long.
std::string FolderOfPath(const std::string& path);

// Whether `path` names an existing folder (a link to one counts).
bool IsFolder(const std::string& path);

// `name` inside `folder`, with one separator between them.
std::string PathInFolder(const std::string& folder, const std::string& name);

} // namespace platform
