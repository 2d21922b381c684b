// What the windows say as the user's system shows them: captions exactly as
// written, texts shown as plain text, Qt's own parts in the user's language and
// the English button captions kept English.
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>

#include "tst_cnfOrvekHarness.h"
#include "ui/ErrorBox.h"
#include "ui/Path.h"
#include "ui/QtTranslation.h"

using namespace harness;

namespace {

// The main window's caption, expected on the delete question and the error box as well. The tests
// below share one pattern: a ModalDriver is set up, Open brings up a window, Answer deals with
// what appears, and the recorded captions or texts are compared.
const QString kMainCaption = QStringLiteral("Настройка Orvek Win");

// How a case brings up its window, and how the driver answers the folder dialog.
enum class Opening { FolderDialog, RefusedFolder, AddLimit, About, Browser, DeleteQuestion, ErrorBox };

// The tests read their records right after this returns, so they count on each call having run its
// windows to the end. Three cases start the same folder dialog; what sets them apart is the action
// Answer builds.
void Open(Opening opening, TForm1& form) {
    switch (opening) {
        case Opening::FolderDialog:
        case Opening::RefusedFolder:
        case Opening::Browser: AskServerFolder(&form); break;
        case Opening::AddLimit: Child<QPushButton>(form, "btnAdd")->click(); break;
        case Opening::About: Child<QAction>(form, "actAbout")->trigger(); break;
        case Opening::DeleteQuestion: Child<QPushButton>(form, "btnDel")->click(); break;
        case Opening::ErrorBox: ErrorBox::Show(&form, QStringLiteral("Сбой")); break;
    }
}

// Answers the folder dialog as the case needs: a folder that fails the check,
// the browser opened, or simply closed. Everything else is accepted or closed.
ModalDriver::Action Answer(Opening opening, const QString& notAServer) {
    // The path is captured by value because the closure outlives the argument, which callers pass
    // as a temporary. The tried flag lives in the closure, so each call of Answer starts afresh.
    return [opening, notAServer, tried = false](QWidget* modal) mutable {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog || tried) {
            // Takes message boxes, the browser, and the folder dialog when it is met a second
            // time.
            ModalDriver::Accept(modal);
            return;
        }
        // Set before the clicks are scheduled, so a dialog that comes back after its box does not
        // schedule them again.
        tried = true;
        // Clicked from the dialog's own loop: the driver answers the box or
        // browser this opens only once its own call has returned.
        QTimer::singleShot(0, dialog, [dialog, opening, notAServer] {
            if (opening == Opening::RefusedFolder) {
                Child<QLineEdit>(*dialog, "txtPath")->setText(notAServer);
                // The click brings up the refusal box; the dialog is closed below once the click
                // has returned.
                Child<QPushButton>(*dialog, "cmdOk")->click();
            } else if (opening == Opening::Browser) {
                Child<QPushButton>(*dialog, "cmdBrose")->click();
            }
            // The plain folder dialog case skips both branches and comes straight here.
            dialog->close();
        });
    };
}

void RemoveTranslators() {
    // Finds only translators that have the application as an ancestor. The result is a separate
    // list, so deleting objects inside the loop does not disturb it.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// Looks up a text of Qt's own by its context. With no translator installed the source text "&Undo"
// comes back, which makes this a probe for whether a translation is active.
QString QtOwnUndoText() { return QCoreApplication::translate("QWidgetTextControl", "&Undo"); }

}  // namespace

// Lets the tables hold an Opening and hand it to Open and Answer.
Q_DECLARE_METATYPE(Opening)

class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareApplication(); }
    // Runs after every test function and every table row, so Russian texts installed by one case
    // cannot reach the next.
    void cleanup() { RemoveTranslators(); }

    // A display name would be appended by the platform to every caption it is
    // handed ("Warning — Настройка Orvek Win").
    void noDisplayNameIsAppendedToTheCaptions() {
        // Qt falls back to the application name when no display name is set, so a difference here
        // means that one was set.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }

    // clang-format off
    void theWindowSystemGetsEachCaptionAsWritten_data() {
        QTest::addColumn<Opening>("opening");
        QTest::addColumn<QStringList>("captions");
        const QString path = QStringLiteral("Путь к Orvek");
        QTest::newRow("folder dialog") << Opening::FolderDialog << QStringList{path};
        // Captions are listed in the order the windows are met: the dialog first, then the box on
        // top of it.
        QTest::newRow("information") << Opening::RefusedFolder << QStringList{path, "Information"};
        QTest::newRow("warning") << Opening::AddLimit << QStringList{"Warning"};
        QTest::newRow("about box") << Opening::About << QStringList{"О программе"};
#ifndef _WIN32
        // On Windows the browser is the shell's, no window of Qt's: tst_Path reads its text.
        QTest::newRow("folder browser")
            << Opening::Browser << QStringList{path, "Укажите папку где у вас лежит Orvek:"};
#endif
        QTest::newRow("delete question") << Opening::DeleteQuestion << QStringList{kMainCaption};
        QTest::newRow("error box") << Opening::ErrorBox << QStringList{kMainCaption};
    }
    // clang-format on
    void theWindowSystemGetsEachCaptionAsWritten() {
        QFETCH(Opening, opening);
        QFETCH(QStringList, captions);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        // windowHandle() is null until the native window exists, so this relies on OpenThree
        // having created it.
        QCOMPARE(form->windowHandle()->title(), kMainCaption);
        // A new, empty folder, which the server folder check refuses.
        QTemporaryDir notAServer;
        // Must exist before Open is called, because the modal windows come up during that call.
        ModalDriver driver(Answer(opening, notAServer.path()));

        Open(opening, *form);

        // A dialog that comes back after a box on it is met again: seen once here.
        driver.windowSystemTitles.removeDuplicates();
        driver.titles.removeDuplicates();
        // Two records are compared: the titles at the window system's side and the titles recorded
        // separately by the driver. Text appended to only one of them would show up as a
        // difference.
        QCOMPARE(driver.windowSystemTitles, captions);
        QCOMPARE(driver.titles, captions);
    }

    // clang-format off
    void messageBoxesShowTextAsWritten_data() {
        QTest::addColumn<Opening>("opening");
        QTest::addColumn<QString>("text");
        // Tags and &amp; are expected literally; as rich text the tags would vanish and &amp;
        // would turn into &.
        QTest::newRow("delete question")
            << Opening::DeleteQuestion
            << QStringLiteral("Вы действительно хотите удалить модем \"<i>Курсив</i> &amp; <b>жирный</b>\" из списка?");
        // Open passes "Сбой" without a full stop; the box is expected to add it.
        QTest::newRow("error box") << Opening::ErrorBox << QStringLiteral("Сбой.");
        QTest::newRow("warning") << Opening::AddLimit << QStringLiteral("Извините, но вы имеете только 3 COM-порта");
        QTest::newRow("information")
            << Opening::RefusedFolder << QStringLiteral("Данная папка не является папкой программы OrvekWin 2000");
    }
    // clang-format on
    void messageBoxesShowTextAsWritten() {
        QFETCH(Opening, opening);
        QFETCH(QString, text);
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        // Gives the modem a name full of markup for the delete question to quote. The other rows
        // do not depend on it.
        Child<QLineEdit>(*form, "txtModem")->setText(QStringLiteral("<i>Курсив</i> &amp; <b>жирный</b>"));
        QTemporaryDir notAServer;
        // Wrapped by the action below, which records a box first and only then passes it on to be
        // answered.
        ModalDriver::Action answer = Answer(opening, notAServer.path());
        QStringList shown;
        QList<Qt::TextFormat> formats;
        ModalDriver driver([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The object name Qt gives to the text label inside a QMessageBox. If the label
                // were not found, the empty text and AutoText recorded instead would fail the
                // comparisons.
                const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                shown << (label ? label->text() : QString());
                formats << (label ? label->textFormat() : Qt::AutoText);
            }
            answer(modal);
        });

        Open(opening, *form);

        // Comparing with a list of one also proves that exactly one box came up.
        QCOMPARE(shown, QStringList{text});
        // With AutoText, Qt would guess from the content and render the tags.
        QCOMPARE(formats, QList<Qt::TextFormat>{Qt::PlainText});
    }

    // A folder's name is shown as it is, markup and all, in the question a
    // second window asks about a folder the first one holds.
    void theHeldFolderQuestionShowsTheFolderAsWritten() {
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
#ifdef _WIN32
        QSKIP("Windows file names cannot hold < and >");
#endif
        const QString odd = folder.File(QStringLiteral("<b>Сервер</b>"));
        QVERIFY(QDir().mkpath(odd));
        // Gives the folder both settings files of the three-modem fixture before a window opens on
        // it.
        for (const char* name : {"Modems.ini", "OrvekS.ini"}) {
            QVERIFY(QFile::copy(QStringLiteral(ORVEK_UI_FIXTURES "/three/") + name, odd + QLatin1Char('/') + name));
        }
        // Both windows are constructed with this as the current folder, which is how they come to
        // meet in the same one.
        QDir::setCurrent(odd);
        // Stays alive to the end of the test, so the folder is still held while the second window
        // is constructed.
        auto first = std::make_unique<TForm1>(ports.places());
        QStringList shown;
        QList<Qt::TextFormat> formats;
        ModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                // Closes any other window, so that a modal one does not keep the constructor
                // waiting.
                modal->close();
                return;
            }
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            shown << (label ? label->text() : QString());
            formats << (label ? label->textFormat() : Qt::AutoText);
            if (QAbstractButton* other = box->escapeButton()) other->click();
        });

        // The question is asked during this constructor, so the driver had to be in place already.
        TForm1 second(ports.places());

        QDir::setCurrent(folder.path());
        // Checked before the text: a failed comparison leaves the test, so front() below is
        // reached only when one box was recorded.
        QCOMPARE(formats, QList<Qt::TextFormat>{Qt::PlainText});
        // Searches for the folder's name only, since the question has more text around it.
        QVERIFY2(shown.front().contains(QStringLiteral("<b>Сервер</b>")), qPrintable(shown.front()));
    }

    void qtOwnPartsFollowTheUserLanguage() {
        // Taken before the installation and dependent on cleanup having removed earlier
        // translators; a leftover Russian one would make both texts equal.
        const QString english = QtOwnUndoText();
        const bool installed = QtTranslation::Install(*qApp, QLocale(QLocale::Russian, QLocale::Russia));
#ifdef Q_OS_LINUX
        // On Linux a missing translation is a failure; elsewhere the test is skipped.
        QVERIFY2(installed, "qtbase_ru.qm not found (Debian: qt6-translations-l10n)");
#else
        if (!installed) QSKIP("no Russian translation of Qt on this system");
#endif
        QVERIFY(QtOwnUndoText() != english);
        QLineEdit edit;
        // The caller owns the menu that createStandardContextMenu returns.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QVERIFY(!menu->actions().isEmpty());
        // Undo is the first action of the standard menu. Only the beginning is compared, because a
        // shortcut may follow the text.
        QCOMPARE(menu->actions().front()->text().startsWith(QStringLiteral("&Undo")), false);
    }

    // Under Qt's Russian texts the boxes keep the English captions and buttons.
    // clang-format off
    void englishTextsStayEnglishUnderRussianQtTexts_data() {
        QTest::addColumn<Opening>("opening");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("warning") << Opening::AddLimit << "Warning" << QStringList{"OK"};
        QTest::newRow("information") << Opening::RefusedFolder << "Information" << QStringList{"OK"};
        QTest::newRow("delete question") << Opening::DeleteQuestion << kMainCaption << QStringList{"OK", "Cancel"};
        QTest::newRow("error box") << Opening::ErrorBox << kMainCaption << QStringList{"OK"};
    }
    // clang-format on
    void englishTextsStayEnglishUnderRussianQtTexts() {
        QFETCH(Opening, opening);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);
        // Installed before the form and its boxes are built, so they take their texts with the
        // Russian translation in force.
        if (!QtTranslation::Install(*qApp, QLocale(QLocale::Russian, QLocale::Russia))) {
            QSKIP("no Russian translation of Qt on this system");
        }
        FakePorts ports(kThreePorts);
        ScratchFolder folder;
        auto form = OpenThree(folder, ports);
        QTemporaryDir notAServer;
        ModalDriver::Action answer = Answer(opening, notAServer.path());
        QString seenCaption;
        QStringList seenButtons;
        QString okOfFolderDialog;
        ModalDriver driver([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<TfrmPath*>(modal))
                okOfFolderDialog = Child<QPushButton>(*dialog, "cmdOk")->text();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seenCaption = box->windowTitle();
                // Texts add up over all boxes met, so an unexpected second box would change the
                // list as well.
                for (QAbstractButton* button : box->buttons()) seenButtons << button->text();
                // Button order depends on the platform, so both lists are sorted before they are
                // compared.
                seenButtons.sort();
            }
            answer(modal);
        });

        Open(opening, *form);

        QCOMPARE(seenCaption, caption);
        QStringList expected = buttons;
        expected.sort();
        QCOMPARE(seenButtons, expected);
        // The folder dialog's own button reads "Ok", unlike the "OK" of the message boxes. Only
        // this case of the table brings that dialog up.
        if (opening == Opening::RefusedFolder) QCOMPARE(okOfFolderDialog, QStringLiteral("Ok"));
    }

    void theTranslationIsFoundInTheFirstFolderThatHasIt() {
        // Borrows the real translation file from the system, since the test needs something to
        // copy.
        const QString source = QtTranslation::Find(QLocale(QLocale::Russian), QtTranslation::SearchFolders());
        if (source.isEmpty()) QSKIP("no Russian translation of Qt on this system");
        QTemporaryDir none, first, second;
        QVERIFY(QFile::copy(source, first.filePath("qtbase_ru.qm")));
        QVERIFY(QFile::copy(source, second.filePath("qtbase_ru.qm")));
        // The empty folder comes first and must be passed over; the third has the file too and
        // must not win.
        const QStringList folders{none.path(), first.path(), second.path()};
        QCOMPARE(QtTranslation::Find(QLocale(QLocale::Russian, QLocale::Russia), folders),
                 QFileInfo(first.filePath("qtbase_ru.qm")).absoluteFilePath());
        // The folders hold only the Russian file, so German yields an empty path and not another
        // language's file.
        QCOMPARE(QtTranslation::Find(QLocale(QLocale::German, QLocale::Germany), folders), QString());
        QCOMPARE(QtTranslation::Find(QLocale(QLocale::Russian), {none.path()}), QString());
    }

    // Installed under <prefix>/share/orvekconfig/translations, or beside the
    // program in the Windows package: both are searched before Qt's own folder.
    void theProgramLooksBesideItselfAndInItsInstallTree() {
        const QDir program(QCoreApplication::applicationDirPath());
        const QStringList folders = QtTranslation::SearchFolders();
        // The program's own folder has to be first, so a file placed there wins over the later
        // folders.
        QCOMPARE(folders.front(), program.path());
        // The list is compared as strings, so the ".." has to be folded away: for a program in
        // /opt/x/bin this is /opt/x/share/orvekconfig/translations.
        QVERIFY(folders.contains(QDir::cleanPath(program.filePath("../share/orvekconfig/translations"))));
    }
};

// The generated main creates the application object that qApp stands for before any test runs.
QTEST_MAIN(TestWindowTexts)
#include "tst_WindowTexts.moc"
