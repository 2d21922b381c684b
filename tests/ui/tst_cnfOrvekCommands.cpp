// The commands of the main window: add, delete, defaults, save (button, Enter),
// exit (Ctrl+X), the status line, the enabling timer and the start-up folder.
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleHints>
#include <QToolButton>

#include "config/FolderLock.h"
#include "config/ModemConfig.h"
#include "config/ModemDefaults.h"
#include "tst_cnfOrvekHarness.h"
#include "ui/Path.h"
#include "ui/SpinEdit.h"

using namespace harness;

namespace {

// Both files have to match the named fixture byte for byte, so a changed line ending or encoding
// counts as a difference as well. The tests pass "three" to show that nothing was written, and
// "three-saved" for the result of the one edit they save.
bool FilesAre(const ScratchFolder& folder, const QString& fixture) {
    return folder.Read("Modems.ini") == FixtureBytes(fixture, "Modems.ini") &&
           folder.Read("OrvekS.ini") == FixtureBytes(fixture, "OrvekS.ini");
}

}  // namespace

// Each test builds its own fake ports, scratch folder and form, then works the real widgets, found
// by object name. Results are checked in up to three places: the entries in memory, what the
// widgets show, and the files on disk. A ModalDriver has to exist before the click that opens a
// box, because the click does not return until the box is answered; seen() then tells how many
// boxes came up.
class TestCnfOrvekCommands : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot once, before the first test function, so the application is prepared
    // before any form is made.
    void initTestCase() { PrepareApplication(); }

    // Three ports and one modem leave room for two additions: the count goes 1, 2, 3, and the
    // third click is answered with a warning instead of a fourth entry.
    void addCreatesDefaultEntriesUpToThePortLimit() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        WriteOneModem(folder);
        ModalDriver driver(ModalDriver::Accept);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        // A copy, not a reference: it keeps the first entry as loaded, so the later comparison
        // shows that adding left it alone.
        const ModemEntry first = form.Modems().At(0);
        auto* add = Child<QPushButton>(form, "btnAdd");

        add->click();
        QCOMPARE(form.Modems().Count(), 2);
        // The ordinal handed over is the new count, here 2, along with the numbers of all the
        // ports, busy ones included. The second click gives ordinal 3 in the same way.
        QCOMPARE(form.Modems().At(1), NewModemEntry(2, {1, 2, 3}));
        QCOMPARE(form.Modems().SelectedIndex(), 1);
        QCOMPARE(RowSelectedInList(form), 1);
        QCOMPARE(Child<QLineEdit>(form, "txtModem")->text(), QStringLiteral("Modem 2"));
        // Shown like any entry: its port 2 is busy, and shown as such.
        QCOMPARE(Child<QComboBox>(form, "cmbPort")->currentText(), QStringLiteral("Com2 (занят)"));
        QCOMPARE(form.Modems().At(0), first);

        add->click();
        QCOMPARE(form.Modems().At(2), NewModemEntry(3, {1, 2, 3}));
        // No box may have appeared yet; otherwise the single box counted after the third click
        // could not be pinned on the limit.
        QCOMPARE(driver.seen(), 0);

        add->click();
        QCOMPARE(form.Modems().Count(), 3);
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.titles.front(), QStringLiteral("Warning"));
        QCOMPARE(driver.texts.front(), QStringLiteral("Извините, но вы имеете только 3 COM-порта"));
        QCOMPARE(driver.icons.front(), QMessageBox::Warning);
        QCOMPARE(driver.buttonCounts.front(), 1);
        // The refused click leaves the selection on the entry added last, index 2.
        QCOMPARE(form.Modems().SelectedIndex(), 2);
    }

    // clang-format off
    void deleteAsksAndHonoursTheAnswer_data() {
        // The word in "answer" is acted on by the driver's lambda in the test. A new row needs a
        // matching branch there, or the box gets no answer from it.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("Enter takes the default OK") << "enter" << true;
        QTest::newRow("OK clicked") << "ok" << true;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("Cancel clicked") << "cancel" << false;
        QTest::newRow("close box") << "close" << false;
    }
    // clang-format on
    void deleteAsksAndHonoursTheAnswer() {
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        // The middle row is used because it tells the outcomes apart: a wrong index would remove a
        // neighbour, and the selection afterwards is 0 or 1 depending on the answer.
        ClickRow(*form, 1);
        const std::vector<ModemEntry> before = Entries(*form);
        // Runs while the click on the delete button is still waiting for the box. Enter and Escape
        // go to the box itself rather than to a button, so they test which button the box takes as
        // its default and which as its way out.
        ModalDriver driver([answer](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (answer == "enter") QTest::keyClick(box, Qt::Key_Return);
            if (answer == "ok") box->button(QMessageBox::Ok)->click();
            if (answer == "escape") QTest::keyClick(box, Qt::Key_Escape);
            if (answer == "cancel") box->button(QMessageBox::Cancel)->click();
            if (answer == "close") box->close();
        });

        Child<QPushButton>(*form, "btnDel")->click();

        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.titles.front(), form->windowTitle());
        QCOMPARE(driver.texts.front(),
                 QStringLiteral("Вы действительно хотите удалить модем \"Модем склада\" из списка?"));
        QCOMPARE(driver.icons.front(), QMessageBox::Warning);
        std::vector<ModemEntry> expected = before;
        // Index 1 is the row clicked above; in the refused cases the expected list stays equal to
        // the one taken before the click.
        if (removed) expected.erase(expected.begin() + 1);
        QCOMPARE(Entries(*form), expected);
        QCOMPARE(ListNames(*form).size(), static_cast<qsizetype>(expected.size()));
        // After the removal the selection lands on row 0, not on the entry that moved up into row
        // 1. A refusal leaves it on row 1.
        QCOMPARE(form->Modems().SelectedIndex(), removed ? 0 : 1);
        QCOMPARE(Child<QLineEdit>(*form, "txtModem")->text(), removed ? Name(*form, 0) : Name(*form, 1));
        // Deleting changes the list in memory alone: the files keep all three modems until a save,
        // whatever the answer was.
        QVERIFY(FilesAre(folder, "three"));
    }

    void deletingTheLastEntryLeavesOnlyListAddAndExitEnabled() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        WriteOneModem(folder);
        ModalDriver driver(ModalDriver::Accept);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        Child<QPushButton>(form, "btnDel")->click();
        QVERIFY(form.Modems().Empty());
        QCOMPARE(ListNames(form), QStringList());

        // The slot is called directly, so the controls are brought up to date at once and the test
        // need not wait for the timer.
        form.Timer1Timer();
        for (const QString& name : kNeedAnEntry)
            QVERIFY2(!Child<QWidget>(form, qPrintable(name))->isEnabled(), qPrintable(name));
        for (const QString& name : kAlwaysOn)
            QVERIFY2(Child<QWidget>(form, qPrintable(name))->isEnabled(), qPrintable(name));
        // The menu action stays enabled with an empty list although the save button does not, so
        // the state of the one says nothing about the other.
        QVERIFY(Child<QAction>(form, "actSave")->isEnabled());
        // Enter with the save button disabled saves nothing.
        const QByteArray modems = folder.Read("Modems.ini");
        Child<QTreeWidget>(form, "ListView1")->setFocus();
        QTest::keyClick(Child<QTreeWidget>(form, "ListView1"), Qt::Key_Return);
        QCOMPARE(folder.Read("Modems.ini"), modems);
        // The one box counted is the question about the deletion; pressing Enter on the empty list
        // opened none.
        QCOMPARE(driver.seen(), 1);
    }

    // The folder written here gives a form whose list is empty after loading, so the disabled
    // state is reached without deleting anything. One added entry must then be enough to enable
    // the controls.
    void timerEnablesTheFormOnlyWithEntries() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        WriteUnboundModem(folder);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        auto* timer = Child<QTimer>(form, "Timer1");
        // The later steps call the slot by hand, so these two checks are what shows that the timer
        // really runs, and at 100 ms.
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 100);

        form.Timer1Timer();
        QVERIFY(form.Modems().Empty());
        for (const QString& name : kNeedAnEntry)
            QVERIFY2(!Child<QWidget>(form, qPrintable(name))->isEnabled(), qPrintable(name));
        for (const QString& name : kAlwaysOn)
            QVERIFY2(Child<QWidget>(form, qPrintable(name))->isEnabled(), qPrintable(name));

        Child<QPushButton>(form, "btnAdd")->click();
        // Needed after the click: it is the timer's slot, as tested here, that brings the enabled
        // state in line with the list.
        form.Timer1Timer();
        for (const QString& name : kNeedAnEntry)
            QVERIFY2(Child<QWidget>(form, qPrintable(name))->isEnabled(), qPrintable(name));
    }

    // По умолчанию names the entry after the count, not its position, and stores
    // everything the form then shows, the drop-downs included.
    void defaultsUseTheCountAsOrdinal() {
        // A fourth port makes the port list longer than the modem list, so a default derived from
        // the number of ports would show up as 4 instead of 3.
        FakePorts ports({Port::Free, Port::Busy, Port::Free, Port::Free});
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        ClickRow(*form, 0);
        std::vector<ModemEntry> expected = Entries(*form);
        // Row 0 is selected but three modems exist, so the ordinal is 3: the name becomes "Modem
        // 3" and the port Com3, where an ordinal taken from the position would give 1. The other
        // two entries must stay as they were.
        expected[0] = NewModemEntry(3, {1, 2, 3, 4});

        Child<QPushButton>(*form, "btnPreterition")->click();

        QCOMPARE(Entries(*form), expected);
        QCOMPARE(ListNames(*form).at(0), QStringLiteral("Modem 3"));
        // Port 3 is free, so its item has no suffix, unlike the busy port 2.
        QCOMPARE(Child<QComboBox>(*form, "cmbPort")->currentText(), QStringLiteral("Com3"));
    }

    // With a single port the drop-down has no item for port 3. It then shows no choice, index -1,
    // and that empty choice must not be written over the entry's port, which still reads 3. The
    // name and the speed do get their defaults.
    void defaultsWithoutAPortItemKeepThePort() {
        FakePorts ports({Port::Free});
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        ClickRow(*form, 1);
        Child<QPushButton>(*form, "btnPreterition")->click();
        QCOMPARE(Child<QComboBox>(*form, "cmbPort")->currentIndex(), -1);
        QCOMPARE(Field(*form, 1, fPort), QStringLiteral("3"));
        QCOMPARE(Name(*form, 1), QStringLiteral("Modem 3"));
        QCOMPARE(Field(*form, 1, fBaud), QStringLiteral("115200"));
    }

    // Enter saves from any control that is not a button; the files then differ
    // from the loaded ones exactly by the edit, byte for byte.
    // clang-format off
    void enterSavesFromAnyControlButAButton_data() {
        // Object names of the controls that receive the key. They cover kinds of widget that could
        // treat Enter in their own way, such as lists, drop-downs and the spin edit.
        QTest::addColumn<QString>("focus");
        QTest::newRow("the edited field") << "txtInicel";
        QTest::newRow("the list") << "ListView1";
        QTest::newRow("a check box") << "CheckBox2";
        QTest::newRow("a radio item") << "RadioGroup1Software";
        QTest::newRow("a drop-down list") << "ComboBox3";
        QTest::newRow("the line type") << "ComboBox4";
        QTest::newRow("a spin edit") << "SpinEdit1";
    }
    // clang-format on
    void enterSavesFromAnyControlButAButton() {
        QFETCH(QString, focus);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        ClickRow(*form, 2);
        // This one letter, added to the third modem, is the whole difference between the "three"
        // and "three-saved" fixtures. Changing the row or the letter means changing the fixture
        // too.
        TypeAtEnd(Child<QLineEdit>(*form, "txtInicel"), QStringLiteral("Ж"));
        QWidget* target = Child<QWidget>(*form, focus.toLatin1().constData());
        // A SpinEdit is made of several widgets, and the keyboard goes to its inner edit, so the
        // key has to be sent there.
        if (auto* spin = qobject_cast<SpinEdit*>(target)) target = spin->Edit();
        target->setFocus();

        QTest::keyClick(target, Qt::Key_Return);

        QVERIFY(FilesAre(folder, "three-saved"));
        // A successful save moves the selection from row 2 back to the first entry, and the fields
        // follow it. A refused save leaves the selection alone, as a later test checks.
        QCOMPARE(form->Modems().SelectedIndex(), 0);
        QCOMPARE(RowSelectedInList(*form), 0);
        QCOMPARE(Child<QLineEdit>(*form, "txtModem")->text(), QStringLiteral("Модем бухгалтерии"));
    }

    // The same edit as in the Enter test, saved by a click, has to produce the same bytes. The
    // number in the message is the number of modems saved.
    void theSaveButtonSavesToo() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        ClickRow(*form, 2);
        TypeAtEnd(Child<QLineEdit>(*form, "txtInicel"), QStringLiteral("Ж"));
        Child<QPushButton>(*form, "btnSave")->click();
        QVERIFY(FilesAre(folder, "three-saved"));
        QCOMPARE(SaveResult(*form), QStringLiteral("Сохранено: 3 модема"));
    }

    // The result has a place of its own in the status line: the hints take
    // the rest of it, and the result stays until an edit makes it untrue.
    // clang-format off
    void theSaveResultStaysUntilTheNextEdit_data() {
        // Each word picks a branch in the test; whatever is neither "type", "choose", "add" nor
        // "delete" falls through to the defaults button.
        QTest::addColumn<QString>("edit");
        QTest::newRow("typing") << "type";
        QTest::newRow("a choice") << "choose";
        QTest::newRow("Добавить") << "add";
        QTest::newRow("Удалить") << "delete";
        QTest::newRow("По умолчанию") << "defaults";
    }
    // clang-format on
    void theSaveResultStaysUntilTheNextEdit() {
        QFETCH(QString, edit);
        // Four ports are needed for the "add" row: with three modems and three ports the addition
        // would be refused, nothing would change and the result would rightly stay.
        FakePorts ports({Port::Free, Port::Busy, Port::Free, Port::Free});
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        Child<QPushButton>(*form, "btnSave")->click();
        const QString saved = QStringLiteral("Сохранено: 3 модема");
        QCOMPARE(SaveResult(*form), saved);

        QStatusTipEvent hint(QStringLiteral("Сохранить настройки"));
        // Sending the event directly puts a hint in the status line without moving the mouse. The
        // result must still be there afterwards, since the two have separate places.
        QApplication::sendEvent(Child<QPushButton>(*form, "btnSave"), &hint);
        QCOMPARE(StatusText(*form), QStringLiteral("Сохранить настройки"));
        ClickRow(*form, 2);  // showing another modem changes none
        QCOMPARE(SaveResult(*form), saved);
        QVERIFY(Child<QLabel>(*form, "saveResult")->isVisible());
        // Taken after the change of row, so a later difference can come from the edit alone.
        const std::vector<ModemEntry> before = Entries(*form);

        // Accepts the question that the "delete" row brings up.
        ModalDriver driver(ModalDriver::Accept);
        if (edit == "type") {
            TypeAtEnd(Child<QLineEdit>(*form, "txtInicel"), QStringLiteral("7"));
        } else if (edit == "choose") {
            auto* speed = Child<QComboBox>(*form, "cmbSpede");
            speed->setFocus();
            // With the list closed, Down moves a focused drop-down to its next item, which counts
            // as a choice made by the user.
            QTest::keyClick(speed, Qt::Key_Down);
        } else {
            Child<QPushButton>(*form, edit == "add"      ? "btnAdd"
                                      : edit == "delete" ? "btnDel"
                                                         : "btnPreterition")
                ->click();
        }
        // Makes sure the edit did change an entry; without it, a step that did nothing but clear
        // the message would pass.
        QVERIFY(!(Entries(*form) == before));
        QCOMPARE(SaveResult(*form), QString());
        // The label has to be hidden as well, not merely emptied.
        QVERIFY(!Child<QLabel>(*form, "saveResult")->isVisible());
    }

    // The counterpart of the Enter tests above: with a button focused, Enter adds a fourth modem,
    // and the unchanged files show that it did not save too. Four ports leave room for that modem.
    void enterOnAButtonPressesThatButton() {
        FakePorts ports({Port::Free, Port::Busy, Port::Free, Port::Free});
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        auto* add = Child<QPushButton>(*form, "btnAdd");
        add->setFocus();
        QTest::keyClick(add, Qt::Key_Return);
        QCOMPARE(form->Modems().Count(), 4);
        QCOMPARE(form->Modems().SelectedIndex(), 3);
        QVERIFY(FilesAre(folder, "three"));
    }

    // clang-format off
    void ctrlXExitsWithoutCutting_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("an edit field") << "txtInicel";
        QTest::newRow("a spin edit") << "spnTime";
        QTest::newRow("the line type") << "ComboBox4";
        QTest::newRow("the list") << "ListView1";
    }
    // clang-format on
    void ctrlXExitsWithoutCutting() {
        QFETCH(QString, focus);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        QWidget* target = Child<QWidget>(*form, focus.toLatin1().constData());
        if (auto* spin = qobject_cast<SpinEdit*>(target)) target = spin->Edit();
        auto* edit = qobject_cast<QLineEdit*>(target);
        // What can be cut depends on the control: a line edit is its own field, an editable
        // drop-down holds one inside, and the list has none. For the list, edit stays null and the
        // text checks are skipped.
        if (auto* box = qobject_cast<QComboBox*>(target)) edit = box->lineEdit();
        target->setFocus();
        // Without a selection a cut would take nothing, and the check for unchanged text would
        // pass even if the key did cut.
        if (edit) edit->selectAll();
        const QString text = edit ? edit->text() : QString();
        // A known text, so that anything put on the clipboard by the key would show.
        QGuiApplication::clipboard()->setText(QStringLiteral("clipboard before"));
        const std::vector<ModemEntry> entries = Entries(*form);
        const QString lockFile = folder.File(QString::fromLatin1(kLockFileName));
        QVERIFY(QFileInfo::exists(lockFile));

        QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);

        // The window is closed, but the form object still exists, so its fields and entries can be
        // read below.
        QVERIFY(!form->isVisible());
        if (edit) QCOMPARE(edit->text(), text);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clipboard before"));
        QCOMPARE(Entries(*form), entries);
        // Leaving the program writes nothing to the settings files.
        QVERIFY(FilesAre(folder, "three"));
        // The program's end, as main() has it once the window is closed: the lock
        // file goes with the window.
        form.reset();
        QVERIFY(!QFileInfo::exists(lockFile));
        QVERIFY(FilesAre(folder, "three"));
    }

    // A name far wider than the box loses its middle, never the end of the
    // sentence: every word of the text fits the box's label, the start and the
    // end of the name stay.
    // clang-format off
    void aLongNameKeepsTheQuestionWhole_data() {
        // The start and end columns enclose the place where the name is shortened. Both texts end
        // in the last letter of the name followed by the rest of the sentence.
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("delete") << "delete" << "Вы действительно хотите удалить модем \"Модем" << "Ж\" из списка?";
        QTest::newRow("shared port") << "shared" << "Модемы \"Модем бухгалтерии\" и \"Модем"
                                     << "Ж\". Сохранить?";
    }
    // clang-format on
    void aLongNameKeepsTheQuestionWhole() {
        QFETCH(QString, question);
        QFETCH(QString, start);
        QFETCH(QString, end);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        ClickRow(*form, 1);
        // 5 letters and 295 more give a name of 300 characters without a space, so word wrap has
        // nowhere to break it.
        const QString name = QStringLiteral("Модем") + QString(295, QChar(0x0416));
        Child<QLineEdit>(*form, "txtModem")->setText(name);
        QCOMPARE(Name(*form, 1), name);
        QString text;
        QStringList cut;
        // The lambda collects its findings instead of checking them: a failing QVERIFY in it would
        // return from the lambda alone, with the box still open. If the label is not found, text
        // stays empty and the checks after the click fail.
        ModalDriver driver([&](QWidget* modal) {
            const auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (!label) {
                modal->close();
                return;
            }
            text = label->text();
            // Qt's offscreen platform on Windows has no fonts: its widths mean nothing.
            if (QFontDatabase::families().isEmpty()) {
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            const QFontMetrics metrics = label->fontMetrics();
            // Word wrap breaks at spaces, so a word is cut off exactly when it is wider than the
            // label by itself. Such words are gathered in cut, which ends up in the failure
            // message.
            for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                if (metrics.horizontalAdvance(word) > label->width()) cut << word;
            }
            if (!modal->rect().contains(label->geometry())) cut << QStringLiteral("<label outside the box>");
            if (modal->width() > modal->screen()->availableGeometry().width()) cut << QStringLiteral("<box too wide>");
            // Escape declines both questions, which is why the entry and the files can be expected
            // unchanged at the end.
            QTest::keyClick(modal, Qt::Key_Escape);
        });

        if (question == "delete") {
            Child<QPushButton>(*form, "btnDel")->click();
        } else {
            auto* port = Child<QComboBox>(*form, "cmbPort");
            port->setFocus();
            QTest::keyClick(port, Qt::Key_Home);  // Com1, the port of the first modem
            // Confirms that modems one and two now share port 1, the condition for the question
            // that the save is to bring up.
            QCOMPARE(Field(*form, 1, fPort), QStringLiteral("1"));
            Child<QPushButton>(*form, "btnSave")->click();
        }

        QCOMPARE(driver.seen(), 1);
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QVERIFY2(text.endsWith(end), qPrintable(text));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        // U+2026, the ellipsis, stands where the middle of the name was taken out.
        QVERIFY2(text.contains(QChar(0x2026)), qPrintable(text));
        // The shortening is for display in the box; the entry keeps all 300 characters.
        QCOMPARE(Name(*form, 1), name);
        QVERIFY(FilesAre(folder, "three"));
    }

    // Ctrl+X ends the program, so no field's menu may offer it for Cut: a user
    // who believed it would lose every unsaved edit. Cut from the menu still
    // cuts, and its other key, Shift+Del, is the one shown.
    // clang-format off
    void theFieldMenusOfferNoKeyTheWindowTakes_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("an edit field") << "txtInicel";
        QTest::newRow("the name") << "txtModem";
        QTest::newRow("a field in a group") << "LabeledEdit4";
        QTest::newRow("the line type") << "ComboBox4";
    }
    // clang-format on
    void theFieldMenusOfferNoKeyTheWindowTakes() {
        QFETCH(QString, control);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        QWidget* target = Child<QWidget>(*form, control.toLatin1().constData());
        auto* edit = qobject_cast<QLineEdit*>(target);
        if (auto* box = qobject_cast<QComboBox*>(target)) edit = box->lineEdit();
        // Some platforms hide shortcuts in context menus by default. With them hidden, the search
        // for the exit key would pass without having looked at anything.
        QGuiApplication::styleHints()->setShowShortcutsInContextMenus(true);
        edit->setFocus();
        edit->selectAll();
        const QString text = edit->text();
        // Starts from an empty clipboard, so the text found there at the end can only come from
        // the menu's Cut.
        QGuiApplication::clipboard()->clear();

        QStringList entries;
        QString cutEntry;
        // Queued before the menu is requested, because it has to run while the menu is open. If no
        // popup is up by then, entries stays empty and the size check below fails.
        QTimer::singleShot(0, qApp, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                entries << action->text();
                // Qt's own caption for Cut, in whatever language its texts are.
                if (action->text().section(QLatin1Char('\t'), 0, 0) ==
                    QCoreApplication::translate("QLineEdit", "Cu&t")) {
                    cutEntry = action->text();
                    // Triggers the real action, so the test covers what Cut does as well as how it
                    // is labelled.
                    action->trigger();
                }
            }
            menu->close();
        });
        // The event carries the same point twice, in the field's own coordinates and in those of
        // the screen.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(edit, &request);

        // Guards the loop below, which would pass for an empty menu without checking a single
        // entry.
        QVERIFY2(entries.size() >= 5, qPrintable(entries.join(QStringLiteral(" | "))));
        // The native form is used since that is how a menu writes its keys, and it can differ
        // between platforms.
        const QString exitKey = QKeySequence(Qt::CTRL | Qt::Key_X).toString(QKeySequence::NativeText);
        for (const QString& entry : entries) QVERIFY2(!entry.contains(exitKey), qPrintable(entry));
        QVERIFY2(cutEntry.endsWith(QLatin1Char('\t') +
                                   QKeySequence(Qt::SHIFT | Qt::Key_Delete).toString(QKeySequence::NativeText)),
                 qPrintable(entries.join(QStringLiteral(" | "))));
        // The other entries keep their keys: Copy still shows Ctrl+C.
        QVERIFY2(entries.join(QLatin1Char('|'))
                     .contains(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText)),
                 qPrintable(entries.join(QStringLiteral(" | "))));
        // Cut from the menu must not set off the exit that Ctrl+X stands for: the window stays,
        // the clipboard has the text and the field is empty.
        QVERIFY(form->isVisible());
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QCOMPARE(edit->text(), QString());
    }

    // Shift+Del, the key the menu shows, cuts in the field.
    void shiftDeleteCuts() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        auto* edit = Child<QLineEdit>(*form, "txtInicel");
        edit->setFocus();
        edit->selectAll();
        const QString text = edit->text();
        QTest::keyClick(edit, Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(form->isVisible());
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // The cut goes through to the entry like typed text does: the stored initialisation string
        // of the first modem is empty as well.
        QCOMPARE(Field(*form, 0, fCmdInit), QString());
    }

    // A refused write is shown in the error box; the edits stay in the list and
    // the selection stays where it was.
    // clang-format off
    void aRefusedSaveIsShownAndKeepsTheEdits_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("folder removed") << false;
        QTest::newRow("folder and files read-only") << true;
    }
    // clang-format on
    void aRefusedSaveIsShownAndKeepsTheEdits() {
        QFETCH(bool, readOnly);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        // Row 1 and not row 0, because a successful save selects row 0; staying on row 1 shows
        // that this step was not taken.
        ClickRow(*form, 1);
        TypeAtEnd(Child<QLineEdit>(*form, "txtInicel"), QStringLiteral("7"));
        const std::vector<ModemEntry> edited = Entries(*form);
        if (readOnly) {
            // Read-only files refuse being overwritten, and the folder without write permission
            // refuses new files and replacements. Together they stop a save whichever way it
            // writes. The folder keeps its execute bit, so it can still be entered.
            for (const char* name : {"Modems.ini", "OrvekS.ini"}) {
                QFile(folder.File(name)).setPermissions(QFileDevice::ReadOwner);
            }
            QFile(folder.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else {
#ifdef _WIN32
            // QSKIP leaves the test function, so on Windows just the read-only row goes on to the
            // save.
            QSKIP("Windows removes no folder while the program holds its lock file open in it");
#endif
            QVERIFY(QDir(folder.path()).removeRecursively());
        }
        ModalDriver driver(ModalDriver::Accept);

        Child<QPushButton>(*form, "btnSave")->click();

        // Put back before the first check, since a failing check returns at once and would leave a
        // folder that cannot be cleared away. In the removed-folder case there is nothing left to
        // change.
        QFile(folder.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The expected path comes from the form's own server folder and the same ModemFilePath
        // function, so the comparison does not depend on how a platform writes paths.
        const QString modemFile =
            QString::fromStdString(ModemFilePath(std::filesystem::path(form->ServerPath().toStdU16String())).string());
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.texts.front(), QStringLiteral("Unable to write to %1.").arg(modemFile));
        QCOMPARE(driver.titles.front(), ApplicationTitle());
        QCOMPARE(driver.icons.front(), QMessageBox::Critical);
        QCOMPARE(Entries(*form), edited);
        QCOMPARE(form->Modems().SelectedIndex(), 1);
        QCOMPARE(Child<QLineEdit>(*form, "txtInicel")->text(), QStringLiteral("AT&FE0^M7"));
        // A refusal also replaces the result in the status line, so the user is still told after
        // the box is closed.
        QCOMPARE(SaveResult(*form), QStringLiteral("Настройки не сохранены"));
    }

    // The status line shows the hint of the control under the mouse, or of the
    // nearest parent that has one, and the server folder where there is none.
    // clang-format off
    void statusLineShowsHintsAndFallsBackToTheFolder_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");  // empty: the folder
        // A name is the object to move the mouse to; "/up" after it means the upper arrow of that
        // spin edit.
        QTest::newRow("edit") << "txtInicel" << "Строка команд инициализации модема";
        QTest::newRow("label") << "Label2" << "";
        QTest::newRow("panel") << "Panel1" << "";
        QTest::newRow("flow-control item") << "RadioGroup1Software" << "Управление потоком данных";
        QTest::newRow("spin edit arrow") << "spnTime/up" << "Время отводимое на установление соединения (с)";
        QTest::newRow("save button") << "btnSave" << "Сохранить настройки";
        QTest::newRow("exit button") << "btnExit" << "Выйте из программы";
        QTest::newRow("list") << "ListView1" << "Список модемов";
        QTest::newRow("group box frame") << "GroupBox2" << "";
    }
    // clang-format on
    void statusLineShowsHintsAndFallsBackToTheFolder() {
        QFETCH(QString, target);
        QFETCH(QString, expected);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        // Takes the part before the slash, or the whole string where there is none.
        QWidget* widget = Child<QWidget>(*form, target.section('/', 0, 0).toLatin1().constData());
        if (target.endsWith(QLatin1String("/up"))) widget = qobject_cast<SpinEdit*>(widget)->UpButton();
        // Come from a control with a hint of its own, so a stale text would show.
        QTest::mouseMove(Child<QWidget>(*form, "txtModem"));
        QCOMPARE(StatusText(*form), QStringLiteral("Название модема"));

        // Near the corner rather than in the middle, where a panel or group box could have a child
        // under the mouse, whose hint would be shown instead of the parent's.
        QTest::mouseMove(widget, QPoint(2, 2));

        QCOMPARE(StatusText(*form), expected.isEmpty() ? form->ServerPath() : expected);
    }

    void menuItemsShowTheirHintsOrTheFolder() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        auto* bar = Child<QMenuBar>(*form, "MainMenu1");
        auto* menu = Child<QMenu>(*form, "mnuFile");
        // The menu is opened by a real click and waited for, since the item positions used below
        // count for a menu that is on the screen.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
        QVERIFY(QTest::qWaitForWindowExposed(menu));

        QTest::mouseMove(menu, menu->actionGeometry(Child<QAction>(*form, "actExit")).center());
        QCOMPARE(StatusText(*form), QStringLiteral("Выйте из программы"));
        QTest::mouseMove(menu, menu->actionGeometry(Child<QAction>(*form, "actSave")).center());
        // The save item has no hint of its own. Coming to it from the exit item also shows that
        // the previous hint is taken away and not left standing.
        QCOMPARE(StatusText(*form), form->ServerPath());
        menu->close();
    }

    // clang-format off
    void theFirstShowAsksWhenTheStartFolderIsNoServerFolder_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("dialog closed") << false;
        QTest::newRow("server folder given") << true;
    }
    // clang-format on
    void theFirstShowAsksWhenTheStartFolderIsNoServerFolder() {
        QFETCH(bool, accept);
        FakePorts ports(kThreePorts);
        QTemporaryDir server;
        QVERIFY(QFile::copy(ORVEK_UI_FIXTURES "/three/Modems.ini", server.filePath("Modems.ini")));
        QVERIFY(QFile::copy(ORVEK_UI_FIXTURES "/three/OrvekS.ini", server.filePath("OrvekS.ini")));
        ScratchFolder empty;  // the start folder, without the files
        // Serves both rows: it fills in the folder and confirms when accept is set, and closes the
        // dialog otherwise. Any other kind of box is closed too, and would show up in the count.
        ModalDriver driver([&](QWidget* modal) {
            auto* dialog = qobject_cast<TfrmPath*>(modal);
            if (!dialog || !accept) {
                modal->close();
                return;
            }
            Child<QLineEdit>(*dialog, "txtPath")->setText(QDir::toNativeSeparators(server.path()));
            Child<QPushButton>(*dialog, "cmdOk")->click();
        });
        TForm1 form(ports.places());
        // The constructor neither loads nor asks; both wait until the window is first shown.
        QVERIFY(form.Modems().Empty());
        form.show();
        QCoreApplication::processEvents();  // runs the first-show step queued by show()
        QCOMPARE(driver.seen(), 1);

        // Closing the dialog without a folder means the main window does not stay open.
        QCOMPARE(form.isVisible(), accept);
        if (!accept) return;
        // The path is kept with the separators of the platform, so the expected one is converted
        // in the same way.
        QCOMPARE(form.ServerPath(), QDir::toNativeSeparators(server.path()));
        QCOMPARE(form.Modems().Count(), 3);
        QCOMPARE(StatusText(form), form.ServerPath());
        // Showing the window again neither asks nor loads again.
        form.showMinimized();
        form.showNormal();
        QCoreApplication::processEvents();
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(form.Modems().Count(), 3);
    }

    void theAboutBoxIsMadeAnewForEveryShowing() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        QStringList shownClasses;
        // Notes the class of each box and closes it at once, so that trigger() can return and the
        // second showing can begin.
        ModalDriver driver([&](QWidget* modal) {
            shownClasses << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        Child<QAction>(*form, "actAbout")->trigger();
        Child<QAction>(*form, "actAbout")->trigger();
        QCOMPARE(shownClasses, (QStringList{"TfrmAbout", "TfrmAbout"}));
        // Objects passed to deleteLater() go when an event loop handles the deferred delete. None
        // runs here, so the pending deletions are carried out by hand before the children are
        // counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // No dialog may be left as a child of the form; otherwise every showing would add one for
        // as long as the window lives.
        QCOMPARE(form->findChildren<QDialog*>().size(), 0);
    }
};

// Supplies main() with an application object and runs the private slots as tests. The .moc file
// has to be included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCnfOrvekCommands)
#include "tst_cnfOrvekCommands.moc"
