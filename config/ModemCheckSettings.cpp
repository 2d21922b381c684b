/*
 * Turns the text fields of a stored modem entry into the typed settings of the modem check,
 * copying both command strings unchanged.
 */
#include "config/ModemCheckSettings.h"

#include "config/Conversions.h"

namespace {

FlowControl FlowControlOf(int item) {
    switch (item) {
        case 0: return FlowControl::Hardware;
        case 1: return FlowControl::Software;
        // Any item but 0 and 1, negatives included, ends up here.
        default: return FlowControl::None;
    }
}

}  // namespace

ModemCheckSettings CheckSettingsOf(const ModemEntry& entry) {
    ModemCheckSettings settings;
    settings.port = StrToInt(entry[fPort]);
    settings.baud = StrToInt(entry[fBaud]);
    settings.flow = FlowControlOf(ReadFlowControl(entry[fHwFlowCtrl]));
    settings.initString = entry[fCmdInit];
    settings.hangUpString = entry[fCmdHangUp];
    return settings;
}
