#pragma once

// Why a save cannot write an entry as it is. The window words each for the user.
enum class RefusalReason {
    NotUtf8,             // the text holds bytes that are not UTF-8
    LineBreak,           // a CR, LF or NUL, which would end the file's line
    NoCodePageForm,      // a character Windows-1251 lacks; the refusal's subject
    EmptyName,           // a section needs a name
    BlanksAtEnds,        // blanks at either end of a name, which a section header drops
    SectionInOtherCase,  // the modem file's section, the subject, spells the name in other letter case
    SameNameTwice,       // the other entry has the same name
    NameInOtherCase,     // the other entry's name differs only in letter case
};
