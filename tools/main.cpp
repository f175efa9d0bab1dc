// tessaly-style, the batch compiler: see StyleTool and CommandLine.
#include "StyleTool.h"

#include "platform/ProgramStart.h"

#include <iostream>

int main(int argc, char** argv) {
    platform::UseBinaryStandardOutput();
    return tools::StyleTool(std::cout, std::cerr).Run(platform::ProgramArguments(argc, argv));
}
