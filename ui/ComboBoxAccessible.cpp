#include "ui/ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace {

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    // Qt tries an object's class name, then its base classes' names, so subclasses get here too.
    // Null passes the request on to the next factory.
    if (className != QLatin1String("QComboBox") || !box) return nullptr;
    return new ComboBoxAccessible(box);
}

}  // namespace

ComboBoxAccessible::ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

QComboBox* ComboBoxAccessible::box() const { return static_cast<QComboBox*>(widget()); }

QString ComboBoxAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name: {
            if (!box()->accessibleName().isEmpty()) return box()->accessibleName();
            const QString labelled = QAccessibleWidget::text(t);
            // An unnamed, unlabelled box is announced by its current choice rather than by
            // nothing.
            return labelled.isEmpty() ? box()->currentText() : labelled;
        }
        case QAccessible::Value: return box()->currentText();
        default: return QAccessibleWidget::text(t);
    }
}

// The open list, and for a box that takes typing its line too.
int ComboBoxAccessible::childCount() const { return box()->lineEdit() ? 2 : 1; }

QAccessibleInterface* ComboBoxAccessible::child(int index) const {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->lineEdit()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) return -1;
    if (child->object() == box()->view()) return 0;
    if (box()->lineEdit() && child->object() == box()->lineEdit()) return 1;
    return -1;
}

QStringList ComboBoxAccessible::actionNames() const {
    return QStringList{QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
}

void ComboBoxAccessible::doAction(const QString& actionName) {
    if (actionName == QAccessibleActionInterface::showMenuAction() ||
        actionName == QAccessibleActionInterface::pressAction()) {
        // Both actions toggle the list, so repeating one closes it again.
        box()->view()->isVisible() ? box()->hidePopup() : box()->showPopup();
    }
}

// Later factories are asked first, so this one comes before Qt's own.
void ComboBoxAccessible::Install() {
    static bool installed = false;
    if (installed) return;
    // Guards against a duplicate registration, since Apply calls this for each window.
    installed = true;
    QAccessible::installFactory(Factory);
}
