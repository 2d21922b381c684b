// The window and the files of its server folder as a whole: a folder whose files
// do not load is not worked on, and a link another user planted is told of before
// a save is tried.
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusTipEvent>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "FileBytes.h"
#include "config/FolderLock.h"
#include "config/ModemConfig.h"
#include "tst_cnfOrvekHarness.h"
#include "ui/ErrorBox.h"
#include "ui/Path.h"

using namespace harness;

namespace {

const std::vector<Port> kTwoPorts = {Port::Free, Port::Free};

const QString kModems = QStringLiteral("[Модем 1]\nPort=1\nCmdInit=AT&F^M\n");
const QString kChannels = QStringLiteral("[Server]\nName=Orvek\n[Channels\\Com1]\nModem=Модем 1\nRingCount=1\n");

QByteArray Utf16(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

void WriteRaw(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

QString UnableToRead(const QString& file) {
    return QStringLiteral("Unable to read %1: the file is UTF-16 text, which this program does not write").arg(file);
}

// The mouse over the Save button and off it again, as the status line sees it.
void HintComesAndGoes(TForm1& form) {
    QPushButton* save = Child<QPushButton>(form, "btnSave");
    QStatusTipEvent hint(QStringLiteral("Сохранить настройки"));
    QApplication::sendEvent(save, &hint);
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(save, &none);
}

QAction* SaveAction(const TForm1& form) { return Child<QAction>(form, "actSave"); }

// The current directory, by its bytes, while it lives: QDir::setCurrent would take
// a name that is not UTF-8 as another one.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentDirectory() { std::filesystem::current_path(previous_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace

class TestFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareApplication(); }

    // The start folder's channel file is UTF-16: the error box names it, the list
    // stays empty, and a modem added by hand is not saved over the real ones.
    void anUnreadableStartFolderShowsWhyAndRefusesToSave() {
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;
        folder.Write(kModemFileName, kModems);
        WriteRaw(folder.File(kChannelFileName), Utf16(kChannels));
        const QByteArray modemsBefore = folder.Read(kModemFileName);
        const QByteArray channelsBefore = folder.Read(kChannelFileName);
        ModalDriver driver(ModalDriver::Accept);

        TForm1 form(ports.places());

        QCOMPARE(driver.seen(), 1);
        const QString expected = ErrorBox::Text(
            UnableToRead(QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/') + kChannelFileName)));
        QCOMPARE(driver.texts.front(), expected);
        QCOMPARE(driver.icons.front(), QMessageBox::Critical);
        QVERIFY(form.Modems().Empty());

        Child<QPushButton>(form, "btnAdd")->click();
        QCOMPARE(form.Modems().Count(), 1);
        SaveAction(form)->trigger();

        QCOMPARE(driver.seen(), 2);
        QCOMPARE(driver.texts.at(1), expected);
        QCOMPARE(folder.Read(kModemFileName), modemsBefore);
        QCOMPARE(folder.Read(kChannelFileName), channelsBefore);
    }

    // Shown, the window asks for another folder; one that loads is then worked on.
    void theFolderDialogIsOfferedAgainUntilAFolderLoads() {
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;
        folder.Write(kModemFileName, kModems);
        WriteRaw(folder.File(kChannelFileName), Utf16(kChannels));
        QTemporaryDir good;
        QVERIFY(good.isValid());
        WriteRaw(good.filePath(kModemFileName), ServerText(kModems));
        WriteRaw(good.filePath(kChannelFileName), ServerText(kChannels));
        ModalDriver driver([&good](QWidget* modal) {
            if (auto* dialog = qobject_cast<TfrmPath*>(modal)) {
                Child<QLineEdit>(*dialog, "txtPath")->setText(good.path());
                Child<QPushButton>(*dialog, "cmdOk")->click();
                return;
            }
            ModalDriver::Accept(modal);
        });
        TForm1 form(ports.places());
        QCOMPARE(driver.seen(), 1);

        form.show();
        QTRY_COMPARE_WITH_TIMEOUT(form.Modems().Count(), 1, 5000);

        QCOMPARE(driver.seen(), 2);
        QCOMPARE(driver.titles.at(1), QStringLiteral("Путь к Orvek"));
        QCOMPARE(form.ServerPath(), good.path());
        Child<QLineEdit>(form, "txtInicel")->setText(QStringLiteral("ATZ^M"));
        SaveAction(form)->trigger();
        QCOMPARE(driver.seen(), 2);
        QVERIFY(ReadBytes(good.filePath(kModemFileName)).contains("CmdInit=ATZ^M"));
    }

    // The folder dialog of a later start offers the last folder that loaded, so
    // that Ok is all it takes; a folder whose files did not load is not offered.
    void theLastFolderThatLoadedIsOfferedNextTime_data() {
        QTest::addColumn<bool>("loads");
        QTest::newRow("loaded") << true;
        QTest::newRow("did not load") << false;
    }
    void theLastFolderThatLoadedIsOfferedNextTime() {
        QFETCH(bool, loads);
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;
        folder.Write(kModemFileName, kModems);
        if (loads) {
            folder.Write(kChannelFileName, kChannels);
        } else {
            WriteRaw(folder.File(kChannelFileName), Utf16(kChannels));
        }
        QString loaded;
        {
            ModalDriver errors(ModalDriver::Accept);
            TForm1 first(ports.places());
            loaded = first.ServerPath();
            QCOMPARE(first.Modems().Count(), loads ? 1 : 0);
        }
        QTemporaryDir elsewhere;
        CurrentDirectory in(elsewhere.path().toStdString());
        QStringList offered;
        ModalDriver driver([&offered](QWidget* modal) {
            auto* dialog = qobject_cast<TfrmPath*>(modal);
            if (!dialog) return ModalDriver::Accept(modal);
            auto* field = Child<QLineEdit>(*dialog, "txtPath");
            offered << field->text();
            if (field->text().isEmpty()) {
                dialog->close();
            } else {
                Child<QPushButton>(*dialog, "cmdOk")->click();
            }
        });
        TForm1 second(ports.places());
        second.show();
        QTRY_COMPARE_WITH_TIMEOUT(offered.size(), 1, 5000);
        QCOMPARE(offered.front(), loads ? loaded : QString());
        if (!loads) return;
        QTRY_COMPARE_WITH_TIMEOUT(second.Modems().Count(), 1, 5000);
        QCOMPARE(second.ServerPath(), loaded);
    }

    // A start in the folder remembered already leaves the user's settings file as
    // it was (the same value set again would replace the file at every start); a
    // start in another folder remembers that one instead.
    void aStartRemembersItsFolderWritingOnlyWhatChanged_data() {
        QTest::addColumn<bool>("rememberedAlready");
        QTest::newRow("the same folder") << true;
        QTest::newRow("another folder") << false;
    }
    void aStartRemembersItsFolderWritingOnlyWhatChanged() {
#ifdef _WIN32
        QSKIP("the user's settings are in the registry there, where a rewrite leaves no file to compare");
#else
        QFETCH(bool, rememberedAlready);
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;
        WriteOneModem(folder);
        QString shown;
        {
            TForm1 first(ports.places());
            shown = first.ServerPath();
        }
        QVERIFY(!shown.isEmpty());
        if (!rememberedAlready) FolderMemory::Remember(QStringLiteral("/somewhere/else"));
        const QByteArray settingsFile = QFile::encodeName(QSettings().fileName());
        struct stat before {};
        QCOMPARE(::stat(settingsFile.constData(), &before), 0);

        TForm1 second(ports.places());

        QCOMPARE(second.ServerPath(), shown);
        QCOMPARE(FolderMemory::Recall(), shown);
        struct stat after {};
        QCOMPARE(::stat(settingsFile.constData(), &after), 0);
        QCOMPARE(after.st_ino == before.st_ino, rememberedAlready);
#endif
    }

    // A folder given as the program's first argument is taken as a start inside
    // it would be: loaded at once, shown absolute, the current directory unused.
    void aFolderGivenAsTheArgumentLoadsWithoutAsking_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("absolute") << "absolute";
        QTest::newRow("with a trailing separator") << "trailing";
        QTest::newRow("relative") << "relative";
    }
    void aFolderGivenAsTheArgumentLoadsWithoutAsking() {
        QFETCH(QString, form);
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;
        folder.Write(kModemFileName, kModems);
        folder.Write(kChannelFileName, kChannels);
        const QString absolute = QDir::toNativeSeparators(QDir(folder.path()).absolutePath());
        QDir parent(folder.path());
        parent.cdUp();
        CurrentDirectory in(parent.path().toStdString());
        const QString argument = form == "relative"   ? QFileInfo(folder.path()).fileName()
                                 : form == "trailing" ? absolute + QDir::separator()
                                                      : absolute;
        ModalDriver driver(ModalDriver::Accept);
        TForm1 window(ports.places(), nullptr, argument);
        window.show();
        QCoreApplication::processEvents();  // the queued first-show step
        QCOMPARE(driver.seen(), 0);
        QCOMPARE(window.Modems().Count(), 1);
        QCOMPARE(window.ServerPath(), absolute);
        QCOMPARE(StatusText(window), absolute);
    }

    // An argument that names no server folder is what the dialog then offers.
    void anArgumentThatIsNoServerFolderIsOfferedInTheDialog() {
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;  // current, and holding both files: not looked in
        folder.Write(kModemFileName, kModems);
        folder.Write(kChannelFileName, kChannels);
        QTemporaryDir empty;
        const QString argument = QDir::toNativeSeparators(empty.path());
        QStringList offered;
        ModalDriver driver([&offered](QWidget* modal) {
            if (auto* dialog = qobject_cast<TfrmPath*>(modal)) offered << Child<QLineEdit>(*dialog, "txtPath")->text();
            modal->close();
        });
        TForm1 window(ports.places(), nullptr, argument);
        QCOMPARE(window.Modems().Count(), 0);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(offered.size(), 1, 5000);
        QCOMPARE(offered.front(), argument);
        QTRY_VERIFY(!window.isVisible());
    }

    // Started in a folder whose name is Windows-1251 bytes, as an old archive has
    // them ("Папка"), the window loads its modems and saves into its files.
    void aStartFolderNamedInAnotherCodePageLoadsAndSaves() {
        FakePorts ports(kTwoPorts);
        QTemporaryDir parent;
        QVERIFY(parent.isValid());
        const std::filesystem::path folder =
            std::filesystem::path(parent.path().toStdString()) / "\xcf\xe0\xef\xea\xe0";
        QVERIFY(std::filesystem::create_directory(folder));
        WriteBytes(folder / kModemFileName, ServerText(kModems).toStdString());
        WriteBytes(folder / kChannelFileName, ServerText(kChannels).toStdString());
        CurrentDirectory inFolder(folder);
        ModalDriver driver(ModalDriver::Accept);

        TForm1 form(ports.places());

        QCOMPARE(driver.seen(), 0);
        QCOMPARE(form.Modems().Count(), 1);
        QCOMPARE(Name(form, 0), QStringLiteral("Модем 1"));
        Child<QLineEdit>(form, "txtInicel")->setText(QStringLiteral("ATZ^M"));
        SaveAction(form)->trigger();
        QCOMPARE(driver.seen(), 0);
        const std::string modems = ReadBytes(folder / kModemFileName).value_or("<missing>");
        QVERIFY2(modems.find("CmdInit=ATZ^M") != std::string::npos, modems.c_str());
    }

    // As root, in a folder where another account has put a link to root's file in
    // place of the channel file: the status line says at once that saving will be
    // refused, and the save is.
    void aForeignLinkIsToldOfInTheStatusLine() {
#ifdef _WIN32
        QSKIP("a link owned by another account is a POSIX matter: Windows resolves links itself");
#else
        if (::geteuid() != 0) QSKIP("needs root to make a link owned by another user");
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        folder.Write(kModemFileName, kModems);
        const QString target = elsewhere.filePath(QStringLiteral("system.conf"));
        WriteRaw(target, ServerText(kChannels));
        const QString link = folder.File(kChannelFileName);
        QVERIFY(QFile::link(target, link));
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
        const QByteArray targetBefore = ReadBytes(target);
        ModalDriver driver(ModalDriver::Accept);

        TForm1 form(ports.places());

        QCOMPARE(driver.seen(), 0);
        QCOMPARE(form.Modems().Count(), 1);
        const QString shown =
            QStringLiteral(
                "Сохранение будет отклонено: %1 — ссылка, которую создал другой "
                "пользователь, на файл, который ему не принадлежит")
                .arg(QDir::toNativeSeparators(QDir::currentPath()) + QLatin1Char('/') + kChannelFileName);
        QCOMPARE(StatusText(form), shown);
        SaveAction(form)->trigger();
        QCOMPARE(driver.seen(), 1);
        QVERIFY2(driver.texts.front().contains(QStringLiteral("link made by another user")),
                 qPrintable(driver.texts.front()));
        QCOMPARE(ReadBytes(target), targetBefore);
#endif
    }

    // Something planted under the lock file's name: the folder opens, the status
    // line says once that it is not locked (a second window would not be warned),
    // and what was planted is left as it was.
    void aFolderThatCannotBeLockedSaysSoOnce_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("folder") << "folder";
        QTest::newRow("hard link to another file") << "hard link";
#ifndef _WIN32
        QTest::newRow("symbolic link") << "link";
        QTest::newRow("dangling link") << "dangling link";
        QTest::newRow("FIFO") << "fifo";
#endif
    }
    void aFolderThatCannotBeLockedSaysSoOnce() {
        QFETCH(QString, planted);
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        folder.Write(kModemFileName, kModems);
        folder.Write(kChannelFileName, kChannels);
        const std::filesystem::path lock =
            (folder.path() + QLatin1Char('/') + QString::fromLatin1(kLockFileName)).toStdString();
        const std::filesystem::path other = (elsewhere.path() + QStringLiteral("/other.txt")).toStdString();
        const QByteArray otherText("someone's own text\n");
        WriteRaw(QString::fromStdString(other.string()), otherText);
        if (planted == QLatin1String("folder")) std::filesystem::create_directory(lock);
        if (planted == QLatin1String("hard link")) std::filesystem::create_hard_link(other, lock);
        if (planted == QLatin1String("link")) std::filesystem::create_symlink(other, lock);
        if (planted == QLatin1String("dangling link")) std::filesystem::create_symlink(other.string() + "-gone", lock);
#ifndef _WIN32
        if (planted == QLatin1String("fifo")) QCOMPARE(::mkfifo(lock.c_str(), 0666), 0);
#endif
        ModalDriver driver(ModalDriver::Accept);

        TForm1 form(ports.places());

        QCOMPARE(driver.seen(), 0);
        QCOMPARE(form.Modems().Count(), 1);
        QCOMPARE(StatusText(form), QStringLiteral("Папка не заблокирована: другое окно настройки, открытое на "
                                                  "ней, не получит предупреждения"));
        HintComesAndGoes(form);
        QCOMPARE(StatusText(form), form.ServerPath());
        QCOMPARE(ReadBytes(QString::fromStdString(other.string())), otherText);
        QVERIFY(std::filesystem::exists(std::filesystem::symlink_status(lock)));
    }

    // A second window on the folder says who holds it, and opens it only when told to.
    void aSecondWindowIsToldWhoHoldsTheFolder_data() {
        QTest::addColumn<bool>("openAnyway");
        QTest::newRow("choose another folder") << false;
        QTest::newRow("open anyway") << true;
    }
    void aSecondWindowIsToldWhoHoldsTheFolder() {
        QFETCH(bool, openAnyway);
        FakePorts ports(kTwoPorts);
        ScratchFolder folder;
        folder.Write(kModemFileName, kModems);
        folder.Write(kChannelFileName, kChannels);
        auto first = std::make_unique<TForm1>(ports.places());
        QCOMPARE(first->Modems().Count(), 1);
        QStringList buttons;
        ModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() ==
                    (openAnyway ? QStringLiteral("Открыть всё равно") : QStringLiteral("Выбрать другую папку"))) {
                    button->click();
                    return;
                }
            }
        });

        TForm1 second(ports.places());

        QCOMPARE(driver.seen(), 1);
        const FolderHolder me = FolderLock::ThisProcess();
        const QString expected =
            QStringLiteral(
                "Папка \"%1\" уже открыта программой %2 (процесс %3) на компьютере %4.\n\n"
                "Если открыть её и здесь, каждое сохранение запишет свои модемы поверх модемов другой "
                "программы, и часть изменений будет потеряна.")
                .arg(QDir::toNativeSeparators(QDir::currentPath()), QString::fromStdString(me.program),
                     QString::number(me.process), QString::fromStdString(me.machine));
        QCOMPARE(driver.texts.front(), expected);
        QCOMPARE(driver.icons.front(), QMessageBox::Warning);
        QCOMPARE(buttons, (QStringList{QStringLiteral("Открыть всё равно"), QStringLiteral("Выбрать другую папку")}));
        QCOMPARE(second.Modems().Count(), openAnyway ? 1 : 0);
        QCOMPARE(second.ServerPath().isEmpty(), !openAnyway);
        // The title is the same in both windows; the second one's status line says
        // that the folder is open elsewhere too, also after a hint has come and gone.
        if (openAnyway) {
            const QString elsewhere =
                second.ServerPath() + QStringLiteral(" — папка открыта также в другой программе настройки");
            QCOMPARE(StatusText(second), elsewhere);
            HintComesAndGoes(second);
            QCOMPARE(StatusText(second), elsewhere);
            QCOMPARE(second.windowTitle(), first->windowTitle());
            HintComesAndGoes(*first);
            QCOMPARE(StatusText(*first), first->ServerPath());
        }

        // Once the first window is gone, the folder opens without a word.
        first.reset();
        TForm1 third(ports.places());
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(third.Modems().Count(), 1);
    }
};

QTEST_MAIN(TestFolder)
#include "tst_cnfOrvekFolder.moc"
