#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

// A child process for the kill tests: it runs `body` with the write end of a pipe
// (a byte for each whole save, say) and never returns; the parent reads the other end.
struct ReportingChild {
    pid_t pid = -1;
    int report = -1;
};

template <class Body>
ReportingChild StartReportingChild(Body body) {
    int report[2];
    if (::pipe(report) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        ::close(report[0]);
        body(report[1]);
        std::_Exit(0);
    }
    ::close(report[1]);
    return {child, report[0]};
}

// How a reaped child ended: the signal that killed it, or its exit code.
struct ChildEnd {
    int signal = 0;
    int exitCode = 0;
};

inline ChildEnd Reap(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildEnd end;
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    return end;
}
