/*
 * Loads a DIB by path while a scoped wait cursor object exists.
 */
#include "dib/Dib.h"
#include "platform/ui/WaitCursor.h"

namespace dib {

HGLOBAL DibLoadFile(const char* path, BOOL wait, std::string* reason) {
    platform::WaitCursor cursor(wait != FALSE && path != nullptr);
    return DibReadPath(path, reason);
}

} // namespace dib
