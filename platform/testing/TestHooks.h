#pragma once
// Seams for the tests, kept out of the services' own headers: the program
// never calls them. Each undoes itself with its default argument (true, an
// empty function), which a test sets back in its tear-down.

#include "platform/Types.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace platform {

// Number of live global memory blocks: lets tests prove that nothing leaked.
std::size_t GlobalLiveBlockCount();

// False makes every new temporary file a named one, as on a file system
// without O_TMPFILE (TempFile, and so OutputFile). True by default.
void SetAnonymousTempFiles(bool allowed);

// Resources for which `hide` answers true are treated as missing by
// FindResource. An empty function shows every resource again.
void SetResourceFilter(std::function<bool(std::string_view type, UINT id)> hide);

} // namespace platform
