#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ini/Cp1251.h"

// The INI rules as they are written, on the file's bytes, line by line and with no
// cleverness: what the layer must agree with however it finds lines and sections.
class IniModel {
public:
    explicit IniModel(const std::string& bytes) {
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

    static std::string Trim(const std::string& s) {
        std::size_t b = 0, e = s.size();
        while (b < e && Blank(s[b])) ++b;
        while (e > b && Blank(s[e - 1])) --e;
        return s.substr(b, e - b);
    }

    // What reading gives for a value written as `value`: trimmed, and one pair of
    // double or single quotes around it taken off.
    static std::string ReadForm(const std::string& value) {
        std::string v = Trim(value);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }

    // In file order; none with an empty name ("" is the lines above the first header).
    std::vector<std::string> Sections() const {
        std::vector<std::string> names;
        for (const Line& l : lines_) {
            if (IsHeader(l.text) && !HeaderName(l.text).empty()) names.push_back(HeaderName(l.text));
        }
        return names;
    }

    // Empty when the section or key is missing, or the key's line has no '='.
    std::optional<std::string> Read(const std::string& section, const std::string& key) const {
        const auto s = FindSection(section);
        if (!s) return std::nullopt;
        for (std::size_t i = *s == kPreamble ? 0 : *s + 1; i < lines_.size() && !IsHeader(lines_[i].text); ++i) {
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
        } else {
            WriteInSection(*s, key, value);
        }
        // As a reader of the new bytes sees them: a line added with a lone CR before
        // a line that starts with LF makes one CRLF line of the two.
        *this = IniModel(Bytes());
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

    // Section "": the lines above the first header.
    static constexpr std::size_t kPreamble = static_cast<std::size_t>(-1);

    static bool Blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

    static bool Same(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (cp1251::FoldByte(static_cast<unsigned char>(a[i])) !=
                cp1251::FoldByte(static_cast<unsigned char>(b[i]))) {
                return false;
            }
        }
        return true;
    }

    // A '[' first and a ']' after it; a line with no ']' is a key line.
    static bool IsHeader(const std::string& text) {
        const std::string t = Trim(text);
        return !t.empty() && t[0] == '[' && t.find(']', 1) != std::string::npos;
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
        return {Trim(text.substr(0, eq)), ReadForm(text.substr(eq + 1))};
    }

    std::optional<std::size_t> FindSection(const std::string& name) const {
        if (name.empty()) return kPreamble;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (IsHeader(lines_[i].text) && Same(HeaderName(lines_[i].text), name)) return i;
        }
        return std::nullopt;
    }

    void WriteInSection(std::size_t header, const std::string& key, const std::string& value) {
        std::size_t last = header;
        for (std::size_t i = header + 1; i < lines_.size() && !IsHeader(lines_[i].text); ++i) {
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

    std::vector<Line> lines_;
    std::string newEnding_;
};
