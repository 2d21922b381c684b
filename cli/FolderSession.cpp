/*
 * Ties a command to one server folder: the constructor checks and resolves the path, and later
 * calls read, lock and write there. Load leaves a snapshot in seen_ that Save hands to SaveModems,
 * so Load comes before Save. Save takes no lock itself; the caller calls Lock first. Errors from
 * the config and ini code leave here as CliError with an exit code and a sentence for the user.
 */
#include "cli/FolderSession.h"

#include "cli/Arguments.h"
#include "cli/CliError.h"
#include "config/FieldCaptions.h"
#include "config/FolderCheck.h"
#include "config/ModemConfig.h"
#include "config/NoticeWording.h"
#include "config/RefusalWording.h"
#include "config/SaveRefusal.h"
#include "ini/IniError.h"
#include "ini/Utf8Path.h"

namespace {

std::string SharedRefusal(const ModemList& list, const std::vector<SharedChannel>& shared) {
    std::string text;
    for (const SharedChannel& channel : shared) text += NoticeWording::SharedChannelSentence(list, channel) + "\n";
    return text + NoticeWording::NotSaved() + ": чтобы сохранить всё равно, укажите --allow-shared-port";
}

}  // namespace

FolderSession::FolderSession(const Arguments& args) {
    const std::string typed = args.folder.value_or(".");
    const FolderCheck check = ValidateServerFolder(typed);
    if (!check.isServerFolder) throw CliError(Exit::NoFolder, NoticeWording::NotServerFolder());
    folder_ = PathFromUtf8(check.folder);
    // The error_code overload reports failure without throwing; the folder is then shown
    // unresolved. Normalising drops dot parts, so "/srv/fax/." reads "/srv/fax/".
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder_, error);
    shown_ = PathToUtf8(error ? folder_ : absolute.lexically_normal());
}

ModemList FolderSession::Load() {
    ModemList list;
    try {
        seen_ = LoadModems(list, folder_);
    } catch (const IniError& error) {
        throw CliError(Exit::NoFolder, error.what());
    }
    return list;
}

std::vector<std::string> FolderSession::ModemSections() const { return ModemSectionNames(folder_); }

void FolderSession::Lock(bool ignoreHolder) {
    // Take runs before ignoreHolder is looked at, so a free folder is locked even when the caller
    // is ready to ignore a holder.
    if (lock_.Take(folder_) != FolderLock::Outcome::HeldByAnother || ignoreHolder) return;
    throw CliError(Exit::Refused, NoticeWording::FolderHeld(shown_, lock_.Holder()) + " " + NoticeWording::NotSaved() +
                                      ": чтобы сохранить всё равно, укажите --ignore-lock (изменения другой "
                                      "программы могут быть потеряны)");
}

void FolderSession::Save(const ModemList& list, bool allowSharedPort) {
    std::vector<SharedChannel> refusedShared;
    // Copies the shared ports out, because the refusal text is built only after SaveModems has
    // returned false.
    const auto confirm = [&](const std::vector<SharedChannel>& shared) {
        if (!allowSharedPort) refusedShared = shared;
        return allowSharedPort;
    };
    try {
        if (!SaveModems(list, folder_, seen_, confirm))
            throw CliError(Exit::Refused, SharedRefusal(list, refusedShared));
    } catch (const SaveRefusal& refusal) {
        throw CliError(Exit::Refused, RefusalWording::Sentence(refusal, list, FieldCaption(refusal.Field())));
    } catch (const IniError& error) {
        throw CliError(Exit::Refused, error.what());
    }
}
