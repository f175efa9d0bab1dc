// What other processes see of this program's files and output on Windows:
// a process killed while it writes leaves the old file and no temporary
// file; arguments arrive whole whatever their characters; standard output
// carries bytes as they are.
#include "WindowsFolder.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <string>

namespace {

using wintest::WindowsFolder;

std::wstring Wide(const std::string& utf8) {
    return platform::NativePath(utf8).wstring();
}

// windows_hold_files beside this test, started with `arguments`, its
// standard output a pipe.
class Child {
public:
    explicit Child(const std::wstring& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE write = nullptr;
        if (!::CreatePipe(&m_read, &write, &inherit, 0))
            return;
        ::SetHandleInformation(m_read, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = write;
        start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        wchar_t self[MAX_PATH];
        const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring program(self, length);
        program = program.substr(0, program.find_last_of(L"\\/") + 1) + Wide(TESSALY_HOLD_FILES);
        std::wstring line = L"\"" + program + L"\" " + arguments;
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &start, &process)) {
            m_process = process.hProcess;
            ::CloseHandle(process.hThread);
        }
        ::CloseHandle(write);
    }
    ~Child() {
        if (m_process != nullptr) {
            ::TerminateProcess(m_process, 9);
            ::WaitForSingleObject(m_process, 10000);
            ::CloseHandle(m_process);
        }
        if (m_read != nullptr)
            ::CloseHandle(m_read);
    }
    bool Started() const { return m_process != nullptr; }

    // The child's output up to its end, or up to and with `until`.
    std::string Read(const std::string& until = {}) {
        std::string out;
        char buffer[256];
        DWORD got = 0;
        while ((until.empty() || out.find(until) == std::string::npos) &&
               ::ReadFile(m_read, buffer, sizeof buffer, &got, nullptr) && got > 0)
            out.append(buffer, got);
        return out;
    }

    // Ends the child as a kill would, without letting it clean up.
    void Kill() {
        ::TerminateProcess(m_process, 9);
        ::WaitForSingleObject(m_process, 10000);
    }

private:
    HANDLE m_process = nullptr;
    HANDLE m_read = nullptr;
};

TEST(WindowsProcess, AKilledWriterLeavesTheOldFileAndNoTemporaryFile) {
    const WindowsFolder folder;
    folder.Write("sample.style", "old style");
    Child child(L"hold \"" + Wide(folder.At("sample.style")) + L"\" \"" + Wide(folder.Path()) +
                L"\"");
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Read("ready\n"), "ready\n");
    child.Kill();
    // The system deletes a delete-pending file once its last handle is gone;
    // wine's server may take a moment after the process has ended.
    for (int i = 0; i < 50 && folder.Names().size() > 1; ++i)
        ::Sleep(100);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"sample.style"});
    EXPECT_EQ(folder.Read("sample.style"), "old style");
}

TEST(WindowsProcess, ArgumentsArriveAsUtf8AndOutputAsBytes) {
    const std::string name = "Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC\\sample.json";
    Child child(L"echo \"" + Wide(name) + L"\" plain");
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Read(), name + "\nplain\n");
}

} // namespace
