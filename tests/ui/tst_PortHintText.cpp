// The status-line hints of the port items, worded from what the port carries.
#include <QtTest>

#include "ui/PortHintText.h"

// Makes PortDetail known to Qt's metatype system, so that a whole value can sit in a test table
// and reach the check as one piece.
Q_DECLARE_METATYPE(PortDetail)

class TestPortHintText : public QObject {
    Q_OBJECT
private slots:
    // clang-format off
    void wordsEveryState_data() {
        // The column names must match the variables fetched below, and each row streams its values
        // in this order.
        QTest::addColumn<PortDetail>("detail");
        QTest::addColumn<QString>("hint");
        QTest::newRow("free") << PortDetail{PortState::Free, std::nullopt, std::nullopt} << QString();
        QTest::newRow("missing") << PortDetail{PortState::Missing, std::nullopt, std::nullopt} << QString();
        QTest::newRow("busy, holder unknown")
            << PortDetail{PortState::Busy, std::nullopt, std::nullopt} << QStringLiteral("Порт занят другой программой");
        // The holder is known but its name is empty: the general wording stays and only the PID is
        // added.
        QTest::newRow("busy, holder without a name")
            << PortDetail{PortState::Busy, PortHolder{4242, ""}, std::nullopt}
            << QStringLiteral("Порт занят другой программой (PID 4242)");
        QTest::newRow("busy, named holder")
            << PortDetail{PortState::Busy, PortHolder{4242, "minicom"}, std::nullopt}
            << QStringLiteral("Порт занят программой minicom (PID 4242)");
        // Filling in name and PID by chained arg() calls would replace the %2 inside the name too,
        // giving "a17b (PID 17)".
        QTest::newRow("busy, holder's name with a percent sign")
            << PortDetail{PortState::Busy, PortHolder{17, "a%2b"}, std::nullopt}
            << QStringLiteral("Порт занят программой a%2b (PID 17)");
        QTest::newRow("refused, a group may open it")
            << PortDetail{PortState::NoAccess, std::nullopt, std::string("dialout")}
            << QStringLiteral("Нет доступа к порту: добавьте пользователя в группу dialout");
        // With no group to join, the hint names the administrator instead.
        QTest::newRow("refused, only the administrator")
            << PortDetail{PortState::NoAccess, std::nullopt, std::nullopt}
            << QStringLiteral("Нет доступа к порту: открыть его может только администратор");
    }
    // clang-format on
    void wordsEveryState() {
        QFETCH(PortDetail, detail);
        QFETCH(QString, hint);
        QCOMPARE(PortHintText::Of(detail), hint);
    }
};

QTEST_MAIN(TestPortHintText)
#include "tst_PortHintText.moc"
