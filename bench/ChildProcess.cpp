/*
 * Runs a program to its end and hands back its standard output as one string, by fork and exec
 * over a pipe. Where _WIN32 is defined, the same function only throws.
 */
#include "bench/ChildProcess.h"

#include <stdexcept>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef _WIN32

std::string RunChild(const std::string&, const std::vector<std::string>&, const std::string&) {
    throw std::runtime_error("child processes are measured on Linux only");
}

#else

std::string RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    // These pointers borrow from program and arguments, which outlive the call to execv; the
    // closing null marks the end of the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        // _exit leaves without flushing the stdio buffers copied from the parent, which would
        // otherwise be written twice.
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    // Read to the end before waiting: a child that fills the pipe blocks until someone empties it.
    // End of file comes only when no write end is open, hence the parent closes its own first.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(program + " failed");
    }
    return output;
}

#endif
