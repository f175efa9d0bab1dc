#include "dib/Dib.h"
#include "platform/gui/WaitCursor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dib {

HGLOBAL DibLoadFile(const char* path, BOOL wait, std::string* reason) {
    if (path == nullptr) {
        if (reason != nullptr)
            *reason = "no file named";
        return nullptr;
    }
    platform::WaitCursor cursor(wait != FALSE);
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        if (reason != nullptr)
            *reason = std::string("the file cannot be opened (") + std::strerror(errno) + ")";
        return nullptr;
    }
    HGLOBAL hDib = DibReadFile(file, reason);
    std::fclose(file);
    return hDib;
}

} // namespace dib
