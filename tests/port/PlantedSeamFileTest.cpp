// Files any user may put where the probe reads (a lock folder every user writes)
// and what the kernel's views hold: a FIFO there must not hang the start-up probe,
// a link is not followed, and only a small regular file is read.
#ifndef _WIN32
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PortSeamTest.h"
#include "PseudoTerminal.h"

namespace {

constexpr int kPort = 3;
constexpr unsigned kWatchdogSeconds = 5;

struct Planted {
    const char* name;
    std::function<void(const PortSeamTest&, const std::filesystem::path& device)> plant;
    ProbeResult probe;
    std::optional<PortHolder> holder;
};

void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

std::filesystem::path LockFileFor(const PortSeamTest& seams, const std::filesystem::path& device) {
    return seams.firstLockDir() / ("LCK.." + device.filename().string());
}

void Fifo(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    if (::mkfifo(file.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + file.string());
}

void WriteFile(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::string OwnPid() { return std::to_string(::getpid()); }

class PlantedSeamFileTest : public PortSeamTest, public ::testing::WithParamInterface<Planted> {};

// Runs in a child under an alarm: a probe that blocks ends the child by the signal
// instead of hanging the suite.
TEST_P(PlantedSeamFileTest, TheProbeNeitherHangsNorBelievesIt) {
    PseudoTerminal pty;
    places().comDevice = [&](int n) { return n == kPort ? pty.slave() : missingPath(); };
    GetParam().plant(*this, pty.slave());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(kWatchdogSeconds);
        const bool probed = ProbeComPort(kPort, places()) == GetParam().probe;
        const bool looked = FindPortHolder(kPort, places()) == GetParam().holder;
        _exit(probed && looked ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "the probe blocked (signal " << WTERMSIG(status) << ")";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the probe's verdict or the holder is wrong";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, PlantedSeamFileTest,
    ::testing::Values(
        Planted{"FifoAsLockFile",
                [](const PortSeamTest& s, const std::filesystem::path& d) { Fifo(LockFileFor(s, d)); },
                ProbeResult::Free, std::nullopt},
        Planted{"LinkAsLockFile",
                [](const PortSeamTest& s, const std::filesystem::path& d) {
                    WriteFile(s.scratch() / "pid", OwnPid() + "\n");
                    std::filesystem::create_symlink(s.scratch() / "pid", LockFileFor(s, d));
                },
                ProbeResult::Free, std::nullopt},
        Planted{"FolderAsLockFile",
                [](const PortSeamTest& s, const std::filesystem::path& d) {
                    std::filesystem::create_directory(LockFileFor(s, d));
                },
                ProbeResult::Free, std::nullopt},
        // A live holder named by its lock file whose name the kernel's view gives as
        // a FIFO (a stand-in /proc can hold anything).
        Planted{"FifoAsProgramName",
                [](const PortSeamTest& s, const std::filesystem::path& d) {
                    WriteFile(LockFileFor(s, d), OwnPid() + "\n");
                    Fifo(s.procRoot() / OwnPid() / "comm");
                },
                ProbeResult::Busy, PortHolder{::getpid(), ""}},
        Planted{"OverlongProgramName",
                [](const PortSeamTest& s, const std::filesystem::path& d) {
                    WriteFile(LockFileFor(s, d), OwnPid() + "\n");
                    WriteFile(s.procRoot() / OwnPid() / "comm", std::string(100000, 'x') + "\n");
                },
                ProbeResult::Busy, PortHolder{::getpid(), std::string(64, 'x')}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
#endif  // _WIN32
