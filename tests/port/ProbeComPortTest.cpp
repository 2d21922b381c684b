// The POSIX probe: ptys, lock files, exclusive mode and file modes.
#ifndef _WIN32
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "HolderProcess.h"
#include "PortSeamTest.h"
#include "PseudoTerminal.h"

namespace {

// Checks which ProbeResult ProbeComPort gives for a device, and that probing leaves the device as
// it was. Each table row builds its device through an Arrange function into a Scene; the
// parameterised test maps kPort to that path and compares the verdict. Rows that need an ordinary
// user's view run the probe in a forked child that gives up root first and answers by exit status,
// or through a pipe for a whole port list. The Scene must outlive the probe, because it keeps the
// pseudo-terminal and its holder alive. Separate tests cover side effects, concurrent callers and
// the default mapping.
constexpr int kPort = 7;
constexpr uid_t kNobody = 65534;
// Shares the child's exit status with the ProbeResult values, so it must differ from the number of
// every one of them.
constexpr int kCannotDropPrivileges = 100;

// Everything one case sets up; it lives until the probe is done.
struct Scene {
    const PortSeamTest& seams;
    // Owns the master side. Dropping it hangs up the slave, so a path returned by an Arrange is of
    // use only while this pointer is set.
    std::unique_ptr<PseudoTerminal> pty;
    // Declared after the pty, so it is destroyed first and the hold ends before the master closes.
    std::unique_ptr<HolderProcess> holder;
};

using Arrange = std::function<std::filesystem::path(Scene&)>;

// ThisProcess may be root, which passes file modes and TIOCEXCL; Unprivileged asks for a forked
// child without those rights.
enum class Prober { ThisProcess, Unprivileged };

struct VerdictCase {
    const char* name;
    // Run inside the test body, not when the table is built, so ptys, files and PIDs are made
    // fresh for the case. It returns the path that kPort will map to.
    Arrange arrange;
    Prober prober;
    ProbeResult expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

const std::filesystem::path& FreshPty(Scene& scene) {
    // Replaces any pty the scene already had, which hangs up the earlier slave. A test that needs
    // two arranged devices therefore needs two scenes.
    scene.pty = std::make_unique<PseudoTerminal>();
    return scene.pty->slave();
}

void WriteFile(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

std::string AsciiPid(pid_t pid) {
    char text[16];
    // Pads the PID to ten columns and ends the line: 1234 becomes six spaces, then 1234 and a
    // newline, 11 bytes in all. Even the longest int fits the buffer with its newline and
    // terminator.
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

std::string BinaryPid(pid_t pid) {
    const std::int32_t value = pid;
    // The length is passed explicitly because the four bytes usually contain zeros. PID 1234 is D2
    // 04 00 00 on a little-endian machine, and a C string would stop after the second byte.
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A PID that named a process a moment ago: a child that has exited and been reaped.
pid_t DeadPid() {
    const pid_t child = fork();
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // program.
    if (child == 0) _exit(0);
    int status = 0;
    // Reaping matters: an exited child that nobody waited for keeps its PID and would still count
    // as existing.
    waitpid(child, &status, 0);
    return child;
}

std::filesystem::path LockFileFor(const std::filesystem::path& dir, const std::filesystem::path& device) {
    // Uses the last path component only, so /dev/pts/5 gives LCK..5.
    return dir / ("LCK.." + device.filename().string());
}

Arrange PtyWithLockFile(bool secondDir, std::function<std::string()> content) {
    return [secondDir, content](Scene& scene) {
        const std::filesystem::path device = FreshPty(scene);
        const auto dir = secondDir ? scene.seams.secondLockDir() : scene.seams.firstLockDir();
        // The content function is called here, so a dead PID is produced just before the probe and
        // has little time to be reused.
        WriteFile(LockFileFor(dir, device), content());
        return device;
    };
}

Arrange PtyHeldBy(HolderProcess::Hold hold) {
    return [hold](Scene& scene) {
        const std::filesystem::path device = FreshPty(scene);
        // An unprivileged prober must be able to open the slave but for the hold.
        chmod(device.c_str(), 0666);
        scene.holder = std::make_unique<HolderProcess>(device, hold);
        // Without this check a failed hold would show up as a wrong verdict from the probe. The
        // exception fails the case at its real cause.
        if (!scene.holder->held()) throw std::runtime_error("the holder could not take the device");
        return device;
    };
}

// What the kernel's tty class says about the device: a UART of some type
// behind it, a UART type of 0, no hardware link at all.
enum class Uart { Present, TypeZero, NoDeviceLink, PresentWithoutType };

void DescribeInSysfs(const Scene& scene, const std::filesystem::path& device, Uart uart) {
    const std::filesystem::path tty = scene.seams.sysRoot() / "class" / "tty" / device.filename();
    std::filesystem::create_directories(tty);
    if (uart != Uart::NoDeviceLink) std::filesystem::create_directory(tty / "device");
    if (uart == Uart::Present) WriteFile(tty / "type", "4\n");
    if (uart == Uart::TypeZero || uart == Uart::NoDeviceLink) WriteFile(tty / "type", "0\n");
}

// A node this user may not open, with what sysfs says is behind it.
Arrange PtyNotOursToOpen(Uart uart) {
    return [uart](Scene& scene) {
        const std::filesystem::path device = FreshPty(scene);
        // Mode 0 shuts out the owner as well, so the refusal also works when the tests run as an
        // ordinary user who owns the pty. Only root still gets in, hence the Unprivileged prober
        // in these rows.
        chmod(device.c_str(), 0);
        DescribeInSysfs(scene, device, uart);
        return device;
    };
}

// LOCK_NB makes a lock already taken elsewhere fail at once instead of blocking the test.
bool TakeFlock(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }
bool SetExclusive(int fd) { return ioctl(fd, TIOCEXCL) == 0; }

// clang-format off
const VerdictCase kVerdictCases[] = {
    {"FreePty", FreshPty, Prober::ThisProcess, ProbeResult::Free},
    {"FreePtyUnprivileged",
     [](Scene& scene) {
         const std::filesystem::path device = FreshPty(scene);
         chmod(device.c_str(), 0666);
         return device;
     },
     Prober::Unprivileged, ProbeResult::Free},
    {"FlockHeldByAnotherProcess", PtyHeldBy(TakeFlock), Prober::ThisProcess, ProbeResult::Busy},
    {"ExclusiveModeRefusesUnprivilegedOpen", PtyHeldBy(SetExclusive), Prober::Unprivileged, ProbeResult::Busy},
    {"ExclusiveModeSeenWhenOpenSucceeds", PtyHeldBy(SetExclusive), Prober::ThisProcess, ProbeResult::Busy},
    // Refused by the file mode, not held: a port the user cannot have, or no port.
    {"NotOursToOpenWithAUartBehind", PtyNotOursToOpen(Uart::Present), Prober::Unprivileged, ProbeResult::NoAccess},
    {"NotOursToOpenWithADriverThatHasNoType", PtyNotOursToOpen(Uart::PresentWithoutType), Prober::Unprivileged,
     ProbeResult::NoAccess},
    {"NotOursToOpenWithUartTypeZero", PtyNotOursToOpen(Uart::TypeZero), Prober::Unprivileged, ProbeResult::Absent},
    {"NotOursToOpenWithoutHardware", PtyNotOursToOpen(Uart::NoDeviceLink), Prober::Unprivileged,
     ProbeResult::Absent},
    {"NotOursToOpenAndUnknownToSysfs",
     [](Scene& scene) {
         const std::filesystem::path device = FreshPty(scene);
         chmod(device.c_str(), 0);
         return device;
     },
     Prober::Unprivileged, ProbeResult::Absent},
    {"LiveAsciiLockFile", PtyWithLockFile(false, [] { return AsciiPid(getpid()); }), Prober::ThisProcess,
     ProbeResult::Busy},
    {"LiveBinaryLockFile", PtyWithLockFile(false, [] { return BinaryPid(getpid()); }), Prober::ThisProcess,
     ProbeResult::Busy},
    {"LiveLockFileInSecondDirectory", PtyWithLockFile(true, [] { return AsciiPid(getpid()); }),
     Prober::ThisProcess, ProbeResult::Busy},
    {"StaleAsciiLockFile", PtyWithLockFile(false, [] { return AsciiPid(DeadPid()); }), Prober::ThisProcess,
     ProbeResult::Free},
    {"StaleBinaryLockFile", PtyWithLockFile(true, [] { return BinaryPid(DeadPid()); }), Prober::ThisProcess,
     ProbeResult::Free},
    {"UnreadablePidInLockFile", PtyWithLockFile(false, [] { return std::string("locked by someone\n"); }),
     Prober::ThisProcess, ProbeResult::Free},
    {"LockFileOfAnotherDevice",
     [](Scene& scene) {
         const std::filesystem::path device = FreshPty(scene);
         // The PID is alive, so only the file name, which does not match the pty, keeps this
         // device free.
         WriteFile(scene.seams.firstLockDir() / "LCK..ttyS99", AsciiPid(getpid()));
         return device;
     },
     Prober::ThisProcess, ProbeResult::Free},
    {"MissingPath", [](Scene& scene) { return scene.seams.missingPath(); }, Prober::ThisProcess,
     ProbeResult::Absent},
    {"RegularFile",
     [](Scene& scene) {
         const auto file = scene.seams.scratch() / "plain-file";
         WriteFile(file, "not a port");
         return file;
     },
     Prober::ThisProcess, ProbeResult::Absent},
    {"Directory", [](Scene& scene) { return scene.seams.scratch(); }, Prober::ThisProcess, ProbeResult::Absent},
    {"DeviceThatIsNotATerminal", [](Scene&) { return std::filesystem::path("/dev/null"); }, Prober::ThisProcess,
     ProbeResult::Absent},
    {"DeviceAnsweringEio",
     [](Scene& scene) {
         // Bypasses FreshPty, which makes an unlocked slave that would open normally.
         scene.pty = std::make_unique<PseudoTerminal>(PseudoTerminal::Slave::Locked);
         return scene.pty->slave();
     },
     Prober::ThisProcess, ProbeResult::Absent},
};
// clang-format on

void DropPrivileges() {
    if (geteuid() != 0) return;  // already unprivileged
    // The order is fixed: groups go first, because after setuid the process no longer has the
    // right to change them. Supplementary groups are cleared too, or one of them could still grant
    // access to a device.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kCannotDropPrivileges);
}

// The verdict of a child without root's right to pass TIOCEXCL and file modes.
std::optional<ProbeResult> ProbeUnprivileged(int n, const PortPlaces& places) {
    // Dropping root cannot be undone, so it happens in a child and the test process keeps its
    // rights for later cases.
    const pid_t child = fork();
    if (child == 0) {
        DropPrivileges();
        // The verdict travels as the exit status. _exit also keeps the child from destroying its
        // copies of the test's objects or running the remaining tests.
        _exit(static_cast<int>(ProbeComPort(n, places)));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
    if (WEXITSTATUS(status) == kCannotDropPrivileges) return std::nullopt;
    return static_cast<ProbeResult>(WEXITSTATUS(status));
}

// The items FillComPortList gives, as an unprivileged child sees the ports:
// "number:state|" each, the state as PortState counts it.
std::optional<std::string> FillUnprivileged(const PortPlaces& places) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        DropPrivileges();
        PortList list;
        FillComPortList(list, places);
        std::string labels;
        for (const PortItem& item : list.items) {
            labels += std::to_string(item.number) + ":" + std::to_string(static_cast<int>(item.state)) + "|";
        }
        // Exit status 0 means the whole string went into the pipe; a short or failed write gives
        // 1, which the parent turns into no result.
        _exit(write(out[1], labels.data(), labels.size()) == static_cast<ssize_t>(labels.size()) ? 0 : 1);
    }
    // The parent must close its own write end before reading, or the loop below would never see
    // end of file. Reading comes before waitpid so that the child cannot block on a full pipe
    // while the parent waits for it.
    close(out[1]);
    std::string labels;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        labels.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
    if (WEXITSTATUS(status) != 0) return std::nullopt;
    return labels;
}

// The number the next open would get: it moves if a probe leaks a descriptor.
int LowestFreeFd() {
    // open returns the lowest unused number. With 0 to 4 in use this gives 5 on every call; after
    // one leaked descriptor it gives 6.
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(fd);
    return fd;
}

// WithParamInterface adds only the parameter, since PortSeamTest already brings in the
// testing::Test base.
class ProbeVerdictTest : public PortSeamTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(ProbeVerdictTest, ReportsWhatTheDeviceIs) {
    const VerdictCase& c = GetParam();
    Scene scene{*this, nullptr, nullptr};
    const std::filesystem::path device = c.arrange(scene);
    places().comDevice = [&](int n) { return n == kPort ? device : missingPath(); };

    if (c.prober == Prober::Unprivileged) {
        const std::optional<ProbeResult> verdict = ProbeUnprivileged(kPort, places());
        if (!verdict) GTEST_SKIP() << "cannot probe as an unprivileged user (setuid to 65534 refused)";
        EXPECT_EQ(*verdict, c.expected);
        return;
    }
    // Taken after the arrangement, whose pty and holder may use descriptors themselves. The
    // unprivileged branch has no such check, as the child's descriptors vanish with it.
    const int lowestFree = LowestFreeFd();
    EXPECT_EQ(ProbeComPort(kPort, places()), c.expected);
    EXPECT_EQ(LowestFreeFd(), lowestFree) << "the probe left a descriptor open";
}

INSTANTIATE_TEST_SUITE_P(Devices, ProbeVerdictTest, ::testing::ValuesIn(kVerdictCases),
                         [](const auto& info) { return std::string(info.param.name); });

class NoAccessListTest : public PortSeamTest {};

// A port the user may not open is listed, so the port limit counts it like a
// busy one; a ttyS node with no UART behind it is not.
TEST_F(NoAccessListTest, ListsTheRefusedPortWithItsOwnLabel) {
    Scene scene{*this, nullptr, nullptr};
    PseudoTerminal free;
    chmod(free.slave().c_str(), 0666);
    const std::filesystem::path refused = PtyNotOursToOpen(Uart::Present)(scene);
    // A second scene keeps the refused pty alive; reusing the first would replace it.
    Scene other{*this, nullptr, nullptr};
    const std::filesystem::path empty = PtyNotOursToOpen(Uart::TypeZero)(other);
    places().comDevice = [&](int n) {
        switch (n) {
            case 1: return free.slave();
            case 2: return refused;
            case 3: return empty;
            default: return missingPath();
        }
    };
    const std::optional<std::string> labels = FillUnprivileged(places());
    if (!labels) GTEST_SKIP() << "cannot probe as an unprivileged user (setuid to 65534 refused)";
    const auto item = [](int n, PortState state) {
        return std::to_string(n) + ":" + std::to_string(static_cast<int>(state)) + "|";
    };
    // Comparing the whole string also proves that port 3 and the unmapped ports are left out, and
    // that the items come in number order.
    EXPECT_EQ(*labels, item(1, PortState::Free) + item(2, PortState::NoAccess));
}

class ProbeSideEffectsTest : public PortSeamTest {};

bool SameSettings(const termios& a, const termios& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool MasterHasInput(int master) {
    pollfd ready{master, POLLIN, 0};
    // The zero timeout only looks and does not wait. POLLIN is tested separately because poll also
    // returns a positive count for a mere hang-up, which the master reports once the slave is
    // closed.
    return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

TEST_F(ProbeSideEffectsTest, SendsNothingAndChangesNoSetting) {
    PseudoTerminal pty;
    places().comDevice = [&](int) { return pty.slave(); };
    termios before{};
    // On Linux the master gives access to the slave's settings, so the test can read them without
    // opening the slave itself.
    ASSERT_EQ(tcgetattr(pty.master(), &before), 0);

    ASSERT_EQ(ProbeComPort(1, places()), ProbeResult::Free);

    termios after{};
    ASSERT_EQ(tcgetattr(pty.master(), &after), 0);
    EXPECT_TRUE(SameSettings(before, after));
    EXPECT_FALSE(MasterHasInput(pty.master()));
}

TEST_F(ProbeSideEffectsTest, LeavesNoLockBehind) {
    PseudoTerminal pty;
    places().comDevice = [&](int) { return pty.slave(); };
    ASSERT_EQ(ProbeComPort(1, places()), ProbeResult::Free);

    // The non-blocking flock succeeds only if the probe has let go of any lock it took on the
    // device.
    HolderProcess next(pty.slave(), TakeFlock);
    EXPECT_TRUE(next.held());
}

TEST_F(ProbeSideEffectsTest, AsksTheMappingForTheProbedNumber) {
    PseudoTerminal pty;
    // Only 12 leads to a device, so the neighbours 11 and 13 catch a number that is shifted by one
    // or ignored.
    places().comDevice = [&](int n) { return n == 12 ? pty.slave() : missingPath(); };
    EXPECT_EQ(ProbeComPort(12, places()), ProbeResult::Free);
    EXPECT_EQ(ProbeComPort(11, places()), ProbeResult::Absent);
    EXPECT_EQ(ProbeComPort(13, places()), ProbeResult::Absent);
}

// Two callers in one process probe COM1 at the same time, each through its own
// places: each sees its own lock folder, never the other's (the folder that says
// "busy" names both callers' devices).
TEST_F(ProbeSideEffectsTest, EachCallerSeesItsOwnPlaces) {
    PseudoTerminal freeLine;
    PseudoTerminal lockedLine;
    for (const PseudoTerminal* line : {&freeLine, &lockedLine}) {
        std::ofstream(firstLockDir() / ("LCK.." + line->slave().filename().string())) << getpid() << '\n';
    }
    // Each caller gets its own copy, then its own mapping and lock folder. The second folder is
    // empty, so the free line stays free although the first folder holds a live lock file for it.
    PortPlaces clear = places();
    clear.comDevice = [&](int) { return freeLine.slave(); };
    clear.uucpLockDirs = {secondLockDir()};
    PortPlaces locked = places();
    locked.comDevice = [&](int) { return lockedLine.slave(); };
    locked.uucpLockDirs = {firstLockDir()};

    constexpr int kRounds = 200;
    const auto rounds = [](const PortPlaces& at, ProbeResult expected) {
        int seen = 0;
        // Counts matching verdicts over many rounds so that the two threads overlap. State shared
        // between the callers could turn up as a count below 200.
        for (int round = 0; round < kRounds; ++round) seen += ProbeComPort(1, at) == expected ? 1 : 0;
        return seen;
    };
    int lockedSeen = 0;
    std::thread other([&] { lockedSeen = rounds(locked, ProbeResult::Busy); });
    const int clearSeen = rounds(clear, ProbeResult::Free);
    // lockedSeen is written by the other thread alone and may be read only after this join.
    other.join();
    EXPECT_EQ(clearSeen, kRounds);
    EXPECT_EQ(lockedSeen, kRounds);
}

struct MappingCase {
    int port;
    const char* device;
};

void PrintTo(const MappingCase& c, std::ostream* os) { *os << "COM" << c.port << " -> " << c.device; }

class DefaultMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(DefaultMappingTest, ComNIsTtySNMinusOne) {
    EXPECT_EQ(DefaultComDevicePath(GetParam().port), std::filesystem::path(GetParam().device));
}

TEST_P(DefaultMappingTest, PlacesWithoutAMappingUseTheDefault) {
    // A default-constructed PortPlaces has an empty comDevice function, and ComDevice must then
    // fall back to the default path; once a function is set, its answer wins for every number
    // tested.
    EXPECT_EQ(PortPlaces{}.ComDevice(GetParam().port), std::filesystem::path(GetParam().device));
    PortPlaces mapped;
    mapped.comDevice = [](int) { return std::filesystem::path("/elsewhere"); };
    EXPECT_EQ(mapped.ComDevice(GetParam().port), std::filesystem::path("/elsewhere"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ports, DefaultMappingTest,
                         ::testing::Values(MappingCase{1, "/dev/ttyS0"}, MappingCase{2, "/dev/ttyS1"},
                                           MappingCase{10, "/dev/ttyS9"}, MappingCase{32, "/dev/ttyS31"}));
// clang-format on

}  // namespace
#endif  // _WIN32
