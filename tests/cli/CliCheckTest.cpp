// What `check` finds: each kind of problem on a folder that holds just that one,
// worded as the window words it where the window says it, and exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "FileBytes.h"
#include "SmallServerFiles.h"
#include "TempDir.h"
#include "cli/TextTable.h"
#include "config/ModemConfig.h"

namespace {

using small_server::ServerBytes;

struct CheckCase {
    const char* name;
    std::string modems;    // Modems.ini, UTF-8 text with LF
    std::string channels;  // OrvekS.ini
    std::vector<std::string> problems;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

std::vector<CheckCase> Cases() {
    const std::string twoChannels = "[Channels\\Com1]\nModem=A\n[Channels\\Com2]\nModem=B\n";
    // clang-format off
    return {
        {"clean", "[A]\nPort=1\n[B]\nPort=2\n", twoChannels, {}},
        {"names_in_other_case", "[A]\nPort=1\n[a]\nPort=2\n", "[Channels\\Com1]\nModem=A\n[Channels\\Com2]\nModem=a\n",
         {"Название модема \"a\" нельзя сохранить: в файле модемов уже есть раздел «A», а названия, которые "
          "различаются только регистром букв, — это один раздел",
          // both sections are read as one: a's port is A's
          "Модемы \"A\" и \"a\" используют один порт Com1: после сохранения канал Com1 будет назначен модему \"a\"."}},
        {"shared_port", "[A]\nPort=1\n[B]\nPort=1\n", twoChannels,
         {"Модемы \"A\" и \"B\" используют один порт Com1: после сохранения канал Com1 будет назначен модему \"B\"."}},
        {"numbers", "[A]\nPort=1\nConnectTime=300\nHwFlowCtrl=x\nBaud=14400\n[B]\nPort=40\n",
         "[Channels\\Com1]\nModem=A\nRingCount=abc\nMode=Both\n[Channels\\Com2]\nModem=B\nCheckLineTime=$10\n",
         {"Поле «Скорость» модема \"A\": «14400» — не одно из значений 115200, 76800, 57600, 38400, 19200, 9600, "
          "4800, 2400, 1200, 300",
          "Поле «Время установки соединения» модема \"A\": «300» — не целое число от 0 до 255",
          "Поле «Контроль передачи» модема \"A\": «x» — не 0 и не 1",
          "Поле «Режим работы линии» модема \"A\": «Both» — не одно из значений Server, Client, Dual",
          "Поле «Число звонков до снятия трубки» модема \"A\": «abc» — не целое число от 0 до 999",
          "Поле «Порт» модема \"B\": «40» — не номер порта от 1 до 32"}},
        {"channel_without_modem", "[A]\nPort=1\n", "[Channels\\Com1]\nModem=A\n[Channels\\Com3]\nModem=Пропавший\n",
         {"Канал «Channels\\Com3» называет модем \"Пропавший\", которого нет в файле модемов"}},
    };
    // clang-format on
}

class CliCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(CliCheck, SaysEachProblemOnce) {
    const CheckCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir / kModemFileName, ServerBytes(c.modems));
    WriteBytes(dir / kChannelFileName, ServerBytes(c.channels));
    const CliResult result = RunCliIn(dir.path(), {"check", "--folder", "{dir}"});
    std::string expected;
    for (const std::string& problem : c.problems) expected += problem + "\n";
    EXPECT_EQ(result.out, c.problems.empty() ? "Проблем не найдено\n" : expected);
    EXPECT_EQ(result.code, c.problems.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Folders, CliCheck, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// A file saved in UTF-8 by an editor loads (as Windows-1251 text) but is not what the
// server reads; ASCII-only files and real Windows-1251 Cyrillic are no problem.
TEST(CliCheckEncoding, FindsAFileInUtf8) {
    TempDir dir;
    small_server::WriteTo(dir.path());
    EXPECT_EQ(RunCliIn(dir.path(), {"check", "--folder", "{dir}"}).code, 0);
    WriteBytes(dir / kChannelFileName, "[Channels\\Com1]\r\nModem=\xD0\x9C\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBC 1\r\n");
    const CliResult result = RunCliIn(dir.path(), {"check", "--folder", "{dir}"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.out.find("Файл OrvekS.ini записан, по-видимому, в UTF-8"), std::string::npos) << result.out;
}

TEST(DisplayWidth, CountsColumnsNotBytes) {
    EXPECT_EQ(DisplayWidth("Modem"), 5u);
    EXPECT_EQ(DisplayWidth("Модем"), 5u);
    EXPECT_EQ(DisplayWidth("日本"), 4u);
    EXPECT_EQ(DisplayWidth("е\xCC\x81"), 1u);  // е with a combining acute accent
}

}  // namespace
