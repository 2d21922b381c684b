// Random file bytes and a random run of reads, walks for a key, writes, flushes
// and reopenings of one INI file, checked against IniModel after every step.
// Besides no crash, no hang and no sanitizer report: every read gives what the
// rules say; a write reads back as its value's read form at once and after a
// flush; a flush puts exactly the model's bytes on disk, so every line that no
// write touched is byte-identical; and every section written is among the file's
// sections afterwards.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "IniModel.h"
#include "ini/Cp1251.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

const std::string kDefault = "\n<default>\n";  // no line holds a line break

[[noreturn]] void Broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
    std::abort();
}

// ORVEK_FUZZ_TRACE=1 prints every step, to follow a crashing input.
bool Tracing() {
    static const bool on = std::getenv("ORVEK_FUZZ_TRACE") != nullptr;
    return on;
}

std::string Shown(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && c != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

void Trace(const std::string& what) {
    if (Tracing()) std::fprintf(stderr, "%s\n", what.c_str());
}

void Require(bool holds, const char* what, const std::string& detail = {}) {
    if (!holds) Broken(what, detail);
}

const fs::path& ScratchFile() {
    static const fs::path file = [] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/orvek-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) Broken("mkdtemp");
        return fs::path(pattern) / "fuzz.ini";
    }();
    // libFuzzer ends a timed run with exit(); a crash keeps the folder for a look.
    static const bool cleanup = [] {
        return std::atexit([] {
                   std::error_code ec;
                   fs::remove_all(ScratchFile().parent_path(), ec);
               }) == 0;
    }();
    (void)cleanup;
    return file;
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "writing the input file");
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// clang-format off
const std::vector<std::string> kNames = {
    "Channels\\Com1", "channels\\com1", "Modem", "Модем 1", "МОДЕМ 1", "Ё", "ё", "[a", "a]", "a] b", "",
    " a ", "\"q\"", "x=y", ";k", "Port", "RingCount", "k", "K", "\t", "\xc2\x98"};
// clang-format on
const std::vector<std::string> kValues = {"",    "1", " spaced ", "\"q\"",  "\"",   "[x]",
                                          "a=b", "ж", "Ё ё",      "AT&F^M", "\"\"", " \"x\" "};

std::string Pick(FuzzedDataProvider& in, const std::vector<std::string>& pool) {
    return pool[in.ConsumeIntegralInRange<std::size_t>(0, pool.size() - 1)];
}

// A name or value: one the file holds (a section's name, perhaps in other case or
// with blanks), one from a pool of the syntax's own characters, or raw bytes.
std::string Text(FuzzedDataProvider& in, const IniModel& view, const std::vector<std::string>& pool) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            const std::vector<std::string> sections = view.Sections();
            if (sections.empty()) return Pick(in, pool);
            std::string name = cp1251::Decode(sections[in.ConsumeIntegralInRange<std::size_t>(0, sections.size() - 1)]);
            if (in.ConsumeBool()) name = " " + name + "\t";
            return name;
        }
        case 1: return Pick(in, pool);
        default: return in.ConsumeRandomLengthString(24);
    }
}

// A file that opens with a byte-order mark (UTF-16, or UTF-8 with its mark) is never
// written.
bool OpensWithAMark(const std::string& bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF");
}

// Flushes as the rules say: a refusal (and no change on disk) exactly when bytes
// would change in a file that opens with a byte-order mark; otherwise the model's
// bytes on disk.
bool Flush(IniFile& ini, const fs::path& file, const IniModel& view, const IniModel& disk) {
    bool refused = false;
    try {
        ini.UpdateFile();
    } catch (const IniError&) {
        refused = true;
    }
    const std::string before = disk.Bytes();
    const bool mustRefuse = OpensWithAMark(before) && view.Bytes() != before;
    Require(refused == mustRefuse, refused ? "flush refused" : "flush not refused");
    Require(ReadAll(file) == (refused ? before : view.Bytes()), "bytes on disk after a flush", Shown(ReadAll(file)));
    return !refused;
}

bool Breaks(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// The write as the file will hold it, or none when the layer must refuse it.
struct Prepared {
    std::string section, key, value;
};

std::optional<Prepared> Prepare(const std::string& section, const std::string& key, const std::string& value) {
    if (Breaks(section) || Breaks(key) || Breaks(value)) return std::nullopt;
    const auto s = cp1251::Encode(IniModel::Trim(section));
    const auto k = cp1251::Encode(IniModel::Trim(key));
    const auto v = cp1251::Encode(value);
    if (!s || !k || !v) return std::nullopt;
    if (s->empty()) return std::nullopt;  // "" is the lines above the first header
    if (k->find('=') != std::string::npos || (!k->empty() && k->front() == '[')) return std::nullopt;
    return Prepared{*s, *k, *v};
}

std::string Expected(const IniModel& view, const std::string& section, const std::string& key) {
    const auto s = cp1251::Encode(IniModel::Trim(section));
    const auto k = cp1251::Encode(IniModel::Trim(key));
    if (!s || !k) return kDefault;
    const std::optional<std::string> value = view.Read(*s, *k);
    return value ? cp1251::Decode(*value) : kDefault;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (cp1251::FoldByte(static_cast<unsigned char>(a[i])) != cp1251::FoldByte(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool HasSection(const IniModel& model, const std::string& name) {
    for (const std::string& section : model.Sections()) {
        if (SameName(section, name)) return true;
    }
    return false;
}

void CheckSections(const IniFile& ini, const IniModel& view) {
    std::vector<std::string> names;
    for (const std::string& name : ini.ReadSections()) names.push_back(cp1251::Encode(name).value_or("<no form>"));
    if (names == view.Sections()) return;
    std::string detail;
    for (const std::string& name : names) detail += "[" + name + "]";
    detail += " but the rules give ";
    for (const std::string& name : view.Sections()) detail += "[" + name + "]";
    Broken("section list", detail);
}

// The walk for one key: what the model reads for the key in the first section of
// each listed name, where it reads a value.
void CheckWalk(const IniFile& ini, const IniModel& view, const std::string& key) {
    std::vector<std::string> expected;
    const auto k = cp1251::Encode(IniModel::Trim(key));
    std::vector<std::string> seen;
    for (const std::string& name : k ? view.Sections() : std::vector<std::string>()) {
        bool repeat = false;
        for (const std::string& s : seen) repeat = repeat || SameName(s, name);
        seen.push_back(name);
        const std::optional<std::string> value = view.Read(name, *k);
        if (!repeat && value) expected.push_back("[" + name + "]" + *value);
    }
    std::vector<std::string> found;
    for (const IniFile::SectionValue& f : ini.ReadSectionsWithKey(key)) {
        found.push_back("[" + cp1251::Encode(f.section).value_or("<no form>") + "]" +
                        cp1251::Encode(f.value).value_or("<no form>"));
    }
    if (found == expected) return;
    std::string detail;
    for (const std::string& f : found) detail += Shown(f) + " ";
    detail += "but the rules give ";
    for (const std::string& e : expected) detail += Shown(e) + " ";
    Broken("walk for a key", detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const fs::path& file = ScratchFile();
    const std::string bytes = in.ConsumeRandomLengthString(16384);
    WriteAll(file, bytes);
    Trace("file: " + Shown(bytes));
    IniModel disk(bytes);
    IniModel view = disk;
    std::optional<IniFile> ini(std::in_place, file);
    std::vector<std::string> flushedSections;
    std::vector<std::string> pendingSections;

    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
                Trace("sections");
                CheckSections(*ini, view);
                break;
            case 1: {
                const std::string section = Text(in, view, kNames);
                const std::string key = Text(in, view, kNames);
                Trace("read [" + Shown(section) + "] " + Shown(key));
                Require(ini->ReadString(section, key, kDefault) == Expected(view, section, key), "read",
                        section + "/" + key);
                break;
            }
            case 2: {
                const std::string section = Text(in, view, kNames);
                const std::string key = Text(in, view, kNames);
                const std::string value = Text(in, view, kValues);
                const std::optional<Prepared> w = Prepare(section, key, value);
                Trace("write [" + Shown(section) + "] " + Shown(key) + " = " + Shown(value));
                bool refused = false;
                try {
                    ini->WriteString(section, key, value);
                } catch (const IniError&) {
                    refused = true;
                }
                Require(refused == !w, refused ? "write refused" : "write not refused", section + "/" + key);
                if (!w) break;
                view.Write(w->section, w->key, w->value);
                pendingSections.push_back(w->section);
                Require(ini->ReadString(section, key, kDefault) == cp1251::Decode(IniModel::ReadForm(w->value)),
                        "a write reads back as its value's read form");
                break;
            }
            case 3: {
                Trace("flush");
                if (!Flush(*ini, file, view, disk)) break;
                disk = view;
                flushedSections.insert(flushedSections.end(), pendingSections.begin(), pendingSections.end());
                pendingSections.clear();
                for (const std::string& s : flushedSections) Require(HasSection(disk, s), "written section listed", s);
                CheckSections(IniFile(file), disk);
                break;
            }
            case 5: {
                const std::string key = Text(in, view, kNames);
                Trace("walk " + Shown(key));
                CheckWalk(*ini, view, key);
                break;
            }
            default:
                // A new object sees the disk, holding it to what the old one saw; the
                // old one's pending writes go with it.
                Trace("reopen");
                SeenSections seen = ini->Seen();  // emplace ends the old object first
                ini.emplace(file, std::move(seen));
                view = disk;
                pendingSections.clear();
                break;
        }
    }
    Flush(*ini, file, view, disk);
    return 0;
}
