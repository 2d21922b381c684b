#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "bench/Timing.h"

// With ORVEK_BENCH_STEPS set, tells on stderr when a step of the start-up ended.
inline void StartupStep(const char* name) {
    if (std::getenv("ORVEK_BENCH_STEPS") != nullptr) std::fprintf(stderr, "%s %.6f\n", name, MonotonicSeconds());
}

// Ends a start-up measurement: once `window` has painted for the first time, prints
// the monotonic clock (seconds) and the window's size, then quits. The time is
// taken when the paint's events are done, so the whole first frame is in it.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            painted_ = true;
            QTimer::singleShot(0, this, [this] {
                std::printf("%.6f %d %d\n", MonotonicSeconds(), window_->width(), window_->height());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* window_;
    bool painted_ = false;
};
