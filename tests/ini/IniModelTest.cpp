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
#include "TempDir.h"
#include "config/Cp1251.h"
#include "config/IniFile.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && Blank(s[b])) ++b;
    while (e > b && Blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool Same(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (cp1251::FoldByte(static_cast<unsigned char>(a[i])) != cp1251::FoldByte(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

class Model {
public:
    explicit Model(const std::string& bytes) {
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t end = pos;
            while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
            std::string ending;
            if (end < bytes.size()) ending = bytes.compare(end, 2, "\r\n") == 0 ? "\r\n" : bytes.substr(end, 1);
            if (!ending.empty() && newEnding_.empty()) newEnding_ = ending;
            lines_.push_back({bytes.substr(pos, end - pos), ending});
            pos = end + ending.size();
        }
        if (newEnding_.empty()) newEnding_ = "\r\n";
    }

    std::vector<std::string> Sections() const {
        std::vector<std::string> names;
        for (const Line& l : lines_) {
            if (IsHeader(l.text) && !HeaderName(l.text).empty()) names.push_back(HeaderName(l.text));
        }
        return names;
    }

    std::optional<std::string> Read(const std::string& section, const std::string& key) const {
        const auto s = FindSection(section);
        if (!s && !section.empty()) return std::nullopt;
        // Section "" is the lines above the first header.
        for (std::size_t i = section.empty() ? 0 : *s + 1; i < lines_.size() && !IsHeader(lines_[i].text); ++i) {
            if (Trim(lines_[i].text).empty()) continue;
            const auto [k, v] = Split(lines_[i].text);
            if (Same(k, key)) return v;
        }
        return std::nullopt;
    }

    void Write(const std::string& section, const std::string& key, const std::string& value) {
        const auto s = FindSection(section);
        if (!s) {
            if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = newEnding_;
            lines_.push_back({"[" + section + "]", newEnding_});
            lines_.push_back({key + "=" + value, newEnding_});
            return;
        }
        std::size_t last = *s;
        for (std::size_t i = *s + 1; i < lines_.size() && !IsHeader(lines_[i].text); ++i) {
            if (Trim(lines_[i].text).empty()) continue;
            last = i;
            const auto [k, v] = Split(lines_[i].text);
            if (!Same(k, key)) continue;
            if (v != value) lines_[i].text = k + "=" + value;
            return;
        }
        if (lines_[last].ending.empty()) lines_[last].ending = newEnding_;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1), {key + "=" + value, newEnding_});
    }

    std::string Bytes() const {
        std::string out;
        for (const Line& l : lines_) out += l.text + l.ending;
        return out;
    }

private:
    struct Line {
        std::string text;
        std::string ending;
    };

    static bool IsHeader(const std::string& text) {
        const std::string t = Trim(text);
        return !t.empty() && t[0] == '[' && t.find(']') != std::string::npos;
    }
    static std::string HeaderName(const std::string& text) {
        std::string rest = Trim(text).substr(1);
        const auto close = rest.rfind(']');
        if (close != std::string::npos) rest = rest.substr(0, close);
        return Trim(rest);
    }
    static std::pair<std::string, std::optional<std::string>> Split(const std::string& text) {
        const auto eq = text.find('=');
        if (eq == std::string::npos) return {Trim(text), std::nullopt};
        std::string v = Trim(text.substr(eq + 1));
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
            v = v.substr(1, v.size() - 2);
        }
        return {Trim(text.substr(0, eq)), v};
    }
    std::optional<std::size_t> FindSection(const std::string& name) const {
        if (name.empty()) return std::nullopt;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (IsHeader(lines_[i].text) && Same(HeaderName(lines_[i].text), name)) return i;
        }
        return std::nullopt;
    }

    std::vector<Line> lines_;
    std::string newEnding_;
};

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
            const bool nameless = Trim(InFile(section)).empty();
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

}  // namespace
