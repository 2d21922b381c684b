#include "ui/SaveRefusalText.h"

#include "config/ModemList.h"
#include "config/SaveRefusal.h"
#include "config/Utf8.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Ordinal(int pos) { return QStringLiteral("%1-й").arg(pos + 1); }

}  // namespace

QString SaveRefusalText::Sentence(const SaveRefusal& refusal, const ModemList& list, const QString& fieldCaption) {
    const QString name = Q(utf8::Printable(list.Name(refusal.Entry())));
    const QString reason = Reason(refusal, list);
    if (refusal.Field() == kNameField) {
        return QStringLiteral("Название модема \"%1\" нельзя сохранить: %2").arg(name, reason);
    }
    return QStringLiteral("Поле «%1» модема \"%2\" нельзя сохранить: %3").arg(fieldCaption, name, reason);
}

QString SaveRefusalText::Reason(const SaveRefusal& refusal, const ModemList& list) {
    const QString sameSection = QStringLiteral("», а названия, которые различаются только регистром букв, — это один раздел");
    switch (refusal.Reason()) {
        case RefusalReason::NotUtf8: return QStringLiteral("текст содержит байты, которые не являются текстом UTF-8");
        case RefusalReason::LineBreak: return QStringLiteral("перевод строки и символ NUL в файле настроек недопустимы");
        case RefusalReason::NoCodePageForm:
            return QStringLiteral("символа «%1» нет в кодировке Windows-1251").arg(Q(refusal.Subject()));
        case RefusalReason::EmptyName: return QStringLiteral("название не может быть пустым");
        case RefusalReason::BlanksAtEnds:
            return QStringLiteral("пробелы и табуляции в начале и в конце при чтении отбрасываются");
        case RefusalReason::SectionInOtherCase:
            return QStringLiteral("в файле модемов уже есть раздел «") + Q(refusal.Subject()) + sameSection;
        case RefusalReason::SameNameTwice:
            return QStringLiteral("в списке два модема с этим названием (%1 и %2), а в файле модемов у них был бы один раздел")
                .arg(Ordinal(refusal.OtherEntry()), Ordinal(refusal.Entry()));
        case RefusalReason::NameInOtherCase:
            return QStringLiteral("в списке есть модем «") + Q(list.Name(refusal.OtherEntry())) + sameSection;
    }
    return Q(refusal.what());
}
