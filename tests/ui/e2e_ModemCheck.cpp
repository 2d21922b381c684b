// Проверить end to end: the main window as the program builds it, on a real X
// display (Xvfb through xcb), on a copy of the sample folder whose first modem's
// port (Com1) is Debian's iaxmodem. A real mouse click on the button opens
// "Проверка модема"; the four exchanges and the OK verdict must show within two
// seconds, nothing may be dialled, and after Закрыть the port must be free.
#include <unistd.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include "IaxModem.h"
#include "tst_cnfOrvekHarness.h"

using namespace harness;

namespace {

constexpr int kSamplePort = 1;  // the sample's first modem, "Модем кассы"
constexpr int kVerdictLimitMs = 2000;
constexpr int kWaitLimitMs = 10000;

const QString kChecking = QStringLiteral("Идёт проверка…");
const QString kOk = QStringLiteral("Модем ответил OK на строку инициализации и на все команды проверки");

// The lines without their times.
QStringList Exchange(const QWidget& dialog) {
    QStringList lines;
    const QString text = Child<QPlainTextEdit>(dialog, "txtTranscript")->toPlainText();
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.section(QStringLiteral("мс  "), 1);
    return lines;
}

void CopySampleFolder(ScratchFolder& folder) {
    const QDir sample(QStringLiteral(ORVEK_EXAMPLES "/server"));
    for (const QString& name : sample.entryList(QDir::Files)) {
        if (!QFile::copy(sample.filePath(name), folder.File(name))) throw std::runtime_error("sample copy failed");
        QFile(folder.File(name)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// What the dialog showed when its check ended, seen from inside its own loop.
struct Seen {
    QString title;
    QStringList exchange;
    QString verdict;
    bool ended = false;
    qint64 elapsedMs = -1;
    bool portFreeAfterClose = false;
};

}  // namespace

class TestModemCheckEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X display through xcb (ctest runs this under xvfb-run)");
        if (!IaxModem::Installed()) QSKIP("iaxmodem is not installed (scripts/install-deps.sh base)");
        if (geteuid() != 0) QSKIP("iaxmodem's private mount and network namespaces need root here");
        PrepareApplication();
    }

    void checkOnTheSampleFolderAgainstIaxmodem() {
        QTemporaryDir scratch;
        IaxModem iax(scratch.path().toStdString(), scratch.filePath(QStringLiteral("ttyIAX")).toStdString());
        PortPlaces places;
        places.comDevice = [device = iax.device()](int n) {
            return n == kSamplePort ? device : std::filesystem::path("/no/such/port");
        };
        ScratchFolder folder;
        CopySampleFolder(folder);
        TForm1 form(places);
        QVERIFY(ShowActive(&form));
        auto* check = Child<QPushButton>(form, "btnCheck");
        QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), kWaitLimitMs);
        QCOMPARE(ProbeComPort(kSamplePort, places), ProbeResult::Free);

        Seen seen;
        QElapsedTimer clock;
        ModalDriver driver([&seen, &clock, &places](QWidget* dialog) {
            seen.title = dialog->windowTitle();
            auto* verdict = Child<QLabel>(*dialog, "lblVerdict");
            seen.ended = QTest::qWaitFor(
                [verdict] { return verdict->text() != kChecking && !verdict->text().isEmpty(); }, kWaitLimitMs);
            seen.elapsedMs = clock.elapsed();
            seen.exchange = Exchange(*dialog);
            seen.verdict = verdict->text();
            auto* close = Child<QPushButton>(*dialog, "btnClose");
            QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
            seen.portFreeAfterClose = !dialog->isVisible() && ProbeComPort(kSamplePort, places) == ProbeResult::Free;
        });
        clock.start();
        QTest::mouseClick(check, Qt::LeftButton, {}, check->rect().center());

        QCOMPARE(driver.titles, QStringList{QStringLiteral("Проверка модема")});
        // The whole exchange, in order: nothing else went out (no ATD: nothing dialled).
        QVERIFY(seen.ended);
        QCOMPARE(seen.exchange, (QStringList{"→ AT", "← AT", "← OK", "→ AT&F", "← AT&F", "← OK", "→ ATI", "← ATI",
                                             "← spandsp", "← OK", "→ ATH", "← ATH", "← OK"}));
        QCOMPARE(seen.verdict, kOk);
        qInfo("verdict %lld ms after the click", static_cast<long long>(seen.elapsedMs));
        QCOMPARE_LT(seen.elapsedMs, kVerdictLimitMs);
        QVERIFY(seen.portFreeAfterClose);
        QCOMPARE(ProbeComPort(kSamplePort, places), ProbeResult::Free);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestModemCheckEndToEnd)
#include "e2e_ModemCheck.moc"
