// check-modem: the modem check on an entry's port with its settings, or on a port
// given outright with the defaults of a new modem.
#include <atomic>
#include <ostream>

#include "cli/Commands.h"
#include "cli/FieldInput.h"
#include "cli/FolderSession.h"
#include "cli/InterruptWatch.h"
#include "cli/ListEdit.h"
#include "cli/ModemCheckReport.h"
#include "config/Conversions.h"
#include "config/ModemCheckSettings.h"
#include "config/ModemEntry.h"

namespace {

// A value of --port or --speed as the field's: a port 1..32, a speed of the list.
std::string Given(const std::optional<std::string>& value, int field, const char* option) {
    // The option is dereferenced without a test, so callers ask only for an option that was given.
    if (const std::optional<std::string> problem = ValueProblem(field, *value)) {
        throw CliError(Exit::Usage, std::string("Параметр ") + option + ": " + *problem);
    }
    return *value;
}

ModemCheckSettings SettingsOf(const Arguments& args) {
    // Exactly one of the two must be given. With neither, both sides are true; with both, both are
    // false; either way they are equal and the usage error is thrown.
    if (args.operands.empty() == !args.port) {
        throw CliError(Exit::Usage, "Укажите модем по названию или порт: check-modem ИМЯ | check-modem --port N");
    }
    ModemCheckSettings settings;
    if (args.port) {
        settings.port = std::stoi(Given(args.port, fPort, "--port"));
    } else {
        FolderSession session(args);
        ModemList list = session.Load();
        // The empty section list is enough here, since only Add consults the sections. The entry
        // is a reference into list, which must stay alive until the settings are taken from it.
        const ModemEntry& entry = list.At(ListEdit(list, {}).Existing(args.operands.front()));
        try {
            settings = CheckSettingsOf(entry);
        } catch (const ConvertError& error) {
            throw CliError(Exit::Refused, error.what());
        }
    }
    // Applied last, so --speed overrides the entry's own speed as well as the default used with
    // --port.
    if (args.speed) settings.baud = std::stol(Given(args.speed, fBaud, "--speed"));
    return settings;
}

}  // namespace

Exit RunModemCheck(const Arguments& args, CommandIo& io) {
    const ModemCheckSettings settings = SettingsOf(args);
    // endl flushes, so each line shows up while the check is still running.
    const auto tell = [&](const TranscriptLine& line) { io.out << ModemCheckReport::Line(line) << std::endl; };
    std::atomic<bool> interrupted{false};
    ModemCheckResult result;
    {
        // The watch lives only for this block: once the check returns, Ctrl+C is no longer caught
        // while the result is printed. The flag is declared outside so that it outlives the watch.
        const InterruptWatch watch(interrupted);
        // With --json the callback is empty, which keeps the output pure JSON; the exchange is
        // printed from the result's transcript instead.
        result =
            CheckModem(settings, io.ports, args.json ? TranscriptCallback{} : TranscriptCallback{tell}, &interrupted);
    }
    if (args.json) {
        io.out << JsonText(ModemCheckReport::ToJson(result, settings));
    } else {
        io.out << ModemCheckReport::Verdict(result, settings) << "\n";
    }
    return ModemCheckReport::InitAnsweredOk(result) ? Exit::Done : Exit::Refused;
}
