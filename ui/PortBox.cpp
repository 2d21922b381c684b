#include "ui/PortBox.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {

constexpr int kListMargin = 24;  // frame and a scroll bar beside the longest label

}  // namespace

void PortBox::Fill(QComboBox* box, const PortList& ports) {
    box->clear();
    for (const PortItem& item : ports.items) box->addItem(QString::fromStdString(item.label), item.number);
    box->setCurrentIndex(ports.chosen);
    // The box is too narrow for "ComN (не существует)"; its open list is not.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + kListMargin);
}

std::vector<int> PortBox::Numbers(const QComboBox* box) {
    std::vector<int> numbers;
    for (int i = 0; i < box->count(); ++i) numbers.push_back(NumberAt(box, i));
    return numbers;
}

int PortBox::NumberAt(const QComboBox* box, int index) { return box->itemData(index).toInt(); }
