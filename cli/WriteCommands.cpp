// The commands that write: set, add, import. Each edits the list as loaded; when
// that changes nothing, nothing is locked or written. Otherwise the folder is
// locked and loaded afresh, so that what another editor saved in between is the
// base, the same edit is made again and saved through SaveModems.
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "cli/ChangeReport.h"
#include "cli/Commands.h"
#include "cli/FieldInput.h"
#include "cli/FolderSession.h"
#include "cli/ListEdit.h"
#include "cli/ModemJson.h"
#include "config/SaveRefusal.h"
#include "ini/Utf8Path.h"

namespace {

using Edit = std::function<std::vector<ModemChange>(ListEdit&)>;

// The list is replaced by the load, so the second call in EditAndSave starts from the folder's
// state and not from the first call's edits.
std::vector<ModemChange> EditLoaded(FolderSession& session, ModemList& list, const Edit& edit) {
    list = session.Load();
    ListEdit editor(list, session.ModemSections());
    return edit(editor);
}

// Calls edit once or twice, each time on a fresh load, so an edit must give its result from the
// editor alone and keep nothing between calls. An exception from the first call leaves before the
// lock is asked for.
ChangeReport EditAndSave(const Arguments& args, const Edit& edit) {
    FolderSession session(args);
    ModemList list;
    ChangeReport report;
    report.dryRun = args.dryRun;
    report.modems = EditLoaded(session, list, edit);
    // A dry run ends here with its changes worked out, having taken no lock.
    if (!report.Changed() || args.dryRun) return report;
    // The lock comes before the second load: the other way round, a save by another editor between
    // the two would be overwritten.
    session.Lock(args.ignoreLock);
    // Replaces the first result, so the report tells the changes against the list that is really
    // saved.
    report.modems = EditLoaded(session, list, edit);
    if (!report.Changed()) return report;  // another editor saved just this meanwhile
    session.Save(list, args.allowSharedPort);
    report.saved = true;
    report.savedCount = list.Count();
    return report;
}

// Needs at least one operand, or begin() + 1 would pass the end. The callers make sure of it by
// taking operands.at(0) first, which throws when there is none.
std::vector<Assignment> ValuesAfterName(const Arguments& args) {
    return ParseAssignments(std::vector<std::string>(args.operands.begin() + 1, args.operands.end()));
}

std::string ImportText(const std::string& operand, std::istream& in) {
    if (operand == "-") return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::ifstream file(PathFromUtf8(operand), std::ios::binary);
    if (!file) throw CliError(Exit::Usage, "Не удалось прочитать файл импорта " + operand);
    std::ostringstream text;
    // An empty file inserts nothing and sets the fail bit of text, but str() still gives the empty
    // string.
    text << file.rdbuf();
    return text.str();
}

Exit Report(const ChangeReport& report, const Arguments& args, CommandIo& io) {
    report.Print(io.out, args.json);
    return Exit::Done;
}

}  // namespace

Exit RunSet(const Arguments& args, CommandIo& io) {
    const std::string& name = args.operands.at(0);
    const std::vector<Assignment> values = ValuesAfterName(args);
    return Report(EditAndSave(args,
                              [&](ListEdit& editor) {
                                  // The name is looked up inside the edit because the modem's
                                  // position may differ in the second load. Capturing by reference
                                  // is enough, as EditAndSave runs the edit before it returns.
                                  return std::vector<ModemChange>{editor.Update(editor.Existing(name), values)};
                              }),
                  args, io);
}

Exit RunAdd(const Arguments& args, CommandIo& io) {
    const std::string& name = args.operands.at(0);
    const std::vector<Assignment> values = ValuesAfterName(args);
    // The name comes from the first operand, so a second one among the values is refused before
    // the folder is loaded.
    if (std::ranges::find(values, kNameField, &Assignment::field) != values.end()) {
        throw CliError(Exit::Usage, "Название нового модема задаётся первым операндом, не ключом Name");
    }
    return Report(
        EditAndSave(args, [&](ListEdit& editor) { return std::vector<ModemChange>{editor.Add(name, values)}; }), args,
        io);
}

Exit RunImport(const Arguments& args, CommandIo& io) {
    // Parsed once, outside the edit: standard input can be read only once, while the edit may run
    // twice.
    const std::vector<ModemUpdate> updates = ParseImport(ImportText(args.operands.at(0), io.in));
    return Report(EditAndSave(args,
                              [&](ListEdit& editor) {
                                  std::vector<ModemChange> changes;
                                  for (const ModemUpdate& update : updates) {
                                      // Looked up for each update in its turn, since the updates
                                      // before it may have changed the list.
                                      const int pos = editor.Find(update.name);
                                      changes.push_back(pos >= 0 ? editor.Update(pos, update.values)
                                                                 : editor.Add(update.name, update.values));
                                  }
                                  return changes;
                              }),
                  args, io);
}
