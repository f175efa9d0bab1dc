// Sets the variables a test binary was registered with ("A=1|B=2") before
// main runs, so that libraries reading them at first use see them.
#include <cstdlib>
#include <string>

namespace {
const bool environmentSet = [] {
    const std::string all = TESSALY_TEST_ENV;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('|', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string item = all.substr(start, end - start);
        if (const std::size_t eq = item.find('='); eq != std::string::npos)
            setenv(item.substr(0, eq).c_str(), item.substr(eq + 1).c_str(), 1);
        start = end + 1;
    }
    return true;
}();
} // namespace
