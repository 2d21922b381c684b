/*
 * Converts NoticeWording's save messages into QString for the status line.
 */
#include "ui/SaveReport.h"

#include "config/NoticeWording.h"

QString SaveReport::Saved(int count) { return QString::fromStdString(NoticeWording::Saved(count)); }

QString SaveReport::Refused() { return QString::fromStdString(NoticeWording::NotSaved()); }
