#include "ui/AppSetup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QScreen>
#include <QWidget>

#include "ui/QtTranslation.h"

namespace {

constexpr int kFontPointSize = 8;
// Typing in a drop-down list chooses the first item that begins with the
// characters typed within half a second of each other.
constexpr int kKeyboardSearchMs = 500;

}  // namespace

QString ApplicationTitle() { return QStringLiteral("Настройка Orvek Win"); }

QFont ApplicationFont() {
    const QString designFont = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::families().contains(designFont, Qt::CaseInsensitive)
                     ? QFont(designFont)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(kFontPointSize);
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
    app.setWindowIcon(QIcon(QStringLiteral(":/images/app.png")));
    app.setKeyboardInputInterval(kKeyboardSearchMs);
}

void CentreOnScreen(QWidget* window, const QWidget* reference) {
    QScreen* screen = reference ? reference->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}
