#pragma once
#include <ostream>
#include <vector>

#include "cli/ListEdit.h"

// What set, add and import print: each modem added and each field changed, then
// whether the files were saved. With --json one object:
//   {"changed": bool, "saved": bool,
//    "modems": [{"Name": …, "added": bool, "changes": [{"key": …, "old": …, "new": …}]}]}
// listing only the modems that changed; {"changed": false, …} when nothing did.
struct ChangeReport {
    std::vector<ModemChange> modems;
    bool saved = false;
    bool dryRun = false;
    int savedCount = 0;  // entries the save wrote

    bool Changed() const;
    void Print(std::ostream& out, bool json) const;
};
