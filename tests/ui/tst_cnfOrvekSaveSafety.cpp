// Ordinary actions in the main window that must not lose what the user or the
// server has: a name that would save over another modem, a new entry named like
// an existing section, two modems on one port, a modem moved to another port,
// texts longer than an edit's default limit, values with blanks and quotes.
#include <QLineEdit>

#include <tuple>

#include "config/ModemConfig.h"
#include "ini/IniFile.h"
#include "tst_cnfOrvekHarness.h"
#include "ui/ErrorBox.h"
#include "ui/SpinEdit.h"

using namespace harness;

namespace {

const std::vector<Port> kFivePorts(5, Port::Free);

// The sample server folder: Модем кассы on Com1, Модем склада on Com2, Линия
// филиала on Com3, Резервный модем named by no channel.
void CopySample(ScratchFolder& folder) {
    for (const char* name : {"Modems.ini", "OrvekS.ini"}) {
        const QString file = QString::fromLatin1(name);
        if (!QFile::copy(QStringLiteral(ORVEK_EXAMPLES "/server/") + file, folder.File(file))) {
            throw std::runtime_error("sample copy failed");
        }
        QFile(folder.File(file)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QByteArray SampleBytes(const char* name) { return ReadBytes(QStringLiteral(ORVEK_EXAMPLES "/server/") + name); }

bool SampleUnchanged(const ScratchFolder& folder) {
    return folder.Read("Modems.ini") == SampleBytes("Modems.ini") &&
           folder.Read("OrvekS.ini") == SampleBytes("OrvekS.ini");
}

void PressEnter(QWidget* widget) {
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Return);
}

// Chooses the port item as the user does, with the keyboard.
void ChoosePort(TForm1& form, int item) {
    auto* box = Child<QComboBox>(form, "cmbPort");
    box->setFocus();
    while (box->currentIndex() < item) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > item) QTest::keyClick(box, Qt::Key_Up);
}

QString ModemsText(const ScratchFolder& folder) {
    return QString::fromStdString(cp1251::Decode(folder.Read("Modems.ini").toStdString()));
}

}  // namespace

class TestCnfOrvekSaveSafety : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareApplication(); }

    // Renamed to the other modem's name, the entry would save over that modem's
    // section; the save refuses, names both, writes nothing and keeps the edit.
    // clang-format off
    void aNameAnotherModemBearsIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("exactly") << QStringLiteral("Модем кассы")
                                 << QStringLiteral("Название модема \"Модем кассы\" нельзя сохранить: в списке два модема "
                                                   "с этим названием (1-й и 2-й), а в файле модемов у них был бы один раздел");
        QTest::newRow("but for case") << QStringLiteral("модем КАССЫ")
                                      << QStringLiteral("Название модема \"модем КАССЫ\" нельзя сохранить: в файле "
                                                        "модемов уже есть раздел «Модем кассы», а названия, которые "
                                                        "различаются только регистром букв, — это один раздел");
    }
    // clang-format on
    void aNameAnotherModemBearsIsRefused() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        FakePorts ports(kFivePorts);
        ScratchFolder folder;
        CopySample(folder);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        QCOMPARE(Name(form, 1), QStringLiteral("Модем склада"));
        ClickRow(form, 1);
        auto* edit = Child<QLineEdit>(form, "txtModem");
        ReplaceText(edit, name);
        const std::vector<ModemEntry> edited = Entries(form);
        ModalDriver driver(ModalDriver::Accept);

        PressEnter(edit);

        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.texts.front(), ErrorBox::Text(message));
        QCOMPARE(driver.icons.front(), QMessageBox::Critical);
        QVERIFY(SampleUnchanged(folder));
        QCOMPARE(Entries(form), edited);
        QCOMPARE(form.Modems().SelectedIndex(), 1);
        QCOMPARE(edit->text(), name);
    }

    // Добавить and По умолчанию take the smallest free "Modem N" from the usual
    // number on: none that an entry or a section of Modems.ini already has.
    // clang-format off
    void newNamesAreFreeOnes_data() {
        QTest::addColumn<QString>("command");  // what is done after the load
        QTest::addColumn<QString>("name");     // the name the command gave
        QTest::newRow("Добавить after Удалить") << "delete first, add" << "Modem 4";
        QTest::newRow("Добавить past an unbound section") << "add" << "Modem 4";
        QTest::newRow("По умолчанию on the first") << "defaults on first" << "Modem 4";
    }
    // clang-format on
    void newNamesAreFreeOnes() {
        QFETCH(QString, command);
        QFETCH(QString, name);
        FakePorts ports(kFivePorts);
        ScratchFolder folder;
        // Modem 3 is a section that no channel names: not shown, and not to be overwritten.
        const QString modem3 = QStringLiteral("[Modem 3]\nPort=5\nCmdInit=ATZ3^M\n");
        folder.Write("Modems.ini",
                     QStringLiteral("[Modem 1]\nPort=1\nCmdInit=ATZ1^M\n[Modem 2]\nPort=2\nCmdInit=ATZ2^M\n") + modem3);
        folder.Write("OrvekS.ini",
                     QStringLiteral("[Channels\\Com1]\nModem=Modem 1\n[Channels\\Com2]\nModem=Modem 2\n"));
        // OK to every question: the delete, and the new entry's port shared with another.
        ModalDriver driver([](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box && box->button(QMessageBox::Ok)) {
                box->button(QMessageBox::Ok)->click();
            } else {
                modal->close();
            }
        });
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        QCOMPARE(form.Modems().Count(), 2);
        int changed = 0;
        if (command.startsWith(QLatin1String("delete first"))) {
            Child<QPushButton>(form, "btnDel")->click();  // the question's default is OK
            QCOMPARE(ListNames(form), QStringList{"Modem 2"});
        }
        if (command.endsWith(QLatin1String("add"))) {
            Child<QPushButton>(form, "btnAdd")->click();
            changed = form.Modems().Count() - 1;
        } else {
            Child<QPushButton>(form, "btnPreterition")->click();
        }
        QCOMPARE(Name(form, changed), name);
        QCOMPARE(Child<QLineEdit>(form, "txtModem")->text(), name);

        Child<QPushButton>(form, "btnSave")->click();

        // Every other modem's section holds what it held; the deleted or renamed one's too.
        const IniFile modems(ModemFilePath(form.ServerPath().toStdString()));
        for (const auto& [section, port, init] :
             {std::tuple{"Modem 1", "1", "ATZ1^M"}, std::tuple{"Modem 2", "2", "ATZ2^M"},
              std::tuple{"Modem 3", "5", "ATZ3^M"}}) {
            QCOMPARE(QString::fromStdString(modems.ReadString(section, "Port", "")), QString::fromLatin1(port));
            QCOMPARE(QString::fromStdString(modems.ReadString(section, "CmdInit", "")), QString::fromLatin1(init));
        }
        QCOMPARE(QString::fromStdString(modems.ReadString(name.toStdString(), "CmdInit", "")),
                 QStringLiteral("AT&F^M"));
    }

    // Two modems on one port: the channel keeps the later one, and the earlier
    // vanishes at the next load. The save asks first; only OK writes.
    // clang-format off
    void twoModemsOnOnePortAreAskedAbout_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("Enter takes the default Cancel") << "enter" << false;
    }
    // clang-format on
    void twoModemsOnOnePortAreAskedAbout() {
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        FakePorts ports(kFivePorts);
        ScratchFolder folder;
        CopySample(folder);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        ClickRow(form, 1);
        ChoosePort(form, 0);  // Модем склада to Com1, where Модем кассы is
        QCOMPARE(Field(form, 1, fPort), QStringLiteral("1"));
        const std::vector<ModemEntry> edited = Entries(form);
        ModalDriver driver([answer](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            if (answer == "ok") box->button(QMessageBox::Ok)->click();
            if (answer == "cancel") box->button(QMessageBox::Cancel)->click();
            if (answer == "escape") QTest::keyClick(box, Qt::Key_Escape);
            if (answer == "enter") QTest::keyClick(box, Qt::Key_Return);
        });

        Child<QPushButton>(form, "btnSave")->click();

        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.texts.front(),
                 QStringLiteral("Модемы \"Модем кассы\" и \"Модем склада\" используют один порт Com1: после сохранения "
                                "канал Com1 будет назначен модему \"Модем склада\". Сохранить?"));
        QCOMPARE(driver.titles.front(), form.windowTitle());
        QCOMPARE(driver.buttonCounts.front(), 2);
        QCOMPARE(Entries(form), edited);
        QCOMPARE(SampleUnchanged(folder), !saved);
        if (!saved) {
            QCOMPARE(form.Modems().SelectedIndex(), 1);
            return;
        }
        const QString channels = QString::fromStdString(cp1251::Decode(folder.Read("OrvekS.ini").toStdString()));
        QVERIFY2(channels.contains(QStringLiteral("[Channels\\Com1]\r\nModem=Модем склада\r\n")), qPrintable(channels));
    }

    // One question names every modem of every shared port, the last of each keeping it.
    // clang-format off
    void theQuestionNamesEveryModemOfEverySharedPort_data() {
        QTest::addColumn<QList<int>>("ports");  // the port item each entry is moved to, -1: left
        QTest::addColumn<QString>("text");
        QTest::newRow("three on one port")
            << QList<int>{-1, 0, 0}
            << QStringLiteral("Модемы \"Модем кассы\", \"Модем склада\" и \"Линия филиала\" используют один порт Com1: "
                              "после сохранения канал Com1 будет назначен модему \"Линия филиала\". Сохранить?");
        QTest::newRow("two ports shared")
            << QList<int>{-1, -1, 0, 1}
            << QStringLiteral("Модемы \"Модем кассы\" и \"Линия филиала\" используют один порт Com1: после сохранения "
                              "канал Com1 будет назначен модему \"Линия филиала\".\nМодемы \"Модем склада\" и "
                              "\"Modem 4\" используют один порт Com2: после сохранения канал Com2 будет назначен модему "
                              "\"Modem 4\".\nСохранить?");
    }
    // clang-format on
    void theQuestionNamesEveryModemOfEverySharedPort() {
        QFETCH(QList<int>, ports);
        QFETCH(QString, text);
        FakePorts fakePorts(kFivePorts);
        ScratchFolder folder;
        CopySample(folder);
        ModalDriver driver([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        TForm1 form(fakePorts.places());
        QVERIFY(ShowActive(&form));
        while (form.Modems().Count() < ports.size()) Child<QPushButton>(form, "btnAdd")->click();
        for (int pos = 0; pos < ports.size(); ++pos) {
            if (ports[pos] < 0) continue;
            ClickRow(form, pos);
            ChoosePort(form, ports[pos]);
        }

        Child<QPushButton>(form, "btnSave")->click();

        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.texts.front(), text);
        QVERIFY(SampleUnchanged(folder));
    }

    // Moved from Com1 to Com5 with a new ring count and saved, the modem shows what
    // the user set when the program starts again, not its old channel's settings.
    void aMovedModemShowsItsNewChannelAfterARestart() {
        FakePorts ports(kFivePorts);
        ScratchFolder folder;
        CopySample(folder);
        ModalDriver driver(ModalDriver::Accept);
        {
            TForm1 form(ports.places());
            QVERIFY(ShowActive(&form));
            QCOMPARE(Name(form, 0), QStringLiteral("Модем кассы"));
            QCOMPARE(Field(form, 0, fRingCount), QStringLiteral("2"));
            ChoosePort(form, 4);
            auto* rings = Child<SpinEdit>(form, "SpinEdit1");
            rings->Edit()->setFocus();
            QTest::keyClick(rings->Edit(), Qt::Key_Up);
            QTest::keyClick(rings->Edit(), Qt::Key_Up);
            QCOMPARE(Field(form, 0, fRingCount), QStringLiteral("4"));
            Child<QPushButton>(form, "btnSave")->click();
        }
        TForm1 again(ports.places());
        QVERIFY(ShowActive(&again));
        QCOMPARE(Name(again, 0), QStringLiteral("Модем кассы"));
        QCOMPARE(Field(again, 0, fPort), QStringLiteral("5"));
        QCOMPARE(Field(again, 0, fRingCount), QStringLiteral("4"));
        QCOMPARE(Child<SpinEdit>(again, "SpinEdit1")->text(), QStringLiteral("4"));
        QCOMPARE(Child<QComboBox>(again, "cmbPort")->currentText(), QStringLiteral("Com5"));
        QCOMPARE(driver.seen(), 0);
    }

    // A name and values of 40,000 characters, past an edit's default limit of
    // 32,767: a save without edits changes no byte, and an edit keeps every one.
    void longTextsAreNeverCut() {
        FakePorts ports(kFivePorts);
        ScratchFolder folder;
        const QString name = QStringLiteral("Модем ") + QString(40000 - 6, QLatin1Char('n'));
        const QString init = QString(40000, QLatin1Char('i'));
        const QString rings = QString(40000, QLatin1Char('7'));
        // Every key there, so that a save has nothing to add.
        folder.Write("Modems.ini",
                     QStringLiteral("[%1]\nPort=1\nBaud=115200\nConnectTime=60\nLockDTE=1\nCheckDCD=1\n"
                                    "HwFlowCtrl=0\nCmdInit=%2\nCmdLeasedLine=AT&L1^M\nCmdNoDialTone=ATX1^M\n"
                                    "CmdCheckDialTone=^M\nCmdDialPrefix=ATDP\nCmdDialSufix=ATA^M\n"
                                    "CmdAnswer=ATDP1^M\nCmdHangUp=ATH^M\n")
                         .arg(name, init));
        folder.Write("OrvekS.ini", QStringLiteral("[Channels\\Com1]\nModem=%1\nMode=Server\nLine=Dialup\nRingCount=%2\n"
                                                  "CheckLineTime=0\n")
                                       .arg(name, rings));
        const QByteArray modems = folder.Read("Modems.ini");
        const QByteArray channels = folder.Read("OrvekS.ini");
        ModalDriver driver(ModalDriver::Accept);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        QCOMPARE(form.Modems().Count(), 1);
        QCOMPARE(Child<QLineEdit>(form, "txtModem")->text().size(), name.size());
        QCOMPARE(Child<QLineEdit>(form, "txtInicel")->text().size(), init.size());
        QCOMPARE(Child<SpinEdit>(form, "SpinEdit1")->text().size(), rings.size());
        QCOMPARE(Name(form, 0), name);
        QCOMPARE(Field(form, 0, fCmdInit), init);
        QCOMPARE(Field(form, 0, fRingCount), rings);

        PressEnter(Child<QLineEdit>(form, "txtInicel"));

        QCOMPARE(folder.Read("Modems.ini"), modems);
        QCOMPARE(folder.Read("OrvekS.ini"), channels);

        TypeAtEnd(Child<QLineEdit>(form, "txtInicel"), QStringLiteral("Z"));
        TypeAtEnd(Child<QLineEdit>(form, "txtModem"), QStringLiteral("Я"));
        QCOMPARE(Field(form, 0, fCmdInit), init + QLatin1Char('Z'));
        QCOMPARE(Name(form, 0), name + QStringLiteral("Я"));
        PressEnter(Child<QLineEdit>(form, "txtInicel"));
        const QString saved = ModemsText(folder);
        QVERIFY(saved.contains(QStringLiteral("[%1Я]\r\n").arg(name)));
        QVERIFY(saved.contains(QStringLiteral("CmdInit=%1Z\r\n").arg(init)));
        QCOMPARE(driver.seen(), 0);
    }

    // A value with blanks at its ends, or in quotes, is written between double quotes
    // and shown as typed after a restart; one the file holds so already is never
    // refused and stays as it is.
    // clang-format off
    void valuesWithBlanksAndQuotesAreKept_data() {
        QTest::addColumn<QString>("before");  // typed before the dial prefix ATDP
        QTest::addColumn<QString>("after");   // and after it
        QTest::addColumn<QString>("line");    // the line the modem file then holds
        QTest::newRow("a blank at the end") << "" << " " << "CmdDialPrefix=\"ATDP \"";
        QTest::newRow("blanks at the start") << "  " << "" << "CmdDialPrefix=\"  ATDP\"";
        QTest::newRow("double quotes around") << "\"" << "\"" << "CmdDialPrefix=\"\"ATDP\"\"";
        QTest::newRow("single quotes around") << "'" << "'" << "CmdDialPrefix=\"'ATDP'\"";
        QTest::newRow("one quote stays plain") << "\"" << "" << "CmdDialPrefix=\"ATDP";
    }
    // clang-format on
    void valuesWithBlanksAndQuotesAreKept() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, line);
        FakePorts ports(kFivePorts);
        ScratchFolder folder;
        // The init string as the server may hold it: in quotes that keep its blank.
        folder.Write("Modems.ini", QStringLiteral("[Модем 1]\nPort=1\nCmdDialPrefix=ATDP\nCmdInit = \"AT \"\n"));
        folder.Write("OrvekS.ini", QStringLiteral("[Channels\\Com1]\nModem=Модем 1\n"));
        const QString value = before + QStringLiteral("ATDP") + after;
        ModalDriver driver(ModalDriver::Accept);
        {
            TForm1 form(ports.places());
            QVERIFY(ShowActive(&form));
            QCOMPARE(Field(form, 0, fCmdInit), QStringLiteral("AT "));
            auto* prefix = Child<QLineEdit>(form, "LabeledEdit4");
            prefix->setFocus();
            prefix->home(false);
            Type(prefix, before);
            TypeAtEnd(prefix, after);
            QCOMPARE(Field(form, 0, fCmdDialPrefix), value);
            PressEnter(prefix);
        }
        QCOMPARE(driver.seen(), 0);
        QCOMPARE(
            folder.Read("Modems.ini"),
            ServerText(QStringLiteral("[Модем 1]\nPort=1\n%1\nCmdInit = \"AT \"\nBaud=115200\n").arg(line) +
                       QStringLiteral("ConnectTime=60\nLockDTE=1\nCheckDCD=1\nHwFlowCtrl=1\nCmdLeasedLine=AT&L1^M\n"
                                      "CmdNoDialTone=ATX1^M\nCmdCheckDialTone=^M\nCmdDialSufix=ATA^M\n"
                                      "CmdAnswer=ATDP1^M\nCmdHangUp=ATH^M\n")));
        TForm1 again(ports.places());
        QVERIFY(ShowActive(&again));
        QCOMPARE(Field(again, 0, fCmdDialPrefix), value);
        QCOMPARE(Child<QLineEdit>(again, "LabeledEdit4")->text(), value);
        QCOMPARE(Child<QLineEdit>(again, "txtInicel")->text(), QStringLiteral("AT "));
    }
};

QTEST_MAIN(TestCnfOrvekSaveSafety)
#include "tst_cnfOrvekSaveSafety.moc"
