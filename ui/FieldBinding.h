#pragma once
#include <QWidget>

// How a control shows a field's text and reports the user's change of it.
enum class BindingKind {
    Text,      // a QLineEdit, the text as it is
    Number,    // a SpinEdit, the text as it is
    Check,     // a QCheckBox, "1" or "0"
    Flow,      // the group of flow-control buttons, the number of the button
    Port,      // the port box, the port number its item carries
    Choice,    // a drop-down list, the text of its item
    LineType,  // the line-type box: an item's text, or what the user typed
};

// A field of the modem entry and the control of the form that edits it.
struct FieldBinding {
    int field;
    QWidget* control;
    BindingKind kind;
};
