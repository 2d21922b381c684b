// Start-up, loading and showing entries in the main window.
#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>

#include "config/ModemDefaults.h"
#include "tst_cnfOrvekHarness.h"
#ifndef _WIN32
#endif
#include "ui/SpinEdit.h"

using namespace harness;

namespace {

// A first entry with every default, then the entry under test, which carries one
// key of the row; the channel sections bind both whatever their ports are.
void WriteProbeFolder(ScratchFolder& folder, const QString& key, const QString& value) {
    // The probe's channel section names its line settings, so that a form still
    // showing the first entry's would be seen; the row's key replaces its own.
    QStringList channel = {"Mode=Client", "RingCount=7", "CheckLineTime=9", "Line=Dialup"};
    // True for the four keys kept in a channel section: Mode, RingCount, CheckLineTime and Line.
    // Matching on the key with its '=' lets no key pass for a longer one that starts with the same
    // letters.
    const bool channelKey =
        std::any_of(channel.begin(), channel.end(), [&](const QString& line) { return line.startsWith(key + '='); });
    const QString probeLine = key + QLatin1Char('=') + value;
    if (channelKey) {
        // The standing line has to go before the row's is added, or the section would hold the key
        // twice and the result would hang on which one the reader takes. For Line and "leased",
        // "Line=Dialup" goes and "Line=leased" comes last.
        channel.erase(std::remove_if(channel.begin(), channel.end(),
                                     [&](const QString& line) { return line.startsWith(key + '='); }),
                      channel.end());
        channel << probeLine;
    }
    // The row's key lands in one file only. LockDTE with "0" gives [Probe] the single line
    // "LockDTE=0", without a Port, and leaves the channel section as listed above. RingCount with
    // "abc" gives [Probe] "Port=1" and changes the channel section instead.
    folder.Write(QStringLiteral("Modems.ini"), QStringLiteral("[Base]\nPort=1\n\n[Probe]\n") +
                                                   (channelKey ? QStringLiteral("Port=1") : probeLine) +
                                                   QLatin1Char('\n'));
    folder.Write(QStringLiteral("OrvekS.ini"),
                 QStringLiteral("[Channels\\Com8]\nModem=Base\n\n[Channels\\Com9]\nModem=Probe\n") +
                     channel.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// What a control shows, in one text: a box's choice ("<none>" and its text when
// it has none), a check box's state, the flow-control item, an edit's text.
QString Shown(const TForm1& form, const QString& control) {
    const QByteArray name = control.toLatin1();
    // The flow control is two radio buttons with names of their own, so the group's name is
    // handled before the general lookup. "none" means that neither button is checked.
    if (control == QLatin1String("RadioGroup1")) {
        if (Child<QRadioButton>(form, "RadioGroup1Hardware")->isChecked()) return QStringLiteral("hardware");
        if (Child<QRadioButton>(form, "RadioGroup1Software")->isChecked()) return QStringLiteral("software");
        return QStringLiteral("none");
    }
    QObject* object = form.findChild<QObject*>(QString::fromLatin1(name));
    if (auto* box = qobject_cast<QComboBox*>(object)) {
        return box->currentIndex() < 0 ? QStringLiteral("<none>") + box->currentText() : box->currentText();
    }
    if (auto* check = qobject_cast<QCheckBox*>(object)) return check->isChecked() ? "checked" : "unchecked";
    if (auto* spin = qobject_cast<SpinEdit*>(object)) return spin->text();
    if (auto* edit = qobject_cast<QLineEdit*>(object)) return edit->text();
    // A misspelt or renamed control comes back as text, so the comparison fails and names the
    // control.
    return QStringLiteral("<no control %1>").arg(control);
}

}  // namespace

// Each slot with a partner ending in _data runs once per row of that partner. Within a test the
// order matters: the fake ports and the folder's files are set up before the form is constructed,
// because the form takes its port list and its start folder from them. Being declared last, the
// form is also destroyed before the folder and the ports it was given.
class TestCnfOrvekShow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareApplication(); }

    void loadShowsBoundEntriesFirstSelected() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        folder.CopyFixture(QStringLiteral("three"));
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));

        // Names in row order. Other tests rely on this order of the fixture when they click row 1
        // for "Модем склада" or row 2 for "Выделенная линия".
        QCOMPARE(ListNames(form), (QStringList{"Модем бухгалтерии", "Модем склада", "Выделенная линия"}));
        QCOMPARE(form.Modems().SelectedIndex(), 0);
        QCOMPARE(RowSelectedInList(form), 0);
        QCOMPARE(Child<QLineEdit>(form, "txtModem")->text(), QStringLiteral("Модем бухгалтерии"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Настройка Orvek Win"));
    }

    void startFolderIsTakenAbsoluteWithoutAsking() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        folder.CopyFixture(QStringLiteral("three"));
        // Set up before the form, so that a question asked at any moment of the start-up is
        // counted by seen() below.
        ModalDriver driver(ModalDriver::Accept);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        // Without this the queued step would not have run yet, and the check that nothing was
        // asked could pass too early.
        QCoreApplication::processEvents();  // the queued first-show step

        const QString absolute = QDir::toNativeSeparators(QDir(folder.path()).canonicalPath());
        // Canonical paths on both sides, because the temporary folder may be reached through a
        // symbolic link and then has two spellings.
        QCOMPARE(QDir(form.ServerPath()).canonicalPath(), QDir(folder.path()).canonicalPath());
        // Needs its own check: QDir resolves a relative path against the current directory, so the
        // comparison above would accept one.
        QVERIFY(QDir::isAbsolutePath(form.ServerPath()));
        QCOMPARE(QDir(StatusText(form)).canonicalPath(), QDir(absolute).canonicalPath());
        QCOMPARE(driver.seen(), 0);
    }

    // clang-format off
    void portBoxListsProbedPorts_data() {
        // Position i of the vector is port i+1, so {Absent, Absent, Free, Free} is a machine with
        // Com3 and Com4 only.
        QTest::addColumn<std::vector<Port>>("machine");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("limit");
        QTest::newRow("free and busy") << kThreePorts << QStringList{"Com1", "Com2 (занят)", "Com3"} << 3;
        // Com1 is listed even when it is absent, while the absent Com2 is left out. The limit is 3
        // although the highest port is 4: in each of these rows it equals the number of items in
        // the box.
        QTest::newRow("no port 1") << std::vector<Port>{Port::Absent, Port::Absent, Port::Free, Port::Free}
                                   << QStringList{"Com1 (не существует)", "Com3", "Com4"} << 3;
        QTest::newRow("no ports") << std::vector<Port>{} << QStringList{"Com1 (не существует)"} << 1;
    }
    // clang-format on
    void portBoxListsProbedPorts() {
        QFETCH(std::vector<Port>, machine);
        QFETCH(QStringList, labels);
        QFETCH(int, limit);
        FakePorts ports(machine);
        ScratchFolder folder;
        // The form is not shown and the folder has been given no files, so the items and the
        // choice of the first one must come from the constructor alone.
        TForm1 form(ports.places());
        auto* box = Child<QComboBox>(form, "cmbPort");
        QStringList shown;
        for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
        QCOMPARE(shown, labels);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(form.PortLimit(), limit);
    }

    // Highlighting a busy port in the open list, or choosing it, names its
    // holder in the status line; a free port shows the box's own hint.
    void aBusyPortNamesItsHolder() {
#ifdef _WIN32
        QSKIP("Windows does not say who holds a port");
#else
        FakePorts ports(kThreePorts);
        QTemporaryDir proc;
        const QString holder = proc.filePath(QStringLiteral("4242"));
        QVERIFY(QDir().mkpath(holder + QStringLiteral("/fd")));
        QFile comm(holder + QStringLiteral("/comm"));
        QVERIFY(comm.open(QIODevice::WriteOnly));
        comm.write("minicom\n");
        comm.close();
        QVERIFY(QFile::link(QString::fromStdString(ports.places().ComDevice(2).string()),
                            holder + QStringLiteral("/fd/7")));
        // A copy of the fake places with only the process root replaced. It has to be complete
        // before the form is built from it.
        PortPlaces places = ports.places();
        places.procRoot = proc.path().toStdString();
        ScratchFolder folder;
        folder.CopyFixture(QStringLiteral("three"));
        TForm1 form(places);
        QVERIFY(ShowActive(&form));
        auto* box = Child<QComboBox>(form, "cmbPort");
        const QString busy = QStringLiteral("Порт занят программой minicom (PID 4242)");

        box->setFocus();
        box->showPopup();
        // Home first, so that the next Down reaches Com2 whichever item was current when the list
        // opened. The keys go to the list's view and only move the highlight; nothing is chosen
        // before Return.
        QTest::keyClick(box->view(), Qt::Key_Home);
        QTest::keyClick(box->view(), Qt::Key_Down);
        // The status texts are collected here and compared after the list has closed, because a
        // failing QCOMPARE leaves the slot at once, which at this point would be with the list
        // open.
        const QString highlighted = StatusText(form);
        QTest::keyClick(box->view(), Qt::Key_Up);
        const QString highlightedFree = StatusText(form);
        QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
        const QString chosen = StatusText(form);
        const QString chosenHint = box->statusTip();

        QCOMPARE(highlighted, busy);
        QCOMPARE(highlightedFree, QStringLiteral("Номер COM-порта"));
        QCOMPARE(chosen, busy);
        QCOMPARE(box->currentText(), QStringLiteral("Com2 (занят)"));
        QCOMPARE(chosenHint, busy);
        // The entry stores the bare number, without the "(занят)" that the item's label carries.
        QCOMPARE(Field(form, form.Modems().SelectedIndex(), fPort), QStringLiteral("2"));
#endif
    }

    // The port box shows the item whose number is the entry's port, whatever
    // the probe found it to be; with no item of that number it shows nothing.
    // Showing stores nothing.
    // clang-format off
    void theEntrysPortIsShownWhateverItsState_data() {
        // The three machines differ only in port 2. Port 3 is free on each, so the later move to
        // the entry on Com3 has the same outcome in every row.
        QTest::addColumn<std::vector<Port>>("machine");
        QTest::addColumn<QString>("shown");  // for the entry on port 2
        QTest::newRow("free") << std::vector<Port>{Port::Free, Port::Free, Port::Free} << "Com2";
        QTest::newRow("busy") << std::vector<Port>{Port::Free, Port::Busy, Port::Free} << "Com2 (занят)";
        QTest::newRow("not on the machine") << std::vector<Port>{Port::Free, Port::Absent, Port::Free} << "";
    }
    // clang-format on
    void theEntrysPortIsShownWhateverItsState() {
        QFETCH(std::vector<Port>, machine);
        QFETCH(QString, shown);
        FakePorts ports(machine);
        ScratchFolder folder;
        folder.CopyFixture(QStringLiteral("three"));
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        const std::vector<ModemEntry> before = Entries(form);
        ClickRow(form, 2);  // "Выделенная линия", Port=2
        auto* box = Child<QComboBox>(form, "cmbPort");
        QCOMPARE(box->currentText(), shown);
        // An empty text must go with no current item, so a box that kept an index while showing
        // nothing would be caught.
        QCOMPARE(box->currentIndex() < 0, shown.isEmpty());
        ClickRow(form, 1);  // "Модем склада", Port=3: free on every machine here
        QCOMPARE(box->currentText(), QStringLiteral("Com3"));
        // Compared only after a second move, so that a write made on leaving the entry is caught
        // as well as one made on showing it. The risky row is the last, where a box without an
        // item could wipe the stored "2".
        QCOMPARE(Entries(form), before);
        QCOMPARE(Field(form, 2, fPort), QStringLiteral("2"));
    }

    void showsEveryFieldOfTheSelectedEntry() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        folder.CopyFixture(QStringLiteral("three"));
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        // The first entry is on show after loading, so every control has to be refilled from row
        // 1; one that is skipped would keep the first entry's value.
        ClickRow(form, 1);

        // clang-format off
        const QList<std::pair<const char*, QString>> expected = {
            {"txtModem", "Модем склада"},  {"cmbPort", "Com3"},         {"cmbSpede", "57600"},
            {"txtInicel", "AT&FE0^M"},      {"txtCmdHangUp", "+++ATH0^M"}, {"LabeledEdit10", "AT&L2^M"},
            {"LabeledEdit8", "ATX3^M"},     {"LabeledEdit4", "ATDT"},      {"LabeledEdit5", "W^M"},
            {"LabeledEdit3", "ATS0=1^M"},   {"LabeledEdit9", "ATDT0^M"},   {"spnTime", "90"},
            {"chbFix", "unchecked"},        {"CheckBox2", "unchecked"},    {"RadioGroup1", "software"},
            {"ComboBox4", "Leased"},        {"ComboBox3", "Client"},       {"SpinEdit1", "3"},
            {"LabeledEdit1", "15"}};
        // clang-format on
        for (const auto& [control, text] : expected) {
            // QVERIFY2 rather than QCOMPARE, so that a failure prints which control of the table
            // was wrong.
            QVERIFY2(Shown(form, QString::fromLatin1(control)) == text, control);
        }
    }

    // A name or command longer than its field is shown from its first character,
    // whichever way the entry came to be shown.
    // clang-format off
    void longTextsAreShownFromTheirStart_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("loaded") << "loaded";
        QTest::newRow("selected") << "selected";
        QTest::newRow("after a save") << "saved";
    }
    // clang-format on
    void longTextsAreShownFromTheirStart() {
        QFETCH(QString, how);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        // Sixty characters, and also the threshold below which the final loop passes over an edit.
        const QString tail = QString(60, QLatin1Char('9'));
        QString modems;
        int port = 0;
        for (const QString& name : {QStringLiteral("Первый"), QStringLiteral("Второй")}) {
            // Each on its own port, as its channel says: the save asks nothing.
            modems += QStringLiteral("[%1 модем с очень длинным названием %2]\nPort=%3\nConnectTime=1%2\n")
                          .arg(name, tail, QString::number(++port));
            for (const char* key : {"CmdInit", "CmdHangUp", "CmdLeasedLine", "CmdNoDialTone", "CmdDialPrefix",
                                    "CmdCheckDialTone", "CmdDialSufix", "CmdAnswer"}) {
                // The first letter of the entry's name goes into each command, so the two entries
                // hold different texts and selecting the second really replaces what is shown.
                modems += QStringLiteral("%1=AT%2%3^M\n").arg(QString::fromLatin1(key), name.left(1), tail);
            }
        }
        folder.Write("Modems.ini", modems);
        // One arg() call fills every %1, so both channel sections get the full names that
        // Modems.ini uses. A channel naming another section would not bind the entry, and the
        // count of 2 below would fail.
        folder.Write("OrvekS.ini", QStringLiteral("[Channels\\Com1]\nModem=Первый модем с очень длинным названием %1\n"
                                                  "[Channels\\Com2]\nModem=Второй модем с очень длинным названием %1\n")
                                       .arg(tail));
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        QCOMPARE(form.Modems().Count(), 2);
        if (how == QLatin1String("selected")) ClickRow(form, 1);
        if (how == QLatin1String("saved")) {
            // The second entry is selected first, so that showing the first one after the save is
            // a real change of entry and not a field left untouched.
            ClickRow(form, 1);
            Child<QLineEdit>(form, "txtInicel")->setFocus();
            QTest::keyClick(Child<QLineEdit>(form, "txtInicel"), Qt::Key_Return);  // saves, then shows the first
            QCOMPARE(form.Modems().SelectedIndex(), 0);
        }
        for (QLineEdit* edit : form.findChild<QWidget*>("Panel1")->findChildren<QLineEdit*>()) {
            if (edit->text().size() < tail.size()) continue;  // the boxes' short texts
            // The cursor position stands for what is visible: QLineEdit scrolls to keep its cursor
            // in view, and setText() leaves the cursor at the end. Position 0 therefore means that
            // the beginning of the text is shown.
            QVERIFY2(edit->cursorPosition() == 0, qPrintable(edit->objectName() + " " + edit->text()));
        }
    }

    // Each row stores one key in the second entry and selects it after the first,
    // whose fields all have their defaults: what the form shows, and what the
    // binding then leaves stored.
    // clang-format off
    void showingConvertsStoredText_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("field");
        // Arguments in order: tag, key, stored value, control, what it shows, the text stored
        // afterwards, and the field that holds it. UTF-8 is decoded explicitly because labels such
        // as "Com2 (занят)" are not ASCII.
        auto row = [](const char* tag, const char* key, const char* value, const char* control, const char* shown,
                      const char* stored, int field) {
            QTest::newRow(tag) << QString::fromUtf8(key) << QString::fromUtf8(value) << QString::fromUtf8(control)
                               << QString::fromUtf8(shown) << QString::fromUtf8(stored) << field;
        };
        row("LockDTE 0", "LockDTE", "0", "chbFix", "unchecked", "0", fLockDTE);
        // The first entry leaves this box checked. A 2 keeps it checked, and the stored text stays
        // "2" instead of becoming "1".
        row("LockDTE 2 on a checked box", "LockDTE", "2", "chbFix", "checked", "2", fLockDTE);
        // 256, whose low byte is 0, reads as off. The box goes from checked to unchecked and the
        // stored text becomes "0", so here showing an entry does change it.
        row("LockDTE 256", "LockDTE", "256", "chbFix", "unchecked", "0", fLockDTE);
        // Text that is no number, or is empty, shows as checked, stays as it is and raises no
        // message. The flow control treats such text differently; see the next test.
        row("LockDTE not a number", "LockDTE", "x", "chbFix", "checked", "x", fLockDTE);
        row("LockDTE empty", "LockDTE", "", "chbFix", "checked", "", fLockDTE);
        row("CheckDCD 0", "CheckDCD", "0", "CheckBox2", "unchecked", "0", fCheckDCD);
        row("HwFlowCtrl 0", "HwFlowCtrl", "0", "RadioGroup1", "hardware", "0", fHwFlowCtrl);
        // The same rule for the radio buttons: "$0" is read as hexadecimal zero, moves the choice
        // from software to hardware and is stored as "0". The 5 of the next row leaves software
        // chosen and keeps its text.
        row("HwFlowCtrl hex 0", "HwFlowCtrl", "$0", "RadioGroup1", "hardware", "0", fHwFlowCtrl);
        row("HwFlowCtrl 5 on software", "HwFlowCtrl", "5", "RadioGroup1", "software", "5", fHwFlowCtrl);
        row("HwFlowCtrl -3", "HwFlowCtrl", "-3", "RadioGroup1", "none", "-3", fHwFlowCtrl);
        row("Baud in the list", "Baud", "57600", "cmbSpede", "57600", "57600", fBaud);
        // A value the box does not list clears the choice but must survive in the entry, otherwise
        // looking at a modem and saving would lose its speed.
        row("Baud not in the list", "Baud", "12345", "cmbSpede", "<none>", "12345", fBaud);
        row("Port free", "Port", "3", "cmbPort", "Com3", "3", fPort);
        row("Port busy", "Port", "2", "cmbPort", "Com2 (занят)", "2", fPort);
        row("Port absent", "Port", "7", "cmbPort", "<none>", "7", fPort);
        // Items are matched by the port's exact text: "03" does not find Com3, and it is not
        // tidied to "3" either.
        row("Port with leading zero", "Port", "03", "cmbPort", "<none>", "03", fPort);
        // Line and Mode are matched without regard to case. The box shows its own spelling, while
        // the entry keeps the one from the file.
        row("Line in other case", "Line", "leased", "ComboBox4", "Leased", "leased", fLine);
        row("Line of its own", "Line", "Custom", "ComboBox4", "<none>", "Custom", fLine);
        row("Mode in other case", "Mode", "dual", "ComboBox3", "Dual", "dual", fMode);
        // Numbers out of range and texts that are no number are shown as stored, neither limited
        // nor replaced by a default.
        row("ConnectTime out of range", "ConnectTime", "1000", "spnTime", "1000", "1000", fConnectTime);
        row("RingCount not a number", "RingCount", "abc", "SpinEdit1", "abc", "abc", fRingCount);
        row("CheckLineTime", "CheckLineTime", "12", "LabeledEdit1", "12", "12", fCheckLineTime);
        // In these three rows the key's name and the field's meaning differ: CmdCheckDialTone
        // holds the dial suffix, CmdDialSufix the answer command and CmdAnswer the dial-tone
        // check. The pairing must stay as it is, since pairing keys and fields by name would put
        // each command into the wrong field.
        row("dial suffix under CmdCheckDialTone", "CmdCheckDialTone", "S^M", "LabeledEdit5", "S^M", "S^M",
            fDialSuffix);
        row("answer under CmdDialSufix", "CmdDialSufix", "A^M", "LabeledEdit3", "A^M", "A^M", fAnswerCommand);
        row("dial-tone check under CmdAnswer", "CmdAnswer", "D^M", "LabeledEdit9", "D^M", "D^M", fDialToneCheck);
    }
    // clang-format on
    void showingConvertsStoredText() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(int, field);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        WriteProbeFolder(folder, key, value);
        ModalDriver driver(ModalDriver::Accept);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        // Row 0 has been shown by now, so the controls start from the defaults, which the rows
        // about checked boxes and the software choice depend on.
        ClickRow(form, 1);

        QCOMPARE(Shown(form, control), shown);
        QCOMPARE(Field(form, 1, field), stored);
        QCOMPARE(driver.seen(), 0);
    }

    // clang-format off
    void flowControlThatIsNoIntegerIsReportedAndTheRestShown_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("decimal point") << "1.5";
    }
    // clang-format on
    void flowControlThatIsNoIntegerIsReportedAndTheRestShown() {
        QFETCH(QString, value);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        WriteProbeFolder(folder, QStringLiteral("HwFlowCtrl"), value);
        // Also closes the message; without a driver the modal box would wait for a user and the
        // test would hang.
        ModalDriver driver(ModalDriver::Accept);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        ClickRow(form, 1);

        // Exactly one message for the one click: the bad value is reported once and does not stop
        // the display of the entry.
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.texts.front(), QStringLiteral("'%1' is not a valid integer value.").arg(value));
        QCOMPARE(driver.titles.front(), ApplicationTitle());
        QCOMPARE(driver.icons.front(), QMessageBox::Critical);
        // The fields after the flow control are this entry's, not the first one's.
        QCOMPARE(Shown(form, "txtModem"), QStringLiteral("Probe"));
        // The first entry had left "software" chosen, so "none" proves that the group was cleared
        // and not merely skipped.
        QCOMPARE(Shown(form, "RadioGroup1"), QStringLiteral("none"));
        // Client, 7 and 9 come from the probe's channel section and differ from the first entry's
        // values, so leftovers would show.
        QCOMPARE(Shown(form, "ComboBox3"), QStringLiteral("Client"));
        QCOMPARE(Shown(form, "SpinEdit1"), QStringLiteral("7"));
        QCOMPARE(Shown(form, "LabeledEdit1"), QStringLiteral("9"));
        // The unreadable text stays in the entry as it was, for the user to replace.
        QCOMPARE(Field(form, 1, fHwFlowCtrl), value);
        QCOMPARE(form.Modems().SelectedIndex(), 1);
    }

    void movingTheSelectionWritesIntoNoEntry() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        folder.CopyFixture(QStringLiteral("three"));
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        const std::vector<ModemEntry> loaded = Entries(form);

        // Starting from row 0, this makes every move between two rows except 1 to 0, forwards and
        // backwards, with and without a row skipped.
        for (const int row : {1, 2, 0, 2, 1}) {
            ClickRow(form, row);
            QCOMPARE(form.Modems().SelectedIndex(), row);
            QCOMPARE(Shown(form, "txtModem"), Name(form, row));
            QCOMPARE(Shown(form, "txtInicel"), Field(form, row, fCmdInit));
        }
        // One comparison at the end is enough, because nothing is read again in between and a
        // stray write would still be there.
        QCOMPARE(Entries(form), loaded);
        // Com2 is busy: the entry on port 2 shows it all the same, and keeps its port.
        ClickRow(form, 2);
        QCOMPARE(Shown(form, "cmbPort"), QStringLiteral("Com2 (занят)"));
        QCOMPARE(Field(form, 2, fPort), QStringLiteral("2"));
    }

    void keysMoveTheSelectionToo() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        folder.CopyFixture(QStringLiteral("three"));
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        auto* list = Child<QTreeWidget>(form, "ListView1");
        list->setFocus();
        // The list has the focus and row 0 is current, so Down reaches row 1; End then jumps to
        // the last of the three.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(form.Modems().SelectedIndex(), 1);
        QCOMPARE(Shown(form, "txtModem"), QStringLiteral("Модем склада"));
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(form.Modems().SelectedIndex(), 2);
        QCOMPARE(Shown(form, "ComboBox4"), QStringLiteral("Manual"));
    }

    // clang-format off
    void selectionCannotBeTakenAwayFromAllEntries_data() {
        QTest::addColumn<bool>("control");
        QTest::newRow("click below the entries") << false;
        QTest::newRow("ctrl-click on the selected entry") << true;
    }
    // clang-format on
    void selectionCannotBeTakenAwayFromAllEntries() {
        QFETCH(bool, control);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        folder.CopyFixture(QStringLiteral("three"));
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        ClickRow(form, 1);
        auto* list = Child<QTreeWidget>(form, "ListView1");
        // Either the middle of the selected row, where a ctrl-click would normally deselect it, or
        // a point ten pixels above the viewport's lower edge, under the three rows.
        const QPoint where = control ? list->visualItemRect(list->topLevelItem(1)).center()
                                     : QPoint(20, list->viewport()->height() - 10);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, control ? Qt::ControlModifier : Qt::NoModifier, where);

        QCOMPARE(form.Modems().SelectedIndex(), 1);
        QCOMPARE(RowSelectedInList(form), 1);
        // Called directly, so the check does not depend on when the timer fires. The edits must
        // still be enabled afterwards.
        form.Timer1Timer();
        QVERIFY(Child<QLineEdit>(form, "txtModem")->isEnabled());
        auto* edit = Child<QLineEdit>(form, "txtInicel");
        edit->setFocus();
        // Entries are shown with the cursor at the start, so it has to be moved for the 7 to land
        // after "AT&FE0^M".
        edit->end(false);
        Type(edit, "7");
        // Shows that the edits are still bound to row 1, beyond the list merely looking selected.
        QCOMPARE(Field(form, 1, fCmdInit), QStringLiteral("AT&FE0^M7"));
    }
};

// The test class is defined in this source file, so its moc output has to be included after it, or
// the slots would have no meta-object to be found through.
QTEST_MAIN(TestCnfOrvekShow)
#include "tst_cnfOrvekShow.moc"
