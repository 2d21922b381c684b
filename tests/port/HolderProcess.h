/*
 * Forks a child that opens the device, runs the caller's hold on the descriptor and reports
 * through one pipe. The constructor waits for that verdict, so held() is settled once the object
 * exists. The second pipe carries no data: the child blocks reading it until the destructor closes
 * the write end, then exits.
 */
#pragma once
#include <filesystem>
#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Another process that opens a device, takes hold of it (a lock, exclusive
// mode) and keeps it until this object goes away. The pipes order the steps,
// so nothing depends on timing.
class HolderProcess {
public:
    using Hold = std::function<bool(int fd)>;

    HolderProcess(const std::filesystem::path& device, const Hold& hold) {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
        if (pipe(release) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) RunChild(device, hold, ready, release);
        // With the parent's copy of this write end left open, the read below could not see end of
        // file if the child died before answering.
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char verdict = 0;
        held_ = read(ready[0], &verdict, 1) == 1 && verdict == '1';
        close(ready[0]);
    }
    ~HolderProcess() {
        // This has to come before waitpid, because the child leaves its read loop at end of file
        // and not sooner.
        close(release_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    bool held() const { return held_; }

private:
    [[noreturn]] static void RunChild(const std::filesystem::path& device, const Hold& hold, int ready[2],
                                      int release[2]) {
        close(ready[0]);
        // The child's own copy must go too, or its read would wait on itself for good.
        close(release[1]);
        const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char verdict = fd >= 0 && hold(fd) ? '1' : '0';
        if (write(ready[1], &verdict, 1) != 1) _exit(1);
        char ignored = 0;
        while (read(release[0], &ignored, 1) > 0) {
        }
        _exit(0);
    }

    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};
