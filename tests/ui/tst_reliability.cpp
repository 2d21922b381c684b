// Saves that cannot be done, driven through the window: refused by the system (a
// read-only file, a removed folder, a full disk) or by the check of what the files
// can hold (a name that reading would change or that would vanish at the next
// load). Each shows one error box, writes nothing of what was refused, keeps every
// edit in the list, and a second save once the cause is gone writes them all.
// Text the code page cannot hold is refused already while it is typed or pasted.
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

#include "config/FolderLock.h"
#include "config/ModemConfig.h"
#ifndef _WIN32
#include "FileSizeLimit.h"
#endif
#include "SmallServerFiles.h"
#include "tst_cnfOrvekHarness.h"
#include "ui/ErrorBox.h"
#include "ui/SpinEdit.h"

using namespace harness;

namespace {

const std::vector<Port> kTwoPorts = {Port::Free, Port::Free};

// The edits every case makes first: a letter at the end of the init string and one
// step up of the ring count.
QByteArray ModemsBefore() { return QByteArray::fromStdString(small_server::Modems()); }
QByteArray ChannelsBefore() { return QByteArray::fromStdString(small_server::Channels()); }
QByteArray ModemsAfter() {
    return QByteArray::fromStdString(small_server::Modems(std::string(small_server::kCmdInit) + "Z"));
}
QByteArray ChannelsAfter() { return QByteArray::fromStdString(small_server::Channels(small_server::kRingCount + 1)); }

void WriteSmallServer(const ScratchFolder& folder) {
    small_server::WriteTo(std::filesystem::path(folder.path().toStdU16String()));
}

void EraseLast(QLineEdit* edit) {
    edit->setFocus();
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
}

void MakeTheEdits(TForm1& form) {
    TypeAtEnd(Child<QLineEdit>(form, "txtInicel"), QStringLiteral("Z"));
    auto* rings = Child<SpinEdit>(form, "SpinEdit1");
    rings->Edit()->setFocus();
    QTest::keyClick(rings->Edit(), Qt::Key_Up);
}

QString PathOf(const TForm1& form, const char* name) {
    const std::filesystem::path folder(form.ServerPath().toStdU16String());
    return QString::fromStdString(
        (std::string(name) == kModemFileName ? ModemFilePath(folder) : ChannelFilePath(folder)).string());
}

// Read-only is the mode bits on POSIX and the read-only attribute on Windows.
void SetReadOnly(const QString& path, bool readOnly) {
    const QFileDevice::Permissions read = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(path, readOnly ? read : read | QFileDevice::WriteOwner));
}

// A disk that fills up while the save writes: the process may write no file past
// a few dozen bytes, far less than the modem file holds, so the write stops
// part-way. Windows has no such limit of its own, and the case is skipped there.
class FullDisk {
public:
    void Fill() {
#ifndef _WIN32
        limit_.emplace(64);
#endif
    }
    void Empty() {
#ifndef _WIN32
        limit_.reset();
#endif
    }

private:
#ifndef _WIN32
    std::optional<FileSizeLimit> limit_;
#endif
};

void RemoveFolder(const ScratchFolder& folder) { QVERIFY(QDir(folder.path()).removeRecursively()); }

// What stands in the way of the save, and how it goes away again.
enum class Cause {
    ReadOnlyModemFile,
    ReadOnlyChannelFile,
    FolderRemoved,
    DiskFull,
    BlankAtTheEndOfTheName,
    NameInOtherCase,
    EmptyName
};

void Arrange(Cause cause, TForm1& form, ScratchFolder& folder, FullDisk& disk) {
    switch (cause) {
        case Cause::ReadOnlyModemFile: SetReadOnly(folder.File(kModemFileName), true); break;
        case Cause::ReadOnlyChannelFile: SetReadOnly(folder.File(kChannelFileName), true); break;
        case Cause::FolderRemoved: RemoveFolder(folder); break;
        case Cause::DiskFull: disk.Fill(); break;
        case Cause::BlankAtTheEndOfTheName: TypeAtEnd(Child<QLineEdit>(form, "txtModem"), QStringLiteral(" ")); break;
        case Cause::NameInOtherCase: ReplaceText(Child<QLineEdit>(form, "txtModem"), QStringLiteral("МОДЕМ 1")); break;
        case Cause::EmptyName: ReplaceText(Child<QLineEdit>(form, "txtModem"), QString()); break;
    }
}

void Remove(Cause cause, TForm1& form, ScratchFolder& folder, FullDisk& disk) {
    switch (cause) {
        case Cause::ReadOnlyModemFile: SetReadOnly(folder.File(kModemFileName), false); break;
        case Cause::ReadOnlyChannelFile: SetReadOnly(folder.File(kChannelFileName), false); break;
        case Cause::FolderRemoved:
            QVERIFY(QDir().mkpath(folder.path()));
            WriteSmallServer(folder);
            break;
        case Cause::DiskFull: disk.Empty(); break;
        case Cause::BlankAtTheEndOfTheName: EraseLast(Child<QLineEdit>(form, "txtModem")); break;
        case Cause::NameInOtherCase:
        case Cause::EmptyName: ReplaceText(Child<QLineEdit>(form, "txtModem"), QStringLiteral("Модем 1")); break;
    }
}

}  // namespace

Q_DECLARE_METATYPE(Cause)

class TestReliability : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareApplication(); }

    // clang-format off
    void aRefusedSaveIsShownWritesNothingAndKeepsTheEdits_data() {
        QTest::addColumn<Cause>("cause");
        QTest::addColumn<QString>("message");  // %1: the path of the file named
        QTest::addColumn<QString>("file");
        const QString unable = QStringLiteral("Unable to write to %1");
        const QString blanks = QStringLiteral("пробелы и табуляции в начале и в конце при чтении отбрасываются");
        QTest::newRow("read-only modem file") << Cause::ReadOnlyModemFile << unable << kModemFileName;
        QTest::newRow("read-only channel file") << Cause::ReadOnlyChannelFile << unable << kChannelFileName;
        QTest::newRow("folder removed after the load") << Cause::FolderRemoved << unable << kModemFileName;
        QTest::newRow("disk full while writing") << Cause::DiskFull << unable << kModemFileName;
        QTest::newRow("blank at the end of the name")
            << Cause::BlankAtTheEndOfTheName
            << QStringLiteral("Название модема \"Модем 1 \" нельзя сохранить: ") + blanks << QString();
        QTest::newRow("name in other case")
            << Cause::NameInOtherCase
            << QStringLiteral("Название модема \"МОДЕМ 1\" нельзя сохранить: в файле модемов уже есть раздел «Модем 1», "
                              "а названия, которые различаются только регистром букв, — это один раздел")
            << QString();
        QTest::newRow("empty name") << Cause::EmptyName
                                    << QStringLiteral("Название модема \"\" нельзя сохранить: название не может быть пустым")
                                    << QString();
    }
    // clang-format on
    void aRefusedSaveIsShownWritesNothingAndKeepsTheEdits() {
        QFETCH(Cause, cause);
        QFETCH(QString, message);
        QFETCH(QString, file);
#ifdef _WIN32
        if (cause == Cause::DiskFull)
            QSKIP("Windows has no limit on the size of the files a process writes to fill the disk with");
        if (cause == Cause::FolderRemoved)
            QSKIP("Windows removes no folder while the program holds its lock file open in it");
#endif
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;
        WriteSmallServer(folder);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        QCOMPARE(form.Modems().Count(), 1);
        MakeTheEdits(form);
        FullDisk disk;
        Arrange(cause, form, folder, disk);
        const std::vector<ModemEntry> edited = Entries(form);
        const QString shownInit = Child<QLineEdit>(form, "txtInicel")->text();
        const QString shownName = Child<QLineEdit>(form, "txtModem")->text();
        ModalDriver driver(ModalDriver::Accept);

        Child<QPushButton>(form, "btnSave")->click();

        const QString expected = file.isEmpty() ? message : message.arg(PathOf(form, file.toLatin1().constData()));
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.texts.front(), ErrorBox::Text(expected));
        QCOMPARE(driver.icons.front(), QMessageBox::Critical);
        QCOMPARE(driver.titles.front(), ApplicationTitle());
        if (cause != Cause::FolderRemoved) {
            QCOMPARE(folder.Read(kModemFileName), ModemsBefore());
            QCOMPARE(folder.Read(kChannelFileName), ChannelsBefore());
        } else {
            QVERIFY(!QFileInfo::exists(folder.path()));
        }
        QCOMPARE(Entries(form), edited);
        QCOMPARE(form.Modems().SelectedIndex(), 0);
        QCOMPARE(Child<QLineEdit>(form, "txtInicel")->text(), shownInit);
        QCOMPARE(Child<QLineEdit>(form, "txtModem")->text(), shownName);

        Remove(cause, form, folder, disk);
        Child<QPushButton>(form, "btnSave")->click();

        QCOMPARE(driver.seen(), 1);
        QCOMPARE(folder.Read(kModemFileName), ModemsAfter());
        QCOMPARE(folder.Read(kChannelFileName), ChannelsAfter());
        // No temporary file left: the two server files and, unless the folder was made
        // anew, the window's lock on it.
        QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left.removeAll(QString::fromLatin1(kLockFileName)), cause == Cause::FolderRemoved ? 0 : 1);
        QCOMPARE(left, (QStringList{kModemFileName, kChannelFileName}));
    }

    // The text controls let in only what the files can hold on one line, so the
    // save after a refused input writes the earlier edits and nothing else.
    // clang-format off
    void textWithoutAWindows1251FormIsRefusedAtInput_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pasted ideographs into a command") << "txtCmdHangUp" << "ATH日本" << true << "«日»";
        QTest::newRow("typed emoji into the answer command") << "LabeledEdit3" << "😀" << false << "«😀»";
        QTest::newRow("typed ideograph into the name") << "txtModem" << "日" << false << "«日»";
        QTest::newRow("pasted line break into the name") << "txtModem" << "A\nB" << true << "Перевод строки";
        QTest::newRow("pasted carriage return into the dial prefix") << "LabeledEdit4" << "AT\rDP" << true
                                                                     << "Перевод строки";
    }
    // clang-format on
    void textWithoutAWindows1251FormIsRefusedAtInput() {
        QFETCH(QString, control);
        QFETCH(QString, input);
        QFETCH(bool, paste);
        QFETCH(QString, reason);
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;
        WriteSmallServer(folder);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        MakeTheEdits(form);
        const std::vector<ModemEntry> edited = Entries(form);
        auto* edit = Child<QLineEdit>(form, control.toLatin1().constData());
        const QString before = edit->text();
        edit->setFocus();
        edit->end(false);
        if (paste) {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            Type(edit, input);
        }
        QCOMPARE(edit->text(), before);
        QCOMPARE(Entries(form), edited);
        QVERIFY2(StatusText(form).contains(reason), qPrintable(StatusText(form)));
        // Where it was refused, the tip at the field shows.
        const auto* tip = form.findChild<QLabel*>(QStringLiteral("refusalTip"));
        QVERIFY(tip && tip->isVisible());
        QCOMPARE(tip->text(), StatusText(form));
        QCOMPARE(tip->pos(), edit->mapToGlobal(QPoint(0, edit->height())));
        ModalDriver driver(ModalDriver::Accept);

        Child<QPushButton>(form, "btnSave")->click();

        QCOMPARE(driver.seen(), 0);
        QCOMPARE(folder.Read(kModemFileName), ModemsAfter());
        QCOMPARE(folder.Read(kChannelFileName), ChannelsAfter());
    }
};

QTEST_MAIN(TestReliability)
#include "tst_reliability.moc"
