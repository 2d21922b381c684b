/*
 * Turns a PortList into combo box items and reads those items back as PortItem values. Each item
 * carries its port number in the default user role and its state in kStateRole, so reading back
 * never parses the label. ItemAt therefore relies on items that Fill has put in.
 */
#include "ui/PortBox.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {

constexpr int kListMargin = 24;  // frame and a scroll bar beside the longest label
constexpr int kStateRole = Qt::UserRole + 1;

QString StateMark(PortState state) {
    switch (state) {
        case PortState::Free: return {};
        case PortState::Busy: return QStringLiteral(" (занят)");
        case PortState::NoAccess: return QStringLiteral(" (нет доступа)");
        case PortState::Missing: return QStringLiteral(" (не существует)");
    }
    return {};
}

}  // namespace

void PortBox::Fill(QComboBox* box, const PortList& ports) {
    box->clear();
    for (const PortItem& item : ports.items) {
        box->addItem(Label(item), item.number);
        // addItem stores only the number, so the state goes separately onto the item just
        // appended.
        box->setItemData(box->count() - 1, static_cast<int>(item.state), kStateRole);
    }
    // Comes after the loop because the first item added to an empty box becomes current by itself.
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

PortItem PortBox::ItemAt(const QComboBox* box, int index) {
    return {NumberAt(box, index), static_cast<PortState>(box->itemData(index, kStateRole).toInt())};
}

QString PortBox::Label(const PortItem& item) {
    return QStringLiteral("Com%1").arg(item.number) + StateMark(item.state);
}
