/*
 * Words a port's state for the user in Russian, saying less when the holder or group is unknown.
 */
#include "port/PortDetailWording.h"

std::string PortDetailWording::Of(const PortDetail& detail) {
    switch (detail.state) {
        case PortState::Busy: return Busy(detail.holder);
        case PortState::NoAccess: return NoAccess(detail.accessGroup);
        case PortState::Free:
        case PortState::Missing: return {};
    }
    // Reached only if state holds a value outside the enumeration.
    return {};
}

std::string PortDetailWording::Busy(const std::optional<PortHolder>& holder) {
    if (!holder) return "Порт занят другой программой";
    const std::string pid = "PID " + std::to_string(holder->pid);
    // With PID 812 and no program name, the text ends in "(PID 812)"; a known name goes before it.
    if (holder->program.empty()) return "Порт занят другой программой (" + pid + ")";
    return "Порт занят программой " + holder->program + " (" + pid + ")";
}

std::string PortDetailWording::NoAccess(const std::optional<std::string>& group) {
    if (!group) return "Нет доступа к порту: открыть его может только администратор";
    return "Нет доступа к порту: добавьте пользователя в группу " + *group;
}
