#include "config/FieldCaptions.h"

#include <array>

#include "config/ModemEntry.h"
#include "config/SaveRefusal.h"

namespace {

// In field order. The form's own spelling, misprint included: the user looks for
// the field by what it reads.
// clang-format off
constexpr std::array<std::string_view, kModemFieldCount> kCaptions = {
    "Порт",
    "Скорость",
    "Строка иницилизации",
    "Отключение от линии",
    "Режим выделенной линии",
    "Ожидание гудка перед набором номера",
    "Префикс",
    "Суффикс",
    "Ответ на вызов",
    "Проверка гудка",
    "Время установки соединения",
    "Фиксированная скорость",
    "Контроль несущей (DCD)",
    "Контроль передачи",
    "Тип линии",
    "Режим работы линии",
    "Число звонков до снятия трубки",
    "Время проверки гудка"};
// clang-format on

}  // namespace

std::string_view FieldCaption(int field) {
    if (field == kNameField) return "Название модема";
    return kCaptions.at(static_cast<std::size_t>(field));
}
