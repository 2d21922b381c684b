// The sentence the error box shows for each reason a save refuses an entry, worded
// from the refusal's facts and the list it was made for.
#include <QtTest>

#include "config/ModemList.h"
#include "config/SaveRefusal.h"
#include "ui/SaveRefusalText.h"

// Lets the enum itself be a table column. Each row holds a small modem list and the facts of one
// refusal; the check rebuilds both and compares the finished sentence.
Q_DECLARE_METATYPE(RefusalReason)

class TestSaveRefusalText : public QObject {
    Q_OBJECT
private slots:
    // clang-format off
    void wordsEveryReason_data() {
        QTest::addColumn<QByteArrayList>("names");  // the list in order, the names' bytes as they are
        // Index into names, counted from 0.
        QTest::addColumn<int>("entry");
        // Either kNameField or the number of a settings field; the sentence opens differently for
        // the two.
        QTest::addColumn<int>("field");
        QTest::addColumn<RefusalReason>("reason");
        QTest::addColumn<QString>("subject");
        // Index of the entry this one clashes with, or -1 when no other entry of the list is
        // involved.
        QTest::addColumn<int>("otherEntry");
        // The field's label, handed to Sentence by its caller; empty in the rows about a name.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("sentence");

        const QByteArrayList one = {"Модем 1"};
        // The byte FF cannot occur in UTF-8, so the sentence has to spell it as the four
        // characters \xFF. Entry 1 is the second name, which shows that the index picks the name
        // quoted.
        QTest::newRow("bytes that are no text")
            << QByteArrayList{"Модем 1", "Modem \xff"} << 1 << kNameField << RefusalReason::NotUtf8 << QString() << -1
            << QString()
            << QStringLiteral("Название модема \"Modem \\xFF\" нельзя сохранить: текст содержит байты, которые не являются "
                              "текстом UTF-8");
        // The two control characters appear as \r and \n in the quoted name, so the message itself
        // is not broken over lines.
        QTest::newRow("line break in a name")
            << QByteArrayList{"Мо\r\nдем"} << 0 << kNameField << RefusalReason::LineBreak << QString() << -1 << QString()
            << QStringLiteral("Название модема \"Мо\\r\\nдем\" нельзя сохранить: перевод строки и символ NUL в файле "
                              "настроек недопустимы");
        // The cast matters: QTest checks a streamed value against its column's type, and an enum
        // value would not match the int column. The caption is quoted with its colon, as passed
        // in.
        QTest::newRow("line break in a field")
            << one << 0 << static_cast<int>(fLine) << RefusalReason::LineBreak << QString() << -1
            << QStringLiteral("Тип линии:")
            << QStringLiteral("Поле «Тип линии:» модема \"Модем 1\" нельзя сохранить: перевод строки и символ NUL в файле "
                              "настроек недопустимы");
        QTest::newRow("character without a code-page form")
            << one << 0 << static_cast<int>(fCmdInit) << RefusalReason::NoCodePageForm << QStringLiteral("日") << -1
            << QStringLiteral("Строка иницилизации:")
            << QStringLiteral("Поле «Строка иницилизации:» модема \"Модем 1\" нельзя сохранить: символа «日» нет в "
                              "кодировке Windows-1251");
        // This character takes two UTF-16 units in a QString, so it must be carried and quoted
        // whole, not as its first half.
        QTest::newRow("emoji in a name")
            << QByteArrayList{"Модем 😀"} << 0 << kNameField << RefusalReason::NoCodePageForm << QStringLiteral("😀") << -1
            << QString()
            << QStringLiteral("Название модема \"Модем 😀\" нельзя сохранить: символа «😀» нет в кодировке Windows-1251");
        QTest::newRow("empty name")
            << QByteArrayList{""} << 0 << kNameField << RefusalReason::EmptyName << QString() << -1 << QString()
            << QStringLiteral("Название модема \"\" нельзя сохранить: название не может быть пустым");
        // A trailing tab would be invisible in the box, so it is spelled \t.
        QTest::newRow("blanks at an end")
            << QByteArrayList{"Модем\t"} << 0 << kNameField << RefusalReason::BlanksAtEnds << QString() << -1 << QString()
            << QStringLiteral("Название модема \"Модем\\t\" нельзя сохранить: пробелы и табуляции в начале и в конце при "
                              "чтении отбрасываются");
        // The clash is with a section in the file, not with an entry of the list: the section's
        // name comes as the subject and otherEntry stays -1.
        QTest::newRow("section of the file in other case")
            << QByteArrayList{"МОДЕМ 1"} << 0 << kNameField << RefusalReason::SectionInOtherCase
            << QStringLiteral("Модем 1") << -1 << QString()
            << QStringLiteral("Название модема \"МОДЕМ 1\" нельзя сохранить: в файле модемов уже есть раздел «Модем 1», "
                              "а названия, которые различаются только регистром букв, — это один раздел");
        // Indexes 2 and 0 are worded as the 3rd and 1st modem, counted from 1 with the earlier one
        // first. The entry between them keeps the two positions from being neighbours.
        QTest::newRow("same name as an earlier entry")
            << QByteArrayList{"Модем 2", "Модем 3", "Модем 2"} << 2 << kNameField << RefusalReason::SameNameTwice
            << QString() << 0 << QString()
            << QStringLiteral("Название модема \"Модем 2\" нельзя сохранить: в списке два модема с этим названием (1-й и "
                              "3-й), а в файле модемов у них был бы один раздел");
        // The subject is empty here, so the other name has to be looked up in the list: otherEntry
        // 1 gives «Линия Ё». The pair also differs in Ё and ё, letters outside ASCII.
        QTest::newRow("earlier entry's name in other case")
            << QByteArrayList{"Модем 1", "Линия Ё", "линия ё"} << 2 << kNameField << RefusalReason::NameInOtherCase
            << QString() << 1 << QString()
            << QStringLiteral("Название модема \"линия ё\" нельзя сохранить: в списке есть модем «Линия Ё», а названия, "
                              "которые различаются только регистром букв, — это один раздел");
    }
    // clang-format on
    void wordsEveryReason() {
        QFETCH(QByteArrayList, names);
        QFETCH(int, entry);
        QFETCH(int, field);
        QFETCH(RefusalReason, reason);
        QFETCH(QString, subject);
        QFETCH(int, otherEntry);
        QFETCH(QString, caption);
        QFETCH(QString, sentence);
        ModemList list;
        for (const QByteArray& name : names) {
            ModemEntry modem;
            // Copies the bytes without conversion, so a name that is not valid UTF-8 reaches the
            // list unchanged.
            modem.name = name.toStdString();
            list.Append(modem);
        }
        // The subject goes in as UTF-8 bytes, unlike the caption, which stays a QString.
        const SaveRefusal refusal(entry, field, reason, subject.toStdString(), otherEntry);

        QCOMPARE(SaveRefusalText::Sentence(refusal, list, caption), sentence);
    }
};

QTEST_MAIN(TestSaveRefusalText)
#include "tst_SaveRefusalText.moc"
