#include "dib/Dib.h"
#include "platform/ui/WaitCursor.h"

#include <cstdio>

namespace dib {

HGLOBAL DibLoadFile(const char* path, BOOL wait) {
    if (path == nullptr)
        return nullptr;
    platform::WaitCursor cursor(wait != FALSE);
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return nullptr;
    HGLOBAL hDib = DibReadFile(file);
    std::fclose(file);
    return hDib;
}

} // namespace dib
