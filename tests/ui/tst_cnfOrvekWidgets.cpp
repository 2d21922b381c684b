// The window's own small controls and helpers: the spin edit, the Windows-1251
// validator, the error box, the wait cursor and the application set-up.
#include <QClipboard>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "tst_cnfOrvekHarness.h"
#include "ui/Cp1251Validator.h"
#include "ui/ErrorBox.h"
#include "ui/SaveReport.h"
#include "ui/SpinEdit.h"
#include "ui/WaitCursor.h"

using namespace harness;

namespace {

// A spin edit 0..255 beside a plain edit to move the focus to.
struct SpinWindow {
    // The layout, the spin edit and the line edit all have the window as parent, so destroying the
    // window frees them and nothing here needs a delete.
    SpinWindow() {
        auto* layout = new QVBoxLayout(&window);
        spin = new SpinEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(spin);
        layout->addWidget(other);
        // The stepping and clamping tables count on these bounds: a value above them ends at 255,
        // one below them at 0.
        spin->SetRange(0, 255);
    }
    // Held by value, so each test that makes its own SpinWindow starts with fresh controls. The
    // two pointers below are valid only as long as this window lives.
    QWidget window;
    SpinEdit* spin;
    QLineEdit* other;
};

}  // namespace

// Qt Test runs each private slot as a test. Where a slot has a partner ending in _data, that one
// fills the table first and the test then runs once per row, fetching the columns by name.
class TestCnfOrvekWidgets : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test, so the font test at the end reads an
    // application that is already set up.
    void initTestCase() { PrepareApplication(); }

    // clang-format off
    void spinEditRefusesTypingPasteAndCut_data() {
        // Key and modifiers travel as plain ints and are cast back to the Qt types when sent. The
        // text column is what the key event carries; it is empty for editing keys and shortcuts.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("digit") << int(Qt::Key_5) << int(Qt::NoModifier) << "5";
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << "a";
        QTest::newRow("minus") << int(Qt::Key_Minus) << int(Qt::NoModifier) << "-";
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << " ";
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "";
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "";
        QTest::newRow("paste") << int(Qt::Key_V) << int(Qt::ControlModifier) << "";
        QTest::newRow("paste with Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "";
        QTest::newRow("cut") << int(Qt::Key_X) << int(Qt::ControlModifier) << "";
        QTest::newRow("undo") << int(Qt::Key_Z) << int(Qt::ControlModifier) << "";
    }
    // clang-format on
    void spinEditRefusesTypingPasteAndCut() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        SpinWindow w;
        QVERIFY(ShowActive(&w.window));
        w.spin->setText(QStringLiteral("42"));
        w.spin->setFocus();
        // With everything selected, a key that got through would leave a trace: 5 would replace
        // 42, and Backspace would empty the field.
        w.spin->Edit()->selectAll();
        // The clipboard differs from the field, so a paste would show as 7 in the field and a cut
        // would show as 42 on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("7"));
        // The spy starts after 42 is set, so the test's own change is not counted.
        QSignalSpy changes(w.spin, &SpinEdit::textChanged);

        QTest::sendKeyEvent(QTest::Click, w.spin->Edit(), Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));

        QCOMPARE(w.spin->text(), QStringLiteral("42"));
        // Comparing the text alone would miss a change that was made and then taken back; the
        // signal count catches it.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("7"));
    }

    // One step from the current value, or from 0 when the text is no integer,
    // and never out of the range; by key and by arrow button alike.
    // clang-format off
    void spinEditSteps_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("result");
        QTest::newRow("up") << "5" << 1 << "6";
        QTest::newRow("down") << "5" << -1 << "4";
        QTest::newRow("up from no integer") << "abc" << 1 << "1";
        QTest::newRow("down from no integer") << "abc" << -1 << "0";
        QTest::newRow("down at the minimum") << "0" << -1 << "0";
        QTest::newRow("up at the maximum") << "255" << 1 << "255";
        // The step comes before the clamp: 1000 up is 1001 and 1000 down is 999, and both end at
        // 255. Clamping first would give 254 for the second. In the same way -7 up is -6 and ends
        // at 0, not 1.
        QTest::newRow("up from above the range") << "1000" << 1 << "255";
        QTest::newRow("down from above the range") << "1000" << -1 << "255";
        QTest::newRow("up from below the range") << "-7" << 1 << "0";
        // A dollar sign marks hexadecimal: $A is 10, so one step up shows 11 in decimal.
        QTest::newRow("up from hex") << "$A" << 1 << "11";
        // Adding 1 to this value does not fit a signed 32-bit int. A sum that wrapped to a
        // negative number would be clamped to 0, so the expected 255 demands a step that does not
        // wrap.
        QTest::newRow("up from the 32-bit maximum") << "2147483647" << 1 << "255";
    }
    // clang-format on
    void spinEditSteps() {
        QFETCH(QString, start);
        QFETCH(int, step);
        QFETCH(QString, result);
        // Each row runs by key and then by button, with a new window for each pass, so the second
        // pass also begins at the start text and not at the first one's result.
        for (const bool byButton : {false, true}) {
            SpinWindow w;
            QVERIFY(ShowActive(&w.window));
            w.spin->setText(start);
            w.spin->setFocus();
            if (byButton) {
                QTest::mouseClick(step > 0 ? w.spin->UpButton() : w.spin->DownButton(), Qt::LeftButton);
            } else {
                QTest::keyClick(w.spin->Edit(), step > 0 ? Qt::Key_Up : Qt::Key_Down);
            }
            QCOMPARE(w.spin->text(), result);
        }
    }

    // The long way from 60 to 200 without holding an arrow for 14 seconds.
    // clang-format off
    void spinEditStepsByPagesAndTheWheel_data() {
        // The input is either a page key's name or the word wheel followed by angle deltas, each
        // sent as an event of its own.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        QTest::newRow("PageUp") << "60" << "PageUp" << "70";
        QTest::newRow("PageDown") << "60" << "PageDown" << "50";
        // A page is ten steps with the same clamp: 250 + 10 is 260 and ends at 255, 4 - 10 is -6
        // and ends at 0.
        QTest::newRow("PageUp near the maximum") << "250" << "PageUp" << "255";
        QTest::newRow("PageDown near the minimum") << "4" << "PageDown" << "0";
        QTest::newRow("PageUp from no integer") << "abc" << "PageUp" << "10";
        // Qt reports 120 angle units for one notch of a common wheel, so -360 is three notches
        // down.
        QTest::newRow("wheel up a notch") << "60" << "wheel 120" << "61";
        QTest::newRow("wheel down three notches") << "60" << "wheel -360" << "57";
        QTest::newRow("wheel at the maximum") << "255" << "wheel 120" << "255";
        QTest::newRow("half a notch does nothing yet") << "60" << "wheel 60" << "60";
        // The part of a notch left over must be kept between events: 60 gives no step, and the
        // next 60 makes 120, which gives one.
        QTest::newRow("two halves make a notch") << "60" << "wheel 60 60" << "61";
    }
    // clang-format on
    void spinEditStepsByPagesAndTheWheel() {
        QFETCH(QString, start);
        QFETCH(QString, input);
        QFETCH(QString, result);
        SpinWindow w;
        QVERIFY(ShowActive(&w.window));
        w.spin->setText(start);
        w.spin->setFocus();
        QStringList words = input.split(QLatin1Char(' '));
        if (words.front() == QLatin1String("PageUp") || words.front() == QLatin1String("PageDown")) {
            QTest::keyClick(w.spin->Edit(),
                            words.front() == QLatin1String("PageUp") ? Qt::Key_PageUp : Qt::Key_PageDown);
        }
        // Word 0 is the kind of input, so the deltas start at 1. For a page key the condition is
        // false at once and no wheel event is sent.
        for (int i = 1; i < words.size() && words.front() == QLatin1String("wheel"); ++i) {
            const QPointF at = w.spin->Edit()->rect().center();
            // The pixel delta is left empty and only the vertical angle delta is set, as with a
            // plain notched mouse wheel.
            QWheelEvent wheel(at, w.spin->Edit()->mapToGlobal(at), QPoint(), QPoint(0, words[i].toInt()), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // sendEvent delivers before it returns and does not take ownership, so the event may
            // live on the stack and the text can be compared right after the loop.
            QApplication::sendEvent(w.spin->Edit(), &wheel);
        }
        QCOMPARE(w.spin->text(), result);
    }

    void spinEditShowsALongTextFromItsStart() {
        SpinWindow w;
        w.spin->setText(QStringLiteral("1234567890123456789012345678901234567890"));
        // A line edit scrolls to keep its cursor in view, and QLineEdit's own setText leaves the
        // cursor at the end. Position 0 is therefore what shows the first digits.
        QCOMPARE(w.spin->Edit()->cursorPosition(), 0);
    }

    // The timings are the requirement's own figures; holding a button down for them
    // would make a timed test.
    void spinEditArrowsRepeatAfter400ThenEvery100Ms() {
        SpinEdit spin;
        for (QToolButton* arrow : {spin.UpButton(), spin.DownButton()}) {
            QVERIFY(arrow->autoRepeat());
            QCOMPARE(arrow->autoRepeatDelay(), 400);
            QCOMPARE(arrow->autoRepeatInterval(), 100);
            // An arrow that took the focus would make the edit lose it, and leaving is when an
            // out-of-range value is clamped: 1000 could become 255 before a down click and then
            // 254.
            QCOMPARE(arrow->focusPolicy(), Qt::NoFocus);
        }
    }

    void spinEditShowsAnyTextInFullAndReportsChanges() {
        SpinWindow w;
        QSignalSpy changes(w.spin, &SpinEdit::textChanged);
        w.spin->setText(QStringLiteral("123456"));
        QCOMPARE(w.spin->text(), QStringLiteral("123456"));
        // Setting text neither cuts nor clamps it: 123456 lies far outside 0..255 and is still
        // shown and returned whole. The range acts on a step or on leaving.
        QCOMPARE(w.spin->Value(), 123456);
        w.spin->setText(QStringLiteral("123456"));
        QCOMPARE(changes.count(), 1);  // the same text again is no change
        // The whole text must be an integer; a leading 1 is not enough, and the value falls back
        // to 0.
        w.spin->setText(QStringLiteral("1x"));
        QCOMPARE(w.spin->Value(), 0);
    }

    // clang-format off
    void spinEditClampsWhenLeftForAnotherControl_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("changes");
        QTest::newRow("above") << "1000" << "255" << 1;
        QTest::newRow("below") << "-1" << "0" << 1;
        QTest::newRow("in range") << "17" << "17" << 0;
        // Text that is no integer stays as it is on leaving; 1e3 is not read as 1000 and so is not
        // clamped to 255.
        QTest::newRow("no integer") << "1e3" << "1e3" << 0;
    }
    // clang-format on
    void spinEditClampsWhenLeftForAnotherControl() {
        QFETCH(QString, start);
        QFETCH(QString, left);
        QFETCH(int, changes);
        SpinWindow w;
        // Focus events go to widgets in the active window, so the window has to be active before
        // the focus is moved.
        QVERIFY(ShowActive(&w.window));
        w.spin->setText(start);
        w.spin->setFocus(Qt::TabFocusReason);
        QSignalSpy spy(w.spin, &SpinEdit::textChanged);
        // Moving the focus delivers the focus-out event within this call, so text and signal count
        // can be checked at once.
        w.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.spin->text(), left);
        QCOMPARE(spy.count(), changes);
    }

    // clang-format off
    void validatorRefusesWhatWindows1251CannotHoldOnOneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("commands") << "AT&F^M" << true;
        QTest::newRow("Cyrillic") << "Модем склада" << true;
        QTest::newRow("euro and numero") << "€ №" << true;
        // Tab passes although it is a control character. Line feed, carriage return and NUL are
        // refused below even though Windows-1251 has codes for them, so this rule is separate from
        // the encoding.
        QTest::newRow("tab") << "A\tB" << true;
        QTest::newRow("ideographs") << "日本" << false;
        QTest::newRow("emoji") << "😀" << false;
        QTest::newRow("Greek") << "αβ" << false;
        QTest::newRow("line feed") << "a\nb" << false;
        QTest::newRow("carriage return") << "a\rb" << false;
        // Built from a QChar because a string literal would end at the NUL and the row would test
        // the empty text instead.
        QTest::newRow("NUL") << QString(QChar(0)) << false;
    }
    // clang-format on
    void validatorRefusesWhatWindows1251CannotHoldOnOneLine() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        Cp1251Validator validator;
        int pos = 0;
        QCOMPARE(validator.validate(text, pos), accepted ? QValidator::Acceptable : QValidator::Invalid);
        // The reason must be empty exactly when the text is accepted, so the verdict and its
        // explanation cannot disagree.
        QCOMPARE(Cp1251Validator::Refusal(text).isEmpty(), accepted);
    }

    void validatorKeepsARefusedCharacterOut() {
        QLineEdit edit;
        Cp1251Validator validator;
        edit.setValidator(&validator);
        edit.setText(QStringLiteral("AT"));
        QSignalSpy rejected(&edit, &QLineEdit::inputRejected);
        Type(&edit, QStringLiteral("Z日"));
        QCOMPARE(edit.text(), QStringLiteral("ATZ"));
        QCOMPARE(rejected.count(), 1);
        QVERIFY(validator.RefusalText().contains(QStringLiteral("日")));
        // A paste is refused as a whole: neither 1 nor 2 gets in, and the refusal text now tells
        // of the line break instead of the earlier character.
        QGuiApplication::clipboard()->setText(QStringLiteral("1\n2"));
        edit.paste();
        QCOMPARE(edit.text(), QStringLiteral("ATZ"));
        QVERIFY(validator.RefusalText().contains(QStringLiteral("Перевод строки")));
    }

    // clang-format off
    void errorBoxAddsAFullStopAfterACharacterSortingAfterIt_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "'abc' is not a valid integer value" << "'abc' is not a valid integer value.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
        // The rule goes by character code. The full stop is 0x2E; the closing parenthesis (0x29),
        // the hyphen (0x2D) and the exclamation mark (0x21) come before it and get nothing added.
        // The slash (0x2F), digits and letters come after it and do.
        QTest::newRow("closing parenthesis") << "(x)" << "(x)";
        QTest::newRow("hyphen") << "x-" << "x-";
        QTest::newRow("slash") << "/srv/" << "/srv/.";
        QTest::newRow("digit") << "port 3" << "port 3.";
        QTest::newRow("Cyrillic") << "Ошибка" << "Ошибка.";
        // With no last character to compare, an empty message stays empty.
        QTest::newRow("empty") << "" << "";
    }
    // clang-format on
    void errorBoxAddsAFullStopAfterACharacterSortingAfterIt() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::Text(message), shown);
    }

    void errorBoxHasTheErrorIconTheTitleAndOneButton() {
        // The driver has to exist before Show, because a modal box holds that call until it is
        // answered.
        ModalDriver driver(ModalDriver::Accept);
        ErrorBox::Show(nullptr, QStringLiteral("Unable to write to /x/Modems.ini"));
        // QCOMPARE leaves the test on failure, so the front() calls below are not reached unless
        // one box was seen.
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(driver.titles.front(), QStringLiteral("Настройка Orvek Win"));
        QCOMPARE(driver.texts.front(), QStringLiteral("Unable to write to /x/Modems.ini."));
        QCOMPARE(driver.icons.front(), QMessageBox::Critical);
        QCOMPARE(driver.buttonCounts.front(), 1);
    }

    // clang-format off
    void saveReportCountsModemsAsRussianDoes_data() {
        // The noun follows the last digit: 1 takes модем, 2 to 4 модема, the rest модемов. Last
        // two digits of 11 to 14 override this with модемов. So 21 gives модем and 22 модема,
        // while 111 and 112 show that the exception looks at the last two digits and not at the
        // whole count.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Сохранено: 0 модемов";
        QTest::newRow("1") << 1 << "Сохранено: 1 модем";
        QTest::newRow("2") << 2 << "Сохранено: 2 модема";
        QTest::newRow("3") << 3 << "Сохранено: 3 модема";
        QTest::newRow("4") << 4 << "Сохранено: 4 модема";
        QTest::newRow("5") << 5 << "Сохранено: 5 модемов";
        QTest::newRow("11") << 11 << "Сохранено: 11 модемов";
        QTest::newRow("12") << 12 << "Сохранено: 12 модемов";
        QTest::newRow("14") << 14 << "Сохранено: 14 модемов";
        QTest::newRow("20") << 20 << "Сохранено: 20 модемов";
        QTest::newRow("21") << 21 << "Сохранено: 21 модем";
        QTest::newRow("22") << 22 << "Сохранено: 22 модема";
        QTest::newRow("25") << 25 << "Сохранено: 25 модемов";
        QTest::newRow("32") << 32 << "Сохранено: 32 модема";
        QTest::newRow("101") << 101 << "Сохранено: 101 модем";
        QTest::newRow("111") << 111 << "Сохранено: 111 модемов";
        QTest::newRow("112") << 112 << "Сохранено: 112 модемов";
    }
    // clang-format on
    void saveReportCountsModemsAsRussianDoes() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(SaveReport::Saved(count), text);
    }

    void waitCursorNestsAndOnlyTheOutermostPairCounts() {
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            WaitCursor cursor;
            cursor.Start();
            cursor.Start();
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // Two starts are open, so this stop only closes the inner one and the wait cursor must
            // stay.
            cursor.Stop();
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            cursor.Stop();
            QVERIFY(!QGuiApplication::overrideCursor());
            cursor.Stop();  // stopping at rest does nothing
            QVERIFY(!QGuiApplication::overrideCursor());
            // No stop follows, so the end of the block destroys the object with one start still
            // open.
            cursor.Start();
        }
        QVERIFY(!QGuiApplication::overrideCursor());  // ending with the cursor shown restores it
    }

    // The design's face at 8 points where the system has it. Where it is missing,
    // a sans face takes its place, in order Microsoft Sans Serif, Tahoma, Segoe UI,
    // the platform's sans; never whatever face the platform puts in for a name it
    // lacks (a serif one, under Wine without its fonts). The whole application has it.
    void applicationUsesTheTitleAndAnEightPointFont() {
        QCOMPARE(ApplicationTitle(), QStringLiteral("Настройка Orvek Win"));
        const QFont font = ApplicationFont();
        QCOMPARE(font.pointSize(), 8);
        QCOMPARE(QApplication::font(), font);
        const QString shown = QFontInfo(font).family();
        const QStringList installed = QFontDatabase::families();
        const QStringList tried = ApplicationFontFamilies();
        // Only the first four names and their order are fixed here; what follows them in the list
        // is left open.
        QCOMPARE(tried.mid(0, 4), (QStringList{"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Segoe UI"}));
        QString expected;
        // Walks the list in order and takes the first installed face: with only Tahoma and Segoe
        // UI present, Tahoma is expected.
        for (const QString& face : tried) {
            if (installed.contains(face, Qt::CaseInsensitive)) {
                expected = QFontInfo(QFont(face)).family();  // an alias ("Sans Serif") as the face it names
                break;
            }
        }
        // None of the listed faces is installed, so the expected one is whatever the system
        // resolves for a sans-serif style hint.
        if (expected.isEmpty()) {
            QFont sans;
            sans.setStyleHint(QFont::SansSerif);
            expected = QFontInfo(sans).family();
        }
        // On failure the message names the face in use and then the expected one.
        QVERIFY2(shown.compare(expected, Qt::CaseInsensitive) == 0,
                 qPrintable(shown + QStringLiteral(" for ") + expected));
    }
};

// Supplies main, which creates the application object and runs the slots. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCnfOrvekWidgets)
#include "tst_cnfOrvekWidgets.moc"
