#pragma once
#include <functional>
#include <unordered_map>
#include <vector>

#include <QString>

#include "config/ModemEntry.h"
#include "ui/FieldBinding.h"

class QButtonGroup;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

namespace Ui {
class TForm1;
}

// The editing form bound to an entry field by field, through one table (BindFields)
// of which control edits which field: showing an entry, showing a new entry's
// defaults, reporting what the user changes, and greying what needs an entry.
// It keeps no entry: what a control reports goes to the window's store.
class FieldBinder {
public:
    // Takes a field's text as a control now shows it.
    using Store = std::function<void(int field, const QString& text)>;

    // `window` is the form's window: its labels grey with the controls they name.
    FieldBinder(const Ui::TForm1& ui, QWidget* window);
    FieldBinder(const FieldBinder&) = delete;
    FieldBinder& operator=(const FieldBinder&) = delete;

    // What the controls report goes to `store`. The connections belong to
    // `context` (the window, whose end disconnects them before its members go).
    void Connect(QObject* context, Store store);

    // The name and the fields, in field order. Showing stores into the selected
    // entry, which may be the one shown: hence a copy.
    void Show(ModemEntry entry);
    void ShowDefaults(const QString& name, int ordinal);
    // The drop-downs report only the user's choice: stores what they show now.
    void StoreShownChoices();
    void Enable(bool editable);

    // The caption the field's control bears in the form (empty for the name).
    QString CaptionOf(int field) const;
    // Where the user types text: the name, the text fields, the line-type box.
    std::vector<QLineEdit*> TypedEdits() const;

    // Deleting, cutting and undoing in the line-type box, and edits from its
    // menu, are never completed to an item.
    void NoteLineTypeKey(const QObject* watched, const QKeyEvent* key);
    void NoteLineTypeMenu(const QObject* watched);

private:
    void BindFields(const Ui::TForm1& ui, const QWidget* window);
    void ConnectBinding(QObject* context, const FieldBinding& binding);
    void ShowField(const FieldBinding& binding, const std::string& value);
    void ShowDefault(const FieldBinding& binding, int ordinal);
    void ShowFlowControl(int item);
    void StoreChoice(const FieldBinding& binding, int index);
    void CompleteLineType();
    bool IsLineType(const QObject* watched) const;
    void EnableWithLabel(QWidget* control, bool enabled);

    QLineEdit* name_;
    QComboBox* lineType_;
    QButtonGroup* flowGroup_;
    // Every field, in field order, with the control that edits it.
    std::vector<FieldBinding> bindings_;
    // Enabled, as the fields are, only while an entry is selected.
    std::vector<QWidget*> unboundNeedingEntry_;
    std::unordered_map<const QWidget*, QLabel*> labelOf_;
    Store store_;
    bool lineTypeDeleting_ = false;
};
