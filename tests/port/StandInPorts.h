#pragma once
#include <filesystem>
#include <fstream>

#include "PortSeamTest.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include "PseudoTerminal.h"
#endif

// One device that the probe finds free and one it finds busy, for tests of the
// port list that do not care what a port is.
#ifndef _WIN32
// A free port is an idle pty; a busy one a pty whose lock file names this (live)
// process.
class StandInPorts {
public:
    explicit StandInPorts(const PortSeamTest& seams) {
        std::ofstream(seams.firstLockDir() / ("LCK.." + busy_.slave().filename().string())) << getpid() << '\n';
    }
    std::filesystem::path free() const { return free_.slave(); }
    std::filesystem::path busy() const { return busy_.slave(); }

private:
    PseudoTerminal free_;
    PseudoTerminal busy_;
};
#else
// A free port is a file the probe may open alone; a busy one is an object whose
// open Windows refuses with ERROR_ACCESS_DENIED, as it refuses a port that another
// program holds (Wine lets a second handle onto a real port, so it cannot stand in).
class StandInPorts {
public:
    explicit StandInPorts(const PortSeamTest& seams)
        : free_(seams.scratch() / "free-port"), busy_(seams.scratch() / "busy-port") {
        std::ofstream(free_, std::ios::binary) << "a port";
        std::filesystem::create_directory(busy_);
    }
    std::filesystem::path free() const { return free_; }
    std::filesystem::path busy() const { return busy_; }

private:
    std::filesystem::path free_;
    std::filesystem::path busy_;
};
#endif
