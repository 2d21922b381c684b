#include "ui/FieldMenu.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>

namespace {

// Qt's own entries by their captions (in the language of Qt's texts) and the
// standard commands behind them.
QKeySequence::StandardKey CommandOf(const QString& caption) {
    // clang-format off
    static const std::pair<const char*, QKeySequence::StandardKey> commands[] = {
        {"&Undo", QKeySequence::Undo},   {"&Redo", QKeySequence::Redo},   {"Cu&t", QKeySequence::Cut},
        {"&Copy", QKeySequence::Copy},   {"&Paste", QKeySequence::Paste}, {"Delete", QKeySequence::Delete},
        {"Select All", QKeySequence::SelectAll},
    };
    // clang-format on
    for (const auto& [source, command] : commands) {
        if (caption == QCoreApplication::translate("QLineEdit", source)) return command;
    }
    return QKeySequence::UnknownKey;
}

bool ShowsKeys() {
    return !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
           QGuiApplication::styleHints()->showShortcutsInContextMenus();
}

bool TakesAKeyOf(QKeySequence::StandardKey command, const QList<QKeySequence>& taken) {
    const QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    return std::any_of(keys.begin(), keys.end(), [&](const QKeySequence& key) { return taken.contains(key); });
}

QKeySequence FreeKey(QKeySequence::StandardKey command, const QList<QKeySequence>& taken) {
    for (const QKeySequence& key : QKeySequence::keyBindings(command)) {
        if (!taken.contains(key)) return key;
    }
    return {};
}

// An entry's text is its caption, a tab and the key it shows. Qt leaves out a
// key that some shortcut has, and on some platforms not even that; an entry
// whose command lost a key to the window shows the command's first free key,
// where the platform shows keys in context menus.
void ShowKey(QAction* action, const QList<QKeySequence>& taken) {
    const QString caption = action->text().section(QLatin1Char('\t'), 0, 0);
    const QKeySequence shown(action->text().section(QLatin1Char('\t'), 1), QKeySequence::NativeText);
    const QKeySequence::StandardKey command = CommandOf(caption);
    if (command == QKeySequence::UnknownKey) {
        if (taken.contains(shown)) action->setText(caption);
        return;
    }
    if (!TakesAKeyOf(command, taken)) return;
    const QKeySequence key = ShowsKeys() ? FreeKey(command, taken) : QKeySequence();
    action->setText(key.isEmpty() ? caption : caption + QLatin1Char('\t') + key.toString(QKeySequence::NativeText));
}

}  // namespace

QMenu* FieldMenu::Create(QLineEdit* field, const QList<QKeySequence>& taken) {
    QMenu* menu = field->createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) ShowKey(action, taken);
    }
    return menu;
}

void FieldMenu::Exec(QLineEdit* field, const QPoint& globalPos, const QList<QKeySequence>& taken) {
    const std::unique_ptr<QMenu> menu(Create(field, taken));
    menu->setObjectName(QStringLiteral("fieldMenu"));
    menu->exec(globalPos);
}
