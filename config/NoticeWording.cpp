/*
 * Builds the Russian sentences about folders, shared channels, the port limit and saving, from
 * plain values and without keeping any state. The list form of the shared channel sentence only
 * looks up the names and hands them to the other form, which does the wording.
 */
#include "config/NoticeWording.h"

#include <cstdlib>

#include "config/ModemList.h"

namespace {

std::string OrUnknown(const std::string& text) { return text.empty() ? std::string("неизвестно") : text; }

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

std::string NoticeWording::NotServerFolder() { return "Данная папка не является папкой программы OrvekWin 2000"; }

// A process number of 0 counts as not known: it becomes an empty text, which OrUnknown replaces
// just as it does an empty program or machine name.
std::string NoticeWording::FolderHeld(std::string_view folder, const FolderHolder& holder) {
    return "Папка \"" + std::string(folder) + "\" уже открыта программой " + OrUnknown(holder.program) + " (процесс " +
           OrUnknown(holder.process ? std::to_string(holder.process) : std::string()) + ") на компьютере " +
           OrUnknown(holder.machine) + ".";
}

std::string NoticeWording::SharedChannelSentence(const ModemList& list, const SharedChannel& shared) {
    std::vector<std::string> names;
    for (int pos : shared.positions) names.push_back(list.Name(pos));
    return SharedChannelSentence(names, shared.port);
}

std::string NoticeWording::SharedChannelSentence(const std::vector<std::string>& names, std::string_view port) {
    std::string others;
    // Stops before the last name, which the sentence gives separately after "и": for A, B and C
    // `others` becomes "A", "B". Written as i + 1 so that an empty list does not wrap the unsigned
    // size.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        if (i > 0) others += ", ";
        others += Quoted(names[i]);
    }
    // Needs at least one name. The last in list order is the one the channel goes to.
    const std::string last = Quoted(names.back());
    const std::string com = "Com" + std::string(port);
    return "Модемы " + others + " и " + last + " используют один порт " + com + ": после сохранения канал " + com +
           " будет назначен модему " + last + ".";
}

std::string NoticeWording::PortLimit(int ports) {
    return "Извините, но вы имеете только " + std::to_string(ports) + " COM-порта";
}

std::string NoticeWording::Saved(int count) { return "Сохранено: " + std::to_string(count) + " " + ModemNoun(count); }

std::string NoticeWording::NotSaved() { return "Настройки не сохранены"; }

// One for 1, 21, 101; a few for 2-4, 22-24; many for 0, 5-20, 25-30, 111-114.
std::string NoticeWording::ModemNoun(int count) {
    const int n = std::abs(count);
    const int lastTwo = n % 100;
    const int last = n % 10;
    // Has to come before the tests of the last digit: 112 ends in 2 and would otherwise get
    // "модема".
    if (lastTwo >= 11 && lastTwo <= 14) return "модемов";
    if (last == 1) return "модем";
    if (last >= 2 && last <= 4) return "модема";
    return "модемов";
}
