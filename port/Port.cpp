/*
 * Fills the port list by probing, keeps one item of it chosen, and looks up the details of a
 * single item on request. Items stand in ascending port order, which the insertion of a missing
 * port relies on. The choice is stored as an index, so code that removes or inserts items must set
 * it anew.
 */
#include "port/Port.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Says that the ports are being probed for as long as it lives.
class ProbingScope {
public:
    explicit ProbingScope(const ProbingNotice& notice) : notice_(notice) {
        if (notice_) notice_(true);
    }
    ~ProbingScope() {
        // The notice must not throw here: a destructor is noexcept by default, so that would end
        // the program.
        if (notice_) notice_(false);
    }
    ProbingScope(const ProbingScope&) = delete;
    ProbingScope& operator=(const ProbingScope&) = delete;

private:
    // Held by reference, so the notice must outlive the scope.
    const ProbingNotice& notice_;
};

bool IsMissingMark(const PortItem& item) { return item.state == PortState::Missing; }

void RemoveMissingMarks(PortList& list) {
    std::erase_if(list.items, IsMissingMark);
    list.chosen = -1;  // an index into the old items would point elsewhere now
}

int IndexCarrying(const PortList& list, int n) {
    const auto it = std::ranges::find(list.items, n, &PortItem::number);
    return it == list.items.end() ? -1 : static_cast<int>(it - list.items.begin());
}

int InsertMissingMark(PortList& list, int n) {
    // Finds the first item not below n, which keeps the order: with ports 1, 3 and 8, a mark for 5
    // goes to index 2. When all are lower, it goes to the end.
    const auto at = std::ranges::find_if(list.items, [n](const PortItem& item) { return item.number >= n; });
    const auto placed = list.items.insert(at, PortItem{n, PortState::Missing});
    return static_cast<int>(placed - list.items.begin());
}

}  // namespace

std::filesystem::path PortPlaces::ComDevice(int n) const { return comDevice ? comDevice(n) : DefaultComDevicePath(n); }

void FillComPortList(PortList& list, const PortPlaces& places, const ProbingNotice& probing) {
    ProbingScope scope(probing);
    list.items.clear();
    list.chosen = -1;
    // Absent ports get no item, so index and port number differ: if only 3 and 5 exist, port 5 is
    // at index 1.
    for (int n = kFirstComPort; n <= kLastComPort; ++n) {
        switch (ProbeComPort(n, places)) {
            case ProbeResult::Free: list.items.push_back({n, PortState::Free}); break;
            case ProbeResult::Busy: list.items.push_back({n, PortState::Busy}); break;
            // Counted like a busy port: it is there, only not for this user.
            case ProbeResult::NoAccess: list.items.push_back({n, PortState::NoAccess}); break;
            case ProbeResult::Absent: break;
        }
    }
}

void SelectComPort(int n, PortList& list, const PortPlaces& places, const ProbingNotice& probing) {
    // A list that already has items is not probed again, so its states may be older than this
    // call.
    if (list.items.empty()) FillComPortList(list, places, probing);
    // Old marks go before the search, so an earlier choice leaves no mark behind and at most one
    // remains.
    RemoveMissingMarks(list);
    const int found = IndexCarrying(list, n);
    list.chosen = found >= 0 ? found : InsertMissingMark(list, n);
}

PortDetail PortDetailOf(const PortItem& item, const PortPlaces& places) {
    PortDetail detail{item.state, std::nullopt, std::nullopt};
    switch (item.state) {
        case PortState::Busy: detail.holder = FindPortHolder(item.number, places); break;
        case PortState::NoAccess: detail.accessGroup = PortAccessGroup(item.number, places); break;
        case PortState::Free:
        case PortState::Missing: break;
    }
    return detail;
}
