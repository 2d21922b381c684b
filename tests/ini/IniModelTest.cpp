// Random files and edits, checked against a plain model of the rules that splits the
// file into lines and walks them, as the rules are written. The layer itself finds
// headers and line ends by faster means; this is where the two must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "IniModel.h"
#include "TempDir.h"
#include "ini/Cp1251.h"
#include "ini/IniFile.h"

namespace {

using Model = IniModel;

// A deterministic stream of small numbers, the same on every platform.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}
    std::size_t Roll(std::size_t sides) { return engine_() % sides; }
    template <class T>
    const T& Pick(const std::vector<T>& from) {
        return from[Roll(from.size())];
    }

private:
    std::mt19937 engine_;
};

// clang-format off
const std::vector<std::string> kPieces = {
    "[", "]", "=", " ", "\t", "\r", "\n", "\r\n", "\r\n", "\n", "a", "A", "b", "B",
    "\"", ";", "\xC0", "\xE0", "\xA8", "\xB8", "x=1", "[a]", "[A]\r\n", "[b]\n", "a=", "B = 2",
    "'", "\v", "\x1A", "\xA0"};
// clang-format on
const std::vector<std::string> kNames = {"a", "A", "b", "ab", "", "x", "а", "Ё", "ё", "[a", "a]"};
const std::vector<std::string> kValues = {"1", "", "x y", "\"q\"", "2", "=", "[z]", "ж", "'q'"};

std::string RandomFile(Dice& dice) {
    std::string bytes;
    const std::size_t pieces = dice.Roll(40);
    for (std::size_t i = 0; i < pieces; ++i) bytes += dice.Pick(kPieces);
    return bytes;
}

std::string InFile(const std::string& utf8) { return cp1251::Encode(utf8).value(); }

// One random file on disk and in the model, with an IniFile over it.
class Round {
public:
    explicit Round(const std::string& before) : model_(before), ini_(dir_ / "f.ini") {
        WriteBytes(dir_ / "f.ini", before);
    }
    IniFile& Ini() { return ini_; }
    const Model& Expected() const { return model_; }
    std::string Disk() const { return ReadBytes(dir_ / "f.ini").value(); }

    testing::AssertionResult ReadsAsTheModel(const std::string& section, const std::string& key) {
        const auto expected = model_.Read(InFile(section), InFile(key));
        const std::string read = ini_.ReadString(section, key, "<default>");
        if ((read == "<default>" ? std::nullopt : std::optional(InFile(read))) == expected) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "reading [" << section << "] " << key << " gave " << read;
    }
    testing::AssertionResult ListsTheModelsSections() {
        std::vector<std::string> sections;
        for (const std::string& name : ini_.ReadSections()) sections.push_back(InFile(name));
        if (sections == model_.Sections()) return testing::AssertionSuccess();
        return testing::AssertionFailure() << testing::PrintToString(sections);
    }
    void Write(const std::string& section, const std::string& key, const std::string& value) {
        model_.Write(InFile(section), InFile(key), InFile(value));
        // As a reader of the new bytes sees them: a line added with a lone CR
        // before a line that starts with LF makes one CRLF line of the two.
        model_ = Model(model_.Bytes());
        ini_.WriteString(section, key, value);
    }

private:
    TempDir dir_;
    Model model_;
    IniFile ini_;
};

TEST(IniModel, RandomFilesReadAndWriteAsTheRulesSay) {
    Dice dice(20240601);
    for (int round = 0; round < 300; ++round) {
        const std::string before = RandomFile(dice);
        SCOPED_TRACE(testing::Message() << "round " << round << ", file " << testing::PrintToString(before));
        Round r(before);
        ASSERT_TRUE(r.ListsTheModelsSections());
        for (int op = 0; op < 6; ++op) {
            const std::string& section = dice.Pick(kNames);
            const std::string& key = dice.Pick(kNames);
            if (key.starts_with("[")) continue;
            const bool nameless = IniModel::Trim(InFile(section)).empty();
            if (dice.Roll(2) == 0) {
                ASSERT_TRUE(r.ReadsAsTheModel(section, key));
            } else if (!nameless) {  // a write there is refused
                r.Write(section, key, dice.Pick(kValues));
            }
        }
        r.Ini().UpdateFile();
        ASSERT_EQ(r.Disk(), r.Expected().Bytes());
    }
}

// One object through many flushes: what it holds after each (the bytes it wrote,
// with the sections moved by its edits) must go on reading and writing as the rules
// say, and every flush put the model's bytes on disk.
TEST(IniModel, EditsFlushedAsTheyGoReadAndWriteAsTheRulesSay) {
    Dice dice(20261219);
    for (int round = 0; round < 200; ++round) {
        const std::string before = RandomFile(dice);
        SCOPED_TRACE(testing::Message() << "round " << round << ", file " << testing::PrintToString(before));
        Round r(before);
        for (int op = 0; op < 12; ++op) {
            SCOPED_TRACE(testing::Message() << "op " << op);
            const std::string& section = dice.Pick(kNames);
            const std::string& key = dice.Pick(kNames);
            if (key.starts_with("[") || IniModel::Trim(InFile(section)).empty()) continue;
            switch (dice.Roll(3)) {
                case 0: ASSERT_TRUE(r.ReadsAsTheModel(section, key)); break;
                case 1: r.Write(section, key, dice.Pick(kValues)); break;
                default:
                    r.Ini().UpdateFile();
                    ASSERT_EQ(r.Disk(), r.Expected().Bytes());
                    ASSERT_TRUE(r.ListsTheModelsSections());
            }
        }
    }
}

}  // namespace
