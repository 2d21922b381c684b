#pragma once
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>

class QComboBox;

// What a screen reader is told about a drop-down box: its accessible name (or
// its label's text) as its name, its choice as its value. Qt's own interface on
// Unix gives the choice as the name too and leaves the name to the label
// relation, which not every reader or test follows.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* box);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Installs the factory that hands these out; once per application.
    static void Install();

private:
    QComboBox* box() const;
};
