// What set, add and import leave in the files, byte for byte: the same bytes as
// the window's save of the same edit (the small server folder's helpers), nothing
// at all when nothing changes or the save is refused, and the folder lock obeyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "FileBytes.h"
#include "SmallServerFiles.h"
#include "TempDir.h"
#include "config/FolderLock.h"
#include "config/ModemConfig.h"

namespace {

using small_server::ServerBytes;

// What a save of an added Модем 2 on Com2, never edited, appends to each file: the
// keys in the order the server's files have always been written.
const std::string kAddedModem =
    "[Модем 2]\nPort=2\nBaud=115200\nConnectTime=60\nLockDTE=1\nCheckDCD=1\nHwFlowCtrl=0\nCmdInit=AT&F^M\n"
    "CmdLeasedLine=AT&L1^M\nCmdNoDialTone=ATX1^M\nCmdCheckDialTone=^M\nCmdDialPrefix=ATDP\nCmdDialSufix=ATA^M\n"
    "CmdAnswer=ATDP1^M\nCmdHangUp=ATH^M\n";
const std::string kAddedChannel =
    "[Channels\\Com2]\nModem=Модем 2\nMode=Server\nLine=Dialup\nRingCount=1\nCheckLineTime=0\n";

struct SaveCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // standard input, for import -
    int code;
    std::string modems;    // Modems.ini afterwards
    std::string channels;  // OrvekS.ini afterwards
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

std::vector<SaveCase> Cases() {
    const std::string modems = small_server::Modems();
    const std::string channels = small_server::Channels();
    // clang-format off
    return {
        {"set_init_string", {"set", "Модем 1", "CmdInit=ATZ^M"}, "", 0, small_server::Modems("ATZ^M"), channels},
        {"set_ring_count", {"set", "Модем 1", "RingCount=3"}, "", 0, modems, small_server::Channels(3)},
        {"set_both", {"set", "Модем 1", "RingCount=3", "CmdInit=ATZ^M"}, "", 0, small_server::Modems("ATZ^M"),
         small_server::Channels(3)},
        {"set_as_it_is", {"set", "Модем 1", "CmdInit=AT&F^M", "RingCount=1", "Baud=115200"}, "", 0, modems, channels},
        {"set_refused", {"set", "Модем 1", "RingCount=3", "CmdInit=AT日"}, "", 1, modems, channels},
        {"add_with_defaults", {"add", "Модем 2"}, "", 0,
         modems + ServerBytes(kAddedModem), channels + ServerBytes(kAddedChannel)},
        {"add_refused_shared_port", {"add", "Модем 2", "Port=1"}, "", 1, modems, channels},
        {"import_changes", {"import", "-"},
         R"([{"Name": "Модем 1", "CmdInit": "ATZ^M", "RingCount": 3}])", 0, small_server::Modems("ATZ^M"),
         small_server::Channels(3)},
        {"import_adds", {"import", "-"}, R"([{"Name": "Модем 2"}])", 0, modems + ServerBytes(kAddedModem),
         channels + ServerBytes(kAddedChannel)},
        {"import_as_it_is", {"import", "-"}, R"([{"Name": "Модем 1", "Mode": "Server"}])", 0, modems, channels},
        {"import_dry_run", {"import", "-", "--dry-run"}, R"([{"Name": "Модем 2"}, {"Name": "Модем 1", "Port": "4"}])",
         0, modems, channels},
        {"import_one_bad_value_writes_nothing", {"import", "-"},
         R"([{"Name": "Модем 1", "CmdInit": "ATZ^M"}, {"Name": "Модем 2", "Mode": "Both"}])", 1, modems, channels},
    };
    // clang-format on
}

class CliSave : public testing::TestWithParam<SaveCase> {};

TEST_P(CliSave, WritesWhatTheWindowsSaveWrites) {
    const SaveCase& c = GetParam();
    TempDir dir;
    small_server::WriteTo(dir.path());
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--folder", "{dir}"});
    const CliResult result = RunCliIn(dir.path(), args, c.input);
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_EQ(ReadBytes(dir / kModemFileName).value(), c.modems);
    EXPECT_EQ(ReadBytes(dir / kChannelFileName).value(), c.channels);
}

INSTANTIATE_TEST_SUITE_P(Commands, CliSave, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// Whatever export prints, imported into a copy of the folder, changes no byte:
// on the sample server folder too, whose values use every field.
TEST(CliExportImport, ChangesNoByte) {
    for (const bool sample : {false, true}) {
        TempDir dir;
        if (sample) {
            for (const char* file : {kModemFileName, kChannelFileName}) {
                WriteBytes(dir / file, ReadBytes(std::filesystem::path(ORVEK_EXAMPLES) / "server" / file).value());
            }
        } else {
            small_server::WriteTo(dir.path());
        }
        const std::string modems = ReadBytes(dir / kModemFileName).value();
        const std::string channels = ReadBytes(dir / kChannelFileName).value();
        const CliResult exported = RunCliIn(dir.path(), {"export", "--folder", "{dir}"});
        ASSERT_EQ(exported.code, 0) << exported.err;
        const CliResult imported = RunCliIn(dir.path(), {"import", "-", "--json", "--folder", "{dir}"}, exported.out);
        EXPECT_EQ(imported.code, 0) << imported.err;
        EXPECT_TRUE(imported.out.starts_with("{\n  \"changed\": false,")) << imported.out;
        EXPECT_EQ(ReadBytes(dir / kModemFileName).value(), modems);
        EXPECT_EQ(ReadBytes(dir / kChannelFileName).value(), channels);
    }
}

// A window holding the folder: a save is refused with who holds it, unless told to
// go on; a command that changes nothing, or only tries, goes on without the lock.
struct LockCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    bool saved;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class CliLock : public testing::TestWithParam<LockCase> {};

TEST_P(CliLock, HonoursTheWindowsLock) {
    const LockCase& c = GetParam();
    TempDir dir;
    small_server::WriteTo(dir.path());
    FolderLock window;
    ASSERT_EQ(window.Take(dir.path()), FolderLock::Outcome::Taken);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--folder", "{dir}"});
    const CliResult result = RunCliIn(dir.path(), args, R"([{"Name": "Модем 1", "CmdInit": "ATZ^M"}])");
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_EQ(ReadBytes(dir / kModemFileName).value(),
              small_server::Modems(c.saved ? "ATZ^M" : small_server::kCmdInit));
    if (c.code == 1) {
        const FolderHolder me = FolderLock::ThisProcess();
        const std::string held = "уже открыта программой " + me.program + " (процесс " + std::to_string(me.process) +
                                 ") на компьютере " + me.machine +
                                 ". Настройки не сохранены: чтобы сохранить всё "
                                 "равно, укажите --ignore-lock";
        EXPECT_NE(result.err.find(held), std::string::npos) << result.err;
        EXPECT_TRUE(result.err.starts_with("Папка \"")) << result.err;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Commands, CliLock,
    testing::Values(LockCase{"set_refused", {"set", "Модем 1", "CmdInit=ATZ^M"}, 1, false},
                    LockCase{"import_refused", {"import", "-"}, 1, false},
                    LockCase{"add_refused", {"add", "Модем 2"}, 1, false},
                    LockCase{"set_ignoring_the_lock", {"set", "Модем 1", "CmdInit=ATZ^M", "--ignore-lock"}, 0, true},
                    LockCase{"set_unchanged_goes_on", {"set", "Модем 1", "CmdInit=AT&F^M"}, 0, false},
                    LockCase{"dry_run_goes_on", {"import", "-", "--dry-run"}, 0, false}),
    [](const testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });
// clang-format on

// A file that cannot be read stops every command before it reads or writes
// anything, with the load's own reason.
TEST(CliUnreadable, EndsWithThree) {
    TempDir dir;
    small_server::WriteTo(dir.path());
    const std::string utf16 = std::string("\xFF\xFE[\0A\0]\0", 8);
    WriteBytes(dir / kModemFileName, utf16);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"list", "--folder", "{dir}"},
                                               {"check", "--folder", "{dir}"},
                                               {"set", "A", "Port=2", "--folder", "{dir}"}}) {
        const CliResult result = RunCliIn(dir.path(), args);
        EXPECT_EQ(result.code, 3) << args[0];
        EXPECT_NE(result.err.find("UTF-16"), std::string::npos) << result.err;
        EXPECT_EQ(ReadBytes(dir / kModemFileName).value(), utf16);
    }
}

}  // namespace
