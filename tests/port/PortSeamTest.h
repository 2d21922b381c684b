#pragma once
#include <gtest/gtest.h>

#include "port/Port.h"
#ifndef _WIN32
#include "port/platform/posix/SystemRoots.h"
#include "port/platform/posix/UucpLockFile.h"
#endif
#include "TempDir.h"

// Every port test points the probe at its own devices (and, on POSIX, lock
// directories) and puts the real ones back afterwards, so the machine's serial
// ports never matter.
class PortSeamTest : public ::testing::Test {
public:
    void SetUp() override {
#ifndef _WIN32
        std::filesystem::create_directory(firstLockDir());
        std::filesystem::create_directory(secondLockDir());
        SetUucpLockDirsForTesting({firstLockDir(), secondLockDir()});
        std::filesystem::create_directories(sysRoot() / "class" / "tty");
        std::filesystem::create_directory(procRoot());
        SetSysRootForTesting(sysRoot());
        SetProcRootForTesting(procRoot());
#endif
        SetComDevicePathForTesting([this](int) { return missingPath(); });
    }
    void TearDown() override {
        SetComDevicePathForTesting({});
#ifndef _WIN32
        SetUucpLockDirsForTesting(DefaultUucpLockDirs());
        SetSysRootForTesting({});
        SetProcRootForTesting({});
#endif
    }

    std::filesystem::path firstLockDir() const { return temp_.path() / "var-lock"; }
    std::filesystem::path secondLockDir() const { return temp_.path() / "run-lock"; }
    // Stand-ins for /sys and /proc, empty until a test puts something there.
    std::filesystem::path sysRoot() const { return temp_.path() / "sys"; }
    std::filesystem::path procRoot() const { return temp_.path() / "proc"; }
    std::filesystem::path missingPath() const { return temp_.path() / "no-such-device"; }
    const std::filesystem::path& scratch() const { return temp_.path(); }

private:
    TempDir temp_;
};
