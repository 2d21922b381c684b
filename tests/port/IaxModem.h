/*
 * Writes a configuration under the scratch folder, forks a child that becomes the modem, and
 * returns from the constructor once the device exists. If the child ends early or the time limit
 * passes, the constructor throws with the output the program wrote. The destructor ends the
 * process and reaps it, so the device is usable only while the object lives.
 */
#pragma once
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Debian's iaxmodem, a software modem (the spandsp AT interpreter) behind a
// pseudo-terminal, run for one test. It reads its configuration only from
// /etc/iaxmodem/<name> and logs under /var/log/iaxmodem, so it runs in private
// mount and network namespaces: scratch folders are bound over both, and the
// only network it sees is its own loopback. Its device is a link at `device`.
class IaxModem {
public:
    static constexpr const char* kProgram = "/usr/bin/iaxmodem";
    static bool Installed() { return access(kProgram, X_OK) == 0; }

    IaxModem(const std::filesystem::path& scratch, const std::filesystem::path& device)
        : scratch_(scratch / "iaxmodem"), device_(device) {
        std::filesystem::create_directories(scratch_ / "etc");
        std::filesystem::create_directories(scratch_ / "log");
        // The stream is a temporary, closed at the end of this statement, so the whole
        // configuration is on disk before the fork.
        std::ofstream(scratch_ / "etc" / kName) << "device " << device_.string() << "\n"
                                                << "owner root:root\nmode 660\nport 4570\nrefresh 0\n"
                                                << "server 127.0.0.1\npeername orvek\nsecret orvek\n"
                                                << "codec slinear\n";
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) RunChild();
        WaitForDevice();
    }
    ~IaxModem() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    IaxModem(const IaxModem&) = delete;
    IaxModem& operator=(const IaxModem&) = delete;

    const std::filesystem::path& device() const { return device_; }

private:
    static constexpr const char* kName = "orvek";
    static constexpr std::chrono::seconds kStartLimit{10};

    [[noreturn]] void RunChild() const {
        const int out = open((scratch_ / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        const std::string etc = (scratch_ / "etc").string();
        const std::string log = (scratch_ / "log").string();
        // After -c and its script, "sh" fills $0, so the two folders arrive as $1 and $2. Both
        // unshare and the final exec replace their process instead of starting another, so pid_
        // ends up naming the modem itself and SIGTERM reaches it. The name at the end of the
        // script must stay equal to kName, which names the configuration file.
        execlp("unshare", "unshare", "--mount", "--net", "sh", "-c",
               "mount --bind \"$1\" /etc/iaxmodem && mount --bind \"$2\" /var/log/iaxmodem && "
               "exec /usr/bin/iaxmodem orvek",
               "sh", etc.c_str(), log.c_str(), static_cast<char*>(nullptr));
        // Reached only when execlp fails; _exit skips the exit handlers and buffers copied from
        // the parent.
        _exit(127);
    }

    void WaitForDevice() {
        const auto limit = std::chrono::steady_clock::now() + kStartLimit;
        while (std::chrono::steady_clock::now() < limit) {
            // exists() follows links, so a link whose target is not there yet does not count as
            // started.
            if (std::filesystem::exists(device_)) return;
            int status = 0;
            // A child that has already ended will not make the device, so there is no use in
            // waiting out the limit.
            if (waitpid(pid_, &status, WNOHANG) == pid_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        std::ostringstream output;
        output << std::ifstream(scratch_ / "output").rdbuf();
        throw std::runtime_error("iaxmodem did not start: " + output.str());
    }

    std::filesystem::path scratch_;
    std::filesystem::path device_;
    pid_t pid_ = -1;
};
