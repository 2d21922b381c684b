/*
 * Joins a line edit and two arrow buttons into a number field that the user changes by steps. An
 * event filter sees the edit's keys, wheel turns, middle-button releases and focus losses before
 * the edit does. Arrows, keys and wheel all end in StepBy, which clamps the result and writes it
 * through setText. setText itself checks no range, so an outside value can stay until the next
 * step or until the focus moves to another control.
 */
#include "ui/SpinEdit.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include "config/Conversions.h"

namespace {

constexpr int kArrowWidth = 16;
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;
constexpr int kPageStep = 10;

bool IsEditingChord(const QKeyEvent* key) {
    return key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) ||
           key->matches(QKeySequence::Redo) || key->matches(QKeySequence::Delete) ||
           key->matches(QKeySequence::DeleteEndOfWord) || key->matches(QKeySequence::DeleteStartOfWord) ||
           key->matches(QKeySequence::DeleteEndOfLine);
}

bool IsTypedText(const QKeyEvent* key) {
    // Ctrl and Meta combinations are not typing; this lets the copy shortcut through to the edit.
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return !text.isEmpty() && text.front().isPrint();
}

// Switching to another window or opening a menu is not leaving the field.
bool LeavesForAnotherControl(const QFocusEvent* focus) {
    return focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason;
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), up_(MakeArrow(Qt::UpArrow, 1)), down_(MakeArrow(Qt::DownArrow, -1)) {
    // What the field holds must come from a step, never from typing, dropping,
    // an input method or the edit's own menu.
    edit_->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit_->setAcceptDrops(false);
    edit_->setContextMenuPolicy(Qt::PreventContextMenu);
    edit_->installEventFilter(this);
    // Focus given to this widget lands in the edit, where the filter is listening.
    setFocusProxy(edit_);
    setFocusPolicy(edit_->focusPolicy());
    connect(edit_, &QLineEdit::textChanged, this, &SpinEdit::textChanged);
}

QToolButton* SpinEdit::MakeArrow(Qt::ArrowType arrow, int step) {
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(kRepeatDelayMs);
    button->setAutoRepeatInterval(kRepeatIntervalMs);
    // The button takes no focus itself, so a press moves it to the edit and the keys work from
    // there.
    connect(button, &QToolButton::pressed, this, [this] { edit_->setFocus(Qt::MouseFocusReason); });
    // With auto-repeat a held button keeps emitting clicked: after 400 ms, then every 100 ms.
    connect(button, &QToolButton::clicked, this, [this, step] { StepBy(step); });
    return button;
}

void SpinEdit::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    // std::clamp needs a lower bound no greater than the upper one, so SetRange(5, 2) gives 5 to
    // 5. The text shown is not touched.
    maximum_ = std::max(minimum, maximum);
}

QString SpinEdit::text() const { return edit_->text(); }

// Shown from its first character, like the other fields, when it is longer than the field.
void SpinEdit::setText(const QString& text) {
    if (text == edit_->text()) return;
    edit_->setText(text);
    edit_->setCursorPosition(0);
}

int SpinEdit::Value() const { return StrToIntDef(edit_->text().toStdString(), 0); }

void SpinEdit::StepBy(int steps) {
    // Added as long long, since a value near the limit of int plus a page step would overflow. In
    // the range 0 to 100, 95 plus 10 gives 105 and is clamped to 100; text that is no integer
    // counts as 0.
    const long long next = static_cast<long long>(Value()) + steps;
    setText(QString::number(std::clamp<long long>(next, minimum_, maximum_)));
}

void SpinEdit::ClampToRange() {
    // Text that is no integer stays as it is, unlike in StepBy; 150 in the range 0 to 100 becomes
    // 100.
    const std::optional<int> value = TryStrToInt(edit_->text().toStdString());
    if (value && (*value < minimum_ || *value > maximum_)) {
        setText(QString::number(std::clamp(*value, minimum_, maximum_)));
    }
}

bool SpinEdit::FilterKey(QKeyEvent* key) {
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        StepBy(key->key() == Qt::Key_Up ? 1 : -1);
        return true;
    }
    if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
        StepBy(key->key() == Qt::Key_PageUp ? kPageStep : -kPageStep);
        return true;
    }
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || IsTypedText(key)) {
        QApplication::beep();
        return true;
    }
    // Paste, cut, undo and the like are swallowed without a beep. For other keys, such as Tab or
    // Left, false lets the edit handle them.
    return IsEditingChord(key);
}

// One step per notch; a touchpad's smaller deltas add up to a notch first.
bool SpinEdit::Wheel(QWheelEvent* wheel) {
    if (!isEnabled()) return false;
    wheelDelta_ += wheel->angleDelta().y();
    const int steps = wheelDelta_ / QWheelEvent::DefaultDeltasPerStep;
    // The remainder waits for the next event: deltas of 50, 50 and 50 make one step of 120 and
    // leave 30. Division truncates toward zero, so downward turns work alike.
    wheelDelta_ -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0) StepBy(steps);
    return true;
}

void SpinEdit::wheelEvent(QWheelEvent* event) {
    if (!Wheel(event)) QWidget::wheelEvent(event);
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress: return FilterKey(static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut:
            if (LeavesForAnotherControl(static_cast<QFocusEvent*>(event))) ClampToRange();
            // The event still goes on to the edit, which has its own work to do on losing focus.
            break;
        case QEvent::Wheel: return Wheel(static_cast<QWheelEvent*>(event));
        case QEvent::MouseButtonRelease:
            // The X11 selection is pasted with the middle button.
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QSize SpinEdit::sizeHint() const { return edit_->sizeHint() + QSize(kArrowWidth, 0); }

QSize SpinEdit::minimumSizeHint() const { return edit_->minimumSizeHint() + QSize(kArrowWidth, 0); }

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int arrowLeft = width() - kArrowWidth;
    const int upHeight = height() / 2;
    edit_->setGeometry(0, 0, arrowLeft, height());
    up_->setGeometry(arrowLeft, 0, kArrowWidth, upHeight);
    // Takes the odd pixel: a height of 25 gives 12 to the upper arrow and 13 to the lower.
    down_->setGeometry(arrowLeft, upHeight, kArrowWidth, height() - upHeight);
}
