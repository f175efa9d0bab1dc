#include "FileNames.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

constexpr int kSlots = 16;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// One temporary name to remove on a signal. `dirFd` is -1 while the slot is
// free and is set last, so the handler never sees half a name.
struct CleanupSlot {
    std::atomic<int> dirFd{-1};
    char name[kCleanupNameSize] = {};
};

CleanupSlot g_slots[kSlots];
std::atomic<bool> g_claimed[kSlots];

// Removes every held name, then lets the signal do what it would have done.
extern "C" void removeNamesAndResignal(int signal) {
    for (CleanupSlot& slot : g_slots) {
        const int dirFd = slot.dirFd.load();
        if (dirFd >= 0)
            ::unlinkat(dirFd, slot.name, 0);
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

void installHandlers() {
    for (int signal : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0)
            continue; // ignored or handled by the program: leave it so
        struct sigaction action {};
        action.sa_handler = removeNamesAndResignal;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

FileKind KindOfMode(unsigned mode) {
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISCHR(mode))
        return FileKind::CharacterDevice;
    if (S_ISBLK(mode))
        return FileKind::BlockDevice;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

int OpenFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) // writable but not readable: enough to create in
        fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

std::string UniquePart() {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string part;
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value)) {
        // No entropy yet (early boot): the clock and a counter still make
        // names that differ; O_EXCL catches any that clash.
        static std::atomic<std::uint32_t> counter{0};
        value = std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (std::uint32_t(::getpid()) << 16) ^ (counter++ * 0x9E3779B9u);
    }
    for (int i = 0; i < 8; ++i, value >>= 4)
        part.push_back(kDigits[value & 0xF]);
    return part;
}

bool CloseDescriptor(int fd) {
    return ::close(fd) == 0 || errno == EINTR;
}

bool SyncDescriptor(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

std::string FolderLabel(const std::string& folder) {
    return folder.back() == '/' ? folder : folder + "/";
}

bool IsFolderError(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

int HoldNameForCleanup(int dirFd, const char* name) {
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    if (std::strlen(name) >= std::size_t(kCleanupNameSize))
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!g_claimed[i].compare_exchange_strong(expected, true))
            continue;
        std::strcpy(g_slots[i].name, name);
        g_slots[i].dirFd.store(dirFd);
        return i;
    }
    return -1;
}

void ReleaseCleanupName(int slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    g_slots[slot].dirFd.store(-1);
    g_claimed[slot].store(false);
}

} // namespace platform::detail
