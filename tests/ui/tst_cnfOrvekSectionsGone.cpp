// Another program removes a section from one of the folder's files while the window
// is open. Every save would refuse, so the window says which file lost which
// section and offers to read the folder again, which drops what was not saved; the
// user may keep the edits instead. Nothing is written either way.
#include <QLineEdit>

#include "tst_cnfOrvekHarness.h"

using namespace harness;

namespace {

const QString kModems = QStringLiteral(
    "[Модем 1]\nPort=1\nBaud=115200\nConnectTime=60\nLockDTE=1\nCheckDCD=1\nHwFlowCtrl=0\nCmdInit=AT&F^M\n"
    "CmdLeasedLine=AT&L1^M\nCmdNoDialTone=ATX1^M\nCmdCheckDialTone=^M\nCmdDialPrefix=ATDP\nCmdDialSufix=ATA^M\n"
    "CmdAnswer=ATDP1^M\nCmdHangUp=ATH^M\n[Старый]\nPort=2\n");
const QString kChannelsHead = QStringLiteral("[Server]\nName=Orvek\n");
const QString kJournal = QStringLiteral("[Журнал]\nLevel=2\n");
QString Channel(int ringCount) {
    return QStringLiteral("[Channels\\Com1]\nModem=Модем 1\nMode=Server\nLine=Dialup\nRingCount=%1\nCheckLineTime=0\n")
        .arg(ringCount);
}

// The file as the window shows paths: in the folder it took at start-up, the
// current directory.
QString ShownFile(const QString& name) {
    return QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/') + name);
}

QString Question(const QString& file, const QString& section) {
    return QStringLiteral(
               "Другая программа удалила из файла \"%1\" раздел [%2], который был в нём при чтении папки. "
               "Настройки не сохранены: модемы в окне прочитаны из файла, каким он был до этого.\n\n"
               "Прочитать папку заново? Несохранённые изменения будут потеряны.")
        .arg(ShownFile(file), section);
}

// Presses the button of the box that bears `caption`; with none given, Esc or Enter.
ModalDriver::Action Answer(const QString& caption) {
    return [caption](QWidget* modal) {
        if (caption == QLatin1String("Esc")) return ModalDriver::Escape(modal);
        if (caption == QLatin1String("Enter")) return QTest::keyClick(modal, Qt::Key_Return);
        auto* box = qobject_cast<QMessageBox*>(modal);
        for (QAbstractButton* button : box ? box->buttons() : QList<QAbstractButton*>()) {
            if (button->text() == caption) return button->click();
        }
        modal->close();
    };
}

QStringList Captions(QMessageBox* box) {
    QStringList captions;
    for (QAbstractButton* button : box->buttons()) captions << button->text();
    captions.sort();
    return captions;
}

}  // namespace

class TestCnfOrvekSectionsGone : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareApplication(); }

    // The other program removes [Журнал] from the channel file, or the unbound
    // section [Старый] from the modem file, and changes the channel's RingCount
    // to 5, which a fresh read shows.
    void aRemovedSectionOffersToReadTheFolderAgain_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("reloaded");
        const QString reload = QStringLiteral("Прочитать заново");
        const QString keep = QStringLiteral("Оставить изменения");
        for (const char* file : {"OrvekS.ini", "Modems.ini"}) {
            const QString name = QString::fromLatin1(file);
            const QString section =
                name == QLatin1String("OrvekS.ini") ? QStringLiteral("Журнал") : QStringLiteral("Старый");
            QTest::addRow("%s, read again", file) << name << section << reload << true;
            QTest::addRow("%s, keep", file) << name << section << keep << false;
            QTest::addRow("%s, Esc", file) << name << section << QStringLiteral("Esc") << false;
            QTest::addRow("%s, Enter", file) << name << section << QStringLiteral("Enter") << false;
        }
    }
    void aRemovedSectionOffersToReadTheFolderAgain() {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(QString, answer);
        QFETCH(bool, reloaded);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        folder.Write(QStringLiteral("Modems.ini"), kModems);
        folder.Write(QStringLiteral("OrvekS.ini"), kChannelsHead + kJournal + Channel(1));
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        QCOMPARE(ListNames(form), QStringList{QStringLiteral("Модем 1")});
        ReplaceText(Child<QLineEdit>(form, "txtInicel"), QStringLiteral("ATZ^M"));
        const std::vector<ModemEntry> edited = Entries(form);
        if (file == QLatin1String("OrvekS.ini")) {
            folder.Write(file, kChannelsHead + Channel(5));
        } else {
            folder.Write(file, QString(kModems).remove(QStringLiteral("[Старый]\nPort=2\n")));
            folder.Write(QStringLiteral("OrvekS.ini"), kChannelsHead + kJournal + Channel(5));
        }
        const QByteArray modemsLeft = folder.Read(QStringLiteral("Modems.ini"));
        const QByteArray channelsLeft = folder.Read(QStringLiteral("OrvekS.ini"));
        QStringList captions;
        ModalDriver driver([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) captions = Captions(box);
            Answer(answer)(modal);
        });

        Child<QPushButton>(form, "btnSave")->click();

        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.texts.front(), Question(file, section));
        QCOMPARE(driver.icons.front(), QMessageBox::Warning);
        QCOMPARE(driver.titles.front(), form.windowTitle());
        QCOMPARE(captions, (QStringList{QStringLiteral("Оставить изменения"), QStringLiteral("Прочитать заново")}));
        QCOMPARE(folder.Read(QStringLiteral("Modems.ini")), modemsLeft);
        QCOMPARE(folder.Read(QStringLiteral("OrvekS.ini")), channelsLeft);
        QCOMPARE(SaveResult(form), QStringLiteral("Настройки не сохранены"));
        if (!reloaded) {
            QCOMPARE(Entries(form), edited);
            QCOMPARE(Child<QLineEdit>(form, "txtInicel")->text(), QStringLiteral("ATZ^M"));
            // The file still lacks the section: the next save asks again.
            Child<QPushButton>(form, "btnSave")->click();
            QCOMPARE(driver.seen(), 2);
            QCOMPARE(folder.Read(QStringLiteral("OrvekS.ini")), channelsLeft);
            return;
        }
        // Read as the files are now: the edit is gone, the other program's value shows.
        QCOMPARE(ListNames(form), QStringList{QStringLiteral("Модем 1")});
        QCOMPARE(form.Modems().SelectedIndex(), 0);
        QCOMPARE(RowSelectedInList(form), 0);
        QCOMPARE(Field(form, 0, fCmdInit), QStringLiteral("AT&F^M"));
        QCOMPARE(Field(form, 0, fRingCount), QStringLiteral("5"));
        QCOMPARE(Child<QLineEdit>(form, "txtInicel")->text(), QStringLiteral("AT&F^M"));
        // And the folder saves again, without a restart.
        ReplaceText(Child<QLineEdit>(form, "txtInicel"), QStringLiteral("ATZ^M"));
        Child<QPushButton>(form, "btnSave")->click();
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(SaveResult(form), QStringLiteral("Сохранено: 1 модем"));
        QCOMPARE(folder.Read(QStringLiteral("Modems.ini")),
                 QByteArray(modemsLeft).replace("CmdInit=AT&F^M", "CmdInit=ATZ^M"));
        QCOMPARE(folder.Read(QStringLiteral("OrvekS.ini")), channelsLeft);
    }
};

QTEST_MAIN(TestCnfOrvekSectionsGone)
#include "tst_cnfOrvekSectionsGone.moc"
