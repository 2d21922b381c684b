#include "port/Port.h"

#include <algorithm>
#include <string>
#include <utility>

#include "port/BusyCursorScope.h"
#include "port/ComDevicePath.h"

namespace {

const std::string kBusySuffix = " (занят)";
const std::string kMissingSuffix = " (не существует)";
const std::string kNoAccessSuffix = " (нет доступа)";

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

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string BusyHint(int n) {
    const std::optional<PortHolder> holder = FindPortHolder(n);
    if (!holder) return "Порт занят другой программой";
    const std::string pid = "PID " + std::to_string(holder->pid);
    if (holder->program.empty()) return "Порт занят другой программой (" + pid + ")";
    return "Порт занят программой " + holder->program + " (" + pid + ")";
}

std::string NoAccessHint(int n) {
    const std::optional<std::string> group = PortAccessGroup(n);
    if (!group) return "Нет доступа к порту: открыть его может только администратор";
    return "Нет доступа к порту: добавьте пользователя в группу " + *group;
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
            // Counted like a busy port: it is there, only not for this user.
            case ProbeResult::NoAccess: list.items.push_back({PortLabel(n) + kNoAccessSuffix, n}); break;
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

std::string PortHint(const PortItem& item) {
    if (EndsWith(item.label, kBusySuffix)) return BusyHint(item.number);
    if (EndsWith(item.label, kNoAccessSuffix)) return NoAccessHint(item.number);
    return {};
}
