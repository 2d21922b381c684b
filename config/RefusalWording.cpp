/*
 * Turns a refused entry into one Russian sentence: the name or field concerned, then the clause
 * Reason picks for the cause. Both look names up in the list by the positions the refusal holds,
 * so the list must still have the entries in the order it had when the refusal was made.
 */
#include "config/RefusalWording.h"

#include "config/ModemList.h"
#include "config/SaveRefusal.h"
#include "ini/Utf8.h"

namespace {

// Positions count from 0, the user from 1: position 0 gives "1-й".
std::string Ordinal(int pos) { return std::to_string(pos + 1) + "-й"; }

}  // namespace

std::string RefusalWording::Sentence(const SaveRefusal& refusal, const ModemList& list, std::string_view fieldCaption) {
    const std::string name = utf8::Printable(list.Name(refusal.Entry()));
    const std::string reason = Reason(refusal, list);
    if (refusal.Field() == kNameField) return "Название модема \"" + name + "\" нельзя сохранить: " + reason;
    return "Поле «" + std::string(fieldCaption) + "» модема \"" + name + "\" нельзя сохранить: " + reason;
}

std::string RefusalWording::Reason(const SaveRefusal& refusal, const ModemList& list) {
    // Starts with the closing quote because both cases that use it open one just before the
    // section or name they put in.
    const std::string sameSection = "», а названия, которые различаются только регистром букв, — это один раздел";
    switch (refusal.Reason()) {
        case RefusalReason::NotUtf8: return "текст содержит байты, которые не являются текстом UTF-8";
        case RefusalReason::LineBreak: return "перевод строки и символ NUL в файле настроек недопустимы";
        case RefusalReason::NoCodePageForm: return "символа «" + refusal.Subject() + "» нет в кодировке Windows-1251";
        case RefusalReason::EmptyName: return "название не может быть пустым";
        case RefusalReason::BlanksAtEnds: return "пробелы и табуляции в начале и в конце при чтении отбрасываются";
        case RefusalReason::SectionInOtherCase:
            return "в файле модемов уже есть раздел «" + refusal.Subject() + sameSection;
        case RefusalReason::SameNameTwice:
            // The earlier entry comes first: with OtherEntry 0 and Entry 2 the user reads "1-й и
            // 3-й".
            return "в списке два модема с этим названием (" + Ordinal(refusal.OtherEntry()) + " и " +
                   Ordinal(refusal.Entry()) + "), а в файле модемов у них был бы один раздел";
        case RefusalReason::NameInOtherCase:
            return "в списке есть модем «" + list.Name(refusal.OtherEntry()) + sameSection;
    }
    // Reached only by a value outside the enumeration, as each named reason returns above; the
    // plain message is then better than nothing.
    return refusal.what();
}
