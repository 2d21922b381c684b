// A file object answers its reads from the document it parsed, and its writes
// change that document in place. Whatever order the reads come in, and whatever is
// written in between, every read must give what a fresh object reading only that
// key gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "FileBytes.h"
#include "SectionsByReadString.h"
#include "TempDir.h"
#include "ini/Cp1251.h"
#include "ini/IniFile.h"

namespace {

constexpr const char* kDefault = "<default>";

// Keys as the tests ask for them (UTF-8), spellings in the file vary their case.
// "Ёлка" and "ключ" fold through the code page's own case pairs.
// clang-format off
const std::vector<std::string> kKeys = {
    "Modem", "Mode", "M", "Port", "", "Ключ", "ёлка", "AVeryLongKeyNameOfMoreThanSixteenBytes", "Missing",
    "A=B", "K\rL"};
// clang-format on

using Query = std::pair<std::string, std::string>;  // section, key

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // Windows-1251 bytes: sections under names that repeat in other cases now and
    // then, lines of every kind the syntax knows, blanks of every kind, and letters
    // of the keys inside values and after blanks, where no key line starts.
    std::string File() {
        const std::string ending = Pick<std::string>({"\r\n", "\n", "\r"});
        std::string text;
        if (Chance(2)) text += Line() + ending;  // above the first header: section ""
        const int sections = 20 + Below(30);
        for (int i = 0; i < sections; ++i) {
            // Repeats only late, so that the first sections make a long walk.
            const std::string name =
                i > 18 && Chance(5) ? names_[Below(static_cast<int>(names_.size()))] : "Sect " + std::to_string(i);
            names_.push_back(name);
            text += Pick<std::string>({"", " ", "\t"}) + "[" + Spelled(name) + "]" + ending;
            const int lines = Chance(7) ? 70 + Below(10) : Below(12);  // some beyond the key table
            for (int l = 0; l < lines; ++l) text += (lines > 60 ? Numbered(l) : Line()) + ending;
        }
        if (Chance(2)) text += Line();  // no final line break
        return text;
    }

private:
    std::string Line() {
        switch (Below(6)) {
            case 0: return "";
            case 1: return "Name=a Modem b\tm" + Value();  // key letters after blanks
            case 2: return Blanks() + Spelled(FileKey());  // a key without '=' hides later ones
            case 3:
                return "\x01"
                       "Modem=control";  // no blank: the key is "\x01Modem"
            default: return Blanks() + Spelled(FileKey()) + Blanks() + "=" + Blanks() + Value();
        }
    }

    std::string Numbered(int l) { return "Key" + std::to_string(l) + (l % 9 == 0 ? "=\x01" : "=") + Value(); }

    std::string FileKey() {
        // In Windows-1251: "Ключ", "Ёлка".
        return Pick<std::string>({"Modem", "Mode", "M", "Port", "", "\xCA\xEB\xFE\xF7", "\xA8\xEB\xEA\xE0",
                                  "AVeryLongKeyNameOfMoreThanSixteenBytes", "Other"});
    }

    std::string Value() { return "v" + std::to_string(counter_++); }

    std::string Blanks() { return Pick<std::string>({"", "", " ", "\t", "\v", "\f", "\x1A", "  \t"}); }

    // The same letters, each in either case as the code page pairs them.
    std::string Spelled(const std::string& bytes) {
        std::string out = bytes;
        for (char& c : out) {
            const auto b = static_cast<unsigned char>(c);
            if (Chance(2)) {
                const auto folded = cp1251::FoldByte(b);
                c = static_cast<char>(folded != b ? folded : cp1251::CasePartner(b));
            }
        }
        return out;
    }

    template <class T>
    T Pick(std::vector<T> options) {
        return options[static_cast<std::size_t>(Below(static_cast<int>(options.size())))];
    }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int oneIn) { return Below(oneIn) == 0; }

    std::mt19937 random_;
    std::vector<std::string> names_;
    int counter_ = 0;
};

std::vector<Query> Queries(const std::vector<std::string>& sections) {
    std::vector<Query> queries;
    for (const std::string& key : kKeys) {
        queries.emplace_back("", key);
        for (const std::string& section : sections) queries.emplace_back(section, key);
        // Again once the walk has been seen: the lines above the first header too.
        queries.emplace_back("", key);
        queries.emplace_back("No such section", key);
    }
    for (int l = 0; l < 80; l += 7) {
        for (const std::string& section : sections) queries.emplace_back(section, "KEY" + std::to_string(l));
    }
    return queries;
}

std::vector<std::string> ReadAll(const IniFile& ini, const std::vector<Query>& queries) {
    std::vector<std::string> values;
    for (const auto& [section, key] : queries) values.push_back(ini.ReadString(section, key, kDefault));
    return values;
}

// Each read by an object that has read nothing before.
std::vector<std::string> ReadFresh(const std::filesystem::path& file, const std::vector<Query>& queries) {
    std::vector<std::string> values;
    for (const auto& [section, key] : queries) values.push_back(IniFile(file).ReadString(section, key, kDefault));
    return values;
}

class IniLookup : public testing::TestWithParam<unsigned> {};

TEST_P(IniLookup, ReadsGiveTheSameInEveryOrder) {
    TempDir dir;
    const auto file = dir / "f.ini";
    WriteBytes(file, Generator(GetParam()).File());
    const IniFile ini(file);
    const std::vector<std::string> sections = ini.ReadSections();

    // Key after key, each walked through every section in file order.
    const std::vector<Query> walks = Queries(sections);
    EXPECT_EQ(ReadAll(ini, walks), ReadFresh(file, walks));

    // Section after section, each asked for every key in turn.
    std::vector<Query> bySection = walks;
    std::stable_sort(bySection.begin(), bySection.end(),
                     [](const Query& a, const Query& b) { return a.first < b.first; });
    EXPECT_EQ(ReadAll(IniFile(file), bySection), ReadFresh(file, bySection));

    std::vector<Query> shuffled = walks;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(GetParam()));
    EXPECT_EQ(ReadAll(IniFile(file), shuffled), ReadFresh(file, shuffled));
}

struct Write {
    std::string section, key, value;
};

// Each read by an object that has read nothing before, made to hold the same writes.
std::vector<std::string> ReadFreshAfter(const std::filesystem::path& file, const std::vector<Write>& writes,
                                        const std::vector<Query>& queries) {
    std::vector<std::string> values;
    for (const auto& [section, key] : queries) {
        IniFile fresh(file);
        for (const Write& w : writes) fresh.WriteString(w.section, w.key, w.value);
        values.push_back(fresh.ReadString(section, key, kDefault));
    }
    return values;
}

TEST_P(IniLookup, ReadsAfterWritesSeeTheWrites) {
    TempDir dir;
    const auto file = dir / "f.ini";
    WriteBytes(file, Generator(GetParam()).File());
    IniFile ini(file);
    const std::vector<std::string> sections = ini.ReadSections();
    std::vector<Query> queries;
    for (const std::string key : {"Modem", "Port", "Ключ"}) {
        for (const std::string& section : sections) queries.emplace_back(section, key);
    }
    for (const std::string& key : kKeys) queries.emplace_back(sections.front(), key);

    std::mt19937 random(GetParam());
    const std::vector<std::string> keys = {"Modem", "Port", "Ключ", "ёлка", "M", "KEY7"};
    std::vector<Write> writes;
    for (int i = 0; i < 6; ++i) {
        ReadAll(ini, queries);  // whatever the reads remember, the write must outdate it
        writes.push_back(
            {sections[random() % sections.size()], keys[random() % keys.size()], "written " + std::to_string(i)});
        ini.WriteString(writes.back().section, writes.back().key, writes.back().value);
        EXPECT_EQ(ReadAll(ini, queries), ReadFreshAfter(file, writes, queries))
            << "after writing " << writes.back().section << "/" << writes.back().key;
    }
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(ini, queries), ReadFresh(file, queries)) << "after the flush";
}

// The one walk for a key over every section, against a read of the key per section,
// on the file as read and after each write.
TEST_P(IniLookup, WalkForAKeyGivesWhatTheReadsGive) {
    TempDir dir;
    const auto file = dir / "f.ini";
    WriteBytes(file, Generator(GetParam()).File());
    IniFile ini(file);
    for (const std::string& key : kKeys) EXPECT_EQ(Pairs(ini.ReadSectionsWithKey(key)), ByReadString(ini, key)) << key;
    const std::vector<std::string> sections = ini.ReadSections();
    std::mt19937 random(GetParam());
    for (int i = 0; i < 6; ++i) {
        const std::string& key = kKeys[random() % 4];
        ini.WriteString(sections[random() % sections.size()], key, "written " + std::to_string(i));
        EXPECT_EQ(Pairs(ini.ReadSectionsWithKey(key)), ByReadString(ini, key)) << "after writing " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, IniLookup, testing::Range(1u, 9u));

}  // namespace
