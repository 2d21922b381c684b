#pragma once
#include <gtest/gtest.h>

#include "TempDir.h"
#include "port/Port.h"

// Every port test points the probe at its own devices (and, on POSIX, lock
// directories and stand-ins for /sys and /proc), so the machine's serial ports
// never matter.
class PortSeamTest : public ::testing::Test {
public:
    void SetUp() override {
#ifndef _WIN32
        std::filesystem::create_directory(firstLockDir());
        std::filesystem::create_directory(secondLockDir());
        places_.uucpLockDirs = {firstLockDir(), secondLockDir()};
        std::filesystem::create_directories(sysRoot() / "class" / "tty");
        std::filesystem::create_directory(procRoot());
        places_.sysRoot = sysRoot();
        places_.procRoot = procRoot();
#endif
        places_.comDevice = [this](int) { return missingPath(); };
    }

    // Where this test's probe looks: every port missing until the test maps it.
    PortPlaces& places() { return places_; }
    std::filesystem::path firstLockDir() const { return temp_.path() / "var-lock"; }
    std::filesystem::path secondLockDir() const { return temp_.path() / "run-lock"; }
    // Stand-ins for /sys and /proc, empty until a test puts something there.
    std::filesystem::path sysRoot() const { return temp_.path() / "sys"; }
    std::filesystem::path procRoot() const { return temp_.path() / "proc"; }
    std::filesystem::path missingPath() const { return temp_.path() / "no-such-device"; }
    const std::filesystem::path& scratch() const { return temp_.path(); }

private:
    TempDir temp_;
    PortPlaces places_;
};
