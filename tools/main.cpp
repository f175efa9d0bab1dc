// tessaly-style, the batch compiler: see StyleTool and CommandLine.
#include "StyleTool.h"

#include <iostream>

int main(int argc, char** argv) {
    return tools::StyleTool(std::cout, std::cerr)
        .Run(std::vector<std::string>(argv + 1, argv + argc));
}
