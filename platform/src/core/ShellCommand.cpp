/*
 * Runs a command line through /bin/sh, waits for it to end and reports why it could not be
 * started, which signal ended it, or its exit status.
 */
#include "platform/ShellCommand.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

std::string ShellResult::Describe() const {
    if (!started)
        return "could not be started: " + error;
    if (signal != 0)
        return "was ended by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
    return "exited with status " + std::to_string(exitStatus);
}

ShellResult RunShellCommand(const std::string& commandLine) {
    ShellResult result;
    char shell[] = "/bin/sh";
    char option[] = "-c";
    std::string command = commandLine;
    char* argv[] = {shell, option, command.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so errno is not consulted here.
    const int spawned = ::posix_spawn(&pid, shell, nullptr, nullptr, argv, environ);
    if (spawned != 0) {
        result.error = std::strerror(spawned);
        return result;
    }
    // Started refers to the shell: a command the shell cannot find still counts, and shows as exit
    // status 127.
    result.started = true;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal handler may interrupt the wait; that case alone is retried.
        if (errno != EINTR) {
            result.started = false;
            result.error = std::strerror(errno);
            return result;
        }
    }
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    else
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

} // namespace platform
