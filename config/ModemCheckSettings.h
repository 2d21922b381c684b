#pragma once
#include "config/ModemEntry.h"
#include "port/ModemCheck.h"

// The line settings and commands the modem check uses for an entry: its port,
// speed, flow control, init and hang-up strings as stored. Throws ConvertError
// when Port, Baud or HwFlowCtrl is not an integer, as showing the entry would.
ModemCheckSettings CheckSettingsOf(const ModemEntry& entry);
