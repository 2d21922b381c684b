// Random lists as an administrator makes them by hand: names that repeat, in other
// letter case, or with blanks; modems sharing ports; values with blanks and quotes.
// Every save either is refused, writing nothing, or loses nothing: the next load
// shows every entry that kept its channel, field for field, and a save of that
// changes no byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"
#include "config/ModemDefaults.h"
#include "ini/Cp1251.h"

namespace {

const char* const kModems = "[Old]\r\nPort=7\r\n[Modem 2]\r\nPort=8\r\nCmdInit=ATZ^M\r\n";
const char* const kChannels = "[Server]\r\nName=Orvek\r\n";

const std::vector<std::string> kNames = {"Модем 1", "модем 1", "Modem 2", "MODEM 2", "Линия Ё", "линия ё",
                                         "A",       "\"Кв\"",  "'B'",     " C",      "D ",      "old"};
const std::vector<std::string> kValues = {"ATZ^M", "ATDT ", " ATDP", "\"AT\"",   "'x'", "\"",
                                          "",      "  ",    "AT DT", "\"a\"b\"", "Ж ",  "\t1\t"};
const std::vector<std::string> kPorts = {"1", "2", "3"};

int Rounds() {
    const char* text = std::getenv("ORVEK_LIST_ROUNDS");
    return text ? std::max(1, std::atoi(text)) : 400;
}

std::string Folded(const std::string& name) { return cp1251::FoldedName(name).value_or(name); }

template <class T>
const T& Pick(std::mt19937& random, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

ModemList RandomList(std::mt19937& random) {
    ModemList list;
    const int count = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < count; ++i) {
        ModemEntry entry = NewModemEntry(1, {1});
        entry.name = Pick(random, kNames);
        entry[fPort] = Pick(random, kPorts);
        for (int field : {fCmdInit, fCmdDialPrefix, fLine, fMode}) entry[field] = Pick(random, kValues);
        list.Append(entry);
    }
    return list;
}

// Whether the save must refuse the list, judged here from the names alone: two
// names that are one section, a blank at either end, or a name differing only in
// case from a section the modem file holds.
bool MustRefuse(const ModemList& list) {
    std::unordered_set<std::string> seen;
    for (const ModemEntry& entry : list) {
        const std::string& name = entry.name;
        if (name.front() == ' ' || name.back() == ' ') return true;
        if (!seen.insert(Folded(name)).second) return true;
        for (const char* section : {"Old", "Modem 2"}) {
            if (Folded(name) == Folded(section) && name != section) return true;
        }
    }
    return false;
}

// The entries the next load must show: each that no later entry displaced from its
// channel, sorted by name (the load gives them in modem-file order).
std::vector<ModemEntry> Kept(const ModemList& list) {
    std::vector<ModemEntry> kept;
    for (int pos = 0; pos < list.Count(); ++pos) {
        bool displaced = false;
        for (int later = pos + 1; later < list.Count(); ++later)
            displaced |= list.At(later)[fPort] == list.At(pos)[fPort];
        if (!displaced) kept.push_back(list.At(pos));
    }
    std::sort(kept.begin(), kept.end(), [](const ModemEntry& a, const ModemEntry& b) { return a.name < b.name; });
    return kept;
}

TEST(RandomLists, AreRefusedWholeOrLoseNothing) {
    // ORVEK_LIST_SEED repeats a run that failed.
    const char* seedText = std::getenv("ORVEK_LIST_SEED");
    const unsigned seed =
        seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    std::mt19937 random(seed);
    const int rounds = Rounds();
    int refused = 0;
    int saved = 0;
    int lost = 0;
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        ScratchFolder folder;
        WriteBytes(folder / kModemFileName, kModems);
        WriteBytes(folder / kChannelFileName, kChannels);
        ModemList list = RandomList(random);

        FolderSnapshot none;
        const std::string message = SaveMessage(list, folder.Path(), none);

        EXPECT_EQ(!message.empty(), MustRefuse(list)) << message;
        if (!message.empty()) {
            ++refused;
            EXPECT_EQ(ReadBytes(folder / kModemFileName), kModems);
            EXPECT_EQ(ReadBytes(folder / kChannelFileName), kChannels);
            continue;
        }
        ++saved;
        ModemList loaded;
        FolderSnapshot seen = LoadModems(loaded, folder.Path());
        std::vector<ModemEntry> shown(loaded.begin(), loaded.end());
        std::sort(shown.begin(), shown.end(), [](const ModemEntry& a, const ModemEntry& b) { return a.name < b.name; });
        const std::vector<ModemEntry> kept = Kept(list);
        for (const ModemEntry& entry : kept) lost += std::find(shown.begin(), shown.end(), entry) == shown.end();
        EXPECT_EQ(shown, kept);
        const auto modems = ReadBytes(folder / kModemFileName);
        const auto channels = ReadBytes(folder / kChannelFileName);
        EXPECT_EQ(SaveMessage(loaded, folder.Path(), seen), "");
        EXPECT_EQ(ReadBytes(folder / kModemFileName), modems);
        EXPECT_EQ(ReadBytes(folder / kChannelFileName), channels);
    }
    EXPECT_EQ(lost, 0);
    std::cout << "random lists: " << rounds << " rounds (seed " << seed << "), " << saved << " saved, " << refused
              << " refused, " << lost << " entries lost\n";
}

}  // namespace
