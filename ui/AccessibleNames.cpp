/*
 * Sets the accessible names of a window's child widgets from their visible captions, in three
 * passes: labelled controls, then buttons, then group boxes. The label pass has to come first,
 * because the button pass skips a button that already has a name.
 */
#include "ui/AccessibleNames.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "ui/ComboBoxAccessible.h"

namespace {

// A compound control is reached through its inner field too (a spin edit's
// line, an editable box's line): both carry the name.
void Name(QWidget* control, const QString& name) {
    if (name.isEmpty()) return;
    control->setAccessibleName(name);
    if (QWidget* proxy = control->focusProxy()) proxy->setAccessibleName(name);
    if (auto* box = qobject_cast<QComboBox*>(control); box && box->lineEdit()) box->lineEdit()->setAccessibleName(name);
}

}  // namespace

QString AccessibleNames::FromCaption(const QString& caption) {
    QString name;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "A&&B" gives "A&B": the first mark is skipped and the second copied. A lone "&" at the
        // very end is kept.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;  // "&&" is a plain "&"
        name += caption[i];
    }
    name = name.trimmed();
    // Trimming first makes the colon the last character even when spaces follow it; the second
    // trim handles "Port :".
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name.trimmed();
}

void AccessibleNames::Apply(QWidget* window) {
    ComboBoxAccessible::Install();
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (QWidget* buddy = label->buddy()) Name(buddy, FromCaption(label->text()));
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->accessibleName().isEmpty()) Name(button, FromCaption(button->text()));
    }
    for (QGroupBox* group : window->findChildren<QGroupBox*>()) Name(group, FromCaption(group->title()));
}
