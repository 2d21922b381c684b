/*
 * Converts modems to JSON for output and reads an import file back into ModemUpdate records. Both
 * directions take their keys from the FieldInput functions, so exported keys are the ones import
 * looks up. Reading stops at the first fault: BadImport throws with the place and the reason, and
 * no partial result is returned. Only the shape and the keys are checked here, not whether a field
 * can hold its value.
 */
#include "cli/ModemJson.h"

#include "cli/CliError.h"
#include "config/SaveRefusal.h"

namespace {

// noreturn lets ValueText end on this call without a return statement.
[[noreturn]] void BadImport(const std::string& where, const std::string& what) {
    throw CliError(Exit::Usage, "Файл импорта, " + where + ": " + what);
}

std::string ValueText(const Json& value, const std::string& where) {
    if (value.is_string()) return value.get<std::string>();
    // The number 9600 becomes "9600"; fractions, booleans, null and nested values fall through to
    // the error.
    if (value.is_number_integer()) return value.dump();
    BadImport(where, "значение должно быть строкой");
}

ModemUpdate UpdateOf(const Json& object, const std::string& where) {
    if (!object.is_object()) BadImport(where, "ожидался объект с ключом \"Name\"");
    ModemUpdate update;
    bool named = false;
    for (const auto& [key, value] : object.items()) {
        const std::optional<int> field = FieldOfKey(key);
        if (!field) BadImport(where, "неизвестный ключ " + key);
        std::string text = ValueText(value, where + ", " + key);
        if (*field == kNameField) {
            update.name = std::move(text);
            named = true;
        } else {
            update.values.push_back({*field, std::move(text)});
        }
    }
    // Tested after the loop because "Name" may stand anywhere in the object. The flag records that
    // the key was there, so an empty name passes this test.
    if (!named) BadImport(where, "нет ключа \"Name\"");
    return update;
}

}  // namespace

Json ModemJson(const ModemEntry& entry) {
    Json object;
    object["Name"] = entry.name;
    for (int field = 0; field < kModemFieldCount; ++field) object[KeyOfField(field)] = entry[field];
    return object;
}

Json ModemsJson(const ModemList& list) {
    Json array = Json::array();
    for (const ModemEntry& entry : list) array.push_back(ModemJson(entry));
    return array;
}

// By default dump throws on bytes that are not UTF-8; the replace handler keeps the output going.
std::string JsonText(const Json& json) { return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; }

std::vector<ModemUpdate> ParseImport(std::string_view text) {
    Json parsed;
    try {
        parsed = Json::parse(text);
    } catch (const Json::parse_error& error) {
        BadImport("разбор JSON", error.what());
    }
    if (!parsed.is_array()) BadImport("начало", "ожидался массив модемов, как его пишет export");
    std::vector<ModemUpdate> updates;
    for (std::size_t i = 0; i < parsed.size(); ++i)
        updates.push_back(UpdateOf(parsed[i], "модем " + std::to_string(i + 1)));
    return updates;
}
