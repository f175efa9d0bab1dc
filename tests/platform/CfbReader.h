#pragma once
// Reads a compound file back with libgsf's reader, so that what our storage
// layer wrote is checked by a reader we did not write.

#include <map>
#include <string>
#include <thread>

namespace testing_cfb {

struct Element {
    bool isStorage = false;
    std::string bytes; // a stream's content; empty for a storage
};

// Every element of the compound file held in `bytes`, by its path below the
// root ("Description", "ROOM", "ROOM/Info"). Empty with `error` set when
// libgsf cannot open it.
std::map<std::string, Element> ReadCompound(const std::string& bytes, std::string* error);

// The whole content of the file `path` (empty when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// Writes `bytes` to `path`, replacing it; false on failure.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// Reads the FIFO `path` on a thread of its own. It is open for reading from
// construction on, so a writer that does not wait for a reader (the program
// refuses a FIFO no program reads) finds one; what is written is collected
// until the writer has written something and closed it.
class FifoReader {
public:
    explicit FifoReader(const std::string& path);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    // Waits for the writer to finish; what it wrote.
    std::string Take();

private:
    int m_fd = -1;
    std::string m_bytes;
    std::thread m_thread;
};

} // namespace testing_cfb
