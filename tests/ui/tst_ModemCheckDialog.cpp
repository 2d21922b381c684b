// "Проверка модема": the exchange as it happens, the verdict, Отмена and
// Закрыть, and the port free again however the window goes; and the command
// that opens it from the main window.
#include <chrono>
#include <cstdlib>
#include <memory>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "tst_cnfOrvekHarness.h"
#include "ui/ModemCheckDialog.h"
#ifndef _WIN32
#include "IaxModem.h"
#include "ScriptedModem.h"
#endif

using namespace harness;
using namespace std::chrono_literals;

namespace {

// PortAt gives a device to this number alone, and the verdict for a missing port spells it as
// "Com3", so a change here must reach that text too.
constexpr int kPort = 3;
// Upper bound for waiting on Finished, so that a check that never ends fails the test. Tests that
// care about speed measure it with their own clock.
constexpr int kFinishLimitMs = 10000;

// Reads the text the user sees, not the data behind it. Empty parts are skipped, so an empty
// transcript gives an empty list and not a list with one empty line.
QStringList TranscriptLines(const TfrmModemCheck& dialog) {
    return Child<QPlainTextEdit>(dialog, "txtTranscript")->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The lines without their times, which are checked apart.
QStringList Exchange(const TfrmModemCheck& dialog) {
    // Everything after the first "мс  " is kept: "12 мс  → AT" becomes "→ AT". In the expected
    // lists "→" marks what was sent and "←" what came back, the modem's echo of the command
    // included.
    QStringList lines;
    for (const QString& line : TranscriptLines(dialog)) lines << line.section(QStringLiteral("мс  "), 1);
    return lines;
}

// Takes the number before " мс" in each line. Equal neighbours pass, since two lines may fall into
// the same millisecond: 0, 3, 3, 10 is fine, 5, 4 is not. A line without a number fails, and an
// empty transcript passes.
bool TimesRiseFromZero(const TfrmModemCheck& dialog) {
    qlonglong last = 0;
    for (const QString& line : TranscriptLines(dialog)) {
        bool number = false;
        const qlonglong ms = line.section(QStringLiteral(" мс"), 0, 0).trimmed().toLongLong(&number);
        if (!number || ms < last) return false;
        last = ms;
    }
    return true;
}

QString VerdictText(const TfrmModemCheck& dialog) { return Child<QLabel>(dialog, "lblVerdict")->text(); }

// The init string is given in the settings' own notation, with "^M" closing each command. The
// timeout matters to tests with a silent modem, which otherwise wait the default time for an
// answer.
ModemCheckSettings Settings(const char* init, std::chrono::milliseconds timeout = kDefaultCommandTimeout) {
    ModemCheckSettings settings;
    settings.port = kPort;
    settings.initString = init;
    settings.commandTimeout = timeout;
    return settings;
}

// The settings' port is `device`; every other port is missing.
PortPlaces PortAt(const std::filesystem::path& device) {
    // The lambda holds its own copy of the path, so the returned places can outlive the argument.
    PortPlaces places;
    places.comDevice = [device](int n) { return n == kPort ? device : std::filesystem::path("/no/such/port"); };
    return places;
}

const QString kOk = QStringLiteral("Модем ответил OK на строку инициализации и на все команды проверки");

// iaxmodem on the settings' port, on either system: the four exchanges and OK
// within a second, and the port free again after.
void ExpectIaxmodemAnswers(const ModemCheckSettings& settings, const PortPlaces& places) {
    // The spy is attached before show(), because showing the window starts the check and a signal
    // sent earlier than the spy would be missed. A failed QVERIFY or QCOMPARE leaves this helper
    // only, so callers make it their last step.
    TfrmModemCheck dialog(settings, places);
    QSignalSpy finished(&dialog, &TfrmModemCheck::Finished);
    QElapsedTimer clock;
    clock.start();
    dialog.show();
    QVERIFY(finished.wait(kFinishLimitMs));
    QCOMPARE_LT(clock.elapsed(), 1000);
    QCOMPARE(Exchange(dialog), (QStringList{"→ AT", "← AT", "← OK", "→ AT&F", "← AT&F", "← OK", "→ ATI", "← ATI",
                                            "← spandsp", "← OK", "→ ATH", "← ATH", "← OK"}));
    QVERIFY(TimesRiseFromZero(dialog));
    QCOMPARE(VerdictText(dialog), kOk);
    // The dialog is still open here, so the probe shows that the port is released when the check
    // ends, not when the window goes.
    QCOMPARE(ProbeComPort(settings.port, places), ProbeResult::Free);
}

#ifndef _WIN32
using Script = ScriptedModem::Script;
using Answer = ScriptedModem::Answer;

Answer Says(const std::string& bytes) { return {{ScriptedModem::Piece{0ms, bytes}}}; }

// Builds a reply as a modem with echo does: the command, a carriage return, then the result. "ATI"
// gives "ATI\r", the TEST MODEM line and OK, hence three received lines in the transcript. Just
// "AT&F" gets initReply, so a row can vary the answer to the init string while the other commands
// succeed. The reply is captured by value because the script outlives this call.
Script EchoingModem(const std::string& initReply) {
    return [initReply](const std::string& command) {
        std::string reply = command + "\r";
        if (command == "ATI") reply += "\r\nTEST MODEM\r\n";
        reply += command == "AT&F" ? initReply : "\r\nOK\r\n";
        return Says(reply);
    };
}

// An answer without pieces: the command is taken and nothing comes back, not even an echo.
Script Silent() {
    return [](const std::string&) { return Answer{}; };
}
#endif

}  // namespace

#ifndef _WIN32
// Lets a script be a column of test data and be read back with QFETCH. The macro has to stand at
// global scope, outside the unnamed namespace, and before the first use of the type.
Q_DECLARE_METATYPE(ScriptedModem::Script)
#endif

class TestModemCheckDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareApplication(); }

    // The verdict comes without a single line exchanged, and Finished is still emitted, so whoever
    // waits for the end of a check is not left waiting when the port cannot be opened.
    void missingPortIsSaidSo() {
        const PortPlaces places = PortAt("/no/such/port");
        TfrmModemCheck dialog(Settings("AT&F^M"), places);
        QSignalSpy finished(&dialog, &TfrmModemCheck::Finished);
        dialog.show();
        QVERIFY(finished.wait(kFinishLimitMs));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Проверка модема"));
        QCOMPARE(VerdictText(dialog), QStringLiteral("Порта Com3 нет на этом компьютере"));
        QCOMPARE(Exchange(dialog), QStringList());
    }

#ifndef _WIN32
    // clang-format off
    void showsTheExchangeAndTheVerdict_data() {
        QTest::addColumn<ScriptedModem::Script>("script");
        QTest::addColumn<QString>("init");
        QTest::addColumn<QStringList>("exchange");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("OK to everything")
            << EchoingModem("\r\nOK\r\n") << QStringLiteral("AT&F^M")
            << QStringList{"→ AT",  "← AT",         "← OK",   "→ AT&F", "← AT&F", "← OK", "→ ATI",
                           "← ATI", "← TEST MODEM", "← OK",   "→ ATH",  "← ATH",  "← OK"}
            << kOk;
        // The list ends at the refusal: once the init string fails, neither ATI nor ATH is sent.
        QTest::newRow("ERROR to the init string")
            << EchoingModem("\r\nERROR\r\n") << QStringLiteral("AT&F^M")
            << QStringList{"→ AT", "← AT", "← OK", "→ AT&F", "← AT&F", "← ERROR"}
            << QStringLiteral("Модем ответил ERROR на строку инициализации: в ней есть команда, которую модем не "
                              "принимает");
        // A modem set to numeric results answers with a digit and a carriage return. The 4 has to
        // count as ERROR, and the verdict quotes it as it came.
        QTest::newRow("numeric ERROR")
            << EchoingModem("4\r") << QStringLiteral("AT&F^M")
            << QStringList{"→ AT", "← AT", "← OK", "→ AT&F", "← AT&F", "← 4"}
            << QStringLiteral("Модем ответил 4 на строку инициализации: в ней есть команда, которую модем не "
                              "принимает");
        // Unprintable bytes are made visible: 0x7f shows as ^?, 0x01 as ^A and 0xe9, which is
        // beyond ASCII, as <e9>. The noise does not spoil the OK that follows it.
        QTest::newRow("noise in caret notation")
            << EchoingModem("\r\n\x7f\x01\xe9\r\nOK\r\n") << QStringLiteral("AT&F^M")
            << QStringList{"→ AT",  "← AT",  "← OK",         "→ AT&F", "← AT&F", "← ^?^A<e9>", "← OK",
                           "→ ATI", "← ATI", "← TEST MODEM", "← OK",   "→ ATH",  "← ATH",      "← OK"}
            << kOk;
        // The "0,6 с" in the verdict is the 600 ms timeout the test passes in; the two change
        // together.
        QTest::newRow("silence") << Silent() << QStringLiteral("AT&F^M") << QStringList{"→ AT"}
                                 << QStringLiteral("Модем не ответил на команду AT за 0,6 с: неверный порт, "
                                                   "скорость или кабель, или модем не подключён");
        // "^M" alone holds no command, so the exchange goes from AT straight to ATI, and the
        // verdict says that the string was empty instead of praising it.
        QTest::newRow("an empty init string")
            << EchoingModem("\r\nOK\r\n") << QStringLiteral("^M")
            << QStringList{"→ AT", "← AT", "← OK", "→ ATI", "← ATI", "← TEST MODEM", "← OK", "→ ATH", "← ATH", "← OK"}
            << QStringLiteral("Модем ответил OK на все команды проверки; строка инициализации пуста");
        // The string holds two commands, and the second one dials. The whole check is refused
        // before anything is sent, so the transcript lacks even the first AT.
        QTest::newRow("an init string that dials")
            << EchoingModem("\r\nOK\r\n") << QStringLiteral("AT&F^MATDT123^M") << QStringList()
            << QStringLiteral("Проверка не отправляет строку инициализации: в ней есть команда набора номера или "
                              "ответа на вызов");
    }
    // clang-format on
    void showsTheExchangeAndTheVerdict() {
        QFETCH(ScriptedModem::Script, script);
        QFETCH(QString, init);
        QFETCH(QStringList, exchange);
        QFETCH(QString, verdict);
        // Declared before the dialog and so destroyed after it: the device exists as long as the
        // dialog may use it.
        ScriptedModem modem(script);
        const PortPlaces places = PortAt(modem.device());
        TfrmModemCheck dialog(Settings(init.toUtf8().constData(), 600ms), places);
        QSignalSpy finished(&dialog, &TfrmModemCheck::Finished);
        dialog.show();
        QVERIFY(finished.wait(kFinishLimitMs));
        QCOMPARE(Exchange(dialog), exchange);
        QVERIFY(TimesRiseFromZero(dialog));
        QCOMPARE(VerdictText(dialog), verdict);
        // By the time Finished arrives the check must be over in every visible way: not running,
        // Отмена disabled, the port free although the window is still open.
        QVERIFY(!dialog.Running());
        QVERIFY(!Child<QPushButton>(dialog, "btnCancel")->isEnabled());
        QCOMPARE(ProbeComPort(kPort, places), ProbeResult::Free);
    }

    // The first line shows while the check still waits: the window is not held up by it.
    void cancelStopsTheCheckAtOnce() {
        ScriptedModem modem(Silent());
        const PortPlaces places = PortAt(modem.device());
        TfrmModemCheck dialog(Settings("AT&F^M"), places);
        QSignalSpy finished(&dialog, &TfrmModemCheck::Finished);
        dialog.show();
        // Runs the event loop until the first line appears. With a silent modem the check is then
        // waiting for an answer, which is the state to be cancelled.
        QTRY_COMPARE(Exchange(dialog), QStringList{"→ AT"});
        QVERIFY(dialog.Running());
        QCOMPARE(VerdictText(dialog), QStringLiteral("Идёт проверка…"));
        QElapsedTimer clock;
        clock.start();
        Child<QPushButton>(dialog, "btnCancel")->click();
        QVERIFY(finished.wait(kFinishLimitMs));
        // Far less than a wait for the answer would take if the cancel were noticed only after it.
        // The window stays open afterwards, unlike with Закрыть, so the transcript can still be
        // read.
        QCOMPARE_LT(clock.elapsed(), 500);
        QCOMPARE(VerdictText(dialog), QStringLiteral("Проверка отменена"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(ProbeComPort(kPort, places), ProbeResult::Free);
    }

    // click() runs the button's slots before it returns, and no event loop runs between it and the
    // probe. The port therefore has to be free when the close handling returns, not some time
    // later.
    void closeStopsTheCheckAndFreesThePortBeforeItReturns() {
        ScriptedModem modem(Silent());
        const PortPlaces places = PortAt(modem.device());
        TfrmModemCheck dialog(Settings("AT&F^M"), places);
        dialog.show();
        QTRY_COMPARE(Exchange(dialog), QStringList{"→ AT"});
        QElapsedTimer clock;
        clock.start();
        Child<QPushButton>(dialog, "btnClose")->click();
        QCOMPARE_LT(clock.elapsed(), 500);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ProbeComPort(kPort, places), ProbeResult::Free);
    }

    void escapeClosesLikeClose() {
        ScriptedModem modem(Silent());
        const PortPlaces places = PortAt(modem.device());
        TfrmModemCheck dialog(Settings("AT&F^M"), places);
        dialog.show();
        QTRY_COMPARE(Exchange(dialog), QStringList{"→ AT"});
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ProbeComPort(kPort, places), ProbeResult::Free);
    }

    // The unique_ptr lets the test destroy the window in the middle of a check. The destructor
    // itself has to end the check and release the port, because the probe comes right after it.
    void windowDestroyedMeanwhileFreesThePort() {
        ScriptedModem modem(Silent());
        const PortPlaces places = PortAt(modem.device());
        auto dialog = std::make_unique<TfrmModemCheck>(Settings("AT&F^M"), places);
        dialog->show();
        QTRY_COMPARE(Exchange(*dialog), QStringList{"→ AT"});
        QVERIFY(dialog->Running());
        dialog.reset();
        QCOMPARE(ProbeComPort(kPort, places), ProbeResult::Free);
        QCoreApplication::processEvents();  // lines still on their way find no window
    }

    void iaxmodemAnswersWithinASecond() {
        if (!IaxModem::Installed()) QSKIP("iaxmodem is not installed (scripts/install-deps.sh base)");
        QTemporaryDir scratch;
        // The scratch folder is declared first, so it is removed only after the modem whose device
        // path lies in it has gone.
        IaxModem iax(scratch.path().toStdString(), scratch.filePath(QStringLiteral("ttyIAX")).toStdString());
        ExpectIaxmodemAnswers(Settings("AT&F^M"), PortAt(iax.device()));
    }
#else
    // The variable holds the port's number alone, as "7" for COM7, which atoi turns into
    // settings.port. Default places are used, so the real port is opened.
    void iaxmodemAnswersWithinASecond() {
        const char* com = std::getenv("ORVEK_IAXMODEM_COM");
        if (!com) QSKIP("no COM port mapped to iaxmodem (make test-windows maps one)");
        ModemCheckSettings settings = Settings("AT&F^M");
        settings.port = std::atoi(com);
        ExpectIaxmodemAnswers(settings, PortPlaces{});
    }
#endif

    // The command needs a selected entry, and checks the entry's own port and line.
    void mainWindowChecksTheSelectedEntry() {
        const FakePorts ports({Port::Free, Port::Free});
        ScratchFolder folder;
        // The subject line checked below is made from this entry: Port=2 gives "Com2", Baud=9600
        // gives "9600 бит/с", and HwFlowCtrl=1 gives the software control, xOn/xOff. The second
        // file binds the entry to Com2.
        folder.Write("Modems.ini", "[Один]\nPort=2\nBaud=9600\nHwFlowCtrl=1\nCmdInit=AT&F^M\n");
        folder.Write("OrvekS.ini", "[Channels\\Com2]\nModem=Один\n");
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        // Called by hand, so the test does not wait for the form's timer to tick.
        form.Timer1Timer();
        auto* check = Child<QAction>(form, "actCheck");
        QVERIFY(check->isEnabled());
        QVERIFY(Child<QPushButton>(form, "btnCheck")->isEnabled());
        QString subject;
        // The check opens as a modal window and click() does not return until it closes, so the
        // driver must be in place before the click. It reads the label first, as the widget is not
        // to be used after the close.
        ModalDriver driver([&subject](QWidget* modal) {
            subject = Child<QLabel>(*modal, "lblSubject")->text();
            Child<QPushButton>(*modal, "btnClose")->click();
        });
        Child<QPushButton>(form, "btnCheck")->click();
        QCOMPARE(driver.titles, QStringList{QStringLiteral("Проверка модема")});
        QCOMPARE(subject, QStringLiteral("Com2, 9600 бит/с, программный контроль передачи (xOn/xOff)"));
        QCOMPARE(ProbeComPort(2, ports.places()), ProbeResult::Free);
    }

    // The action and the button are checked apart, since either could be left enabled without the
    // other.
    void mainWindowOffersNoCheckWithoutAnEntry() {
        const FakePorts ports({Port::Free});
        ScratchFolder folder;
        WriteUnboundModem(folder);
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        form.Timer1Timer();
        QVERIFY(!Child<QAction>(form, "actCheck")->isEnabled());
        QVERIFY(!Child<QPushButton>(form, "btnCheck")->isEnabled());
    }
};

QTEST_MAIN(TestModemCheckDialog)
#include "tst_ModemCheckDialog.moc"
