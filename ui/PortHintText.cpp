/*
 * Converts PortDetailWording's hint from UTF-8 into a QString for the interface.
 */
#include "ui/PortHintText.h"

#include "port/PortDetailWording.h"

QString PortHintText::Of(const PortDetail& detail) { return QString::fromStdString(PortDetailWording::Of(detail)); }
