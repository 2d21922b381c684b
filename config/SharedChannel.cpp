/*
 * Groups the list's entries by the channel section their port leads to and keeps the groups of two
 * or more.
 */
#include "config/SharedChannel.h"

#include <unordered_map>

#include "config/ServerFiles.h"
#include "ini/Cp1251.h"
#include "ini/IniSyntax.h"

namespace {

// The channel section as the files compare section names: blanks at the ends
// dropped, letter case aside.
std::string ChannelKey(const ModemEntry& entry) {
    const std::string section(ini_syntax::Trim(ChannelSectionName(entry[fPort])));
    return cp1251::FoldedOrAsIs(section);
}

}  // namespace

std::vector<SharedChannel> FindSharedChannels(const ModemList& list) {
    std::vector<SharedChannel> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (int pos = 0; pos < list.Count(); ++pos) {
        // The map holds each group's index in `groups`; a key seen before keeps its index, and the
        // new one is ignored.
        const auto [at, added] = groupOf.try_emplace(ChannelKey(list.At(pos)), groups.size());
        if (added) groups.emplace_back();
        SharedChannel& group = groups[at->second];
        group.positions.push_back(pos);
        group.port = list.At(pos)[fPort];
    }
    // Done last, since removing a group earlier would shift the indexes the map holds.
    std::erase_if(groups, [](const SharedChannel& group) { return group.positions.size() < 2; });
    return groups;
}
