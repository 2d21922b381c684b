// What port items carry beyond their labels: who holds a busy port, which group
// may open a refused one.
#ifndef _WIN32
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PortSeamTest.h"
#include "PseudoTerminal.h"

// Stays outside the unnamed namespace below, because gtest looks for a printer in the namespace of
// PortDetail itself. The state is shown as its number.
static void PrintTo(const PortDetail& detail, std::ostream* os) {
    *os << "state " << static_cast<int>(detail.state) << ", holder ";
    // A holder without a name prints as its pid and "", which keeps it apart from "none".
    if (detail.holder) {
        *os << detail.holder->pid << " \"" << detail.holder->program << "\"";
    } else {
        *os << "none";
    }
    *os << ", group " << detail.accessGroup.value_or("none");
}

namespace {

constexpr int kPort = 3;
constexpr long kMinicom = 4242;

// One case: what the machine looks like, the item shown, and the holder or the
// group expected (looked up when the case runs: this test's PID, the group's name).
struct HintCase {
    const char* name;
    // Runs before the look-up and gets the path of the pseudo-terminal that stands for the port.
    std::function<void(const PortSeamTest&, const std::filesystem::path& device)> arrange;
    PortState state;  // of the item shown
    // The defaults let a row stop after its state. Rows are filled by position, so one that
    // expects a group must also spell out an empty holder.
    std::function<std::optional<PortHolder>()> holder = [] { return std::nullopt; };
    std::function<std::optional<std::string>()> group = [] { return std::nullopt; };
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

// The stream is a temporary, so the file is written and closed before the function returns.
void WriteFile(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// A process in the stand-in /proc: its name and the files it has open.
void AddProcess(const PortSeamTest& seams, long pid, const char* program,
                const std::vector<std::filesystem::path>& open) {
    const std::filesystem::path process = seams.procRoot() / std::to_string(pid);
    std::filesystem::create_directories(process / "fd");
    // A null program leaves out the comm file, which makes a process whose name can't be read.
    if (program) WriteFile(process / "comm", std::string(program) + "\n");
    int fd = 0;
    for (const std::filesystem::path& file : open) {
        // Links are named 0, 1, 2 as in a real fd folder. A link may point at nothing, so
        // "/dev/pts/9999" needs no such terminal.
        std::filesystem::create_symlink(file, process / "fd" / std::to_string(fd++));
    }
}

// The name uses just the last part of the path: /dev/pts/5 is locked by "LCK..5".
void LockFile(const PortSeamTest& seams, const std::filesystem::path& device, pid_t pid) {
    WriteFile(seams.firstLockDir() / ("LCK.." + device.filename().string()), std::to_string(pid) + "\n");
}

// An owner of -1 tells chown to leave the owner as it is. A failure throws, so a case can't go on
// with the node's old group or mode.
void GiveNodeTo(const std::filesystem::path& device, gid_t group, mode_t mode) {
    if (chown(device.c_str(), static_cast<uid_t>(-1), group) != 0 || chmod(device.c_str(), mode) != 0) {
        throw std::runtime_error("cannot change the node's group");
    }
}

// Falls back to 20 where no group is called dialout. The expected name is looked up from the same
// number, so the case holds whatever that group is called.
gid_t DialoutGroup() {
    const group* found = getgrnam("dialout");
    return found ? found->gr_gid : 20;
}

std::string GroupNameOf(gid_t gid) {
    const group* found = getgrgid(gid);
    return found ? found->gr_name : "";
}

std::optional<PortHolder> Holder(long pid, const char* program) { return PortHolder{pid, program}; }

// clang-format off
const HintCase kHintCases[] = {
    {"FreePortHasNone", [](const PortSeamTest&, const std::filesystem::path&) {}, PortState::Free},
    {"MissingPortHasNone", [](const PortSeamTest&, const std::filesystem::path&) {}, PortState::Missing},
    {"HolderFromTheLockFile",
     [](const PortSeamTest& seams, const std::filesystem::path& device) {
         // This process is certain to be alive, so the lock counts. It has no open files here, so
         // the holder can come only from the lock file.
         LockFile(seams, device, getpid());
         AddProcess(seams, getpid(), "minicom", {});
     },
     PortState::Busy, [] { return Holder(getpid(), "minicom"); }},
    {"HolderThatHasTheDeviceOpen",
     [](const PortSeamTest& seams, const std::filesystem::path& device) {
         // A process with another terminal open comes first and must be passed over; the real
         // holder has the device as its second link.
         AddProcess(seams, 17, "bash", {"/dev/null", "/dev/pts/9999"});
         AddProcess(seams, kMinicom, "minicom", {"/dev/null", device});
     },
     PortState::Busy, [] { return Holder(kMinicom, "minicom"); }},
    {"HolderWithoutAName",
     [](const PortSeamTest& seams, const std::filesystem::path& device) {
         // The missing name must not hide the holder: its pid is still reported, with an empty
         // program.
         AddProcess(seams, kMinicom, nullptr, {device});
     },
     PortState::Busy, [] { return Holder(kMinicom, ""); }},
    {"StaleLockFileThenTheOpenDevice",
     [](const PortSeamTest& seams, const std::filesystem::path& device) {
         // 4194303 is the top of the pid range on 64-bit Linux. The dead lock must not end the
         // search, which goes on to the open files and finds cu.
         LockFile(seams, device, 4 * 1024 * 1024 - 1);  // no such process
         AddProcess(seams, kMinicom, "cu", {device});
     },
     PortState::Busy, [] { return Holder(kMinicom, "cu"); }},
    {"ThisProcessIsNotTheHolder",
     [](const PortSeamTest& seams, const std::filesystem::path& device) {
         // The search through open files skips the asking process, although a lock file with the
         // same pid names it as holder in the case above.
         AddProcess(seams, getpid(), "self", {device});
     },
     PortState::Busy},
    {"NoHolderFound",
     [](const PortSeamTest& seams, const std::filesystem::path&) {
         AddProcess(seams, kMinicom, "minicom", {"/dev/null"});
     },
     PortState::Busy},
    {"RefusedNodeOfAGroup",
     [](const PortSeamTest&, const std::filesystem::path& device) { GiveNodeTo(device, DialoutGroup(), 0660); },
     PortState::NoAccess, [] { return std::nullopt; },
     [] { return std::optional<std::string>(GroupNameOf(DialoutGroup())); }},
    {"RefusedNodeOfRoot",
     [](const PortSeamTest&, const std::filesystem::path& device) { GiveNodeTo(device, 0, 0600); },
     PortState::NoAccess},
    {"RefusedNodeWhoseGroupMayNotOpenIt",
     [](const PortSeamTest&, const std::filesystem::path& device) { GiveNodeTo(device, DialoutGroup(), 0600); },
     PortState::NoAccess},
};
// clang-format on

class PortHintTest : public PortSeamTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(PortHintTest, CarriesWhatTheUserNeedsToKnow) {
    const HintCase& c = GetParam();
    PseudoTerminal pty;
    places().comDevice = [&](int n) { return n == kPort ? pty.slave() : missingPath(); };
    // The skip goes by the start of the case name, so a new row that calls GiveNodeTo needs the
    // "RefusedNode" prefix too.
    if (geteuid() != 0 && std::string(c.name).starts_with("RefusedNode")) {
        GTEST_SKIP() << "only the superuser can give the node another group";
    }
    c.arrange(*this, pty.slave());
    // The state is handed in, not probed; the holder and the group are what this checks.
    EXPECT_EQ(PortDetailOf(PortItem{kPort, c.state}, places()), (PortDetail{c.state, c.holder(), c.group()}));
}

INSTANTIATE_TEST_SUITE_P(Items, PortHintTest, ::testing::ValuesIn(kHintCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortHintTest, HolderIsNamedWithItsPid) {
    PseudoTerminal pty;
    places().comDevice = [&](int) { return pty.slave(); };
    AddProcess(*this, kMinicom, "minicom", {pty.slave()});
    EXPECT_EQ(FindPortHolder(kPort, places()), (PortHolder{kMinicom, "minicom"}));
    // With its /proc folder gone the process is no longer found, so the second call must search
    // afresh and not reuse the first answer.
    std::filesystem::remove_all(procRoot() / std::to_string(kMinicom));
    EXPECT_EQ(FindPortHolder(kPort, places()), std::nullopt);
}

}  // namespace
#endif  // _WIN32
