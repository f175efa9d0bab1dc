#include "platform/FileStream.h"

#include "FileNames.h"

// What the streams do alike on every system; the calls on descriptors are
// in FileStream.cpp and FileStream_win32.cpp.

namespace platform {

bool SyncStream(std::FILE* stream) {
    if (std::fflush(stream) != 0)
        return false;
    // Pipes, terminals and most devices have nothing to sync.
    return detail::SyncDescriptor(StreamDescriptor(stream));
}

} // namespace platform
