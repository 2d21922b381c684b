#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "PseudoTerminal.h"

// A modem whose answers a test writes: it reads command lines on the master side
// of a pseudo-terminal and answers each one as its script says, piece by piece
// with pauses, or hangs up in the middle.
class ScriptedModem {
public:
    struct Piece {
        std::chrono::milliseconds pause{0};  // before these bytes go out
        std::string bytes;
    };
    struct Answer {
        std::vector<Piece> pieces;
        bool hangUpAfter = false;  // closes its end once the pieces are out
    };
    // Given each command line without its CR.
    using Script = std::function<Answer(const std::string& command)>;

    // The line starts raw, so nothing the modem sends after the check has put
    // the settings back is echoed to it as if the check had sent it.
    explicit ScriptedModem(Script script) : script_(std::move(script)) {
        MakeRaw();
        thread_ = std::thread([this] { Run(); });
    }
    ~ScriptedModem() {
        stop_ = true;
        thread_.join();
    }
    ScriptedModem(const ScriptedModem&) = delete;
    ScriptedModem& operator=(const ScriptedModem&) = delete;

    const std::filesystem::path& device() const { return pty_.slave(); }
    // Every byte the modem was sent so far.
    std::string received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    static constexpr std::chrono::milliseconds kPoll{5};
    static constexpr std::chrono::milliseconds kBeforeHangUp{150};

    void MakeRaw() const {
        const int fd = open(pty_.slave().c_str(), O_RDWR | O_NOCTTY);
        termios raw{};
        if (fd < 0 || tcgetattr(fd, &raw) != 0) throw std::runtime_error("cannot set up the pseudo-terminal");
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
        close(fd);
    }

    void Run() {
        std::string line;
        while (!stop_) {
            pollfd ready{pty_.master(), POLLIN, 0};
            char byte = 0;
            // Until the check opens the slave, and after it closed it, the master only reports a hang-up.
            if (poll(&ready, 1, static_cast<int>(kPoll.count())) <= 0 || (ready.revents & POLLIN) == 0 ||
                read(pty_.master(), &byte, 1) != 1) {
                std::this_thread::sleep_for(kPoll);
                continue;
            }
            Note(byte);
            if (byte != '\r') {
                line += byte;
            } else if (!Reply(script_(std::exchange(line, {})))) {
                return;
            }
        }
    }

    void Note(char byte) {
        std::lock_guard lock(mutex_);
        received_ += byte;
    }

    // False once it has hung up.
    bool Reply(const Answer& answer) {
        for (const Piece& piece : answer.pieces) {
            std::this_thread::sleep_for(piece.pause);
            if (write(pty_.master(), piece.bytes.data(), piece.bytes.size()) < 0) return true;
        }
        if (!answer.hangUpAfter) return true;
        // A hang-up drops whatever the other side has not read yet: give it time to.
        std::this_thread::sleep_for(kBeforeHangUp);
        pty_.CloseMaster();
        return false;
    }

    PseudoTerminal pty_;
    Script script_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};
