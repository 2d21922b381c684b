#include "ui/AppSetup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include "ui/QtTranslation.h"

namespace {

constexpr int kFontPointSize = 8;
// Typing in a drop-down list chooses the first item that begins with the
// characters typed within half a second of each other.
constexpr int kKeyboardSearchMs = 500;

// The sizes a title bar and a task switcher show, each drawn for its size. The
// window system is handed every size the icon has, so the 256-pixel picture (the
// desktop menus' own file) is left out: decoding it cost several milliseconds of
// every start.
QIcon WindowIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        icon.addFile(QStringLiteral(":/images/app%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace

QString ApplicationTitle() { return QStringLiteral("Настройка Orvek Win"); }

// The design's face first, then the sans faces that took its place in later
// Windows, then the platform's own sans.
QStringList ApplicationFontFamilies() {
    QStringList families = {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                            QStringLiteral("Tahoma"), QStringLiteral("Segoe UI")};
#ifdef _WIN32
    // Every Windows has the faces above. Wine may have none of them; it offers
    // the host's fonts, and Qt, given no face it has, takes the first family it
    // knows, serif or not.
    families << QStringLiteral("Arial") << QStringLiteral("Liberation Sans") << QStringLiteral("DejaVu Sans");
#else
    families << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
#endif
    return families;
}

// Qt, given a family it lacks first, asks the platform for that family's
// fallbacks (fontconfig sorts every font for it), and then for those of the face
// it found, for every script: about 2 ms of a start on Linux, which has none of
// the design's faces.
QStringList FromFirstInstalled(const QStringList& families, QFont font) {
    for (qsizetype first = 0; first < families.size(); ++first) {
        if (QFontDatabase::styles(families.at(first)).isEmpty()) continue;
        QStringList kept = families.mid(first);
        font.setFamilies(kept);
        kept.front() = QFontInfo(font).family();
        return kept;
    }
    return families;
}

QFont ApplicationFont() {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(kFontPointSize);
    font.setFamilies(FromFirstInstalled(ApplicationFontFamilies(), font));
    return font;
}

void SetUpApplication(QApplication& app) {
    // No display name: the platform would append it to every caption, and each
    // window's caption is to reach the window system exactly as written. The
    // organisation and the name place the user's own settings (FolderMemory).
    QCoreApplication::setOrganizationName(QStringLiteral("OrvekConfig"));
    QCoreApplication::setApplicationName(QStringLiteral("OrvekConfig"));
    QtTranslation::Install(app);
    app.setFont(ApplicationFont());
    app.setWindowIcon(WindowIcon());
    app.setKeyboardInputInterval(kKeyboardSearchMs);
}

void CentreOnScreen(QWidget* window, const QWidget* reference) {
    QScreen* screen = reference ? reference->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}
