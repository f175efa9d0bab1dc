// windows_hold_files: the other side of WindowsProcessTest.
//
//   windows_hold_files hold <output path> <folder>
//     opens <output path> as the program's output and a temporary file in
//     <folder>, writes to both, prints "ready" and waits to be killed;
//   windows_hold_files echo <argument>...
//     prints each argument's UTF-8 and a line end, in binary mode.
#include "platform/OutputFile.h"
#include "platform/ProgramStart.h"
#include "platform/TempFile.h"
#include "stylefile/core/FileRules.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <string>

int main(int argc, char** argv) {
    platform::UseBinaryStandardOutput();
    const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
    if (args.size() >= 1 && args[0] == "echo") {
        for (std::size_t i = 1; i < args.size(); ++i)
            std::printf("%s\n", args[i].c_str());
        return 0;
    }
    if (args.size() != 3 || args[0] != "hold")
        return 2;
    platform::OutputFile output;
    platform::TempFile temp;
    if (!output.Open(args[1], stylefile::OutputFileRule) || !temp.Create(args[2], "TYH"))
        return 1;
    const std::string block(1 << 20, 'n');
    if (::_write(output.Descriptor(), block.data(), unsigned(block.size())) != int(block.size()) ||
        ::_write(temp.Descriptor(), block.data(), unsigned(block.size())) != int(block.size()))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    ::Sleep(INFINITE);
    return 0;
}
