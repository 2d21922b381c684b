#pragma once
#include <QKeySequence>
#include <QList>

class QLineEdit;
class QMenu;
class QPoint;

// The context menu of an edit field: Qt's own, but it never advertises a key
// that the window gives other work (Ctrl+X ends the program here). Such an
// entry shows the command's other standard key instead (Cut: Shift+Del), or none.
class FieldMenu {
public:
    // The menu for the field, owned by the caller.
    static QMenu* Create(QLineEdit* field, const QList<QKeySequence>& taken);
    // Runs it at the given place; the field's commands work from it as ever.
    static void Exec(QLineEdit* field, const QPoint& globalPos, const QList<QKeySequence>& taken);
};
