#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "config/FolderHolder.h"
#include "config/SharedChannel.h"

class ModemList;

// The sentences the window and the command line both say, in UTF-8: one wording
// for each thing the user is told, whichever front end tells it.
class NoticeWording {
public:
    // A folder without both server files.
    static std::string NotServerFolder();
    // "Папка … уже открыта программой … (процесс …) на компьютере …."; `folder` as
    // the system spells it.
    static std::string FolderHeld(std::string_view folder, const FolderHolder& holder);
    // Entries on one port: which of them the channel will name after the save.
    static std::string SharedChannelSentence(const ModemList& list, const SharedChannel& shared);
    // The same with the entries' names as given, in list order (the window shortens
    // long ones so that its box keeps the sentence whole).
    static std::string SharedChannelSentence(const std::vector<std::string>& names, std::string_view port);
    // The add limit, `ports` being how many ports there are to add modems on.
    static std::string PortLimit(int ports);
    // "Сохранено: 3 модема", the noun agreeing with the number.
    static std::string Saved(int count);
    static std::string NotSaved();
    // "модем", "модема" or "модемов", as Russian counts.
    static std::string ModemNoun(int count);
};
