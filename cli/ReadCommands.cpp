// The commands that only read: list, show, export.
#include "cli/Commands.h"
#include "cli/FieldInput.h"
#include "cli/FolderSession.h"
#include "cli/ListEdit.h"
#include "cli/ModemJson.h"
#include "cli/TextTable.h"
#include "config/FieldCaptions.h"
#include "config/SaveRefusal.h"

namespace {

std::string Caption(int field) { return std::string(FieldCaption(field)); }

}  // namespace

// Reads without taking the folder's lock, as do the other commands here. The table shows four
// columns only, while --json gives every field of each modem.
Exit RunList(const Arguments& args, CommandIo& io) {
    FolderSession session(args);
    const ModemList list = session.Load();
    if (args.json) {
        io.out << JsonText(ModemsJson(list));
        return Exit::Done;
    }
    TextTable table({Caption(kNameField), Caption(fPort), Caption(fBaud), Caption(fCmdInit)});
    for (const ModemEntry& entry : list) table.Add({entry.name, entry[fPort], entry[fBaud], entry[fCmdInit]});
    table.Print(io.out);
    return Exit::Done;
}

Exit RunShow(const Arguments& args, CommandIo& io) {
    FolderSession session(args);
    // Not const, because ListEdit takes the list by non-const reference even for a lookup.
    ModemList list = session.Load();
    // An unknown name ends the command here with the refusal thrown by Existing, before anything
    // is printed.
    const ModemEntry& entry = list.At(ListEdit(list, {}).Existing(args.operands.at(0)));
    if (args.json) {
        io.out << JsonText(ModemJson(entry));
        return Exit::Done;
    }
    TextTable table({"Ключ", "Поле", "Значение"});
    // The name gets its own row, since the loop below covers only the indexed fields.
    table.Add({KeyOfField(kNameField), Caption(kNameField), entry.name});
    for (int field = 0; field < kModemFieldCount; ++field) table.Add({KeyOfField(field), Caption(field), entry[field]});
    table.Print(io.out);
    return Exit::Done;
}

Exit RunExport(const Arguments& args, CommandIo& io) {
    FolderSession session(args);
    // Prints JSON whether or not --json is given, in the array form that ParseImport expects.
    io.out << JsonText(ModemsJson(session.Load()));
    return Exit::Done;
}
