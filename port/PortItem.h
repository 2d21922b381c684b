#pragma once

// What the probe found at a port, and the mark of a port the machine lacks that
// an entry names all the same.
enum class PortState { Free, Busy, NoAccess, Missing };

// One item of the port box: the port number it carries and that port's state.
// The window words the label.
struct PortItem {
    int number = 0;
    PortState state = PortState::Free;
    bool operator==(const PortItem&) const = default;
};
