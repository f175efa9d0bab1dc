/*
 * Runs a command line through the interpreter named by ComSpec, waits for it without a time limit
 * and returns its exit code, or the reason it could not be started.
 */
#include "platform/ShellCommand.h"

#include "FileNames.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::string ShellResult::Describe() const {
    if (!started)
        return "could not be started: " + error;
    return "exited with status " + std::to_string(exitStatus);
}

ShellResult RunShellCommand(const std::string& commandLine) {
    ShellResult result;
    std::wstring command;
    if (!detail::WidePath(commandLine, command)) {
        result.error = std::strerror(EILSEQ);
        return result;
    }
    // cmd /s /c "..." runs what stands between the outer quotes as typed.
    wchar_t shell[MAX_PATH];
    // A result of MAX_PATH or more is the size needed, and the buffer then holds no usable value.
    const DWORD length = ::GetEnvironmentVariableW(L"ComSpec", shell, MAX_PATH);
    const std::wstring program = length > 0 && length < MAX_PATH ? shell : L"cmd.exe";
    std::wstring line = L"\"" + program + L"\" /d /s /c \"" + command + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. TRUE
    // lets the child use inheritable handles.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &start, &process)) {
        result.error = std::strerror(detail::ErrnoOf(::GetLastError()));
        return result;
    }
    result.started = true;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    // Codes above INT_MAX turn negative: 0xC0000005 becomes -1073741819.
    result.exitStatus = int(status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return result;
}

} // namespace platform
