#pragma once
// The parts of a file path as this system spells them.

#include <string>

namespace platform {

// The drive and folder of `path`, ending in a separator ("/styles/" for
// "/styles/blue.style"); empty for a bare file name. Separators are '/' and,
// on Windows, '\\' too; a drive ("C:") exists on Windows only. The folder is
// kept whole, however long.
std::string FolderOfPath(const std::string& path);

} // namespace platform
