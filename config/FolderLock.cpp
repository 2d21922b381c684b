#include "config/FolderLock.h"

#include <charconv>

#include "config/ServerFiles.h"

namespace {

constexpr std::string_view kMachine = "machine=";
constexpr std::string_view kProgram = "program=";
constexpr std::string_view kProcess = "process=";

// What an earlier holder left, so that writing our record over it loses nothing: a
// record, or nothing at all (a holder killed before it wrote). Any other file of
// that name is somebody's own and is neither cut nor removed.
bool IsLeftRecord(const std::string& text) {
    return text.size() <= ini_platform::FileLock::kMaxRecordSize &&
           (text.empty() || FolderLock::Parse(text) != FolderHolder{});
}

}  // namespace

FolderLock::Outcome FolderLock::Take(const std::filesystem::path& folder) {
    holder_ = {};
    const std::filesystem::path file = FileInFolder(folder, kLockFileName);
    const Outcome outcome = lock_.TryTake(file);
    if (outcome == Outcome::Taken && (lock_.Created() || IsLeftRecord(lock_.Record()))) {
        lock_.Write(Describe(ThisProcess()));
    }
    if (outcome == Outcome::HeldByAnother && lock_.Record().size() <= ini_platform::FileLock::kMaxRecordSize) {
        holder_ = Parse(lock_.Record());
    }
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
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with(kMachine)) holder.machine = line.substr(kMachine.size());
        if (line.starts_with(kProgram)) holder.program = line.substr(kProgram.size());
        if (line.starts_with(kProcess)) {
            const std::string_view digits = line.substr(kProcess.size());
            std::from_chars(digits.data(), digits.data() + digits.size(), holder.process);
        }
    }
    return holder;
}
