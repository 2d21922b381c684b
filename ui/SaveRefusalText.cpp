/*
 * Passes the caption to RefusalWording as UTF-8 and converts its sentence back.
 */
#include "ui/SaveRefusalText.h"

#include "config/RefusalWording.h"

QString SaveRefusalText::Sentence(const SaveRefusal& refusal, const ModemList& list, const QString& fieldCaption) {
    return QString::fromStdString(RefusalWording::Sentence(refusal, list, fieldCaption.toStdString()));
}
