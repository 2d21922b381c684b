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
#include "config/Cp1251.h"
#include "config/IniFile.h"

namespace {

using Model = IniModel;

// A deterministic stream of small numbers, the same on every platform.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}
    std::size_t Roll(std::size_t sides) { return engine_() % sides; }
    template <class T>
    const T& Pick(const std::vector<T>& from) { return from[Roll(from.size())]; }

private:
    std::mt19937 engine_;
};

const std::vector<std::string> kPieces = {
    "[", "]", "=", " ", "\t", "\r", "\n", "\r\n", "\r\n", "\n", "a", "A", "b", "B",
    "\"", ";", "\xC0", "\xE0", "\xA8", "\xB8", "x=1", "[a]", "[A]\r\n", "[b]\n", "a=", "B = 2",
    "'", "\v", "\x1A", "\xA0"};
const std::vector<std::string> kNames = {"a", "A", "b", "ab", "", "x", "а", "Ё", "ё", "[a", "a]"};
const std::vector<std::string> kValues = {"1", "", "x y", "\"q\"", "2", "=", "[z]", "ж", "'q'"};

std::string RandomFile(Dice& dice) {
    std::string bytes;
    const std::size_t pieces = dice.Roll(40);
    for (std::size_t i = 0; i < pieces; ++i) bytes += dice.Pick(kPieces);
    return bytes;
}

std::string InFile(const std::string& utf8) { return cp1251::Encode(utf8).value(); }

TEST(IniModel, RandomFilesReadAndWriteAsTheRulesSay) {
    Dice dice(20240601);
    for (int round = 0; round < 300; ++round) {
        const std::string before = RandomFile(dice);
        SCOPED_TRACE(testing::Message() << "round " << round << ", file " << testing::PrintToString(before));
        TempDir dir;
        WriteBytes(dir / "f.ini", before);
        Model model(before);
        IniFile ini(dir / "f.ini");
        std::vector<std::string> sections;
        for (const std::string& name : ini.ReadSections()) sections.push_back(InFile(name));
        ASSERT_EQ(sections, model.Sections());
        for (int op = 0; op < 6; ++op) {
            const std::string& section = dice.Pick(kNames);
            const std::string& key = dice.Pick(kNames);
            if (key.starts_with("[")) continue;
            const bool nameless = IniModel::Trim(InFile(section)).empty();
            if (dice.Roll(2) == 0) {
                const auto expected = model.Read(InFile(section), InFile(key));
                const std::string read = ini.ReadString(section, key, "<default>");
                ASSERT_EQ(read == "<default>" ? std::nullopt : std::optional(InFile(read)), expected)
                    << "reading [" << section << "] " << key;
            } else if (!nameless) {  // a write there is refused
                const std::string& value = dice.Pick(kValues);
                model.Write(InFile(section), InFile(key), InFile(value));
                // As a reader of the new bytes sees them: a line added with a lone CR
                // before a line that starts with LF makes one CRLF line of the two.
                model = Model(model.Bytes());
                ini.WriteString(section, key, value);
            }
        }
        ini.UpdateFile();
        ASSERT_EQ(ReadBytes(dir / "f.ini").value(), model.Bytes());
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
        TempDir dir;
        WriteBytes(dir / "f.ini", before);
        Model model(before);
        IniFile ini(dir / "f.ini");
        for (int op = 0; op < 12; ++op) {
            const std::string& section = dice.Pick(kNames);
            const std::string& key = dice.Pick(kNames);
            if (key.starts_with("[") || IniModel::Trim(InFile(section)).empty()) continue;
            switch (dice.Roll(3)) {
            case 0: {
                const auto expected = model.Read(InFile(section), InFile(key));
                const std::string read = ini.ReadString(section, key, "<default>");
                ASSERT_EQ(read == "<default>" ? std::nullopt : std::optional(InFile(read)), expected)
                    << "reading [" << section << "] " << key << " after op " << op;
                break;
            }
            case 1: {
                const std::string& value = dice.Pick(kValues);
                model.Write(InFile(section), InFile(key), InFile(value));
                model = Model(model.Bytes());
                ini.WriteString(section, key, value);
                break;
            }
            default:
                ini.UpdateFile();
                ASSERT_EQ(ReadBytes(dir / "f.ini").value(), model.Bytes()) << "after op " << op;
                std::vector<std::string> sections;
                for (const std::string& name : ini.ReadSections()) sections.push_back(InFile(name));
                ASSERT_EQ(sections, model.Sections()) << "after op " << op;
            }
        }
    }
}

}  // namespace
