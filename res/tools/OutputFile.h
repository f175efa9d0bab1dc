#pragma once
// Writes a generated file whole or not at all: the bytes go to "<path>.tmp",
// which then replaces `path`. Throws std::runtime_error on failure, leaving
// any earlier `path` as it was.

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

void WriteOutputFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace resgen
