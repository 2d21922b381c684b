#include "ui/FieldBinder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "config/Conversions.h"
#include "config/ModemDefaults.h"
#include "ui/PortBox.h"
#include "ui/SpinEdit.h"
#include "ui_cnfOrvek.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::vector<std::string> ItemTexts(const QComboBox* box) {
    std::vector<std::string> texts;
    for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemText(i).toStdString());
    return texts;
}

// A text the program puts in is shown from its first character, as a freshly
// shown field is; the same text again leaves the user's cursor where it is.
void ShowText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return;
    edit->setText(text);
    edit->setCursorPosition(0);
}

// The program's own choice in a drop-down is not reported. With no matching item
// the box shows nothing, the line-type box not even text typed there before.
void ApplyChoice(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    if (!box->isEditable()) return;
    box->setEditText(index >= 0 ? box->itemText(index) : QString());
    box->lineEdit()->setCursorPosition(0);
}

bool IsDropDown(BindingKind kind) {
    return kind == BindingKind::Port || kind == BindingKind::Choice || kind == BindingKind::LineType;
}

}  // namespace

FieldBinder::FieldBinder(const Ui::TForm1& ui, QWidget* window)
    : name_(ui.txtModem), lineType_(ui.ComboBox4), flowGroup_(new QButtonGroup(window)) {
    flowGroup_->addButton(ui.RadioGroup1Hardware, 0);
    flowGroup_->addButton(ui.RadioGroup1Software, 1);
    BindFields(ui, window);
}

// The name, edited in txtModem, is no field: it is the entry's section and
// its list item.
void FieldBinder::BindFields(const Ui::TForm1& ui, const QWidget* window) {
    bindings_ = {
        {fPort, ui.cmbPort, BindingKind::Port},
        {fBaud, ui.cmbSpede, BindingKind::Choice},
        {fCmdInit, ui.txtInicel, BindingKind::Text},
        {fCmdHangUp, ui.txtCmdHangUp, BindingKind::Text},
        {fCmdLeasedLine, ui.LabeledEdit10, BindingKind::Text},
        {fCmdNoDialTone, ui.LabeledEdit8, BindingKind::Text},
        {fCmdDialPrefix, ui.LabeledEdit4, BindingKind::Text},
        {fDialSuffix, ui.LabeledEdit5, BindingKind::Text},
        {fAnswerCommand, ui.LabeledEdit3, BindingKind::Text},
        {fDialToneCheck, ui.LabeledEdit9, BindingKind::Text},
        {fConnectTime, ui.spnTime, BindingKind::Number},
        {fLockDTE, ui.chbFix, BindingKind::Check},
        {fCheckDCD, ui.CheckBox2, BindingKind::Check},
        {fHwFlowCtrl, ui.RadioGroup1, BindingKind::Flow},
        {fLine, ui.ComboBox4, BindingKind::LineType},
        {fMode, ui.ComboBox3, BindingKind::Choice},
        {fRingCount, ui.SpinEdit1, BindingKind::Number},
        {fCheckLineTime, ui.LabeledEdit1, BindingKind::Number},
    };
    // What else is of use only with an entry selected: the name, the frames
    // around fields, and the commands that work on the entry or the list.
    unboundNeedingEntry_ = {ui.txtModem,       ui.GroupBox1, ui.GroupBox2, ui.btnDel,
                            ui.btnPreterition, ui.btnSave,   ui.btnCheck};
    // A label greys with the control it names; Qt greys it only with its parent.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy()) labelOf_.emplace(label->buddy(), label);
    }
}

// ---------------------------------------------------------------- reporting

void FieldBinder::Connect(QObject* context, Store store) {
    store_ = std::move(store);
    for (const FieldBinding& binding : bindings_) ConnectBinding(context, binding);
}

// A drop-down reports only the user's choice, never the program's.
void FieldBinder::ConnectBinding(QObject* context, const FieldBinding& binding) {
    const int field = binding.field;
    switch (binding.kind) {
        case BindingKind::Text:
            QObject::connect(static_cast<QLineEdit*>(binding.control), &QLineEdit::textChanged, context,
                             [this, field](const QString& text) { store_(field, text); });
            break;
        case BindingKind::Number:
            QObject::connect(static_cast<SpinEdit*>(binding.control), &SpinEdit::textChanged, context,
                             [this, field](const QString& text) { store_(field, text); });
            break;
        case BindingKind::Check:
            QObject::connect(static_cast<QCheckBox*>(binding.control), &QCheckBox::toggled, context,
                             [this, field](bool checked) { store_(field, Q(WriteCheckField(checked))); });
            break;
        case BindingKind::Flow:
            QObject::connect(flowGroup_, &QButtonGroup::idToggled, context, [this, field](int id, bool checked) {
                if (checked) store_(field, QString::number(id));
            });
            break;
        case BindingKind::LineType:
            // Typed text is stored as well as a chosen item.
            QObject::connect(static_cast<QComboBox*>(binding.control)->lineEdit(), &QLineEdit::textEdited, context,
                             [this, binding] {
                                 CompleteLineType();
                                 StoreChoice(binding, -1);
                             });
            [[fallthrough]];
        case BindingKind::Port:
        case BindingKind::Choice:
            QObject::connect(static_cast<QComboBox*>(binding.control), &QComboBox::activated, context,
                             [this, binding](int index) { StoreChoice(binding, index); });
            break;
    }
}

// A drop-down stores the text of the item at `index`; the port box the number
// that item carries; the line-type box, given no item, the text it shows.
void FieldBinder::StoreChoice(const FieldBinding& binding, int index) {
    auto* box = static_cast<QComboBox*>(binding.control);
    if (binding.kind == BindingKind::LineType) {
        store_(binding.field, box->currentText());
    } else if (index >= 0) {
        store_(binding.field, binding.kind == BindingKind::Port ? QString::number(PortBox::NumberAt(box, index))
                                                                : box->itemText(index));
    }
}

// What the form shows after По умолчанию is what the entry holds, the drop-downs
// included, so a save writes what the user saw.
void FieldBinder::StoreShownChoices() {
    for (const FieldBinding& binding : bindings_) {
        if (IsDropDown(binding.kind)) StoreChoice(binding, static_cast<QComboBox*>(binding.control)->currentIndex());
    }
}

// Typing that extends the text to the start of an item completes it to that
// item's text, the added part selected so that further typing replaces it.
void FieldBinder::CompleteLineType() {
    QLineEdit* edit = lineType_->lineEdit();
    const QString typed = edit->text();
    if (lineTypeDeleting_ || typed.isEmpty() || edit->hasSelectedText() || edit->cursorPosition() != typed.size()) {
        return;
    }
    for (int i = 0; i < lineType_->count(); ++i) {
        const QString item = lineType_->itemText(i);
        if (!item.startsWith(typed, Qt::CaseInsensitive)) continue;
        edit->setText(item);
        edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(item.size() - typed.size()));
        return;
    }
}

bool FieldBinder::IsLineType(const QObject* watched) const {
    return watched == lineType_ || watched == lineType_->lineEdit();
}

void FieldBinder::NoteLineTypeKey(const QObject* watched, const QKeyEvent* key) {
    if (!IsLineType(watched)) return;
    lineTypeDeleting_ = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                        key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo);
}

void FieldBinder::NoteLineTypeMenu(const QObject* watched) {
    if (IsLineType(watched)) lineTypeDeleting_ = true;
}

// ---------------------------------------------------------------- showing

// Fills the form in the fixed order name, Port, Baud, commands, ConnectTime,
// LockDTE, CheckDCD, HwFlowCtrl, Line, Mode, RingCount, CheckLineTime: the order of
// the fields and of the binding table. A HwFlowCtrl that is no integer is reported
// only after every other field is on screen, so the form never shows another
// modem's values as this one's.
void FieldBinder::Show(ModemEntry entry) {
    std::optional<std::string> flowError;
    ShowText(name_, Q(entry.name));
    for (const FieldBinding& binding : bindings_) {
        try {
            ShowField(binding, entry[binding.field]);
        } catch (const ConvertError& error) {
            if (binding.kind != BindingKind::Flow) throw;
            ShowFlowControl(-1);
            flowError = error.what();
        }
    }
    if (flowError) throw ConvertError(*flowError);
}

void FieldBinder::ShowField(const FieldBinding& binding, const std::string& value) {
    switch (binding.kind) {
        case BindingKind::Text: ShowText(static_cast<QLineEdit*>(binding.control), Q(value)); break;
        case BindingKind::Number: static_cast<SpinEdit*>(binding.control)->setText(Q(value)); break;
        case BindingKind::Check: static_cast<QCheckBox*>(binding.control)->setChecked(ReadCheckField(value)); break;
        case BindingKind::Flow: ShowFlowControl(ReadFlowControl(value)); break;
        case BindingKind::Port: {
            auto* box = static_cast<QComboBox*>(binding.control);
            ApplyChoice(box, FindPortItem(PortBox::Numbers(box), value));
            break;
        }
        case BindingKind::Choice:
        case BindingKind::LineType: {
            auto* box = static_cast<QComboBox*>(binding.control);
            ApplyChoice(box, FindItemText(ItemTexts(box), value));
            break;
        }
    }
}

void FieldBinder::ShowDefaults(const QString& name, int ordinal) {
    ShowText(name_, name);
    for (const FieldBinding& binding : bindings_) ShowDefault(binding, ordinal);
}

// The command fields, ConnectTime, RingCount and CheckLineTime of a new entry are
// those a reader uses for a missing key; the boxes take their first item, the port
// box the item of the entry's ordinal, and flow control is hardware.
void FieldBinder::ShowDefault(const FieldBinding& binding, int ordinal) {
    switch (binding.kind) {
        case BindingKind::Text:
            ShowText(static_cast<QLineEdit*>(binding.control), Q(MissingOnLoadValue(binding.field)));
            break;
        case BindingKind::Number:
            static_cast<SpinEdit*>(binding.control)->setText(Q(MissingOnLoadValue(binding.field)));
            break;
        case BindingKind::Check: static_cast<QCheckBox*>(binding.control)->setChecked(true); break;
        case BindingKind::Flow: ShowFlowControl(0); break;
        case BindingKind::Port: {
            auto* box = static_cast<QComboBox*>(binding.control);
            ApplyChoice(box, ordinal - 1 < box->count() ? ordinal - 1 : -1);
            break;
        }
        case BindingKind::Choice:
        case BindingKind::LineType: ApplyChoice(static_cast<QComboBox*>(binding.control), 0); break;
    }
}

// Item -1 leaves the group with no item chosen, which the binding does not store.
void FieldBinder::ShowFlowControl(int item) {
    if (item >= 0) {
        flowGroup_->button(item)->setChecked(true);
        return;
    }
    flowGroup_->setExclusive(false);
    for (QAbstractButton* button : flowGroup_->buttons()) button->setChecked(false);
    flowGroup_->setExclusive(true);
}

// ---------------------------------------------------------------- enabling and look-ups

void FieldBinder::Enable(bool editable) {
    for (const FieldBinding& binding : bindings_) EnableWithLabel(binding.control, editable);
    for (QWidget* control : unboundNeedingEntry_) EnableWithLabel(control, editable);
}

void FieldBinder::EnableWithLabel(QWidget* control, bool enabled) {
    control->setEnabled(enabled);
    if (const auto label = labelOf_.find(control); label != labelOf_.end()) label->second->setEnabled(enabled);
}

QString FieldBinder::CaptionOf(int field) const {
    const auto bound = std::ranges::find(bindings_, field, &FieldBinding::field);
    return bound == bindings_.end() ? QString() : bound->control->accessibleName();
}

std::vector<QLineEdit*> FieldBinder::TypedEdits() const {
    std::vector<QLineEdit*> edits{name_};
    for (const FieldBinding& binding : bindings_) {
        if (binding.kind == BindingKind::Text) edits.push_back(static_cast<QLineEdit*>(binding.control));
    }
    edits.push_back(lineType_->lineEdit());
    return edits;
}
