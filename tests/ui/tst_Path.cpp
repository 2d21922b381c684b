/*
 * Drives the folder dialog as a user would, by typing, clicks, keys and the folder browser, and
 * checks what AskServerFolder returns. That call blocks in a modal loop, so a test queues its
 * actions with WhenModal first, and the actions must end by closing the dialog or the call never
 * returns. A box or browser opened from the dialog blocks as well and gets its own timer, queued
 * before the click. Results are mostly gathered in locals inside the lambda and checked after the
 * call. The folders are made once and shared by the tests.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#endif

#include "NamedChild.h"
#include "ui/Path.h"

using harness::Child;

namespace {

const QString kNotServerFolder = QStringLiteral("Данная папка не является папкой программы OrvekWin 2000");

// Runs act on the modal window once the modal loop that is about to start shows it.
void WhenModal(std::function<void(QWidget*)> act) {
    // A zero timer fires as soon as the next event loop runs, which is the modal one, so this has
    // to be called before the call that opens the window. act gets null when no modal window is
    // up, hence the checked casts in the callers. What act captures by reference must live until
    // that blocking call returns.
    QTimer::singleShot(0, qApp, [act] { act(QApplication::activeModalWidget()); });
}

// Counts dialogs that exist, hidden ones included, so zero means destroyed and not merely closed.
int OpenFolderDialogs() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmPath*>(w)) ++count;
    return count;
}

// A failed QVERIFY2 marks the test as failed but returns from this helper only, not from its
// caller.
void WriteFile(const QString& path) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("[Section]\r\nKey=Value\r\n");
}

// While it lives, closes every modal window other than the one it keeps and counts
// them, so that a key that wrongly opens a box or a browser fails the test
// instead of hanging it.
class StrayWindowCloser {
public:
    // With interval 0 the timer fires on each pass of the event loop, also of a nested one that a
    // stray window starts, and that is what lets it close the window. The timer is a member, so
    // its connection and the captured this end together with the object.
    explicit StrayWindowCloser(QWidget* keep) {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this, keep] {
            if (QWidget* other = QApplication::activeModalWidget(); other && other != keep) {
                ++closed;
                other->close();
            }
        });
        timer.start();
    }
    int closed = 0;

private:
    QTimer timer;
};

// What the information box showed, read while it was open.
struct SeenBox {
    // The defaults are values that the checks reject, so a box that never came up cannot pass for
    // a correct one.
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    bool onlyOk = false;
};

// Meant for a timer queued before the click that opens the box, as it runs inside the box's own
// loop. If the active modal window is no message box it touches nothing and leaves shown false.
void ReadAndCloseBox(SeenBox& seen) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.shown = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttonCount = int(box->buttons().size());
    // Exact comparison: Ok together with another standard button gives false.
    seen.onlyOk = box->standardButtons() == QMessageBox::Ok;
    // The box has to go in either case, or its loop would hold the test; without an Ok button it
    // is closed instead.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->close();
}

#ifdef _WIN32
// The shell's folder browser is a dialog of this thread; a timer that its own
// message loop runs finds it, reads its texts and answers it.
HWND ShellBrowser() {
    // Stays null when no window matches, and the poll in AnswerShellBrowser takes that as not yet
    // open. The callback has no captures, as a Windows callback requires, so it gets the address
    // of this variable through LPARAM.
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            // "#32770" is the window class of system dialogs. Its six characters fit the 16 of the
            // buffer, and a longer name that gets cut still cannot equal it. TRUE goes on to the
            // next window, FALSE ends the search at the first match.
            if (wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// EnumChildWindows also visits children of children, so a text is found however deep the browser
// nests it. A text longer than 511 characters is cut.
QStringList ChildTexts(HWND window) {
    QStringList texts;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) -> BOOL {
            wchar_t text[512] = {};
            GetWindowTextW(child, text, 512);
            reinterpret_cast<QStringList*>(list)->append(QString::fromWCharArray(text));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Looks at direct children only and gives null when there is no tree among them; the callers test
// for that.
HWND FolderTree(HWND browser) { return FindWindowExW(browser, nullptr, L"SysTreeView32", nullptr); }

// The name the browser's tree shows for its chosen folder.
QString ChosenName(HWND browser) {
    HWND tree = FolderTree(browser);
    if (!tree) return {};
    // The caret item is the chosen one. An empty name is returned when nothing is chosen, and then
    // it differs from any folder asked for, so the poll tries again.
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item) return {};
    wchar_t text[MAX_PATH] = {};
    TVITEMW data = {};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    // The tree copies the text into this local buffer during SendMessageW, which returns only when
    // the message has been handled.
    data.pszText = text;
    data.cchTextMax = MAX_PATH;
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data))) return {};
    return QString::fromWCharArray(text);
}

// Picks `folder` (the browser's first choice when empty) or cancels. The
// browser fills its tree as it comes up and may drop a choice made before it
// is done: the choice is made again until the tree shows it.
void AnswerShellBrowser(bool pick, const QString& folder, QStringList* texts) {
    // Returns at once; the work is done by the timer, which the browser's own message loop keeps
    // running. Call it before the click that opens the browser, and keep texts alive until that
    // click returns, because the pointer is captured, not the list.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [=] {
        HWND browser = ShellBrowser();
        HWND tree = browser ? FolderTree(browser) : nullptr;
        // An empty tree means that the browser is still coming up; the next tick looks again.
        if (!tree || SendMessageW(tree, TVM_GETCOUNT, 0, 0) == 0) return;
        *texts = ChildTexts(browser);
        // Only the last part of the path is compared, since the tree shows bare names: for
        // ".../modemsOnly" that is "modemsOnly". On a mismatch the choice is sent and the tick
        // ends, so the answer goes out on a later tick, once the tree shows the folder.
        if (pick && !folder.isEmpty() &&
            ChosenName(browser).compare(QFileInfo(folder).fileName(), Qt::CaseInsensitive) != 0) {
            const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
            // TRUE says that the last argument is a path as text; with FALSE the shell would take
            // it for an item identifier list.
            SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
            return;
        }
        // Stopped before the answer, so that no further tick can answer a second time. deleteLater
        // is used because the timer is still inside its own signal.
        poll->stop();
        poll->deleteLater();
        // Posted and not sent, so this handler returns before the browser starts to close.
        PostMessageW(browser, WM_COMMAND, pick ? IDOK : IDCANCEL, 0);
    });
    poll->start(50);
}
#endif

}  // namespace

// The slots share one set of folders and treat it as read-only; a test that needs another folder
// makes it itself. Slots ending in _data supply the rows for the slot of the same name without
// that ending.
class TestPath : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root;
    // Taken when the object is built, before any test changes the current folder, so that cleanup
    // can go back to it.
    QString startFolder = QDir::currentPath();
    // Only joins names and does not ask whether the path exists; the "missing" row relies on that.
    QString folder(const QString& name) const { return root.filePath(name); }

private slots:
    void initTestCase();
    void cleanup();

    void layout();
    void tabOrderStartsInTheField();
    void acceptsServerFolder_data();
    void acceptsServerFolder();
    void refusesOtherFolders_data();
    void refusesOtherFolders();
    void refusesANameQtCannotSpellSayingWhy();
    void enterAndEscapeDoNothing();
    void enterPressesTheFocusedButton();
    void closeBoxReturnsNoFolder();
    void secondRequestReturnsAtOnce();
    void cancelEndsTheProgram_data();
    void cancelEndsTheProgram();
    void browsePutsTheFolderInTheField_data();
    void browsePutsTheFolderInTheField();
    void browserStartsAtTheDesktop_data();
    void browserStartsAtTheDesktop();
};

void TestPath::initTestCase() {
    QVERIFY(root.isValid());
    QDir dir(root.path());
    for (const char* sub : {"server", "modemsOnly", "channelsOnly", "modemsIsFolder", "empty"})
        QVERIFY(dir.mkdir(QString::fromLatin1(sub)));
    WriteFile(folder("server/Modems.ini"));
    WriteFile(folder("server/OrvekS.ini"));
    WriteFile(folder("modemsOnly/Modems.ini"));
    WriteFile(folder("channelsOnly/OrvekS.ini"));
    // A folder under the name of the expected file: the dialog must ask for a file, not just for
    // something of that name.
    QVERIFY(dir.mkdir(QStringLiteral("modemsIsFolder/Modems.ini")));
    WriteFile(folder("modemsIsFolder/OrvekS.ini"));
}

// Runs after each test and each row, failed ones too. It puts the current folder back for tests
// that moved it, and makes sure that no dialog is left, since one still registered as open would
// make the next request return at once.
void TestPath::cleanup() {
    QDir::setCurrent(startFolder);
    QCOMPARE(OpenFolderDialogs(), 0);
    QVERIFY(!TfrmPath::openInstance());
}

void TestPath::layout() {
    TfrmPath dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Путь к Orvek"));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(dialog.minimumSize(), QSize(327, 106));
    QCOMPARE(dialog.maximumSize(), QSize(327, 106));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    auto* const group = Child<QGroupBox>(dialog, "GroupBox1");
    auto* const field = Child<QLineEdit>(dialog, "txtPath");
    QCOMPARE(group->geometry(), QRect(7, 3, 313, 60));
    QVERIFY(group->title().isEmpty());
    QCOMPARE(field->parentWidget(), group);
    // Relative to the group box, the field's parent, not to the dialog.
    QCOMPARE(field->geometry(), QRect(10, 28, 294, 21));
    QVERIFY(field->text().isEmpty());
    auto* label = dialog.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Путь к Orvek:"));
    // bottom() is the last row inside the label, so one more is the first row below it, and three
    // rows of gap follow. With the field at y = 28 the label's bottom() is 24.
    QCOMPARE(label->geometry().bottom() + 1 + 3, field->y());
    // The size hint is the room the text needs in the current font, so this fails when the caption
    // would be cut off.
    QVERIFY(label->sizeHint().width() <= label->width());

    // clang-format off
    const struct { QPushButton* button; const char* text; QRect place; } buttons[] = {
        {Child<QPushButton>(dialog, "cmdOk"), "Ok", {13, 74, 93, 25}},
        {Child<QPushButton>(dialog, "cmdCancel"), "Отмена", {117, 74, 93, 25}},
        {Child<QPushButton>(dialog, "cmdBrose"), "Обзор", {221, 74, 93, 25}},
    };
    // clang-format on
    for (const auto& b : buttons) {
        QCOMPARE(b.button->text(), QString::fromUtf8(b.text));
        QCOMPARE(b.button->geometry(), b.place);
        // Qt makes buttons in a dialog autoDefault unless told otherwise, and Enter in the field
        // would then press one. enterAndEscapeDoNothing depends on both being off.
        QVERIFY(!b.button->isDefault());
        QVERIFY(!b.button->autoDefault());
        QVERIFY(b.button->sizeHint().width() <= b.button->width());
        QVERIFY(b.button->toolTip().isEmpty());
    }
    QVERIFY(!dialog.PathOk);
}

void TestPath::tabOrderStartsInTheField() {
    QList<QWidget*> visited;
    QList<QWidget*> expected;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        // The first entry is where the focus starts; four Tabs add four more. The fifth is the
        // field again, which shows that the circle has no other stops.
        visited << dialog->focusWidget();
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            visited << dialog->focusWidget();
        }
        // Looked up here because the widgets exist only while the dialog is open.
        for (const char* name : {"txtPath", "cmdBrose", "cmdOk", "cmdCancel", "txtPath"})
            expected << Child<QWidget>(*dialog, name);
        dialog->close();
    });
    AskServerFolder(nullptr);
    // Without this check two empty lists would compare equal if the dialog never came up.
    QCOMPARE(expected.size(), 5);
    QCOMPARE(visited, expected);
}

void TestPath::acceptsServerFolder_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("current");

    const QString server = folder("server");
    QTest::newRow("as it is") << server << server << QString();
    QTest::newRow("one trailing separator") << server + "/" << server << QString();
    QTest::newRow("several trailing separators") << server + "///" << server << QString();
    // Only the end is trimmed: the doubled separator in the middle of "//server/" stays, and just
    // the last one goes.
    QTest::newRow("separators inside stay") << root.path() + "//server/" << root.path() + "//server" << QString();
    // The folder is looked up from the current one, yet the answer stays relative: "server/" gives
    // "server" and not a full path.
    QTest::newRow("relative to the current folder")
        << QStringLiteral("server/") << QStringLiteral("server") << root.path();
    QTest::newRow("the sample server folder")
        << QStringLiteral(ORVEK_EXAMPLES "/server/") << QStringLiteral(ORVEK_EXAMPLES "/server") << QString();
}

void TestPath::acceptsServerFolder() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, current);
    if (!current.isEmpty()) QVERIFY(QDir::setCurrent(current));

    QString fieldAfterOk;
    bool boxShown = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        QTest::keyClicks(Child<QLineEdit>(*dialog, "txtPath"), typed);
        // Queued before the click, because a refusal box would block inside it and nothing after
        // the click would run.
        QTimer::singleShot(0, qApp, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxShown = true;
                box->close();
            }
        });
        QTest::mouseClick(Child<QPushButton>(*dialog, "cmdOk"), Qt::LeftButton);
        // Ok trims the text in the field itself, so the field and the answer have to agree.
        fieldAfterOk = Child<QLineEdit>(*dialog, "txtPath")->text();
        // Reached with the dialog open only when Ok refused the folder; closing it lets
        // AskServerFolder return and the checks report the failure.
        if (dialog->isVisible()) dialog->close();
    });
    const QString answer = AskServerFolder(nullptr);
    QVERIFY(!boxShown);
    QCOMPARE(fieldAfterOk, expected);
    QCOMPARE(answer, expected);
}

void TestPath::refusesOtherFolders_data() {
    QTest::addColumn<QString>("typed");
    // The field is trimmed even when the folder is refused, so "modemsOnly/" is left in it as
    // "modemsOnly".
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("lacks OrvekS.ini") << folder("modemsOnly") + "/" << folder("modemsOnly");
    QTest::newRow("lacks Modems.ini") << folder("channelsOnly") << folder("channelsOnly");
    QTest::newRow("Modems.ini is a folder") << folder("modemsIsFolder") + "//" << folder("modemsIsFolder");
    QTest::newRow("holds neither file") << folder("empty") << folder("empty");
    QTest::newRow("no such folder") << folder("missing") + "/" << folder("missing");
    // The path names one of the server's own files; that it exists is not enough.
    QTest::newRow("a file, not a folder") << folder("server/Modems.ini") << folder("server/Modems.ini");
    QTest::newRow("empty text") << QString() << QString();
}

void TestPath::refusesOtherFolders() {
    QFETCH(QString, typed);
    QFETCH(QString, trimmed);

    SeenBox seen;
    bool openAfterBox = false;
    bool stillModal = false;
    // Starts as true, the wrong value, so the test also fails if the lambda never gets to the
    // dialog.
    bool pathOk = true;
    QString fieldAfterOk;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        Child<QLineEdit>(*dialog, "txtPath")->setText(typed);
        QTimer::singleShot(0, qApp, [&] { ReadAndCloseBox(seen); });
        QTest::mouseClick(Child<QPushButton>(*dialog, "cmdOk"), Qt::LeftButton);
        // The click returns only after the box has closed, so from here on the dialog is seen as
        // the user finds it after the refusal: open, modal again and ready for another try.
        openAfterBox = dialog->isVisible();
        stillModal = QApplication::activeModalWidget() == dialog;
        pathOk = dialog->PathOk;
        fieldAfterOk = Child<QLineEdit>(*dialog, "txtPath")->text();
        dialog->close();
    });
    const QString answer = AskServerFolder(nullptr);

    // Asked first, because without a box the other fields hold just their defaults and would point
    // to the wrong cause.
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Information"));
    QCOMPARE(seen.text, kNotServerFolder);
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttonCount, 1);
    QVERIFY(seen.onlyOk);
    QVERIFY(openAfterBox);
    QVERIFY(stillModal);
    QVERIFY(!pathOk);
    QCOMPARE(fieldAfterOk, trimmed);
    QVERIFY(answer.isEmpty());
}

// A server folder named in Windows-1251 ("Папка"), as the browser gives it: Qt has
// put U+FFFD for its bytes, so the text names no folder; the box says why.
void TestPath::refusesANameQtCannotSpellSayingWhy() {
#ifdef _WIN32
    QSKIP("Windows names files in UTF-16: every name the browser gives is one Qt can spell");
#else
    // Joined as raw bytes, since a QString could not carry them. The five bytes are not valid
    // UTF-8, which is why the folder and its files are made with system calls and not with QDir
    // and QFile.
    const QByteArray bytes = QFile::encodeName(root.path()) + "/\xcf\xe0\xef\xea\xe0";
    QCOMPARE(::mkdir(bytes.constData(), 0700), 0);
    // With both files in it the folder would be accepted under a readable name, so its name is the
    // one reason left for the refusal.
    for (const char* name : {"/Modems.ini", "/OrvekS.ini"}) {
        const QByteArray file = bytes + name;
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    const QString shown = QFile::decodeName(bytes);
    // Makes sure of the premise: if the bytes decoded cleanly, the rest would test an ordinary
    // folder.
    QVERIFY(shown.contains(QChar::ReplacementCharacter));

    SeenBox seen;
    bool pathOk = true;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        Child<QLineEdit>(*dialog, "txtPath")->setText(shown);
        QTimer::singleShot(0, qApp, [&] { ReadAndCloseBox(seen); });
        QTest::mouseClick(Child<QPushButton>(*dialog, "cmdOk"), Qt::LeftButton);
        pathOk = dialog->PathOk;
        dialog->close();
    });
    const QString answer = AskServerFolder(nullptr);

    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("Имя папки записано не в UTF-8, и открыть её из этого окна нельзя. "
                                       "Запустите программу из этой папки."));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QVERIFY(!pathOk);
    QVERIFY(answer.isEmpty());
#endif
}

void TestPath::enterAndEscapeDoNothing() {
    // The trailing separator is a tell-tale. Had any key pressed Ok, the field would have lost it,
    // and as the folder is a valid one the dialog would have closed with an answer.
    const QString typed = folder("server") + "/";
    bool focusedOnOpen = false;
    bool stayedOpen = false;
    bool noOtherWindow = false;
    int strayWindows = 0;
    bool pathOk = true;
    QString field;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        focusedOnOpen = dialog->focusWidget() == Child<QLineEdit>(*dialog, "txtPath");
        QTest::keyClicks(Child<QLineEdit>(*dialog, "txtPath"), typed);
        StrayWindowCloser strays(dialog);
        // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them as
        // different keys.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(Child<QLineEdit>(*dialog, "txtPath"), key);
        // Sent to the dialog directly as well, because QDialog itself closes on Escape and the
        // field might have kept the key from it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Gives the closer's timer a turn, so that a window opened without blocking is counted
        // too.
        QCoreApplication::processEvents();
        strayWindows = strays.closed;
        stayedOpen = dialog->isVisible();
        noOtherWindow = QApplication::activeModalWidget() == dialog;
        pathOk = dialog->PathOk;
        field = Child<QLineEdit>(*dialog, "txtPath")->text();
        dialog->close();
    });
    const QString answer = AskServerFolder(nullptr);
    QVERIFY(focusedOnOpen);
    QVERIFY(stayedOpen);
    QVERIFY(noOtherWindow);
    QCOMPARE(strayWindows, 0);
    QVERIFY(!pathOk);
    QCOMPARE(field, typed);  // untrimmed: Ok never ran
    QVERIFY(answer.isEmpty());
}

// The buttons are not autoDefault, as layout checks, yet Enter has to work for someone who gets to
// them by keyboard. The trimmed answer shows that Ok really ran.
void TestPath::enterPressesTheFocusedButton() {
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        Child<QLineEdit>(*dialog, "txtPath")->setText(folder("server") + "/");
        Child<QPushButton>(*dialog, "cmdOk")->setFocus();
        QTest::keyClick(Child<QPushButton>(*dialog, "cmdOk"), Qt::Key_Return);
        if (dialog->isVisible()) dialog->close();
    });
    QCOMPARE(AskServerFolder(nullptr), folder("server"));
}

void TestPath::closeBoxReturnsNoFolder() {
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        // A valid folder, so the empty answer can only come from closing the window and not from a
        // bad path.
        Child<QLineEdit>(*dialog, "txtPath")->setText(folder("server"));
        dialog->close();
    });
    QVERIFY(AskServerFolder(nullptr).isEmpty());
}

void TestPath::secondRequestReturnsAtOnce() {
    // Not empty, so the isEmpty check fails if the second request was never made.
    QString second = QStringLiteral("not asked");
    int dialogsWhileOpen = 0;
    int secondDialogs = 0;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        Child<QLineEdit>(*dialog, "txtPath")->setText(folder("server"));
        // If the second request did open a dialog, it would block right here; the closer ends it
        // and counts it.
        StrayWindowCloser strays(dialog);
        second = AskServerFolder(dialog);
        secondDialogs = strays.closed;
        dialogsWhileOpen = OpenFolderDialogs();
        // The refused second request must leave the first dialog in working order, so the test
        // goes on to finish it with Ok.
        QTest::mouseClick(Child<QPushButton>(*dialog, "cmdOk"), Qt::LeftButton);
    });
    const QString first = AskServerFolder(nullptr);
    QCOMPARE(first, folder("server"));
    QVERIFY(second.isEmpty());
    QCOMPARE(secondDialogs, 0);
    QCOMPARE(dialogsWhileOpen, 1);

    // With the first one gone, the next request opens a dialog again.
    bool askedAgain = false;
    WhenModal([&](QWidget* modal) {
        askedAgain = qobject_cast<TfrmPath*>(modal) != nullptr;
        if (modal) modal->close();
    });
    AskServerFolder(nullptr);
    QVERIFY(askedAgain);
}

void TestPath::cancelEndsTheProgram_data() {
    QTest::addColumn<bool>("loopRunning");
    // In the first row the dialog runs inside exec(). In the second it has come and gone before
    // exec() is called, and QCoreApplication::exit has no effect while no loop runs, so the cancel
    // has to reach the loop that starts later.
    QTest::newRow("from the running main loop") << true;
    QTest::newRow("before the main loop starts") << false;
}

void TestPath::cancelEndsTheProgram() {
    QFETCH(bool, loopRunning);

    QString answer = QStringLiteral("not asked");
    const auto ask = [&] {
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TfrmPath*>(modal);
            if (!dialog) return;
            // The folder would be accepted, so the empty answer is due to the cancel.
            Child<QLineEdit>(*dialog, "txtPath")->setText(folder("server"));
            QTest::mouseClick(Child<QPushButton>(*dialog, "cmdCancel"), Qt::LeftButton);
        });
        answer = AskServerFolder(nullptr);
    };
    if (loopRunning)
        QTimer::singleShot(0, qApp, ask);
    else
        ask();

    // Only a watchdog, so that a cancel that fails to end the loop fails the test instead of hanging it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // 99 differs from the 0 that a proper end gives, so a timeout shows up in the comparison of
    // the exit code below.
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    watchdog.start(20000);
    const int code = QCoreApplication::exec();
    watchdog.stop();

    QCOMPARE(code, 0);
    QVERIFY(answer.isEmpty());
}

void TestPath::browsePutsTheFolderInTheField_data() {
    QTest::addColumn<bool>("pick");
    QTest::newRow("a folder picked") << true;
    QTest::newRow("browser cancelled") << false;
}

void TestPath::browsePutsTheFolderInTheField() {
    QFETCH(bool, pick);

    const QString before = QStringLiteral("typed before");
    const QString picked = folder("modemsOnly");
    const QString instruction = QStringLiteral("Укажите папку где у вас лежит Orvek:");
    QString browserTitle;
    QString field;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        Child<QLineEdit>(*dialog, "txtPath")->setText(before);
#ifdef _WIN32
        QStringList texts;
        // Started before the click, which blocks until the shell's browser has been answered.
        AnswerShellBrowser(pick, picked, &texts);
        QTest::mouseClick(Child<QPushButton>(*dialog, "cmdBrose"), Qt::LeftButton);
        // The instruction is one of several texts in the browser's window. When it is not there,
        // all of them are joined instead, so that the failed comparison shows what the browser did
        // say.
        if (texts.contains(instruction))
            browserTitle = instruction;
        else
            browserTitle = texts.join(QStringLiteral(" | "));
#else
        // Runs inside the browser's own loop. If something other than a QFileDialog is up, the
        // title stays empty and the comparison fails.
        QTimer::singleShot(0, qApp, [&] {
            auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!browser) return;
            browserTitle = browser->windowTitle();
            if (pick) {
                browser->setDirectory(picked);
                // accept() is protected in QFileDialog but public in QDialog. The call goes
                // through the base class and, being virtual, still runs the file dialog's version.
                static_cast<QDialog*>(browser)->accept();  // as the dialog's own button does
            } else {
                browser->reject();
            }
        });
        QTest::mouseClick(Child<QPushButton>(*dialog, "cmdBrose"), Qt::LeftButton);
#endif
        field = Child<QLineEdit>(*dialog, "txtPath")->text();
        dialog->close();
    });
    AskServerFolder(nullptr);
    QCOMPARE(browserTitle, instruction);
#ifdef _WIN32
    // Windows does not tell names apart by case and the shell may spell the path in its own way,
    // so both sides are lowered first.
    QCOMPARE(field.toLower(), (pick ? QDir::toNativeSeparators(picked) : before).toLower());
#else
    QCOMPARE(field, pick ? QDir::toNativeSeparators(picked) : before);
#endif
}

void TestPath::browserStartsAtTheDesktop_data() {
    QTest::addColumn<bool>("hasDesktop");
    QTest::newRow("desktop folder") << true;
    QTest::newRow("no desktop folder: home") << false;
}

// Wherever the program was started, the browser opens at the user's desktop.
void TestPath::browserStartsAtTheDesktop() {
    QFETCH(bool, hasDesktop);
#ifdef _WIN32
    // The shell's browser opens at its root, the desktop, and hands back the
    // desktop folder's path when nothing else is chosen.
    if (!hasDesktop) QSKIP("Windows always has the shell's desktop folder");
    const QString shellDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Moves to some other folder, so a browser that opened at the current folder would be caught.
    QDir::setCurrent(folder("modemsOnly"));
    QString field;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        QStringList texts;
        // An empty folder means that the browser's first choice is accepted as it stands.
        AnswerShellBrowser(true, QString(), &texts);
        QTest::mouseClick(Child<QPushButton>(*dialog, "cmdBrose"), Qt::LeftButton);
        field = Child<QLineEdit>(*dialog, "txtPath")->text();
        dialog->close();
    });
    AskServerFolder(nullptr);
    QCOMPARE(QDir::fromNativeSeparators(field).toLower(), QDir::fromNativeSeparators(shellDesktop).toLower());
#else
    QTemporaryDir home;
    // QStandardPaths reads the user's folder settings from the config folder. An empty one keeps
    // this machine's settings out, so the desktop is looked for as "Desktop" under the new home.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("config")));
    if (hasDesktop) QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The environment belongs to the whole process, so both variables have to be put back before
    // the test ends.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QDir::setCurrent(folder("modemsOnly"));

    QString startedAt;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmPath*>(modal);
        if (!dialog) return;
        QTimer::singleShot(0, qApp, [&] {
            if (auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                startedAt = browser->directory().absolutePath();
                browser->reject();
            }
        });
        QTest::mouseClick(Child<QPushButton>(*dialog, "cmdBrose"), Qt::LeftButton);
        dialog->close();
    });
    AskServerFolder(nullptr);
    // Restored before the comparison, because a failed QCOMPARE returns at once and would leave
    // later tests with a home that no longer exists.
    qputenv("HOME", oldHome);
    // A null array means that the variable was not set, which differs from set but empty; writing
    // an empty value back would not be the same state.
    oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);

    // Without a desktop folder the browser falls back to the home folder, and neither row expects
    // the current one.
    const QString expected = hasDesktop ? home.filePath(QStringLiteral("Desktop")) : home.path();
    QCOMPARE(startedAt, QFileInfo(expected).absoluteFilePath());
#endif
}

QTEST_MAIN(TestPath)
#include "tst_Path.moc"
