/*
 * Prepares the small server folder for the save tests and puts the outcome of a save into text
 * they can compare. LoadAndEdit needs the folder written first, and the snapshot it fills is the
 * one to hand to SaveMessage. Edited builds the same list by hand, without reading a file, so that
 * it can serve as the expected value.
 */
#include "SmallServer.h"

#include <stdexcept>

#include "ScratchFolder.h"
#include "config/ModemConfig.h"
#include "config/SaveRefusal.h"
#include "ini/IniError.h"

namespace small_server {

void WriteWithChannelFileLinkedTo(const std::filesystem::path& folder, const std::filesystem::path& target) {
    WriteTo(folder);
    // The move comes first because the link takes over the name it frees; rename needs both paths
    // on one file system.
    std::filesystem::rename(folder / kChannelFileName, target);
    std::filesystem::create_symlink(target, folder / kChannelFileName);
}

ModemList LoadAndEdit(const std::filesystem::path& folder, FolderSnapshot& seen, const std::string& cmdInit) {
    ModemList list;
    seen = LoadModems(list, folder);
    // The edits below go to entry 0, so any other count stops the test here.
    if (list.Count() != 1) throw std::logic_error("the small server shows one modem");
    list.SetField(0, fCmdInit, cmdInit);
    list.SetField(0, fRingCount, std::to_string(kEditedRingCount));
    return list;
}

ModemList Edited(const std::string& cmdInit) {
    ModemList list;
    ModemEntry entry;
    entry.name = "Модем 1";
    // Values stand in field order; cmdInit and the ring count are the two that LoadAndEdit sets.
    entry.fields = {"1",
                    "115200",
                    cmdInit,
                    "ATH^M",
                    "AT&L1^M",
                    "ATX1^M",
                    "ATDP",
                    "^M",
                    "ATA^M",
                    "ATDP1^M",
                    "60",
                    "1",
                    "1",
                    "0",
                    "Dialup",
                    "Server",
                    std::to_string(kEditedRingCount),
                    "0"};
    list.Append(entry);
    list.Select(0);
    return list;
}

}  // namespace small_server

std::string SaveMessage(ModemList& list, const std::filesystem::path& folder, FolderSnapshot& seen) {
    try {
        // Only an IniError becomes text; any other exception reaches the test.
        SaveModems(list, folder, seen);
    } catch (const IniError& error) {
        return error.what();
    }
    return "";
}

std::string RefusalFacts(int entry, int field, RefusalReason reason, const std::string& subject, int otherEntry) {
    return SaveRefusal(entry, field, reason, subject, otherEntry).what();
}

std::string UnableToWrite(const std::filesystem::path& file) { return "Unable to write to " + file.string(); }
