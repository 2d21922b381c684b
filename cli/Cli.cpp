#include "cli/Cli.h"

#include <algorithm>
#include <exception>

#include "cli/CliError.h"
#include "cli/CommandTable.h"

#ifndef ORVEK_VERSION
#define ORVEK_VERSION "unknown"
#endif

namespace {

constexpr std::string_view kCommonOptions[] = {"--folder", "--json", "--help", "-h"};

void PrintCommandHelp(std::ostream& out, const Command& command) {
    out << "orvekconfig-cli " << command.usage << "\n\n" << command.details << "\n";
    if (!command.options.empty()) {
        out << "\nПараметры:";
        for (std::string_view option : command.options) out << " " << option;
        out << "\n";
    }
}

void PrintHelp(std::ostream& out) {
    out << "orvekconfig-cli — настройка модемов сервера OrvekWin 2000 из командной строки:\n"
           "те же файлы Modems.ini и OrvekS.ini и те же проверки, что у окна OrvekConfig.\n\n"
           "Использование: orvekconfig-cli КОМАНДА [ОПЕРАНДЫ] [ПАРАМЕТРЫ]\n\nКоманды:\n";
    for (const Command& command : Commands()) {
        out << "  " << command.usage << "\n      " << command.summary << "\n";
    }
    out << "\nОбщие параметры:\n"
           "  --folder ПАПКА  папка сервера (по умолчанию текущая); в ней должны быть оба файла\n"
           "  --json          вывод данных в JSON (UTF-8)\n"
           "  --help          справка; «orvekconfig-cli КОМАНДА --help» — о команде, с примером\n"
           "  --version       версия программы\n\n"
           "Коды выхода: 0 — сделано (или нечего менять), 1 — отказ или найдены проблемы\n"
           "(причина в stderr), 2 — ошибка в командной строке, 3 — не папка сервера или файл\n"
           "не читается.\n\n";
    for (const Command& command : Commands()) {
        PrintCommandHelp(out, command);
        out << "\n";
    }
}

[[noreturn]] void Unusable(const std::string& message) { throw CliError(Exit::Usage, message); }

void CheckFits(const Arguments& args, const Command& command) {
    for (const std::string& option : args.given) {
        const bool common = std::ranges::find(kCommonOptions, option) != std::end(kCommonOptions);
        if (!common && std::ranges::find(command.options, option) == command.options.end()) {
            Unusable("Параметр " + option + " не относится к команде " + std::string(command.name));
        }
    }
    const std::size_t count = args.operands.size();
    if (count < command.minOperands || count > command.maxOperands) {
        Unusable("Использование: orvekconfig-cli " + std::string(command.usage));
    }
}

Exit Run(const Arguments& args, std::istream& in, std::ostream& out, const PortPlaces& ports) {
    if (args.version) {
        out << "orvekconfig-cli " << ORVEK_VERSION << "\n";
        return Exit::Done;
    }
    if (args.command.empty()) {
        if (!args.help) Unusable("Не указана команда");
        PrintHelp(out);
        return Exit::Done;
    }
    const Command* command = FindCommand(args.command);
    if (!command) Unusable("Неизвестная команда " + args.command);
    if (args.help) {
        PrintCommandHelp(out, *command);
        return Exit::Done;
    }
    CheckFits(args, *command);
    CommandIo io{in, out, ports};
    return command->run(args, io);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           const PortPlaces& ports) {
    Exit code = Exit::Done;
    try {
        code = Run(Arguments::Parse(args), in, out, ports);
    } catch (const CliError& error) {
        err << error.what() << "\n";
        if (error.Code() == Exit::Usage) err << "Справка: orvekconfig-cli --help\n";
        code = error.Code();
    } catch (const std::exception& error) {
        err << error.what() << "\n";
        code = Exit::Refused;
    }
    out.flush();
    err.flush();
    return static_cast<int>(code);
}
