#include "cli/FieldInput.h"

#include <algorithm>
#include <cctype>

#include "cli/CliError.h"
#include "config/Conversions.h"
#include "config/FieldCaptions.h"
#include "config/ModemDefaults.h"
#include "config/ModemEntry.h"
#include "config/SaveRefusal.h"
#include "ini/Utf8.h"

namespace {

constexpr int kConnectTimeMax = 255;
constexpr int kCountMax = 999;
constexpr int kPortMax = 32;

bool SameKey(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string Quoted(std::string_view value) { return "«" + utf8::Printable(value) + "»"; }

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

// A number as the spin edits read it, within 0..max.
std::optional<std::string> NumberProblem(std::string_view value, int max) {
    const std::optional<int> number = TryStrToInt(value);
    if (number && *number >= 0 && *number <= max) return std::nullopt;
    return Quoted(value) + " — не целое число от 0 до " + std::to_string(max);
}

// The port names the channel section by its text, so only the plain digits the
// window writes name the port's own section.
std::optional<std::string> PortProblem(std::string_view value) {
    const bool digits = !value.empty() && value.size() <= 2 && value[0] != '0' &&
                        std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; });
    if (digits && std::stoi(std::string(value)) <= kPortMax) return std::nullopt;
    return Quoted(value) + " — не номер порта от 1 до " + std::to_string(kPortMax);
}

std::optional<std::string> ChoiceProblem(std::string_view value, const std::vector<std::string>& items) {
    if (FindItemText(items, value) >= 0) return std::nullopt;
    return Quoted(value) + " — не одно из значений " + Joined(items);
}

std::optional<std::string> SwitchProblem(std::string_view value) {
    if (value == "0" || value == "1") return std::nullopt;
    return Quoted(value) + " — не 0 и не 1";
}

}  // namespace

std::string KeyOfField(int field) {
    return field == kNameField ? std::string("Name") : std::string(kModemFieldNames[static_cast<std::size_t>(field)]);
}

std::optional<int> FieldOfKey(std::string_view key) {
    if (SameKey(key, "Name")) return kNameField;
    for (int field = 0; field < kModemFieldCount; ++field) {
        if (SameKey(key, kModemFieldNames[static_cast<std::size_t>(field)])) return field;
    }
    return std::nullopt;
}

std::vector<Assignment> ParseAssignments(const std::vector<std::string>& operands) {
    std::vector<Assignment> assignments;
    for (const std::string& operand : operands) {
        const std::size_t equals = operand.find('=');
        if (equals == std::string::npos) throw CliError(Exit::Usage, "Ожидалось КЛЮЧ=ЗНАЧЕНИЕ: " + operand);
        const std::string key = operand.substr(0, equals);
        const std::optional<int> field = FieldOfKey(key);
        if (!field) throw CliError(Exit::Usage, "Неизвестный ключ " + key);
        if (std::ranges::find(assignments, *field, &Assignment::field) != assignments.end()) {
            throw CliError(Exit::Usage, "Ключ " + KeyOfField(*field) + " указан дважды");
        }
        assignments.push_back({*field, operand.substr(equals + 1)});
    }
    return assignments;
}

std::optional<std::string> ValueProblem(int field, std::string_view value) {
    switch (field) {
        case fPort: return PortProblem(value);
        case fBaud: return ChoiceProblem(value, kBaudTexts);
        case fMode: return ChoiceProblem(value, kModeTexts);
        case fConnectTime: return NumberProblem(value, kConnectTimeMax);
        case fRingCount:
        case fCheckLineTime: return NumberProblem(value, kCountMax);
        case fLockDTE:
        case fCheckDCD:
        case fHwFlowCtrl: return SwitchProblem(value);
        default: return std::nullopt;
    }
}

std::string StoredValue(int field, std::string value) {
    const std::vector<std::string>* items = field == fBaud ? &kBaudTexts : field == fMode ? &kModeTexts : nullptr;
    if (!items) return value;
    const int item = FindItemText(*items, value);
    return item >= 0 ? (*items)[static_cast<std::size_t>(item)] : value;
}

std::string FieldOfModem(int field, const std::string& modemName) {
    return "Поле «" + std::string(FieldCaption(field)) + "» модема \"" + utf8::Printable(modemName) + "\"";
}
