#include "port/Port.h"

#include <algorithm>
#include <string>
#include <utility>

#include "port/BusyCursorScope.h"
#include "port/ComDevicePath.h"

namespace {

const std::string kBusySuffix = " (занят)";
const std::string kMissingSuffix = " (не существует)";

ComDevicePathFn& ActiveMapping() {
    static ComDevicePathFn mapping;
    return mapping;
}

std::string PortLabel(int n) { return "Com" + std::to_string(n); }

bool IsMissingMark(const PortItem& item) {
    return item.label.find("(не существует)") != std::string::npos;
}

void RemoveMissingMarks(PortList& list) {
    std::erase_if(list.items, IsMissingMark);
    list.chosen = -1;  // an index into the old items would point elsewhere now
}

int IndexCarrying(const PortList& list, int n) {
    const auto it = std::ranges::find(list.items, n, &PortItem::number);
    return it == list.items.end() ? -1 : static_cast<int>(it - list.items.begin());
}

int InsertMissingMark(PortList& list, int n) {
    const auto at = std::ranges::find_if(list.items, [n](const PortItem& item) { return item.number >= n; });
    const auto placed = list.items.insert(at, PortItem{PortLabel(n) + kMissingSuffix, n});
    return static_cast<int>(placed - list.items.begin());
}

}  // namespace

std::filesystem::path ComDevicePath(int n) {
    const ComDevicePathFn& mapping = ActiveMapping();
    return mapping ? mapping(n) : DefaultComDevicePath(n);
}

void SetComDevicePathForTesting(ComDevicePathFn fn) { ActiveMapping() = std::move(fn); }

void FillComPortList(PortList& list, BusyCursor* cursor) {
    BusyCursorScope busy(cursor);
    list.items.clear();
    list.chosen = -1;
    for (int n = kFirstComPort; n <= kLastComPort; ++n) {
        switch (ProbeComPort(n)) {
            case ProbeResult::Free: list.items.push_back({PortLabel(n), n}); break;
            case ProbeResult::Busy: list.items.push_back({PortLabel(n) + kBusySuffix, n}); break;
            case ProbeResult::Absent: break;
        }
    }
}

void SelectComPort(int n, PortList& list, BusyCursor* cursor) {
    if (list.items.empty()) FillComPortList(list, cursor);
    RemoveMissingMarks(list);
    const int found = IndexCarrying(list, n);
    list.chosen = found >= 0 ? found : InsertMissingMark(list, n);
}
