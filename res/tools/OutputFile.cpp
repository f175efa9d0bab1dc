/*
 * Writes the bytes to a temporary file next to the target and renames it over the target only once
 * they are written. Either failure removes the temporary file before throwing.
 */
#include "OutputFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace resgen {

void WriteOutputFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so a late write error also shows in the test below.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            throw std::runtime_error(path + ": cannot write the file");
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw std::runtime_error(path + ": cannot replace the file: " + error.message());
    }
}

} // namespace resgen
