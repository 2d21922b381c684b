#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/FolderSnapshot.h"
#include "config/ModemList.h"
#include "config/ServerFiles.h"
#include "config/SharedChannel.h"

// The sections of the folder's modem file, in file order.
std::vector<std::string> ModemSectionNames(const std::filesystem::path& folder);

// Appends every modem that a channel section of the folder's channel file names,
// in modem-file order; selects position 0 when the list is not empty. A modem's
// line settings come from the channel section of its own port when that section
// names it, otherwise from the first section in file order that does. Throws
// IniError, leaving the list as it was, when a file exists but cannot be read or is
// in an encoding the save does not write; a missing file has no sections.
// Returns what it found in the two files, for the saves into the folder.
FolderSnapshot LoadModems(ModemList& list, const std::filesystem::path& folder);

// Asked before a save writes anything when entries share a channel; false cancels.
using SharedChannelQuestion = std::function<bool(const std::vector<SharedChannel>&)>;

// Writes every entry, in list order, into both files, flushing each file after each
// entry; removes nothing. A key that already reads as the entry's value is left
// alone. Checks every entry first (CheckModemsSavable, which throws SaveRefusal)
// and that both files can be written, then asks `confirmShared`, when given, about entries that share a
// channel; a refusal or a "no" writes nothing, and the latter returns false.
// The list's selection is the window's: a save leaves it alone.
// Holds the files to `seen` (the last load's or save's into the folder; an empty one
// takes the files as they are) and leaves in it what this save found and wrote.
// Throws IniError when a write is refused, SectionsGone (an IniError) when a file
// lacks a section in `seen` and is not being written. A refusal that can be
// foreseen (a file that cannot be read or replaced, a link planted by another
// user, a section gone) comes before anything is written; when one comes later,
// the entries before the failing one are on disk.
bool SaveModems(const ModemList& list, const std::filesystem::path& folder, FolderSnapshot& seen,
                const SharedChannelQuestion& confirmShared = {});

// The first of the folder's two files that is, or goes through, a link that another
// user made to a file that user does not own: a save would refuse to write through
// it. Empty when neither is.
std::filesystem::path ForeignLinkIn(const std::filesystem::path& folder);

// The message a save into the folder would be refused with because of such a link;
// empty when there is none.
std::string ForeignLinkNotice(const std::filesystem::path& folder);
