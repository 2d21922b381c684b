#pragma once
#include <string>
#include <string_view>

class ModemList;
class SaveRefusal;

// What the user reads about an entry a save refused, worded from the refusal's
// facts and the list it was made for. The window and the command line say the
// same sentence, so it is made here, in UTF-8.
class RefusalWording {
public:
    // The entry by its name as the user typed it, the field by `fieldCaption`, the
    // caption it bears in the form (not used when the name was refused).
    static std::string Sentence(const SaveRefusal& refusal, const ModemList& list, std::string_view fieldCaption);

private:
    // The clause after the entry and the field: why.
    static std::string Reason(const SaveRefusal& refusal, const ModemList& list);
};
