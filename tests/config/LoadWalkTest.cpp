// The load finds each modem's channel through an index built once; these tests
// hold it to the result of searching the channel file afresh for every modem,
// section by section, on folders full of the cases that make the two differ.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "config/ModemConfig.h"
#include "config/ModemDefaults.h"
#include "ini/Cp1251.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

std::string Key(int field) { return std::string(kModemFieldNames[static_cast<std::size_t>(field)]); }

// The walk as the server tool has always done it, with the own port's section
// preferred.
ModemList WalkLoad(const fs::path& folder) {
    ModemList list;
    const IniFile modems(ModemFilePath(folder));
    for (const std::string& section : modems.ReadSections()) {
        const int pos = list.Append(ModemEntry{section, {}});
        for (int field = fPort; field <= fHwFlowCtrl; ++field) {
            list.SetField(pos, field, modems.ReadString(section, Key(field), MissingOnLoadValue(field)));
        }
        const IniFile channels(ChannelFilePath(folder));
        std::string found;
        bool matched = false;
        for (const std::string& channel : channels.ReadSections()) {
            if (channels.ReadString(channel, "Modem", "") == section) {
                found = channel;
                matched = true;
                break;
            }
        }
        if (!matched) {
            list.Remove(pos);
            continue;
        }
        // A modem moved to another port and saved is named by both sections: its own
        // port's holds what the user set.
        const std::string own = "Channels\\Com" + list.At(pos)[fPort];
        if (channels.ReadString(own, "Modem", "\n") == section) found = own;
        for (int field = fLine; field <= fCheckLineTime; ++field) {
            list.SetField(pos, field, channels.ReadString(found, Key(field), MissingOnLoadValue(field)));
        }
    }
    if (!list.Empty()) list.Select(0);
    return list;
}

// Names that collide in every way the two files allow: letter case (Latin and
// Cyrillic), the empty name, blanks that the file format trims.
const std::vector<std::string> kNames = {"A", "a", "Б", "б", "Modem 1", "MODEM 1", "", "Ёлка", "ёлка", "x y"};

class FolderWriter {
public:
    explicit FolderWriter(unsigned seed) : random_(seed) {}

    std::string ModemFile() {
        std::string text = "; modems\r\n";
        for (int i = 0; i < 30; ++i) {
            text += "[" + Pick(kNames) + "]\r\n";
            for (int field = fPort; field <= fHwFlowCtrl; ++field) {
                if (Chance(3)) continue;
                text += Key(field) + "=" + std::to_string(i) + "." + std::to_string(field) + "\r\n";
            }
            if (Chance(2)) text += "\r\n";
        }
        return Encoded(text);
    }

    std::string ChannelFile() {
        // Above the first header: no section, so no channel.
        std::string text = Chance(2) ? "Modem=" + Pick(kNames) + "\r\n" : "";
        for (int i = 0; i < 60; ++i) {
            const std::string port = std::to_string(1 + Below(6));
            if (Chance(15)) {
                text += "[]\r\n";  // unreachable, as the lines above the first header
            } else {
                text += (Chance(4) ? "[channels\\COM" : "[Channels\\Com") + port + "]\r\n";
            }
            switch (Below(7)) {
                case 0: break;  // no Modem key: reads as the empty name
                case 1: text += "MODEM = " + Pick(kNames) + " \r\n"; break;
                case 2: text += "Modem\r\n"; break;  // a key without a value
                case 3: text += "modem=\"" + Pick(kNames) + "\"\r\n"; break;
                case 4: text += "Modem=\r\n"; break;
                default: text += "Modem=" + Pick(kNames) + "\r\n"; break;
            }
            for (int field = fLine; field <= fCheckLineTime; ++field) {
                if (Chance(3)) continue;
                text += Key(field) + "=" + std::to_string(i) + "." + std::to_string(field) + "\r\n";
            }
            if (Chance(5)) text += "Modem=late\r\n";  // a second Modem line is hidden by the first
        }
        return Encoded(text);
    }

private:
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int oneIn) { return Below(oneIn) == 0; }
    const std::string& Pick(const std::vector<std::string>& from) {
        return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
    }
    static std::string Encoded(const std::string& utf8) { return cp1251::Encode(utf8).value(); }

    std::mt19937 random_;
};

class LoadWalkTest : public testing::TestWithParam<unsigned> {};

TEST_P(LoadWalkTest, IndexGivesTheResultOfTheWalk) {
    TestFolder folder;
    FolderWriter writer(GetParam());
    WriteBytes(folder.Path() / "Modems.ini", writer.ModemFile());
    WriteBytes(folder.Path() / "OrvekS.ini", writer.ChannelFile());
    const ModemList expected = WalkLoad(folder.Path());
    EXPECT_GT(expected.Count(), 0) << "the folder binds no modem";
    EXPECT_LT(expected.Count(), 30) << "the folder leaves no modem unbound";
    ModemList loaded;
    LoadModems(loaded, folder.Path());
    ASSERT_EQ(loaded.Count(), expected.Count());
    for (int i = 0; i < expected.Count(); ++i) EXPECT_EQ(loaded.At(i), expected.At(i)) << "entry " << i;
    EXPECT_EQ(loaded.SelectedIndex(), expected.SelectedIndex());
}

// Seeds whose folders bind some modems and leave others unbound (the empty name,
// which some folders bind alone, is never listed as a section).
INSTANTIATE_TEST_SUITE_P(Seeds, LoadWalkTest, testing::Range(3u, 15u));

TEST(LoadWalk, FixturesGiveTheResultOfTheWalk) {
    for (const char* name : {"bound", "nokeys", "elsewhere", "single"}) {
        ModemList loaded;
        LoadModems(loaded, FixturePath(name));
        const ModemList expected = WalkLoad(FixturePath(name));
        ASSERT_EQ(loaded.Count(), expected.Count()) << name;
        for (int i = 0; i < expected.Count(); ++i) EXPECT_EQ(loaded.At(i), expected.At(i)) << name << " entry " << i;
    }
}

}  // namespace
