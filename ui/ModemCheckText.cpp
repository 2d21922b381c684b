/*
 * Puts the modem check's data into the Russian texts its dialog shows: the subject before the
 * start, a line for each piece of the exchange, the verdict at the end. Verdict builds its
 * sentences around StepName, and Line passes the bytes through Visible. No state is kept between
 * calls.
 */
#include "ui/ModemCheckText.h"

#include <QLocale>

#include "port/CaretCommands.h"
#include "ui/PortHintText.h"

namespace {

// Right-aligns the milliseconds so that the arrows line up in the dialog's fixed-width font: 42
// gets four spaces before it. A longer number is not cut, it widens its line.
constexpr int kTimeWidth = 6;
constexpr char kCaretBase = '@';  // ^@ is 0, ^M is 13
constexpr unsigned char kDelete = 0x7f;

// "3", "0,6": written as Russian writes numbers, whatever the system's locale.
QString Seconds(std::chrono::milliseconds timeout) {
    const double seconds = static_cast<double>(timeout.count()) / 1000.0;
    // At most three significant digits, without trailing zeros: 1250 ms gives "1,25", 3000 ms
    // gives "3".
    return QLocale(QLocale::Russian, QLocale::Russia).toString(seconds, 'g', 3);
}

}  // namespace

QString ModemCheckText::Line(const TranscriptLine& line) {
    const QString arrow = line.direction == TranscriptLine::Direction::Sent ? QStringLiteral("→") : QStringLiteral("←");
    return QStringLiteral("%1 мс  %2 %3")
        .arg(static_cast<qlonglong>(line.sinceStart.count()), kTimeWidth)
        .arg(arrow, Visible(line.text));
}

QString ModemCheckText::Subject(const ModemCheckSettings& settings) {
    return QStringLiteral("Com%1, %2 бит/с, %3").arg(settings.port).arg(settings.baud).arg(FlowName(settings.flow));
}

// Control bytes show in caret notation: a carriage return, 13, added to '@', 64, gives 77, "M", so
// it reads ^M. Bytes above 0x7f show as hex, 0xe0 as <e0>, with no guess at their encoding. A
// caret in the input stays as it is.
QString ModemCheckText::Visible(const std::string& bytes) {
    QString text;
    for (const char c : bytes) {
        // Where char is signed, 0xe0 would be -32 and pass for a control character in the test
        // below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            text += QLatin1Char('^');
            text += QLatin1Char(static_cast<char>(kCaretBase + byte));
        } else if (byte == kDelete) {
            text += QStringLiteral("^?");
        } else if (byte > kDelete) {
            text += QStringLiteral("<%1>").arg(byte, 2, 16, QLatin1Char('0'));
        } else {
            text += QLatin1Char(c);
        }
    }
    return text;
}

// The names stand in the accusative, since Verdict sets them after «на» or as the object of «не
// отправляет»; a new step needs that form too.
QString ModemCheckText::StepName(ModemCheckStep step) {
    switch (step) {
        case ModemCheckStep::Attention: return QStringLiteral("команду AT");
        case ModemCheckStep::Init: return QStringLiteral("строку инициализации");
        case ModemCheckStep::Identify: return QStringLiteral("команду ATI");
        case ModemCheckStep::HangUp: return QStringLiteral("команду отключения от линии");
    }
    return {};
}

QString ModemCheckText::FlowName(FlowControl flow) {
    switch (flow) {
        case FlowControl::Hardware: return QStringLiteral("аппаратный контроль передачи (CTS/RTS)");
        case FlowControl::Software: return QStringLiteral("программный контроль передачи (xOn/xOff)");
        case FlowControl::None: return QStringLiteral("без контроля передачи");
    }
    return {};
}

QString ModemCheckText::Verdict(const ModemCheckResult& result, const ModemCheckSettings& settings) {
    const QString step = StepName(result.step);
    const QString code = QString::fromStdString(result.resultCode);
    switch (result.verdict) {
        case ModemVerdict::AnsweredOk:
            // When the string holds no commands, the verdict says so instead of reporting an OK to
            // it.
            if (CaretCommands(settings.initString).empty()) {
                return QStringLiteral("Модем ответил OK на все команды проверки; строка инициализации пуста");
            }
            return QStringLiteral("Модем ответил OK на строку инициализации и на все команды проверки");
        case ModemVerdict::AnsweredError:
            if (result.step == ModemCheckStep::Init) {
                return QStringLiteral(
                           "Модем ответил %1 на строку инициализации: в ней есть команда, "
                           "которую модем не принимает")
                    .arg(code);
            }
            // Code and step go in by one arg call: chained calls would replace a "%2" inside the
            // code with the step.
            return QStringLiteral("Модем ответил %1 на %2").arg(code, step);
        case ModemVerdict::AnsweredOther: return QStringLiteral("Модем ответил %1 на %2").arg(code, step);
        case ModemVerdict::NoAnswer:
            return QStringLiteral(
                       "Модем не ответил на %1 за %2 с: неверный порт, скорость или кабель, "
                       "или модем не подключён")
                .arg(step, Seconds(settings.commandTimeout));
        case ModemVerdict::PortBusy:
        case ModemVerdict::PortNoAccess: return PortHintText::Of(result.port);
        case ModemVerdict::PortMissing: return QStringLiteral("Порта Com%1 нет на этом компьютере").arg(settings.port);
        case ModemVerdict::SpeedNotSupported:
            return QStringLiteral("Порт Com%1 не работает на скорости %2").arg(settings.port).arg(settings.baud);
        case ModemVerdict::WouldTakeLine:
            return QStringLiteral("Проверка не отправляет %1: в ней есть команда набора номера или ответа на вызов")
                .arg(step);
        case ModemVerdict::PortFailed:
            // The text can also be an exception's what(), which the dialog's RunGuarded reports
            // under this verdict.
            return QStringLiteral("Связь с портом прервалась: %1").arg(QString::fromStdString(result.systemError));
        case ModemVerdict::Cancelled: return QStringLiteral("Проверка отменена");
    }
    return {};
}
