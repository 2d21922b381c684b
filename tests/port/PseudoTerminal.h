#pragma once
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// A pseudo-terminal pair: the master stays here, the slave stands in for a serial port.
class PseudoTerminal {
public:
    // A locked slave refuses every open with EIO, like a ttyS node without a UART.
    enum class Slave { Unlocked, Locked };

    explicit PseudoTerminal(Slave slave = Slave::Unlocked) : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (master_ < 0 || grantpt(master_) != 0) Fail("posix_openpt/grantpt failed");
        if (slave == Slave::Unlocked && unlockpt(master_) != 0) Fail("unlockpt failed");
        const char* name = ptsname(master_);
        if (!name) Fail("ptsname failed");
        slave_ = name;
    }
    ~PseudoTerminal() { CloseMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master() const { return master_; }
    // The far end hangs up: the slave's reads fail from now on.
    void CloseMaster() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    const std::filesystem::path& slave() const { return slave_; }

private:
    [[noreturn]] void Fail(const char* what) {
        if (master_ >= 0) close(master_);
        throw std::runtime_error(what);
    }

    int master_;
    std::filesystem::path slave_;
};
