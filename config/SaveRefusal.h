#pragma once
#include <string>

#include "config/ModemEntry.h"
#include "config/RefusalReason.h"
#include "ini/IniError.h"

// An entry a save cannot write as it is: its position in the list, the field (or
// kNameField), the reason, and what the reason is about. The message states the
// same facts plainly; what the user reads is the window's.
class SaveRefusal : public IniError {
public:
    SaveRefusal(int entry, int field, RefusalReason reason, std::string subject = {}, int otherEntry = -1);

    int Entry() const { return entry_; }
    int Field() const { return field_; }
    RefusalReason Reason() const { return reason_; }
    // The character Windows-1251 lacks, or the modem file's section the name
    // collides with; empty for the other reasons.
    const std::string& Subject() const { return subject_; }
    // The earlier entry whose name collides with this one's; -1 for the other reasons.
    int OtherEntry() const { return otherEntry_; }

private:
    int entry_;
    int field_;
    RefusalReason reason_;
    std::string subject_;
    int otherEntry_;
};
