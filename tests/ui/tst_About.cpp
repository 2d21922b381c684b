/*
 * Checks the About box from the outside: the version it shows, the maker's texts, its geometry,
 * its links and the ways it closes. The expected version is read from the project's build file and
 * the maker's texts come from the ORVEK_MAKER_ macros, so a change there needs no edit here. Tests
 * that need the box build their own TfrmAbout and find its controls by object name. Two of them
 * replace something global, the application font or the URL handlers, and put it back before their
 * checks.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include "MakerInfo.h"
#include "NamedChild.h"
#include "ui/About.h"

using harness::Child;

namespace {

const QColor kNavy(0, 0, 128);

// Packs two 16-bit numbers as the halves of a version record: Word(1, 12) is 0x0001000C. A low
// number above 65535 would spill into the high half.
quint32 Word(quint32 high, quint32 low) { return (high << 16) | low; }

// The version the project declares, read from the top build file, as a.b.c.d.
QStringList ProjectVersion() {
    QFile file(QStringLiteral(ORVEK_EXAMPLES "/../CMakeLists.txt"));
    // An empty list stands for failure here and below; the caller checks the size before it
    // indexes.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // All four numbers are required, so a three-part version gives no match. The \s parts also
    // match line breaks, so the call may span lines.
    const QRegularExpression version(QStringLiteral(R"(project\s*\(\s*\S+\s+VERSION\s+(\d+)\.(\d+)\.(\d+)\.(\d+))"));
    const QRegularExpressionMatch match = version.match(QString::fromUtf8(file.readAll()));
    // Captured text 0 is the whole match; mid(1) leaves just the four numbers.
    return match.hasMatch() ? match.capturedTexts().mid(1) : QStringList();
}

}  // namespace

// Stands in for the shell: records what the About box asked it to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot: the URL handler is registered by the name "open" and called through the
    // meta-object.
    void open(const QUrl& url) { opened << url; }
};

// Qt Test runs the private slots in the order declared. One ending in _data is not a test itself:
// it fills the table whose rows the test of the same name runs through.
class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void versionText_data();
    void versionText();
    void showsTheVersionCompiledIn();
    void labels_data();
    void labels();
    void layout();
    void everyLabelShowsItsWholeText_data();
    void everyLabelShowsItsWholeText();
    void linksOpenThroughTheDesktop();
    void closing_data();
    void closing();
};

void TestAbout::versionText_data() {
    QTest::addColumn<quint32>("ms");
    QTest::addColumn<quint32>("ls");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1.0.1.12") << Word(1, 0) << Word(1, 12) << QStringLiteral("Version: 1.0.1 Build 12");
    QTest::newRow("no version information") << 0u << 0u << QStringLiteral("Version: 0.0.0 Build 0");
    // 10 and 300 sit in low halves, and 300 does not fit in a byte, so mixed-up halves or a
    // byte-wide read would show.
    QTest::newRow("halves kept apart") << Word(2, 10) << Word(0, 300) << QStringLiteral("Version: 2.10.0 Build 300");
    // With all bits set, a half taken as signed would print -1 instead of 65535.
    QTest::newRow("largest") << 0xFFFFFFFFu << 0xFFFFFFFFu << QStringLiteral("Version: 65535.65535.65535 Build 65535");
}

void TestAbout::versionText() {
    QFETCH(quint32, ms);
    QFETCH(quint32, ls);
    QFETCH(QString, expected);
    QCOMPARE(VersionText(ms, ls), expected);
}

void TestAbout::showsTheVersionCompiledIn() {
    const QStringList v = ProjectVersion();
    // A failed QCOMPARE returns from the test, so v[0] to v[3] are reached only when they exist.
    QCOMPARE(v.size(), 4);
    const QString expected = QStringLiteral("Version: %1.%2.%3 Build %4").arg(v[0], v[1], v[2], v[3]);

    VersionRecord record;
    // The record is asked for by the path of the running test program, so it is this executable's
    // version that must agree with the build file.
    GetVersionInfo(QCoreApplication::applicationFilePath(), record);
    QCOMPARE(record.fileVersionMS, Word(v[0].toUInt(), v[1].toUInt()));
    QCOMPARE(record.fileVersionLS, Word(v[2].toUInt(), v[3].toUInt()));

    TfrmAbout about;
    QCOMPARE(Child<QLabel>(about, "Label2")->text(), expected);
}

void TestAbout::labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << "Label4"
                           << "OrvekConfig";
    QTest::newRow("systems") << "Label1"
                             << "For WinNT, Win9x, Win2000, WinXP";
    QTest::newRow("notice") << "Label3" << QString::fromUtf8(ORVEK_MAKER_NOTICE);
    QTest::newRow("e-mail caption") << "Label5"
                                    << "E-mail:";
    QTest::newRow("e-mail") << "Label7" << QString::fromUtf8(ORVEK_MAKER_EMAIL);
    QTest::newRow("web caption") << "Label6"
                                 << "URL:";
    QTest::newRow("web address") << "Label8" << QString::fromUtf8(ORVEK_MAKER_URL);
}

void TestAbout::labels() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    TfrmAbout about;
    // The name is a QString from the table, while Child takes a const char*; the QVERIFY below
    // does the check for a missing label.
    auto* label = about.findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // Shown as written: an ampersand is no accelerator, a "<" no markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // In plain text, QLabel turns an ampersand into a shortcut only when it has a buddy, so the
    // format alone would not settle it.
    QVERIFY(!label->buddy());
    QVERIFY(label->toolTip().isEmpty());
}

void TestAbout::layout() {
    TfrmAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
    // Fixed, at least the design's 349 x 226; wider only as far as its labels need.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QCOMPARE(about.height(), 226);
    QVERIFY(about.width() >= 349);
    QVERIFY(!about.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    auto* const ok = Child<QPushButton>(about, "OKBtn");
    auto* const image = Child<QLabel>(about, "Image1");
    auto* const title = Child<QLabel>(about, "Label4");
    auto* const mail = Child<QLabel>(about, "Label7");
    auto* const web = Child<QLabel>(about, "Label8");
    // The frame keeps 8 pixels free on both sides: a box 349 wide gives a frame 333 wide.
    QCOMPARE(Child<QFrame>(about, "Bevel1")->geometry(), QRect(8, 8, about.width() - 16, 173));
    // Centred with integer division: at a width of 349 the button starts at (349 - 91) / 2 = 129.
    QCOMPARE(ok->geometry(), QRect((about.width() - 91) / 2, 192, 91, 25));
    QCOMPARE(ok->text(), QStringLiteral("&Да"));
    QVERIFY(ok->isDefault());

    QCOMPARE(image->pos(), QPoint(16, 16));
    const QPixmap logo = image->pixmap();
    QCOMPARE(logo.size(), QSize(61, 81));
    QVERIFY(logo.hasAlphaChannel());

    const QFont titleFont = title->font();
    // family() gives the family asked for, not the one found, so this holds on a system without
    // that font.
    QCOMPARE(titleFont.family(), QStringLiteral("Times New Roman"));
    QCOMPARE(titleFont.styleHint(), QFont::Serif);
    // pixelSize() is -1 for a font set in points, so this also shows that the title does not scale
    // with the screen's resolution.
    QCOMPARE(titleFont.pixelSize(), 48);
    QVERIFY(titleFont.bold());
    QCOMPARE(title->palette().color(QPalette::WindowText), kNavy);

    for (QLabel* link : {mail, web}) {
        QVERIFY(link->font().bold());
        QCOMPARE(link->palette().color(QPalette::WindowText), kNavy);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }
    // clang-format off
    const struct { const char* label; QPoint place; } places[] = {
        {"Label4", {80, 16}}, {"Label2", {84, 76}},  {"Label1", {84, 96}},
        {"Label3", {84, 116}}, {"Label5", {84, 136}}, {"Label6", {84, 156}},
    };
    // clang-format on
    for (const auto& p : places) QCOMPARE(Child<QLabel>(about, p.label)->pos(), p.place);
    // The links start at 124, or further right when a caption would reach them, both alike.
    QVERIFY(mail->x() >= 124);
    QCOMPARE(mail->y(), 136);
    QCOMPARE(web->pos(), QPoint(mail->x(), 156));
}

void TestAbout::everyLabelShowsItsWholeText_data() {
    QTest::addColumn<int>("pointSize");
    QTest::newRow("the program's 8 points") << 8;
    QTest::newRow("a larger system font") << 10;
}

void TestAbout::everyLabelShowsItsWholeText() {
    QFETCH(int, pointSize);
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSize(pointSize);
    QApplication::setFont(font);
    TfrmAbout about;
    // Put back before the checks, since a failed one returns early and would leave the changed
    // font to later tests.
    QApplication::setFont(before);
    about.show();

    QList<QLabel*> labels = about.findChildren<QLabel*>();
    labels.removeOne(Child<QLabel>(about, "Image1"));
    QCOMPARE(labels.size(), 8);
    for (QLabel* label : labels) {
        const QByteArray name = label->objectName().toUtf8();
        // sizeHint() is the room the text needs in the label's own font; a smaller label would cut
        // it off.
        QVERIFY2(label->width() >= label->sizeHint().width(), name);
        QVERIFY2(label->height() >= label->sizeHint().height(), name);
        // geometry() is relative to the parent, so this comparison relies on the frame and the
        // labels sharing one.
        QVERIFY2(Child<QFrame>(about, "Bevel1")->geometry().contains(label->geometry()), name);
        for (QLabel* other : labels)
            QVERIFY2(other == label || !other->geometry().intersects(label->geometry()),
                     name + " overlaps " + other->objectName().toUtf8());
    }
    // The picture was taken out of the list above, so its distance from the large title is checked
    // here.
    QVERIFY(!Child<QLabel>(about, "Image1")->geometry().intersects(Child<QLabel>(about, "Label4")->geometry()));
}

void TestAbout::linksOpenThroughTheDesktop() {
    UrlRecorder shell;
    // While these handlers are set, openUrl() calls the recorder for both schemes, and no mail
    // program or browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &shell, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &shell, "open");
    TfrmAbout about;
    about.show();
    QTest::mouseClick(Child<QLabel>(about, "Label7"), Qt::LeftButton);
    QTest::mouseClick(Child<QLabel>(about, "Label8"), Qt::LeftButton);
    QTest::mouseClick(Child<QLabel>(about, "Label5"), Qt::LeftButton);  // a caption is no link
    // The handlers point at a local object, so they are removed before a failing check can return
    // and destroy it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    // clang-format off
    const QList<QUrl> expected = {
        QUrl(QStringLiteral("mailto:") + QString::fromUtf8(ORVEK_MAKER_EMAIL)),
        QUrl(QStringLiteral("https://") + QString::fromUtf8(ORVEK_MAKER_URL)),
    };
    // clang-format on
    QCOMPARE(shell.opened, expected);
    // Following a link must not close the box.
    QVERIFY(about.isVisible());
}

void TestAbout::closing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("OK clicked") << "click" << int(QDialog::Accepted);
    QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
    QTest::newRow("close box") << "close" << int(QDialog::Rejected);
}

void TestAbout::closing() {
    QFETCH(QString, how);
    QFETCH(int, result);

    TfrmAbout about;
    // The results are kept in flags and checked after exec(): a failed QVERIFY inside the lambda
    // would leave only the lambda, with the box still open.
    bool appeared = false;
    bool okFocused = false;
    bool openAfterEscape = false;
    // Waits for the box to become the modal window; a box that never does is
    // closed after a few seconds, so the test fails instead of hanging.
    QElapsedTimer waited;
    waited.start();
    // exec() blocks until the box closes, so the steps run from a timer that its event loop
    // serves.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, &about, [&] {
        if (QApplication::activeModalWidget() != &about) {
            if (waited.elapsed() > 5000) {
                poll.stop();
                // -1 is neither Accepted (1) nor Rejected (0), and appeared stays false, so the
                // first check after exec() fails.
                about.done(-1);
            }
            return;
        }
        // Stopped first so that the steps below run once.
        poll.stop();
        appeared = true;
        okFocused = about.focusWidget() == Child<QPushButton>(about, "OKBtn");
        // A plain QDialog rejects on Escape; this box must stay open, which is noted before
        // anything else can close it.
        QTest::keyClick(&about, Qt::Key_Escape);
        openAfterEscape = about.isVisible();
        if (how == "click")
            QTest::mouseClick(Child<QPushButton>(about, "OKBtn"), Qt::LeftButton);
        else if (how == "enter")
            QTest::keyClick(about.focusWidget(), Qt::Key_Return);
        // For the "close" row this is the action under test; for the others it is a fallback that
        // ends exec() when the click or key did nothing.
        if (about.isVisible()) about.close();
    });
    poll.start();
    const int code = about.exec();
    QVERIFY2(appeared, "the About box never became the modal window");
    QVERIFY(okFocused);
    QVERIFY(openAfterEscape);
    QCOMPARE(code, result);
}

QTEST_MAIN(TestAbout)
#include "tst_About.moc"
