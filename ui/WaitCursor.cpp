/*
 * Pushes one cursor on Qt's override stack when depth_ leaves zero, and pops it at zero or on
 * destruction.
 */
#include "ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::~WaitCursor() {
    if (depth_ > 0) QGuiApplication::restoreOverrideCursor();
}

void WaitCursor::Start() {
    if (depth_++ == 0) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void WaitCursor::Stop() {
    if (depth_ == 0) return;
    if (--depth_ == 0) QGuiApplication::restoreOverrideCursor();
}
