#include "ui/FormFit.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

constexpr int kFrameGap = 1;        // between a group's inner edge and its controls
constexpr int kMinRowGap = 3;       // between two rows of a group, at the least
constexpr int kLabelGap = 3;        // a label's text to its edit
constexpr int kBoxGap = 8;          // the port box to the speed label, at the least
constexpr int kMinNameWidth = 120;  // the name field never gets narrower
constexpr int kMinStretch = 75;     // type is condensed no further than this (percent)

std::vector<QWidget*> Controls(QGroupBox* group) {
    std::vector<QWidget*> controls;
    for (QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) controls.push_back(child);
    }
    return controls;
}

int TopOf(const std::vector<QWidget*>& controls) {
    int top = INT_MAX;
    for (const QWidget* control : controls) top = std::min(top, control->y());
    return top;
}

int BottomOf(const std::vector<QWidget*>& controls) {
    int bottom = INT_MIN;
    for (const QWidget* control : controls) bottom = std::max(bottom, control->geometry().bottom());
    return bottom;
}

void MoveBy(const std::vector<QWidget*>& controls, int dy) {
    for (QWidget* control : controls) control->move(control->x(), control->y() + dy);
}

// The controls below the first row, and the room between that row and them
// that can be given up.
std::vector<QWidget*> BelowFirstRow(const std::vector<QWidget*>& controls, int& spare) {
    const int top = TopOf(controls);
    int firstBottom = INT_MIN;
    for (const QWidget* control : controls) {
        if (control->y() == top) firstBottom = std::max(firstBottom, control->geometry().bottom());
    }
    std::vector<QWidget*> below;
    for (QWidget* control : controls) {
        if (control->y() > firstBottom) below.push_back(control);
    }
    // Labels of a row sit above their fields: the row's first line is its top.
    spare = below.empty() ? 0 : std::max(0, TopOf(below) - firstBottom - 1 - kMinRowGap);
    return below;
}

int NeededComboWidth(const QComboBox* box) {
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    return FormFit::ComboWidthFor(box, widest);
}

// Narrower type until the text fits the control's width, never below kMinStretch.
void Condense(QWidget* control) {
    QFont font = control->font();
    for (int stretch = 99; control->sizeHint().width() > control->width() && stretch >= kMinStretch; --stretch) {
        font.setStretch(stretch);
        control->setFont(font);
    }
}

// A control that would reach the frame's side lines is kept off them: moved in
// from the left, and a caption too long for what is left set in narrower type.
void KeepOffTheSides(QWidget* control, const QRect& inner) {
    const int left = inner.left() + kFrameGap + 1;
    const int right = inner.right() - kFrameGap - 1;
    if (control->x() < left) control->move(left, control->y());
    if (control->geometry().right() > right) control->resize(right - control->x() + 1, control->height());
    if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control)) Condense(control);
}

}  // namespace

void FormFit::FitCaptions(const QList<QAbstractButton*>& buttons) {
    for (QAbstractButton* button : buttons) Condense(button);
}

void FormFit::FitGroup(QGroupBox* group) {
    const std::vector<QWidget*> controls = Controls(group);
    if (controls.empty()) return;
    const QRect inner = group->contentsRect();
    for (QWidget* control : controls) KeepOffTheSides(control, inner);
    const int shift = inner.top() + kFrameGap - TopOf(controls);
    if (shift > 0) MoveBy(controls, shift);
    int overflow = BottomOf(controls) - (inner.bottom() - kFrameGap);
    if (overflow <= 0) return;
    int spare = 0;
    const std::vector<QWidget*> below = BelowFirstRow(controls, spare);
    const int closer = std::min(overflow, spare);
    MoveBy(below, -closer);
    overflow -= closer;
    if (overflow > 0) group->resize(group->width(), group->height() + overflow);
}

void FormFit::FitLeftLabel(QLabel* label, QLineEdit* edit, int left) {
    // The design pads the caption with spaces to space it from its edit; the
    // text now starts at the label's left and the gap is made here instead.
    const int textWidth = label->fontMetrics().horizontalAdvance(label->text().trimmed());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(left, label->y(), textWidth, label->height());
    edit->move(left + textWidth + kLabelGap, edit->y());
}

void FormFit::FitCaption(QLabel* label, int left, int right) {
    label->setGeometry(left, label->y(), right - left + 1, label->height());
    Condense(label);
}

int FormFit::ComboWidthFor(const QComboBox* box, int textWidth) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QSize contents(textWidth, box->fontMetrics().height());
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, box).width();
}

void FormFit::FitPortRow(QComboBox* port, QLabel* portLabel, QComboBox* speed, QLabel* speedLabel,
                         QWidget* leftNeighbour, int right) {
    const int labelInset = speedLabel->x() - speed->x();  // the design's 2 pixels
    const int portWidth = std::max(port->width(), NeededComboWidth(port));
    const int speedWidth = std::max(speed->width(), NeededComboWidth(speed));
    int portX = port->x();
    int speedX = std::max(speed->x(), portX + portWidth + kBoxGap);
    if (speedX + speedWidth - 1 > right) {
        speedX = right - speedWidth + 1;
        portX = std::min(portX, speedX - kBoxGap - portWidth);
    }
    const int nameRight = portX - (port->x() - leftNeighbour->geometry().right());
    leftNeighbour->resize(std::max(kMinNameWidth, nameRight - leftNeighbour->x() + 1), leftNeighbour->height());
    port->setGeometry(portX, port->y(), portWidth, port->height());
    portLabel->setGeometry(portX, portLabel->y(), portLabel->sizeHint().width(), portLabel->height());
    speed->setGeometry(speedX, speed->y(), speedWidth, speed->height());
    speedLabel->setGeometry(speedX + labelInset, speedLabel->y(), speedLabel->sizeHint().width(), speedLabel->height());
}
