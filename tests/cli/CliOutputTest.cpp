// What each command prints and ends with on a small server folder: tables, JSON,
// the refusals in the window's words, usage errors and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "FileBytes.h"
#include "SmallServerFiles.h"
#include "TempDir.h"
#include "config/ModemConfig.h"

namespace {

// Модем 1 of the small server folder as JSON, two blanks an indent at `indent`.
std::string ModemOneJson(const std::string& indent) {
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"Name", "Модем 1"},        {"Port", "1"},          {"Baud", "115200"},         {"CmdInit", "AT&F^M"},
        {"CmdHangUp", "ATH^M"},     {"CmdLeasedLine", "AT&L1^M"}, {"CmdNoDialTone", "ATX1^M"},
        {"CmdDialPrefix", "ATDP"},  {"CmdCheckDialTone", "^M"},   {"CmdDialSufix", "ATA^M"},
        {"CmdAnswer", "ATDP1^M"},   {"ConnectTime", "60"},   {"LockDTE", "1"},           {"CheckDCD", "1"},
        {"HwFlowCtrl", "0"},        {"Line", "Dialup"},      {"Mode", "Server"},         {"RingCount", "1"},
        {"CheckLineTime", "0"}};
    // clang-format on
    std::string text = "{\n";
    // The index serves to leave the comma off the last entry: with 19 fields, i = 18 asks 19 < 19,
    // which is false, and a bare line break follows.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Values go in unescaped, which holds because none of them has a quote or backslash.
        // Numbers too are expected as JSON strings, such as "60".
        text += indent + "  \"" + fields[i].first + "\": \"" + fields[i].second + "\"" +
                (i + 1 < fields.size() ? ",\n" : "\n");
    }
    // The opening brace has no indent because the caller has already placed it. The list cases put
    // a bracket, a line break and two blanks in front and pass two blanks, so fields sit four
    // blanks deep; show_json passes none and gets two.
    return text + indent + "}";
}

// Ends the expected error text of rows with exit code 2, except import_not_json, whose err is not
// compared; codes 1 and 3 expect the message alone.
const std::string kHelpHint = "Справка: orvekconfig-cli --help\n";

// One command line with the exit code and the two output texts it must give. Rows fill the members
// by position, so a new member belongs at the end with a default, as input does.
struct OutputCase {
    // Becomes the gtest parameter name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    // The test passes {dir} on as written, with the temporary folder's path beside it, because
    // that path is not known when the table is built.
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
    // Every run gets this text, whatever its command. import_not_json leaves the member out and so
    // depends on the default being no valid JSON; the other import rows give their own text.
    std::string input = "not json";  // standard input, for import -
};

// gtest calls this overload to describe a parameter in failure output; without it the struct would
// be shown as raw bytes.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

// Exit codes are 0 for done or nothing to do, 1 for a refused value or a modem not found, 2 for a
// wrong command line or import text, and 3 for a folder that is no server folder. Rows with code 0
// expect an empty standard error, the others an empty standard output. Port=33 and ConnectTime=256
// lie one past their limits of 32 and 255. Keys are matched in either case but reported in one
// spelling: cmdinit comes out as CmdInit, and Baud with baud counts as one key given twice.
std::vector<OutputCase> Cases() {
    // clang-format off
    return {
        {"list_table", {"list", "--folder", "{dir}"}, 0,
         "Название модема  Порт  Скорость  Строка иницилизации\n"
         "Модем 1          1     115200    AT&F^M\n",
         ""},
        {"list_json", {"list", "--json", "--folder={dir}"}, 0, "[\n  " + ModemOneJson("  ") + "\n]\n", ""},
        {"export_is_list_json", {"--folder", "{dir}", "export"}, 0, "[\n  " + ModemOneJson("  ") + "\n]\n", ""},
        {"show_json", {"show", "Модем 1", "--json", "--folder", "{dir}"}, 0, ModemOneJson("") + "\n", ""},
        {"show_table", {"show", "Модем 1", "--folder", "{dir}"}, 0,
         "Ключ              Поле                                 Значение\n"
         "Name              Название модема                      Модем 1\n"
         "Port              Порт                                 1\n"
         "Baud              Скорость                             115200\n"
         "CmdInit           Строка иницилизации                  AT&F^M\n"
         "CmdHangUp         Отключение от линии                  ATH^M\n"
         "CmdLeasedLine     Режим выделенной линии               AT&L1^M\n"
         "CmdNoDialTone     Ожидание гудка перед набором номера  ATX1^M\n"
         "CmdDialPrefix     Префикс                              ATDP\n"
         "CmdCheckDialTone  Суффикс                              ^M\n"
         "CmdDialSufix      Ответ на вызов                       ATA^M\n"
         "CmdAnswer         Проверка гудка                       ATDP1^M\n"
         "ConnectTime       Время установки соединения           60\n"
         "LockDTE           Фиксированная скорость               1\n"
         "CheckDCD          Контроль несущей (DCD)               1\n"
         "HwFlowCtrl        Контроль передачи                    0\n"
         "Line              Тип линии                            Dialup\n"
         "Mode              Режим работы линии                   Server\n"
         "RingCount         Число звонков до снятия трубки       1\n"
         "CheckLineTime     Время проверки гудка                 0\n",
         ""},
        // An unbound section is not in the list, as in the window.
        {"show_unbound", {"show", "Старый", "--folder", "{dir}"}, 1, "", "Модема \"Старый\" нет в списке\n"},
        {"check_clean", {"check", "--folder", "{dir}"}, 0, "Проблем не найдено\n", ""},
        {"check_clean_json", {"check", "--json", "--folder", "{dir}"}, 0, "{\n  \"problems\": []\n}\n", ""},
        {"set_changes", {"set", "Модем 1", "cmdinit=ATZ^M", "RingCount=3", "--folder", "{dir}"}, 0,
         "Модем \"Модем 1\": CmdInit \"AT&F^M\" → \"ATZ^M\"\n"
         "Модем \"Модем 1\": RingCount \"1\" → \"3\"\n"
         "Сохранено: 1 модем\n",
         ""},
        {"set_changes_json", {"set", "Модем 1", "Mode=client", "--json", "--folder", "{dir}"}, 0,
         "{\n  \"changed\": true,\n  \"saved\": true,\n  \"modems\": [\n    {\n      \"Name\": \"Модем 1\",\n"
         "      \"added\": false,\n      \"changes\": [\n        {\n          \"key\": \"Mode\",\n"
         "          \"old\": \"Server\",\n          \"new\": \"Client\"\n        }\n      ]\n    }\n  ]\n}\n",
         ""},
        {"set_unchanged", {"set", "Модем 1", "CmdInit=AT&F^M", "Baud=115200", "--folder", "{dir}"}, 0,
         "Без изменений: всё уже так, как задано; файлы не тронуты\n", ""},
        {"set_unchanged_json", {"set", "Модем 1", "CmdInit=AT&F^M", "--json", "--folder", "{dir}"}, 0,
         "{\n  \"changed\": false,\n  \"saved\": false,\n  \"modems\": []\n}\n", ""},
        {"set_port_out_of_range", {"set", "Модем 1", "Port=33", "--folder", "{dir}"}, 1, "",
         "Поле «Порт» модема \"Модем 1\" нельзя сохранить: «33» — не номер порта от 1 до 32\n"},
        {"set_time_out_of_range", {"set", "Модем 1", "ConnectTime=256", "--folder", "{dir}"}, 1, "",
         "Поле «Время установки соединения» модема \"Модем 1\" нельзя сохранить: «256» — не целое число от 0 до 255\n"},
        {"set_speed_not_offered", {"set", "Модем 1", "Baud=14400", "--folder", "{dir}"}, 1, "",
         "Поле «Скорость» модема \"Модем 1\" нельзя сохранить: «14400» — не одно из значений 115200, 76800, 57600, "
         "38400, 19200, 9600, 4800, 2400, 1200, 300\n"},
        {"set_code_page", {"set", "Модем 1", "CmdInit=AT日", "--folder", "{dir}"}, 1, "",
         "Поле «Строка иницилизации» модема \"Модем 1\" нельзя сохранить: символа «日» нет в кодировке Windows-1251\n"},
        {"set_blank_name", {"set", "Модем 1", "Name=Модем 2 ", "--folder", "{dir}"}, 1, "",
         "Название модема \"Модем 2 \" нельзя сохранить: пробелы и табуляции в начале и в конце при чтении "
         "отбрасываются\n"},
        {"set_missing_modem", {"set", "Модем 9", "CmdInit=ATZ", "--folder", "{dir}"}, 1, "",
         "Модема \"Модем 9\" нет в списке\n"},
        {"set_unknown_key", {"set", "Модем 1", "Speed=9600", "--folder", "{dir}"}, 2, "",
         "Неизвестный ключ Speed\n" + kHelpHint},
        {"set_key_twice", {"set", "Модем 1", "Baud=9600", "baud=300", "--folder", "{dir}"}, 2, "",
         "Ключ Baud указан дважды\n" + kHelpHint},
        {"set_no_values", {"set", "Модем 1", "--folder", "{dir}"}, 2, "",
         "Использование: orvekconfig-cli set ИМЯ КЛЮЧ=ЗНАЧЕНИЕ…\n" + kHelpHint},
        {"add_next_free_port", {"add", "Модем 2", "--folder", "{dir}"}, 0,
         "Добавлен модем \"Модем 2\" на порт Com2\nСохранено: 2 модема\n", ""},
        {"add_twin_in_other_case", {"add", "МОДЕМ 1", "Port=2", "--folder", "{dir}"}, 1, "",
         "Название модема \"МОДЕМ 1\" нельзя сохранить: в файле модемов уже есть раздел «Модем 1», а названия, "
         "которые различаются только регистром букв, — это один раздел\n"},
        {"add_same_name", {"add", "Модем 1", "Port=2", "--folder", "{dir}"}, 1, "",
         "Название модема \"Модем 1\" нельзя сохранить: в списке два модема с этим названием (1-й и 2-й), а в файле "
         "модемов у них был бы один раздел\n"},
        {"add_over_unbound_section", {"add", "старый", "--folder", "{dir}"}, 1, "",
         "Модем \"старый\" нельзя добавить: в файле модемов уже есть раздел с этим названием, и сохранение записало "
         "бы новый модем поверх него\n"},
        {"add_shared_port", {"add", "Модем 2", "Port=1", "--folder", "{dir}"}, 1, "",
         "Модемы \"Модем 1\" и \"Модем 2\" используют один порт Com1: после сохранения канал Com1 будет назначен "
         "модему \"Модем 2\".\nНастройки не сохранены: чтобы сохранить всё равно, укажите --allow-shared-port\n"},
        {"add_name_as_key", {"add", "Модем 2", "Name=Модем 3", "--folder", "{dir}"}, 2, "",
         "Название нового модема задаётся первым операндом, не ключом Name\n" + kHelpHint},
        {"import_not_json", {"import", "-", "--folder", "{dir}"}, 2, "", ""},  // err checked by prefix below
        {"import_dry_run", {"import", "-", "--dry-run", "--folder", "{dir}"}, 0,
         "Модем \"Модем 1\": CmdInit \"AT&F^M\" → \"ATZ^M\"\n"
         "Добавлен модем \"Модем 2\" на порт Com2\n"
         "Пробный прогон (--dry-run): ничего не записано\n",
         "", R"([{"Name": "Модем 1", "CmdInit": "ATZ^M"}, {"Name": "Модем 2"}])"},
        {"import_unknown_key", {"import", "-", "--folder", "{dir}"}, 2, "",
         "Файл импорта, модем 1: неизвестный ключ Speed\n" + kHelpHint, R"([{"Name": "Модем 1", "Speed": "9600"}])"},
        {"import_without_name", {"import", "-", "--folder", "{dir}"}, 2, "",
         "Файл импорта, модем 2: нет ключа \"Name\"\n" + kHelpHint, R"([{"Name": "Модем 1"}, {"Port": "2"}])"},
        {"not_a_server_folder", {"list", "--folder", "{dir}/nowhere"}, 3, "",
         "Данная папка не является папкой программы OrvekWin 2000\n"},
        {"no_command", {"--folder", "{dir}"}, 2, "", "Не указана команда\n" + kHelpHint},
        {"unknown_command", {"lsit"}, 2, "", "Неизвестная команда lsit\n" + kHelpHint},
        {"unknown_option", {"list", "--quiet"}, 2, "", "Неизвестный параметр --quiet\n" + kHelpHint},
        {"option_of_another_command", {"list", "--dry-run", "--folder", "{dir}"}, 2, "",
         "Параметр --dry-run не относится к команде list\n" + kHelpHint},
        {"folder_without_value", {"list", "--folder"}, 2, "", "У параметра --folder нет значения\n" + kHelpHint},
        {"version", {"--version"}, 0, "orvekconfig-cli " ORVEK_TEST_VERSION "\n", ""},
    };
    // clang-format on
}

class CliOutput : public testing::TestWithParam<OutputCase> {};

// Runs one row on a folder of its own, so rows that save, such as set_changes, cannot affect later
// ones and the order of the table does not matter. The checks are EXPECT, not ASSERT, so a wrong
// exit code still lets both texts be compared.
TEST_P(CliOutput, PrintsAndEndsAsDocumented) {
    const OutputCase& c = GetParam();
    TempDir dir;
    // Must come before the run: rows count on Модем 1 being there on port 1 and on an unbound
    // section Старый.
    small_server::WriteTo(dir.path());
    const CliResult result = RunCliIn(dir.path(), c.args, c.input);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.out, c.out);
    // Only the start of the message is fixed for this row; what follows it is left open. The name
    // is made a std::string because == on two char pointers would compare addresses.
    if (std::string(c.name) == "import_not_json") {
        EXPECT_TRUE(result.err.starts_with("Файл импорта, разбор JSON: ")) << result.err;
    } else {
        EXPECT_EQ(result.err, c.err);
    }
}

// The last argument names each test by its row, as in
// Commands/CliOutput.PrintsAndEndsAsDocumented/list_table; without it gtest would number them from
// 0.
INSTANTIATE_TEST_SUITE_P(Commands, CliOutput, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// Добавить's limit: no more than the 32 ports the window offers, with its warning;
// a folder that loads more keeps them all.
TEST(CliAdd, StopsAtThirtyTwoModems) {
    TempDir dir;
    std::string modems;
    std::string channels;
    // Takes all 32 ports: n = 17, for instance, gives section M17 with Port=17, and channel Com17
    // naming M17.
    for (int n = 1; n <= 32; ++n) {
        modems += "[M" + std::to_string(n) + "]\nPort=" + std::to_string(n) + "\n";
        channels += "[Channels\\Com" + std::to_string(n) + "]\nModem=M" + std::to_string(n) + "\n";
    }
    WriteBytes(dir / kModemFileName, small_server::ServerBytes(modems));
    WriteBytes(dir / kChannelFileName, small_server::ServerBytes(channels));
    const CliResult full = RunCliIn(dir.path(), {"add", "M33", "--folder", "{dir}"});
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.err, "Извините, но вы имеете только 32 COM-порта\n");
    // The refused add must not have rewritten the modem file; the second half builds on it as it
    // stands and replaces only the channel file.
    EXPECT_EQ(ReadBytes(dir / kModemFileName).value(), small_server::ServerBytes(modems));

    // With one modem fewer the next free port is the one M17 left.
    WriteBytes(dir / kChannelFileName,
               small_server::ServerBytes(channels.replace(channels.find("Modem=M17"), 9, "Modem=")));
    // The nine characters replaced are Modem=M17, which leaves Com17 with no modem. M17 keeps its
    // section in the modem file but drops out of the list, so 31 are left, and the one added makes
    // 32.
    const CliResult added = RunCliIn(dir.path(), {"add", "M33", "--folder", "{dir}"});
    EXPECT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(added.out, "Добавлен модем \"M33\" на порт Com17\nСохранено: 32 модема\n");
}

// Every command's help is Russian and shows an example; the whole help names them all.
TEST(CliHelp, EveryCommandHasAnExample) {
    // Nothing is written into this folder, so help has to work where there are no server files.
    TempDir dir;
    const CliResult all = RunCliIn(dir.path(), {"--help"});
    EXPECT_EQ(all.code, 0);
    // Kept by hand: a new command is tested here only once it is added to this list.
    for (const char* command : {"list", "show", "set", "add", "check", "export", "import", "check-modem"}) {
        const CliResult one = RunCliIn(dir.path(), {command, "--help"});
        EXPECT_EQ(one.code, 0) << command;
        EXPECT_NE(one.out.find("Пример: orvekconfig-cli " + std::string(command)), std::string::npos) << one.out;
        // The command's whole help text must stand in the full help character for character, line
        // breaks included, so the two cannot drift apart.
        EXPECT_NE(all.out.find(one.out), std::string::npos) << command << " is not in the whole help";
    }
}

}  // namespace
