// Which controls of the main window the enabling timer leaves usable, in every
// state the list can be in: what the user sees greyed, label by label.
#include <QLabel>

#include "tst_cnfOrvekHarness.h"

using namespace harness;

namespace {

enum class State { NoFolder, EmptyList, FirstEntry, ThirdEntry, OnlyEntryDeleted, AddedToEmptyList, Reset };

// Brings a shown window into the state; false when it could not be shown.
bool Arrange(State state, ScratchFolder& folder, const FakePorts& ports, std::unique_ptr<TForm1>& form) {
    // The files are laid down before the window is built, since its constructor reads them.
    // NoFolder returns early, with the scratch folder empty and the window neither shown nor
    // ticked.
    switch (state) {
        case State::NoFolder: form = std::make_unique<TForm1>(ports.places()); return true;
        case State::EmptyList:
        // The folder holds a modem that no channel uses, so it loads but the list stays empty.
        case State::AddedToEmptyList: WriteUnboundModem(folder); break;
        case State::OnlyEntryDeleted: WriteOneModem(folder); break;
        case State::FirstEntry:
        case State::ThirdEntry:
        case State::Reset: folder.CopyFixture(QStringLiteral("three")); break;
    }
    form = std::make_unique<TForm1>(ports.places());
    if (!ShowActive(form.get())) return false;
    // click() does nothing on a disabled button, so the enabling has to run once before the
    // buttons below are pressed.
    form->Timer1Timer();
    switch (state) {
        case State::ThirdEntry: ClickRow(*form, 2); break;
        case State::AddedToEmptyList: Child<QPushButton>(*form, "btnAdd")->click(); break;
        case State::OnlyEntryDeleted: {
            // The driver must exist before the click, because the deletion asks in a modal dialog
            // and click() returns only after it is answered.
            ModalDriver driver(ModalDriver::Accept);
            Child<QPushButton>(*form, "btnDel")->click();
            break;
        }
        case State::Reset: Child<QPushButton>(*form, "btnPreterition")->click(); break;
        default: break;
    }
    return true;
}

// The window's own named widgets that cannot be used now.
QStringList Disabled(const TForm1& form) {
    QStringList names;
    for (const QWidget* widget : form.findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // Skips nameless widgets and the inner parts that Qt names with a qt_ prefix. A widget
        // inside a disabled parent also counts as disabled.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || widget->isEnabled()) continue;
        names << name;
    }
    // findChildren follows the order of the widget tree; sorting keeps the comparison independent
    // of the layout.
    names.sort();
    return names;
}

}  // namespace

// Lets the enum be a test data column. It has to stand at global scope and before the first use of
// the type in addColumn.
Q_DECLARE_METATYPE(State)

class TestCnfOrvekEnabling : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareApplication(); }

    void timerSwitchesTheFormWithTheList_data() {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("entries");
        QTest::newRow("no folder yet") << State::NoFolder << false;
        QTest::newRow("folder without bound modems") << State::EmptyList << false;
        QTest::newRow("first entry selected on load") << State::FirstEntry << true;
        QTest::newRow("third entry clicked") << State::ThirdEntry << true;
        QTest::newRow("only entry deleted") << State::OnlyEntryDeleted << false;
        QTest::newRow("entry added to an empty list") << State::AddedToEmptyList << true;
        QTest::newRow("entry reset to defaults") << State::Reset << true;
    }
    void timerSwitchesTheFormWithTheList() {
        QFETCH(State, state);
        QFETCH(bool, entries);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        std::unique_ptr<TForm1> form;
        QVERIFY(Arrange(state, folder, ports, form));
        // Checks the arrangement itself first, so that a failed add or delete is not mistaken for
        // wrong enabling.
        QCOMPARE(form->Modems().Empty(), !entries);

        // The tick in Arrange came before the click, so a second one is needed for the controls to
        // follow the changed list.
        form->Timer1Timer();

        // A copy, so that sorting leaves the shared constant alone. With an entry nothing may be
        // disabled; without one, exactly these names, no more and no fewer.
        QStringList expected = entries ? QStringList() : kNeedAnEntry;
        expected.sort();
        QCOMPARE(Disabled(*form).join(QLatin1String(", ")), expected.join(QLatin1String(", ")));
        for (const QString& name : kAlwaysOn)
            QVERIFY2(Child<QWidget>(*form, name.toLatin1().constData())->isEnabled(), qPrintable(name));
        // The menu's save stays, and with an empty list writes nothing.
        QVERIFY(Child<QAction>(*form, "actSave")->isEnabled());
        // A label greys with the control it names.
        for (const QLabel* label : Child<QWidget>(*form, "Panel1")->findChildren<QLabel*>()) {
            // Stops here for a label without a buddy, which the next line would dereference as
            // null.
            QVERIFY2(label->buddy(), qPrintable(label->objectName()));
            QVERIFY2(label->isEnabled() == label->buddy()->isEnabled(), qPrintable(label->objectName()));
        }
    }
};

QTEST_MAIN(TestCnfOrvekEnabling)
#include "tst_cnfOrvekEnabling.moc"
