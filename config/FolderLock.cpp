/*
 * Takes a folder's lock and keeps a record of its holder in the lock file, as "key=value" lines.
 * Take writes this process's record once it has the lock, or reads the other's when the lock is
 * held. Describe and Parse share the key constants, so the two stay in step.
 */
#include "config/FolderLock.h"

#include <charconv>
#include <system_error>

#include "config/ServerFiles.h"
#include "config/platform/FileOps.h"

namespace {

constexpr std::string_view kMachine = "machine=";
constexpr std::string_view kProgram = "program=";
constexpr std::string_view kProcess = "process=";

FolderHolder ReadHolder(const std::filesystem::path& file) {
    try {
        return FolderLock::Parse(ini_platform::ReadWhole(file).bytes);
    } catch (const std::system_error&) {
        // An unreadable file gives an empty holder; Take still reports the lock as held.
        return {};
    }
}

}  // namespace

FolderLock::Outcome FolderLock::Take(const std::filesystem::path& folder) {
    // Cleared first, so that a holder found by an earlier call does not outlive it.
    holder_ = {};
    const std::filesystem::path file = FileInFolder(folder, kLockFileName);
    const Outcome outcome = lock_.TryTake(file);
    if (outcome == Outcome::Taken) lock_.Write(Describe(ThisProcess()));
    if (outcome == Outcome::HeldByAnother) holder_ = ReadHolder(file);
    return outcome;
}

FolderHolder FolderLock::ThisProcess() {
    return {ini_platform::MachineName(), ini_platform::ProgramName(), ini_platform::ProcessId()};
}

std::string FolderLock::Describe(const FolderHolder& holder) {
    return std::string(kMachine) + holder.machine + "\n" + std::string(kProgram) + holder.program + "\n" +
           std::string(kProcess) + std::to_string(holder.process) + "\n";
}

FolderHolder FolderLock::Parse(std::string_view text) {
    FolderHolder holder;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and the last line would be read for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with(kMachine)) holder.machine = line.substr(kMachine.size());
        if (line.starts_with(kProgram)) holder.program = line.substr(kProgram.size());
        if (line.starts_with(kProcess)) {
            const std::string_view digits = line.substr(kProcess.size());
            // Reads the leading digits, so "12x" gives 12; with no digits or a number too large,
            // process keeps its value.
            std::from_chars(digits.data(), digits.data() + digits.size(), holder.process);
        }
    }
    return holder;
}
