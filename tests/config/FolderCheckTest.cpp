/*
 * Checks which typed folders count as a server folder, namely those where both Modems.ini and
 * OrvekS.ini are found as files, and what text comes back for the folder. The base fixture builds
 * a fresh set of complete, incomplete and misleading folders for each test, and the table appends
 * separators to their paths before validating them. A derived fixture moves the process into the
 * temporary root to try relative, empty and separator-only input, and moves it back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestFolder.h"
#include "config/FolderCheck.h"
#include "ini/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

// Folders under one temporary root, each holding what its name says.
class FolderCheckTest : public testing::Test {
protected:
    void SetUp() override {
        MakeFolder("server", true, true);
        MakeFolder("only-modems", true, false);
        MakeFolder("only-channels", false, true);
        MakeFolder("Сервер связи", true, true);
        MakeFolder("modems-is-dir", false, true);
        // A directory bearing the file's name: a check for mere existence would accept this
        // folder. It comes after MakeFolder because create_directory does not create missing
        // parents.
        fs::create_directory(Folder("modems-is-dir") / "Modems.ini");
        MakeFolder("channels-is-dir", true, false);
        fs::create_directory(Folder("channels-is-dir") / "OrvekS.ini");
        MakeFolder("linked", false, true);
        MakeFolder("dangling", false, true);
        std::error_code error;
        // The error_code overload reports a refusal instead of throwing, so tests that need no
        // links still run. The second link is tried only after the first succeeds, which makes
        // symlinks_ true only when both exist.
        fs::create_symlink(Folder("server") / "Modems.ini", Folder("linked") / "Modems.ini", error);
        if (!error) fs::create_symlink(Folder("nowhere") / "Modems.ini", Folder("dangling") / "Modems.ini", error);
        symlinks_ = !error;
    }

    void MakeFolder(const std::string& name, bool modems, bool channels) {
        fs::create_directory(Folder(name));
        if (modems) WriteBytes(Folder(name) / "Modems.ini", "[A]\r\nPort=1\r\n");
        if (channels) WriteBytes(Folder(name) / "OrvekS.ini", "[Channels\\Com1]\r\nModem=A\r\n");
    }

    // Names are UTF-8, and the conversion keeps the Cyrillic one intact on Windows, where a path
    // built from a plain narrow string would be read in the system code page.
    fs::path Folder(const std::string& name) const { return root_.Path() / PathFromUtf8(name); }
    std::string Text(const std::string& name) const { return PathToUtf8(Folder(name)); }

    TestFolder root_;
    bool symlinks_ = false;
};

struct FolderCase {
    const char* folder;  // under the root; empty for the root itself
    // Appended to the folder's path to form the typed text; the check must return the path without
    // it.
    const char* typedSuffix;
    bool isServerFolder;
};

// Adds the parameter through WithParamInterface because FolderCheckTest already derives from
// testing::Test, and TestWithParam would bring in a second copy of that base.
class FolderCheckTableTest : public FolderCheckTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(FolderCheckTableTest, ChecksBothFilesAndStripsTrailingSeparators) {
    const FolderCase& c = GetParam();
    const std::string folder = Text(c.folder);
    const FolderCheck check = ValidateServerFolder(folder + c.typedSuffix);
    // Separators are stripped even when the answer is no: "missing/" must come back as "missing".
    EXPECT_EQ(check.folder, folder);
    EXPECT_EQ(check.isServerFolder, c.isServerFolder);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, FolderCheckTableTest,
    testing::Values(FolderCase{"server", "", true}, FolderCase{"server", "/", true},
                    FolderCase{"server", "///", true}, FolderCase{"Сервер связи", "/", true},
                    FolderCase{"only-modems", "", false}, FolderCase{"only-channels", "", false},
                    FolderCase{"modems-is-dir", "", false}, FolderCase{"channels-is-dir", "", false},
                    FolderCase{"missing", "/", false}
#ifdef _WIN32
                    , FolderCase{"server", "\\", true}, FolderCase{"server", "\\/\\", true}
#endif
                    ));
// clang-format on

TEST_F(FolderCheckTest, SymlinkToAFileCountsAndADanglingOneDoesNot) {
    if (!symlinks_) GTEST_SKIP() << "this system does not let us create symbolic links";
    EXPECT_TRUE(ValidateServerFolder(Text("linked")).isServerFolder);
    EXPECT_FALSE(ValidateServerFolder(Text("dangling")).isServerFolder);
}

TEST_F(FolderCheckTest, LeadingSeparatorsStay) {
    // Stripping them would make the absolute path relative to the current directory.
    const std::string folder = Text("server");
    ASSERT_TRUE(fs::path(folder).is_absolute());
    const FolderCheck check = ValidateServerFolder(folder + "/");
    EXPECT_EQ(check.folder.front(), folder.front());
    EXPECT_TRUE(check.isServerFolder);
#ifndef _WIN32
    // Only trailing separators may go, so a doubled one at the front has to survive in the
    // returned text.
    const FolderCheck doubled = ValidateServerFolder("/" + folder);
    EXPECT_EQ(doubled.folder, "/" + folder);
    EXPECT_TRUE(doubled.isServerFolder);
#endif
}

#ifndef _WIN32
// With the backslash kept as part of the name, the text names a folder that was not created, hence
// the negative answer.
TEST_F(FolderCheckTest, BackslashIsAFileNameCharacterHere) {
    const FolderCheck check = ValidateServerFolder(Text("server") + "\\");
    EXPECT_EQ(check.folder, Text("server") + "\\");
    EXPECT_FALSE(check.isServerFolder);
}
#endif

class FolderCheckRelativeTest : public FolderCheckTest {
protected:
    void SetUp() override {
        // The folders must exist before the tests use them by relative name, and this override
        // would otherwise replace the base setup.
        FolderCheckTest::SetUp();
        previous_ = fs::current_path();
        fs::current_path(root_.Path());
    }
    // The current directory belongs to the whole process, so it is restored for later tests, and
    // before root_ is destroyed.
    void TearDown() override { fs::current_path(previous_); }
    fs::path previous_;
};

TEST_F(FolderCheckRelativeTest, RelativeFolderIsTakenFromTheCurrentDirectoryAndStaysRelative) {
    const FolderCheck check = ValidateServerFolder("server//");
    EXPECT_EQ(check.folder, "server");
    EXPECT_TRUE(check.isServerFolder);
    EXPECT_FALSE(ValidateServerFolder("only-modems/").isServerFolder);
    EXPECT_TRUE(ValidateServerFolder("./server").isServerFolder);
}

TEST_F(FolderCheckRelativeTest, EmptyOrSeparatorsOnlyIsNoServerFolder) {
    // Even with both files in the current directory and at the root of the tree.
    WriteBytes(root_.Path() / "Modems.ini", "[A]\r\n");
    WriteBytes(root_.Path() / "OrvekS.ini", "[Channels\\Com1]\r\nModem=A\r\n");
    // Proves that the current directory would qualify, so the refusal of empty text below cannot
    // come from missing files.
    ASSERT_TRUE(ValidateServerFolder(".").isServerFolder);
    struct Case {
        const char* typed;
        const char* folder;
    };
    // Text made only of separators shrinks to a single one, not to nothing: "///" becomes "/",
    // while empty text stays empty.
    for (const Case& c : {Case{"", ""}, Case{"/", "/"}, Case{"///", "/"}}) {
        const FolderCheck check = ValidateServerFolder(c.typed);
        EXPECT_EQ(check.folder, c.folder) << "'" << c.typed << "'";
        EXPECT_FALSE(check.isServerFolder) << "'" << c.typed << "'";
    }
}

}  // namespace
