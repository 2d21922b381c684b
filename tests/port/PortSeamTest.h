#pragma once
#include <gtest/gtest.h>

#include "port/Port.h"
#include "port/platform/posix/UucpLockFile.h"
#include "TempDir.h"

// Every port test points the probe at its own devices and lock directories and
// puts the real ones back afterwards, so the machine's serial ports never matter.
class PortSeamTest : public ::testing::Test {
public:
    void SetUp() override {
        std::filesystem::create_directory(firstLockDir());
        std::filesystem::create_directory(secondLockDir());
        SetUucpLockDirsForTesting({firstLockDir(), secondLockDir()});
        SetComDevicePathForTesting([this](int) { return missingPath(); });
    }
    void TearDown() override {
        SetComDevicePathForTesting({});
        SetUucpLockDirsForTesting(DefaultUucpLockDirs());
    }

    std::filesystem::path firstLockDir() const { return temp_.path() / "var-lock"; }
    std::filesystem::path secondLockDir() const { return temp_.path() / "run-lock"; }
    std::filesystem::path missingPath() const { return temp_.path() / "no-such-device"; }
    const std::filesystem::path& scratch() const { return temp_.path(); }

private:
    TempDir temp_;
};
