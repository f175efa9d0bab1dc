// Whole files in and out for the tests, with nothing but the standard
// library: built for Linux and for Windows alike.

#include "CfbReader.h"

#include <fstream>
#include <iterator>

namespace testing_cfb {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

} // namespace testing_cfb
