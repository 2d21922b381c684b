// Server folders in the forms only Windows has: a network share (UNC) and the
// root of a drive. Their leading separators and the drive's colon are what the
// folder means, so the check keeps them and the two files are found there.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "TestFolder.h"
#include "config/FolderCheck.h"
#include "config/ModemConfig.h"
#include "config/ModemDefaults.h"
#include "ini/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

// scripts/test-windows.sh shares a folder under this name in the Wine prefix.
const std::wstring kShare = L"\\\\localhost\\orvek-test";

void MakeServerFolder(const fs::path& folder) {
    WriteBytes(folder / "Modems.ini", "[A]\r\nPort=1\r\n");
    WriteBytes(folder / "OrvekS.ini", "[Channels\\Com1]\r\nModem=A\r\n");
}

// A fresh folder on the share, removed again.
class ShareFolderTest : public testing::Test {
protected:
    void SetUp() override {
        if (GetFileAttributesW(kShare.c_str()) == INVALID_FILE_ATTRIBUTES) {
            GTEST_SKIP() << "no share " << PathToUtf8(kShare) << " to test UNC folders on";
        }
        folder_ = fs::path(kShare) / ("orvek-" + std::to_string(GetCurrentProcessId()));
        fs::create_directory(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    std::string Text() const { return PathToUtf8(folder_); }

    fs::path folder_;
};

TEST_F(ShareFolderTest, UncFolderKeepsItsLeadingSeparators) {
    MakeServerFolder(folder_);
    ASSERT_TRUE(Text().starts_with("\\\\localhost\\"));
    for (const std::string& typed : {Text(), Text() + "\\", Text() + "/", Text() + "\\/\\"}) {
        const FolderCheck check = ValidateServerFolder(typed);
        EXPECT_EQ(check.folder, Text()) << typed;
        EXPECT_TRUE(check.isServerFolder) << typed;
    }
    EXPECT_FALSE(ValidateServerFolder(Text() + "\\missing").isServerFolder);
}

TEST_F(ShareFolderTest, LoadAndSaveWorkOnTheShare) {
    MakeServerFolder(folder_);
    const fs::path folder = PathFromUtf8(ValidateServerFolder(Text() + "\\").folder);
    ModemList list;
    FolderSnapshot seen = LoadModems(list, folder);
    ASSERT_EQ(list.Count(), 1);
    list.Append(NewModemEntry(2, {1, 2}));
    SaveModems(list, folder, seen);
    ModemList again;
    LoadModems(again, folder);
    EXPECT_EQ(again.Count(), 2);
    EXPECT_EQ(ReadBytes(folder_ / "OrvekS.ini").value().rfind("[Channels\\Com1]\r\nModem=A\r\n", 0), 0u);
}

// Files of our own at a drive's root, there only for the test; the test does
// nothing where they exist already or cannot be made.
class DriveRootTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(L"C:\\");
        for (const char* name : {"Modems.ini", "OrvekS.ini"}) {
            const HANDLE h = CreateFileW((root_ / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE) GTEST_SKIP() << "cannot make C:\\" << name << " of our own";
            CloseHandle(h);
            made_.push_back(root_ / name);
        }
    }
    void TearDown() override {
        for (const fs::path& file : made_) DeleteFileW(file.c_str());
    }

    fs::path root_;
    std::vector<fs::path> made_;
};

TEST_F(DriveRootTest, DriveRootIsTheDriveAndNotItsCurrentFolder) {
    // "C:" alone names C:'s current folder to Windows; the files are looked for at
    // the root, where "C:\" put them, whatever that current folder is.
    TestFolder elsewhere;
    const fs::path previous = fs::current_path();
    fs::current_path(elsewhere.Path());
    for (const char* typed : {"C:\\", "C:", "C:/", "C:\\\\"}) {
        const FolderCheck check = ValidateServerFolder(typed);
        EXPECT_EQ(check.folder, "C:") << typed;
        EXPECT_TRUE(check.isServerFolder) << typed;
    }
    fs::current_path(previous);
}

}  // namespace
#endif  // _WIN32
