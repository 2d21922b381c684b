#include "cli/ChangeReport.h"

#include <algorithm>

#include "cli/ModemJson.h"
#include "config/ModemEntry.h"
#include "config/NoticeWording.h"
#include "ini/Utf8.h"

namespace {

std::string Quoted(const std::string& text) {
    std::string quoted(1, '"');
    quoted += utf8::Printable(text);
    return quoted += '"';
}

void PrintText(std::ostream& out, const ModemChange& modem) {
    if (modem.added) {
        out << "Добавлен модем " << Quoted(modem.name) << " на порт Com" << modem.fields.at(fPort).after << "\n";
        return;
    }
    for (const FieldChange& field : modem.fields) {
        out << "Модем " << Quoted(modem.name) << ": " << KeyOfField(field.field) << " " << Quoted(field.before) << " → "
            << Quoted(field.after) << "\n";
    }
}

Json ChangeJson(const ModemChange& modem) {
    Json changes = Json::array();
    for (const FieldChange& field : modem.fields) {
        changes.push_back({{"key", KeyOfField(field.field)}, {"old", field.before}, {"new", field.after}});
    }
    return {{"Name", modem.name}, {"added", modem.added}, {"changes", changes}};
}

}  // namespace

bool ChangeReport::Changed() const { return std::ranges::any_of(modems, &ModemChange::Changed); }

void ChangeReport::Print(std::ostream& out, bool json) const {
    if (json) {
        Json changed = Json::array();
        for (const ModemChange& modem : modems) {
            if (modem.Changed()) changed.push_back(ChangeJson(modem));
        }
        out << JsonText({{"changed", Changed()}, {"saved", saved}, {"modems", changed}});
        return;
    }
    if (!Changed()) {
        out << "Без изменений: всё уже так, как задано; файлы не тронуты\n";
        return;
    }
    for (const ModemChange& modem : modems) PrintText(out, modem);
    if (dryRun) out << "Пробный прогон (--dry-run): ничего не записано\n";
    if (saved) out << NoticeWording::Saved(savedCount) << "\n";
}
