#pragma once
#include <string>
#include <vector>

#include "config/ModemList.h"

// Entries whose ports name one channel section. A save writes each of them into it
// in list order, so the channel ends up naming the last of them, and the others
// are not shown at the next load unless another channel still names them.
struct SharedChannel {
    std::string port;            // the port as the last of them holds it
    std::vector<int> positions;  // in list order; the last one keeps the channel
};

// Every such group, ordered by the position of its first entry.
std::vector<SharedChannel> FindSharedChannels(const ModemList& list);
