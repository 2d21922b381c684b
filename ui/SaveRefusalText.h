#pragma once
#include <QString>

class ModemList;
class SaveRefusal;

// What the error box says about an entry a save refused: the sentence the command
// line says too (RefusalWording), as a QString.
class SaveRefusalText {
public:
    // The entry by its name as the user typed it, the field by `fieldCaption`, the
    // caption it bears in the form (not used when the name was refused).
    static QString Sentence(const SaveRefusal& refusal, const ModemList& list, const QString& fieldCaption);
};
