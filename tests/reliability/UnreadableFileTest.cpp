// A server file that exists but cannot be read, or that is UTF-16 text, must not load
// as an empty file: an empty list saved back would overwrite modems the file holds.
// And a save refuses before its first write whatever it can foresee, so that such a
// refusal never leaves one file written and the other not.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "Privileges.h"
#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"
#include "ini/IniError.h"

namespace fs = std::filesystem;

namespace {

// A failed ASSERT leaves only this helper: the calling test runs on, with the failure recorded.
void Chmod(const fs::path& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path; }

// The modes set later, such as 0200, grant rights to the owner, so the user that the load or save
// runs as has to own the files for them to count.
void GiveFolderAway(const fs::path& folder) {
    AsUnprivileged::GiveAway(folder);
    AsUnprivileged::GiveAway(folder / kModemFileName);
    AsUnprivileged::GiveAway(folder / kChannelFileName);
}

// Gives "" when the load succeeds, so a load that should have thrown shows up as a message that
// doesn't match.
std::string LoadMessage(const fs::path& folder, ModemList& list) {
    try {
        LoadModems(list, folder);
    } catch (const IniError& e) {
        return e.what();
    }
    return "";
}

// Puts the byte-order mark first and then pairs each character with a zero byte, which is right
// for ASCII only. "A" becomes FE FF 00 41 in big-endian order and FF FE 41 00 in little-endian.
std::string Utf16(std::string_view ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

enum class Damage { NoReadPermission, Utf16Le, Utf16Be, Utf8WithMark, FolderInItsPlace };

struct LoadCase {
    const char* name;
    const char* file;
    Damage damage;
    const char* reason;
};

// GoogleTest picks this overload up by argument-dependent lookup and shows the case's name instead
// of a dump of the struct's bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

void Inflict(Damage damage, const fs::path& file) {
    switch (damage) {
        // 0200 leaves the owner the right to write but not to read, so it is the read that has to
        // fail.
        case Damage::NoReadPermission: Chmod(file, 0200); break;
        case Damage::Utf16Le: WriteBytes(file, Utf16(small_server::ChannelsBefore(), false)); break;
        // The modem file's case gets channel text too: the expected reason speaks of the encoding,
        // not of the contents.
        case Damage::Utf16Be: WriteBytes(file, Utf16(small_server::ChannelsBefore(), true)); break;
        // The old bytes are read in full before WriteBytes is called, so the file differs from the
        // original only by the three bytes of the mark.
        case Damage::Utf8WithMark: WriteBytes(file, "\xEF\xBB\xBF" + ReadBytes(file).value()); break;
        case Damage::FolderInItsPlace:
            // The file has to go first, since a folder can't be created under a name a file still
            // holds.
            fs::remove(file);
            fs::create_directory(file);
            break;
    }
}

class UnreadableOnLoad : public testing::TestWithParam<LoadCase> {};

// Files are written, given away and damaged with the rights the suite runs with; only the load
// runs as the unprivileged user. Root would read a file whatever its mode, so the test is skipped
// where the privileges can't be dropped.
TEST_P(UnreadableOnLoad, ThrowsNamingTheFileAndLeavesTheListEmpty) {
    const LoadCase& c = GetParam();
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    GiveFolderAway(folder.Path());
    Inflict(c.damage, folder / c.file);
    ModemList list;
    std::string message;
    {
        AsUnprivileged user;
        if (!user.Active()) GTEST_SKIP() << "cannot drop root's privileges";
        message = LoadMessage(folder.Path(), list);
    }
    EXPECT_EQ(message, "Unable to read " + (folder / c.file).string() + ": " + c.reason);
    // The list must not keep modems from one file when the other one was refused.
    EXPECT_TRUE(list.Empty());
}

const char* const kUtf16Reason = "the file is UTF-16 text, which this program does not write";
// Its mark hides the first section from the Windows functions (Wine reads it as
// UTF-8 instead); our lines in the server's code page would corrupt it.
const char* const kUtf8MarkReason = "the file is UTF-8 text with a byte-order mark, which this program does not write";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, UnreadableOnLoad, testing::Values(
    LoadCase{"ChannelFileWithoutReadPermission", kChannelFileName, Damage::NoReadPermission, "Permission denied"},
    LoadCase{"ModemFileWithoutReadPermission", kModemFileName, Damage::NoReadPermission, "Permission denied"},
    LoadCase{"ChannelFileInUtf16LittleEndian", kChannelFileName, Damage::Utf16Le, kUtf16Reason},
    LoadCase{"ModemFileInUtf16BigEndian", kModemFileName, Damage::Utf16Be, kUtf16Reason},
    LoadCase{"ModemFileWithUtf8ByteOrderMark", kModemFileName, Damage::Utf8WithMark, kUtf8MarkReason},
    LoadCase{"ChannelFileWithUtf8ByteOrderMark", kChannelFileName, Damage::Utf8WithMark, kUtf8MarkReason},
    LoadCase{"FolderInTheChannelFilesPlace", kChannelFileName, Damage::FolderInItsPlace, "Is a directory"}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(UnreadableOnLoad, MissingFilesStillLoadAsEmpty) {
    // Neither file is written here: an absent file is no error, unlike one that exists but can't
    // be read.
    ScratchFolder folder;
    ModemList list;
    EXPECT_EQ(LoadMessage(folder.Path(), list), "");
    EXPECT_TRUE(list.Empty());
}

// What goes wrong between the load and the save, with the file the save would reach
// second: the first file must stay as it was.
struct ForeseenCase {
    const char* name;
    // Runs after the load and before the save, so `seen` describes the files as they were before
    // the change.
    std::function<void(const fs::path& folder)> arrange;
    const char* refusedFile;
};

void PrintTo(const ForeseenCase& c, std::ostream* os) { *os << c.name; }

class ForeseenRefusal : public testing::TestWithParam<ForeseenCase> {};

// The order matters: load the intact folder, arrange the fault, record the bytes, then save as the
// unprivileged user. Both files have pending edits, so a save that wrote one before finding the
// fault in the other would change the recorded bytes.
TEST_P(ForeseenRefusal, WritesNeitherFile) {
    const ForeseenCase& c = GetParam();
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    GiveFolderAway(folder.Path());
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    c.arrange(folder.Path());
    // Recorded after the arrange step, which may itself rewrite or remove a file. The values are
    // optional because a removed file has no bytes, and the refused save must not bring it back.
    const std::optional<std::string> modemsBefore = ReadBytes(folder / kModemFileName);
    const std::optional<std::string> channelsBefore = ReadBytes(folder / kChannelFileName);
    std::string message;
    {
        AsUnprivileged user;
        if (!user.Active()) GTEST_SKIP() << "cannot drop root's privileges";
        message = SaveMessage(list, folder.Path(), seen);
    }
    EXPECT_EQ(message, UnableToWrite(folder / c.refusedFile));
    EXPECT_EQ(ReadBytes(folder / kModemFileName), modemsBefore);
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), channelsBefore);
    // The refusal must not cost the user the loaded modem.
    EXPECT_EQ(list.Count(), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ForeseenRefusal, testing::Values(
    ForeseenCase{"ChannelFileNoLongerReadable",
                 [](const fs::path& f) { Chmod(f / kChannelFileName, 0200); }, kChannelFileName},
    ForeseenCase{"ChannelFileNowUtf16",
                 [](const fs::path& f) {
                     // The text is the same as the one loaded; the encoding alone has to be enough
                     // for the refusal.
                     WriteBytes(f / kChannelFileName, Utf16(small_server::ChannelsBefore(), false));
                 },
                 kChannelFileName},
    ForeseenCase{"ChannelFileGoneAndTheFolderTakesNoNewFiles",
                 [](const fs::path& f) {
                     // Remove before the Chmod: once the folder is 0555, an owner other than root
                     // can't delete from it. That mode then keeps the save from creating the
                     // channel file again, while the modem file, which is still there, could be
                     // written in place.
                     fs::remove(f / kChannelFileName);
                     Chmod(f, 0555);
                 },
                 kChannelFileName},
    ForeseenCase{"ModemFileNoLongerReadable",
                 [](const fs::path& f) { Chmod(f / kModemFileName, 0200); }, kModemFileName}),
    [](const testing::TestParamInfo<ForeseenCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
#endif
