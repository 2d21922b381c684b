#pragma once

#include <QList>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// Places of the design that the system's own sans cannot keep, mended at start
// with the font in use; where the design's font fits, nothing moves.
class FormFit {
public:
    // Moves a group's controls below its caption and inside its frame: the
    // first row down to the frame's inner edge, the rows below it closer
    // together when that makes room, the group taller only when nothing else does.
    static void FitGroup(QGroupBox* group);
    // A label placed left of its edit inside a group: the label clear of the
    // frame, the edit 3 pixels after the label's text.
    static void FitLeftLabel(QLabel* label, QLineEdit* edit, int left);
    // A caption that must end by `right`: narrower type rather than clipped
    // text or a caption that runs into the window's edge.
    static void FitCaption(QLabel* label, int left, int right);
    // The port box as wide as its longest label, the speed box and its label
    // after it, both ending by `right`; when the row is short of room the
    // name field to their left gives it up.
    static void FitPortRow(QComboBox* port, QLabel* portLabel, QComboBox* speed, QLabel* speedLabel,
                           QWidget* leftNeighbour, int right);
    // Check boxes and radio items whose captions are wider than their place
    // get narrower type.
    static void FitCaptions(const QList<QAbstractButton*>& buttons);
    // Width the box needs to show `text` whole in its closed state.
    static int ComboWidthFor(const QComboBox* box, int textWidth);
};
