#pragma once
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QWheelEvent;

// A number field stepped only with its arrows, the Up and Down keys (one step),
// PageUp and PageDown (ten) and the mouse wheel (one a notch). It shows
// any text it is given, a longer or out-of-range one too (QSpinBox cannot), and
// reports every change of that text. Typing, Backspace, Delete, paste and cut are
// refused; leaving it with an integer outside the range puts in the nearest bound.
class SpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }

    QString text() const;
    void setText(const QString& text);
    // The text as an integer, or 0 when it is not one.
    int Value() const;
    void StepBy(int steps);

    QLineEdit* Edit() const { return edit_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QToolButton* MakeArrow(Qt::ArrowType arrow, int step);
    bool FilterKey(QKeyEvent* key);
    bool Wheel(QWheelEvent* wheel);
    void ClampToRange();

    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_ = 0;
    int maximum_ = 100;
    int wheelDelta_ = 0;
};
