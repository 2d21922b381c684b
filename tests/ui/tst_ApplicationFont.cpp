// The application's font is given to Qt from its first installed family on: it
// draws exactly as the whole list of families draws, and its first family is a
// face the font database has by that name.
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "ui/AppSetup.h"

namespace {

const QStringList kMissing = {QStringLiteral("Orvek No Such Face"), QStringLiteral("Orvek Nor This One")};

// Families the database has that are faces of their own, not aliases.
QStringList Faces() {
    QStringList faces;
    for (const QString& family : QFontDatabase::families()) {
        if (family.contains(QLatin1Char('[')) || QFontDatabase::isPrivateFamily(family)) continue;
        if (QFontInfo(QFont(family)).family() == family) faces << family;
    }
    return faces;
}

QFont Font(const QStringList& families, int stretch, int weight) {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setStretch(stretch);
    font.setWeight(QFont::Weight(weight));
    font.setFamilies(families);
    return font;
}

// The window's kinds of text, drawn in `font`.
QImage Drawn(const QFont& font) {
    QImage image(420, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(QRect(2, 2, 416, 56), Qt::TextWordWrap,
                     QStringLiteral("Настройка Orvek Win: Время установки соединения, ATDP1^M 115200 "
                                    "№ «Модем» — ёЁ… (CTC/RTS) &Сохранить"));
    return image;
}

}  // namespace

class TestApplicationFont : public QObject {
    Q_OBJECT

private slots:
    void drawsAsTheWholeList_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<int>("stretch");
        QTest::addColumn<int>("weight");
        const QStringList faces = Faces();
        const QString alias = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        QTest::newRow("the application's") << ApplicationFontFamilies() << 0 << int(QFont::Normal);
        QTest::newRow("the application's, condensed") << ApplicationFontFamilies() << 94 << int(QFont::Normal);
        QTest::newRow("the application's, condensed more") << ApplicationFontFamilies() << 80 << int(QFont::Normal);
        QTest::newRow("the application's, bold") << ApplicationFontFamilies() << 0 << int(QFont::Bold);
        QTest::newRow("none installed") << kMissing << 0 << int(QFont::Normal);
        QTest::newRow("none") << QStringList() << 0 << int(QFont::Normal);
        QTest::newRow("the system's alias after missing ones")
            << (kMissing + QStringList{alias}) << 0 << int(QFont::Normal);
        QTest::newRow("the system's alias, a face after it")
            << (kMissing + QStringList{alias} + faces.mid(0, 1)) << 0 << int(QFont::Normal);
        if (faces.size() < 2) return;  // Qt's offscreen platform on Windows has no fonts
        const QString first = faces.at(0);
        const QString second = faces.at(1);
        QTest::newRow("faces after missing ones") << (kMissing + QStringList{second, first}) << 0 << int(QFont::Normal);
        QTest::newRow("a face first") << QStringList{first, kMissing.at(0), second} << 0 << int(QFont::Normal);
        QTest::newRow("a face in other letters")
            << QStringList{kMissing.at(0), first.toLower()} << 0 << int(QFont::Normal);
        QTest::newRow("a face, condensed") << QStringList{kMissing.at(1), first, second} << 90 << int(QFont::Normal);
        QTest::newRow("a face, bold") << QStringList{kMissing.at(1), second} << 0 << int(QFont::Bold);
    }
    void drawsAsTheWholeList() {
        QFETCH(QStringList, families);
        QFETCH(int, stretch);
        QFETCH(int, weight);
        const QFont whole = Font(families, stretch, weight);
        const QStringList kept = FromFirstInstalled(families, Font(families, 0, QFont::Normal));
        const QFont font = Font(kept, stretch, weight);
        const QFontInfo expected(whole);
        const QFontInfo shown(font);
        QCOMPARE(shown.family(), expected.family());
        QCOMPARE(shown.styleName(), expected.styleName());
        QCOMPARE(shown.pixelSize(), expected.pixelSize());
        QCOMPARE(shown.weight(), expected.weight());
        QCOMPARE(Drawn(font), Drawn(whole));
        // Qt has the first family by its name, as the face itself; with none of
        // them installed the list is left as it is.
        const auto installed = [](const QString& family) { return !QFontDatabase::styles(family).isEmpty(); };
        if (std::none_of(families.begin(), families.end(), installed)) {
            QCOMPARE(kept, families);
        } else {
            QVERIFY2(installed(kept.front()), qPrintable(kept.join(QLatin1Char(','))));
            QCOMPARE(QFontInfo(QFont(kept.front())).family(), kept.front());
        }
    }

    // The application's own: its first family a face of its own.
    void theApplicationsFontNamesItsFace() {
        const QFont font = ApplicationFont();
        const QStringList families = font.families();
        QVERIFY(!families.isEmpty());
        if (Faces().isEmpty()) QSKIP("no fonts here");
        QCOMPARE(QFontInfo(QFont(families.front())).family(), families.front());
        QCOMPARE(QFontInfo(font).family(), QFontInfo(Font(ApplicationFontFamilies(), 0, QFont::Normal)).family());
    }
};

QTEST_MAIN(TestApplicationFont)
#include "tst_ApplicationFont.moc"
