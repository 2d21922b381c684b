#include "cli/CommandTable.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

}  // namespace

const std::vector<Command>& Commands() {
    // clang-format off
    static const std::vector<Command> commands = {
        {"list", "list", "модемы в том порядке, в каком их загружает окно",
         "Показывает модемы так, как их загружает окно: название, порт, скорость, строку\n"
         "инициализации. С --json — массив объектов со всеми полями.\n"
         "Пример: orvekconfig-cli list --folder /srv/orvek",
         {}, 0, 0, &RunList},
        {"show", "show ИМЯ", "все поля одного модема",
         "Показывает все поля модема: ключ INI, подпись поля в окне, значение.\n"
         "Пример: orvekconfig-cli show \"Модем кассы\" --json",
         {}, 1, 1, &RunShow},
        {"set", "set ИМЯ КЛЮЧ=ЗНАЧЕНИЕ…", "изменить поля модема и сохранить",
         "Меняет поля модема и сохраняет оба файла со всеми проверками сохранения окна.\n"
         "Ключи — ключи INI (CmdInit, Baud, Line, …) и Name. Если всё уже так, как задано,\n"
         "файлы не трогаются (с --json: {\"changed\": false, …}). Отказ, если папку держит\n"
         "окно (--ignore-lock: сохранить всё равно) или модемы делят порт\n"
         "(--allow-shared-port: сохранить всё равно).\n"
         "Пример: orvekconfig-cli set \"Модем кассы\" CmdInit=ATZ^M Baud=57600",
         {"--ignore-lock", "--allow-shared-port"}, 2, kAny, &RunSet},
        {"add", "add ИМЯ [КЛЮЧ=ЗНАЧЕНИЕ…]", "добавить модем с настройками по умолчанию",
         "Добавляет модем с настройками кнопки «Добавить» на заданный Port или на первый\n"
         "порт 1..32, которого нет у других модемов, и сохраняет. Не больше 32 модемов.\n"
         "Пример: orvekconfig-cli add \"Модем склада 2\" Port=4 CmdInit=ATZ^M",
         {"--ignore-lock", "--allow-shared-port"}, 1, kAny, &RunAdd},
        {"check", "check", "что отклонит сохранение и на чём споткнётся сервер",
         "Ищет то, что отклонит сохранение окна, и то, на чём споткнётся сервер: одинаковые\n"
         "названия, модемы на одном порту, каналы с модемом, которого нет в файле модемов,\n"
         "числа вне пределов окна, порты вне 1..32, файлы не в Windows-1251. По строке на\n"
         "проблему; код выхода 1, если они есть.\n"
         "Пример: orvekconfig-cli check --folder 'C:\\Orvek'",
         {}, 0, 0, &RunCheck},
        {"export", "export", "все модемы в JSON",
         "Печатает все модемы в JSON (как list --json), в порядке списка.\n"
         "Пример: orvekconfig-cli export > modems.json",
         {}, 0, 0, &RunExport},
        {"import", "import ФАЙЛ.json|-", "добавить или изменить модемы из JSON и сохранить",
         "Читает массив модемов в виде export (из файла или, если «-», со стандартного\n"
         "входа): модем с таким названием меняется, новый добавляется; затем сохраняет.\n"
         "В объекте обязателен Name, остальные ключи — по желанию. --dry-run показывает,\n"
         "что изменилось бы, ничего не записывая.\n"
         "Пример: orvekconfig-cli import modems.json --dry-run",
         {"--dry-run", "--ignore-lock", "--allow-shared-port"}, 1, 1, &RunImport},
        {"check-modem", "check-modem ИМЯ | check-modem --port N [--speed S]", "проверить, отвечает ли модем",
         "Открывает порт модема с его скоростью и управлением потоком и посылает по одной\n"
         "AT, строку инициализации, ATI и команду отключения; номер не набирается, на\n"
         "вызов не отвечает. Печатает обмен и вывод; код выхода 0, если на строку\n"
         "инициализации модем ответил OK. С --port — порт с настройками нового модема.\n"
         "Пример: orvekconfig-cli check-modem \"Модем кассы\"",
         {"--port", "--speed"}, 0, 1, &RunModemCheck},
    };
    // clang-format on
    return commands;
}

const Command* FindCommand(std::string_view name) {
    const std::vector<Command>& commands = Commands();
    const auto found = std::ranges::find(commands, name, &Command::name);
    return found == commands.end() ? nullptr : &*found;
}
