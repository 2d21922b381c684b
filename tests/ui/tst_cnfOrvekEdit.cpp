// The editing form: every bound control stores into the selected entry, and only
// into it; the text controls refuse what the server's files cannot hold.
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>

#include "tst_cnfOrvekHarness.h"
#include "ui/SpinEdit.h"

using namespace harness;

namespace {

// What the status line keeps around its message: the frame and a few pixels each side.
constexpr int kStatusMargins = 12;

// The widget that takes the keys for a control: a spin edit's own field.
QWidget* KeyTarget(const TForm1& form, const QString& control) {
    QWidget* widget = Child<QWidget>(form, control.toLatin1().constData());
    if (auto* spin = qobject_cast<SpinEdit*>(widget)) return spin->Edit();
    return widget;
}

// "type:X" types X at the end, "retype:X" replaces the whole text, "key:Up" and
// the like press one key.
void Act(QWidget* target, const QString& action) {
    // Focus comes first because the keys act on the field being edited. QLineEdit selects its
    // whole text on Tab focus but not for this reason, so "type:" does not overwrite what is
    // there.
    target->setFocus(Qt::OtherFocusReason);
    // Takes everything after the first colon, so the typed text may itself hold colons.
    const QString argument = action.section(QLatin1Char(':'), 1);
    if (action.startsWith(QLatin1String("key:"))) {
        static const QMap<QString, Qt::Key> keys = {
            {"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}, {"Space", Qt::Key_Space}};
        // A name missing from the map gives a zero key rather than an error, so a row may use only
        // the three names above.
        QTest::keyClick(target, keys.value(argument));
        return;
    }
    QLineEdit* edit = qobject_cast<QLineEdit*>(target);
    // Neither the cast nor lineEdit() is checked: a target for typing must be a line edit or an
    // editable combo box.
    if (!edit) edit = qobject_cast<QComboBox*>(target)->lineEdit();
    if (action.startsWith(QLatin1String("retype:"))) {
        // With all selected, the first typed character replaces the old text.
        edit->selectAll();
    } else {
        edit->end(false);
    }
    // Keys go to the control that has the focus, not to the inner edit, so a combo box sees them
    // before its line edit does.
    Type(target, argument);
}

}  // namespace

// Each test builds its own ports, scratch folder and form, so none depends on what another left
// behind. The form is declared last and is therefore destroyed first, before the folder and the
// ports it was given. A slot ending in _data fills the rows with which Qt Test runs the slot of
// the same name.
class TestCnfOrvekEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareApplication(); }

    // The second entry is selected; each row changes one control as a user does.
    // clang-format off
    void eachControlStoresIntoTheSelectedEntryOnly_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("field");  // -1: the name
        QTest::addColumn<QString>("stored");
        // Names each row after its control and action, so a failure says which key press went
        // wrong. Action and stored value are read as UTF-8 because they hold Cyrillic; control
        // names are plain Latin.
        auto row = [](const char* control, const char* action, int field, const char* stored) {
            QTest::newRow((QByteArray(control) + ' ' + action).constData())
                << QString::fromLatin1(control) << QString::fromUtf8(action) << field << QString::fromUtf8(stored);
        };
        row("txtModem", "type:2", -1, "Модем склада2");
        row("txtModem", "retype:Резерв", -1, "Резерв");
        // The expected value is the loaded one plus the typed letter: AT&FE0^M becomes AT&FE0^MQ.
        // ^M is stored here as two ordinary characters.
        row("txtInicel", "type:Q", fCmdInit, "AT&FE0^MQ");
        row("txtCmdHangUp", "type:Q", fCmdHangUp, "+++ATH0^MQ");
        row("LabeledEdit10", "type:Q", fCmdLeasedLine, "AT&L2^MQ");
        row("LabeledEdit8", "type:Q", fCmdNoDialTone, "ATX3^MQ");
        row("LabeledEdit4", "type:Q", fCmdDialPrefix, "ATDTQ");
        row("LabeledEdit5", "type:Q", fDialSuffix, "W^MQ");
        row("LabeledEdit3", "type:Q", fAnswerCommand, "ATS0=1^MQ");
        row("LabeledEdit9", "type:Q", fDialToneCheck, "ATDT0^MQ");
        // This row and the next start from the same loaded 90 and step by one each way.
        row("spnTime", "key:Up", fConnectTime, "91");
        row("spnTime", "key:Down", fConnectTime, "89");
        row("chbFix", "key:Space", fLockDTE, "1");
        row("CheckBox2", "key:Space", fCheckDCD, "1");
        // Space on this control stores 0, where the two rows above store 1.
        row("RadioGroup1Hardware", "key:Space", fHwFlowCtrl, "0");
        // The rates run downwards in the list: from the loaded one, Down reaches the slower 38400
        // and Up the faster 76800.
        row("cmbSpede", "key:Down", fBaud, "38400");
        row("cmbSpede", "key:Up", fBaud, "76800");
        row("cmbPort", "key:Up", fPort, "2");  // Com3 -> Com2 (занят): the number, not the label
        // The single letter is completed to an item, and the item's full spelling is stored. The
        // next row matches no item and is stored as typed.
        row("ComboBox4", "retype:m", fLine, "Manual");
        row("ComboBox4", "retype:Спутник", fLine, "Спутник");
        row("ComboBox3", "key:Down", fMode, "Dual");
        row("SpinEdit1", "key:Up", fRingCount, "4");
        row("LabeledEdit1", "key:Down", fCheckLineTime, "14");
    }
    // clang-format on
    void eachControlStoresIntoTheSelectedEntryOnly() {
        QFETCH(QString, control);
        QFETCH(QString, action);
        QFETCH(int, field);
        QFETCH(QString, stored);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        ClickRow(*form, 1);
        // Taken after the click and before the action, this copy of all entries is the baseline.
        // Only the one value of entry 1 is altered in it, so comparing the whole vector later also
        // catches a write into another entry or another field.
        std::vector<ModemEntry> expected = Entries(*form);
        // A reference into expected: the assignment below changes the vector itself. A negative
        // field picks the name, since it would be no valid index.
        ModemEntry& changed = expected[1];
        (field < 0 ? changed.name : changed[field]) = stored.toStdString();

        Act(KeyTarget(*form, control), action);

        QCOMPARE(Entries(*form), expected);
        // The list must follow a changed name at once, and keep the old one when another field was
        // edited.
        QCOMPARE(ListNames(*form).at(1), QString::fromStdString(changed.name));
    }

    void theProgramsOwnChoiceInADropDownIsNotStored() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        ClickRow(*form, 1);
        const std::vector<ModemEntry> before = Entries(*form);
        for (const char* name : {"cmbPort", "cmbSpede", "ComboBox4", "ComboBox3"}) {
            // setCurrentIndex emits currentIndexChanged but not activated, which comes only from
            // the user. Storing on the former would overwrite the entry whenever the form fills
            // its own boxes.
            Child<QComboBox>(*form, name)->setCurrentIndex(0);
        }
        QCOMPARE(Entries(*form), before);
    }

    // The server holds its ports while it runs: a busy port chosen is the
    // modem's port, stored by number and shown again by number.
    void aBusyPortChosenIsStoredAndShownAgain() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        auto* box = Child<QComboBox>(*form, "cmbPort");
        Act(box, QStringLiteral("key:Down"));  // Com1 -> Com2 (занят)
        QCOMPARE(box->currentText(), QStringLiteral("Com2 (занят)"));
        QCOMPARE(Field(*form, 0, fPort), QStringLiteral("2"));

        // Going to another entry and back makes the form fill the box again from the stored number
        // 2, so the label checked next is not just left over from the key press.
        ClickRow(*form, 1);
        ClickRow(*form, 0);
        QCOMPARE(box->currentText(), QStringLiteral("Com2 (занят)"));
        QCOMPARE(Field(*form, 0, fPort), QStringLiteral("2"));
    }

    // clang-format off
    void lineTypeCompletesToAnItem_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        // The completed text takes the item's case, so the typed "l" becomes "L"; the part the
        // user did not type stays selected, ready to be typed over.
        QTest::newRow("first letter") << "l" << "Leased" << "eased";
        QTest::newRow("two letters") << "Le" << "Leased" << "ased";
        QTest::newRow("other case") << "MAN" << "Manual" << "ual";
        // "L" first completes to "Leased" with "eased" selected; "x" then replaces that selection.
        // No item begins with "Lx", so the text stays and nothing is selected.
        QTest::newRow("no item begins so") << "Lx" << "Lx" << "";
    }
    // clang-format on
    void lineTypeCompletesToAnItem() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        auto* box = Child<QComboBox>(*form, "ComboBox4");
        Act(box, QStringLiteral("retype:") + typed);
        QCOMPARE(box->currentText(), text);
        QCOMPARE(box->lineEdit()->selectedText(), selected);
        // The completed text is stored, not only the letters typed.
        QCOMPARE(Field(*form, 0, fLine), text);
    }

    void deletingTheCompletionIsNotCompletedAgain() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        auto* box = Child<QComboBox>(*form, "ComboBox4");
        Act(box, QStringLiteral("retype:d"));
        QCOMPARE(box->currentText(), QStringLiteral("Dialup"));
        // After "d" the text is "Dialup" with "ialup" selected, so Backspace removes just the
        // selection. Completing the remaining "D" again would bring the word straight back, and
        // the user could never shorten it.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->currentText(), QStringLiteral("D"));
        QCOMPARE(Field(*form, 0, fLine), QStringLiteral("D"));
    }

    // Leaving a spin edit puts an integer outside its range to the nearest bound
    // and stores that; other texts stay as they are.
    // clang-format off
    void leavingASpinEditClampsAndStores_data() {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("left");
        QTest::newRow("above") << "1000" << "255";
        QTest::newRow("below") << "-5" << "0";
        // Hexadecimal is read as a number: 0x100 is 256, one above the bound, and the result is
        // written in decimal.
        QTest::newRow("hex above") << "0x100" << "255";
        QTest::newRow("in range") << "200" << "200";
        QTest::newRow("not a number") << "abc" << "abc";
    }
    // clang-format on
    void leavingASpinEditClampsAndStores() {
        QFETCH(QString, loaded);
        QFETCH(QString, left);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        // The files must exist before the form is constructed, because the constructor loads them.
        // The value goes in through the file since it may be one the control would not let a user
        // enter.
        folder.Write("Modems.ini", "[Один]\nPort=1\nConnectTime=" + loaded + "\n");
        // Binds the modem to a port; an unbound one would not appear in the list.
        folder.Write("OrvekS.ini", "[Channels\\Com1]\nModem=Один\n");
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        auto* spin = Child<SpinEdit>(form, "spnTime");
        QCOMPARE(spin->text(), loaded);  // shown in full before it is left

        spin->setFocus(Qt::TabFocusReason);
        // Moving the focus to another field is what makes the spin edit leave its text, and so
        // clamp and store it.
        Child<QLineEdit>(form, "txtModem")->setFocus(Qt::TabFocusReason);

        QCOMPARE(spin->text(), left);
        QCOMPARE(Field(form, 0, fConnectTime), left);
    }

    // clang-format off
    void textControlsRefuseWhatTheFilesCannotHold_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("reason");
        const QString lineBreak = QStringLiteral("Перевод строки в этом поле недопустим");
        // Each character is refused on its own, so the reason left at the end names the second
        // one.
        QTest::newRow("typed ideographs") << "txtInicel" << "日本" << false << "Символ «本» нельзя сохранить в Windows-1251";
        // The paste is refused as a whole: not even the "AT" before the break may be inserted.
        QTest::newRow("pasted line break") << "txtInicel" << "AT\nZ" << true << lineBreak;
        QTest::newRow("pasted carriage return") << "txtModem" << "A\rB" << true << lineBreak;
        QTest::newRow("typed into the line type") << "ComboBox4" << "日" << false << "Символ «日» нельзя сохранить в Windows-1251";
        // The emoji takes two UTF-16 units, and the message must show the whole character, not
        // half of the pair.
        QTest::newRow("pasted emoji into a name") << "txtModem" << "😀" << true << "Символ «😀» нельзя сохранить в Windows-1251";
        QTest::newRow("typed umlaut into the last command")
            << "LabeledEdit9" << "ü" << false << "Символ «ü» нельзя сохранить в Windows-1251";
    }
    // clang-format on
    void textControlsRefuseWhatTheFilesCannotHold() {
        QFETCH(QString, control);
        QFETCH(QString, input);
        QFETCH(bool, paste);
        QFETCH(QString, reason);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        QWidget* target = KeyTarget(*form, control);
        auto* edit = qobject_cast<QLineEdit*>(target) ? qobject_cast<QLineEdit*>(target)
                                                      : qobject_cast<QComboBox*>(target)->lineEdit();
        // Text and entries are both recorded, because a refused character must neither appear in
        // the field nor reach any entry.
        const QString before = edit->text();
        const std::vector<ModemEntry> entries = Entries(*form);
        target->setFocus();
        edit->end(false);
        if (paste) {
            // Pasting through the clipboard and Ctrl+V inserts the text in one step, unlike typing
            // it key by key.
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        } else {
            Type(target, input);
        }
        QCOMPARE(edit->text(), before);
        QCOMPARE(Entries(*form), entries);
        // Said whole in the status line, and in a tip under the field that
        // outlives the release of the refused key.
        QCOMPARE(StatusText(*form), reason);
        const QStatusBar* status = form->statusBar();
        QVERIFY2(status->fontMetrics().horizontalAdvance(reason) + kStatusMargins <= status->width(),
                 "the status line cuts the reason short");
        const auto* tip = form->findChild<QLabel*>(QStringLiteral("refusalTip"));
        // findChild returns null if no tip was made, so this check has to precede the uses below.
        QVERIFY(tip);
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->text(), reason);
        // The tip is a window of its own, so its position is in screen coordinates: the lower left
        // corner of the edit.
        QCOMPARE(tip->pos(), edit->mapToGlobal(QPoint(0, edit->height())));
        // A label narrower than its size hint would cut the reason.
        QVERIFY(tip->sizeHint().width() <= tip->width());
    }

    // The reason applies to the key refused, not to the next one: a character
    // the field takes puts the status line back to its hint and hides the tip.
    void aTakenCharacterWithdrawsTheRefusal() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        auto* edit = Child<QLineEdit>(*form, "txtInicel");
        edit->setFocus();
        edit->end(false);
        Type(edit, QStringLiteral("日"));
        const QString reason = QStringLiteral("Символ «日» нельзя сохранить в Windows-1251");
        QCOMPARE(StatusText(*form), reason);
        const auto* tip = form->findChild<QLabel*>(QStringLiteral("refusalTip"));
        QVERIFY(tip->isVisible());

        Type(edit, QStringLiteral("Z"));

        // Only the "Z" was added to AT&F^M; the refused character left nothing behind.
        QCOMPARE(Field(*form, 0, fCmdInit), QStringLiteral("AT&F^MZ"));
        QCOMPARE(StatusText(*form), form->ServerPath());
        // The pointer found earlier is used again here, so the tip has to be hidden rather than
        // deleted.
        QVERIFY(!tip->isVisible());
    }

    void cyrillicTextIsAccepted() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        // All three exist in Windows-1251, though № and € are not Cyrillic letters: the test is
        // the code page, not the alphabet.
        Act(KeyTarget(*form, "txtInicel"), QStringLiteral("type:Ж№€"));
        QCOMPARE(Field(*form, 0, fCmdInit), QStringLiteral("AT&F^MЖ№€"));
    }
};

QTEST_MAIN(TestCnfOrvekEdit)
#include "tst_cnfOrvekEdit.moc"
