#include "ui/PortHintText.h"

QString PortHintText::Of(const PortDetail& detail) {
    switch (detail.state) {
        case PortState::Busy: return Busy(detail.holder);
        case PortState::NoAccess: return NoAccess(detail.accessGroup);
        case PortState::Free:
        case PortState::Missing: return {};
    }
    return {};
}

QString PortHintText::Busy(const std::optional<PortHolder>& holder) {
    if (!holder) return QStringLiteral("Порт занят другой программой");
    const QString pid = QStringLiteral("PID %1").arg(holder->pid);
    if (holder->program.empty()) return QStringLiteral("Порт занят другой программой (%1)").arg(pid);
    return QStringLiteral("Порт занят программой %1 (%2)").arg(QString::fromStdString(holder->program), pid);
}

QString PortHintText::NoAccess(const std::optional<std::string>& group) {
    if (!group) return QStringLiteral("Нет доступа к порту: открыть его может только администратор");
    return QStringLiteral("Нет доступа к порту: добавьте пользователя в группу ") + QString::fromStdString(*group);
}
