/*
 * Composes the plain English message of a refusal from the same facts the object keeps for its
 * accessors. The message is made once, during construction, and handed to the base class.
 */
#include "config/SaveRefusal.h"

#include <utility>

#include "config/ModemEntry.h"

namespace {

std::string FieldName(int field) {
    return field == kNameField ? std::string("name") : std::string(kModemFieldNames[static_cast<std::size_t>(field)]);
}

std::string ReasonText(RefusalReason reason, const std::string& subject, int otherEntry) {
    // Made for whatever reason, but used only by the two about another entry, so the default -1
    // does not show in the other texts.
    const std::string other = std::to_string(otherEntry);
    switch (reason) {
        case RefusalReason::NotUtf8: return "bytes that are not UTF-8";
        case RefusalReason::LineBreak: return "a line break or NUL";
        case RefusalReason::NoCodePageForm: return "\"" + subject + "\" has no Windows-1251 form";
        case RefusalReason::EmptyName: return "an empty name";
        case RefusalReason::BlanksAtEnds: return "blanks at an end";
        case RefusalReason::SectionInOtherCase: return "the modem file has the section \"" + subject + "\"";
        case RefusalReason::SameNameTwice: return "the same name as entry " + other;
        case RefusalReason::NameInOtherCase: return "the name of entry " + other + " in other letter case";
    }
    return "an unknown reason";
}

// Positions stay counted from 0 here, unlike in the user's sentence: entry 2 with the name of
// entry 0 gives "entry 2, name: the same name as entry 0".
std::string Message(int entry, int field, RefusalReason reason, const std::string& subject, int otherEntry) {
    return "entry " + std::to_string(entry) + ", " + FieldName(field) + ": " + ReasonText(reason, subject, otherEntry);
}

}  // namespace

// The base is initialised before the members, so Message still reads `subject` whole before it is
// moved into `subject_`.
SaveRefusal::SaveRefusal(int entry, int field, RefusalReason reason, std::string subject, int otherEntry)
    : IniError(Message(entry, field, reason, subject, otherEntry)),
      entry_(entry),
      field_(field),
      reason_(reason),
      subject_(std::move(subject)),
      otherEntry_(otherEntry) {}
