#include "config/ModemSaveCheck.h"

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "config/Cp1251.h"
#include "config/IniError.h"
#include "config/IniSyntax.h"
#include "config/Utf8.h"
#include "config/ModemEntry.h"

namespace {

// The captions of the form's fields, by which the user finds them.
constexpr std::array<std::string_view, kModemFieldCount> kFieldCaptions = {
    "Порт",
    "Скорость",
    "Строка иницилизации",
    "Отключение от линии",
    "Режим выделенной линии",
    "Ожидание гудка перед набором номера",
    "Префикс",
    "Суффикс",
    "Ответ на вызов",
    "Проверка гудка",
    "Время установки соединения",
    "Фиксированная скорость",
    "Контроль несущей (DCD)",
    "Контроль передачи",
    "Тип линии",
    "Режим работы линии",
    "Число звонков до снятия трубки",
    "Время проверки гудка"};

// The text as a one-line message can show it: line breaks and control characters
// spelled out, bytes that are not UTF-8 as '?'.
std::string Printable(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::optional<char32_t> c = utf8::Next(text, pos);
        if (!c) {
            out += '?';
            ++pos;
        } else if (*c == U'\r') {
            out += "\\r";
        } else if (*c == U'\n') {
            out += "\\n";
        } else if (*c == U'\t') {
            out += "\\t";
        } else if (*c < 0x20) {
            out += "\\x";
            out += "0123456789ABCDEF"[*c >> 4];
            out += "0123456789ABCDEF"[*c & 15];
        } else {
            utf8::Append(out, *c);
        }
    }
    return out;
}

// Why the text has no place on one line of a Windows-1251 file, or none.
std::optional<std::string> EncodingProblem(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const std::optional<char32_t> c = utf8::Next(text, pos);
        if (!c) return "текст содержит байты, которые не являются текстом UTF-8";
        if (*c == U'\r' || *c == U'\n' || *c == U'\0') return "перевод строки и символ NUL в файле настроек недопустимы";
        const std::string_view character = text.substr(start, pos - start);
        if (!cp1251::HasForm(character)) return "символа «" + std::string(character) + "» нет в кодировке Windows-1251";
    }
    return std::nullopt;
}

// Why a value would read back as another text, or none. Reading trims blanks and
// takes off a pair of surrounding quotes, for the server as for us; the layer's own
// reading of a line "key=value" says what comes back.
std::optional<std::string> ValueProblem(std::string_view value) {
    if (std::optional<std::string> problem = EncodingProblem(value)) return problem;
    if (ini_syntax::Trim(value).size() != value.size()) {
        return "пробелы и табуляции в начале и в конце при чтении отбрасываются";
    }
    const std::string line = "k=" + std::string(value);
    if (ini_syntax::SplitEntry(line).value != value) return "кавычки вокруг значения при чтении отбрасываются";
    return std::nullopt;
}

// The name as section names compare: in the code page, every letter small.
std::string Folded(std::string_view name) { return cp1251::FoldedName(name).value_or(std::string(name)); }

// Names by their folded form, the first of each kept, so that a name differing
// from another only in letter case is found at once among many.
class CaseIndex {
public:
    explicit CaseIndex(const std::vector<std::string>& names) {
        for (const std::string& name : names) first_.try_emplace(Folded(name), &name);
    }
    // A name that differs from `name` only in letter case: the file would hold one
    // section for both, spelled the other way, and the load binds by exact spelling.
    const std::string* TwinOf(const std::string& name) const {
        const auto found = first_.find(Folded(name));
        return found != first_.end() && *found->second != name ? found->second : nullptr;
    }

private:
    std::unordered_map<std::string, const std::string*> first_;
};

// The name is a section name in the modem file and the value of Modem in the
// channel file; the load binds the two by exact spelling.
std::optional<std::string> NameProblem(const std::string& name, const CaseIndex& listed, const CaseIndex& modemSections) {
    if (name.empty()) return "название не может быть пустым";
    if (std::optional<std::string> problem = ValueProblem(name)) return problem;
    if (const std::string* twin = modemSections.TwinOf(name)) {
        return "в файле модемов уже есть раздел «" + *twin +
               "», а названия, которые различаются только регистром букв, — это один раздел";
    }
    if (const std::string* twin = listed.TwinOf(name)) {
        return "в списке есть модем «" + *twin +
               "», а названия, которые различаются только регистром букв, — это один раздел";
    }
    return std::nullopt;
}

[[noreturn]] void RefuseName(const std::string& name, const std::string& reason) {
    throw IniError("Название модема \"" + Printable(name) + "\" нельзя сохранить: " + reason);
}

[[noreturn]] void RefuseField(const std::string& name, int field, const std::string& reason) {
    throw IniError("Поле «" + std::string(kFieldCaptions[static_cast<std::size_t>(field)]) + "» модема \"" +
                   Printable(name) + "\" нельзя сохранить: " + reason);
}

}  // namespace

void CheckModemsSavable(const ModemList& list, const std::vector<std::string>& modemSections) {
    std::vector<std::string> names;
    for (const ModemEntry& entry : list) names.push_back(entry.name);
    const CaseIndex listed(names);
    const CaseIndex sections(modemSections);
    for (const ModemEntry& entry : list) {
        if (std::optional<std::string> problem = NameProblem(entry.name, listed, sections)) {
            RefuseName(entry.name, *problem);
        }
        for (int field = 0; field < kModemFieldCount; ++field) {
            if (std::optional<std::string> problem = ValueProblem(entry[field])) RefuseField(entry.name, field, *problem);
        }
    }
}
