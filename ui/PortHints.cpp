/*
 * Sends a port's hint to the show_ callback when its item is highlighted or activated, and keeps
 * the box's status tip in step with the current choice. Both paths use HintAt, which falls back to
 * boxHint_, the tip the box had before this object first replaced it.
 */
#include "ui/PortHints.h"

#include <utility>

#include <QComboBox>

#include "port/Port.h"
#include "ui/PortBox.h"
#include "ui/PortHintText.h"

PortHints::PortHints(QComboBox* box, PortPlaces places, Show show, QObject* parent)
    : QObject(parent), box_(box), places_(std::move(places)), show_(std::move(show)), boxHint_(box->statusTip()) {
    connect(box_, &QComboBox::highlighted, this, [this](int index) { show_(HintAt(index)); });
    connect(box_, &QComboBox::activated, this, [this](int index) { show_(HintAt(index)); });
    connect(box_, &QComboBox::currentIndexChanged, this, &PortHints::FollowChoice);
    // The signal reports later changes only, so the item already chosen gets its tip here.
    FollowChoice(box_->currentIndex());
}

// Looked up when asked, so the holder named is the one holding the port now.
QString PortHints::HintAt(int index) const {
    if (index < 0 || index >= box_->count()) return boxHint_;
    const QString hint = PortHintText::Of(PortDetailOf(PortBox::ItemAt(box_, index), places_));
    return hint.isEmpty() ? boxHint_ : hint;
}

void PortHints::FollowChoice(int index) { box_->setStatusTip(HintAt(index)); }
