#pragma once
// What the main-window tests share: fake serial ports behind the probe's seam, a
// scratch server folder that is also the current directory, and a driver that
// answers modal boxes from inside their own loops.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "NamedChild.h"
#include "config/ModemEntry.h"
#include "ini/Cp1251.h"
#include "port/Port.h"
#include "ui/AppSetup.h"
#include "ui/FolderMemory.h"
#include "ui/cnfOrvek.h"

namespace harness {

// What each of the ports COM1, COM2, ... looks like to the probe; ports past the
// list are absent.
enum class Port { Absent, Free, Busy };

// Stand-in devices for the window's ports, which it finds through places(). On POSIX pseudo-terminals stand in for
// free ports, and a busy one is held with flock by a second descriptor, as another
// program holding the device would. On Windows a free port is a file the probe may
// open alone and a busy one a folder, whose open Windows refuses with
// ERROR_ACCESS_DENIED as it refuses a port another program holds (Wine hands out a
// second handle onto a held port, so a real one cannot stand in).
class FakePorts {
public:
    explicit FakePorts(const std::vector<Port>& ports) {
        if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
#ifndef _WIN32
        const std::filesystem::path locks = dir_.filePath(QStringLiteral("locks")).toStdString();
        std::filesystem::create_directory(locks);
        places_.uucpLockDirs = {locks};
#endif
        for (const Port port : ports) devices_.push_back(port == Port::Absent ? Missing() : Device(port));
        places_.comDevice = [devices = devices_, missing = Missing()](int n) {
            return n >= 1 && static_cast<std::size_t>(n) <= devices.size() ? devices[n - 1] : missing;
        };
    }
    ~FakePorts() {
#ifndef _WIN32
        for (int fd : descriptors_) close(fd);
#endif
    }

    // Where a window made with these ports looks for them.
    const PortPlaces& places() const { return places_; }
    FakePorts(const FakePorts&) = delete;
    FakePorts& operator=(const FakePorts&) = delete;

private:
    std::filesystem::path Missing() const { return Path(QStringLiteral("no-such-tty")); }
    std::filesystem::path Path(const QString& name) const {
        return std::filesystem::path(dir_.filePath(name).toStdU16String());
    }

#ifndef _WIN32
    std::filesystem::path Device(Port port) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pty");
        descriptors_.push_back(master);
        const std::filesystem::path slave = ptsname(master);
        if (port == Port::Busy) {
            const int holder = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (holder < 0 || flock(holder, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("cannot hold pty");
            descriptors_.push_back(holder);
        }
        return slave;
    }
    std::vector<int> descriptors_;
#else
    std::filesystem::path Device(Port port) {
        // Not "COMn": Windows takes that name in any folder for the serial device itself.
        const std::filesystem::path device = Path(QStringLiteral("port%1").arg(devices_.size() + 1));
        if (port == Port::Busy) {
            std::filesystem::create_directory(device);
        } else {
            QFile file(QString::fromStdU16String(device.u16string()));
            if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot make a stand-in port");
        }
        return device;
    }
#endif

    QTemporaryDir dir_;
    std::vector<std::filesystem::path> devices_;
    PortPlaces places_;
};

// INI text as the server keeps it: Windows-1251 with CRLF line ends.
inline QByteArray ServerText(const QString& text) {
    QString crlf = text;
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    const std::optional<std::string> bytes = cp1251::Encode(crlf.toStdString());
    if (!bytes) throw std::runtime_error("text without a Windows-1251 form");
    return QByteArray::fromStdString(*bytes);
}

inline QByteArray ReadBytes(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return in.readAll();
}

// A scratch server folder that is the current directory while it lives, so the
// window takes it at start-up without asking.
class ScratchFolder {
public:
    ScratchFolder() : previous_(QDir::currentPath()) {
        if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
        FolderMemory::Forget();  // each test starts as a first run
        QDir::setCurrent(dir_.path());
    }
    ~ScratchFolder() { QDir::setCurrent(previous_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }

    void CopyFixture(const QString& fixture) {
        const QDir source(QStringLiteral(ORVEK_UI_FIXTURES "/") + fixture);
        for (const QString& name : source.entryList(QDir::Files)) {
            QFile::remove(File(name));
            if (!QFile::copy(source.filePath(name), File(name))) throw std::runtime_error("fixture copy failed");
            QFile(File(name)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    void Write(const QString& name, const QString& text) {
        QFile out(File(name));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write");
        out.write(ServerText(text));
    }
    QByteArray Read(const QString& name) const { return ReadBytes(File(name)); }

private:
    QString previous_;
    QTemporaryDir dir_;
};

// One modem, bound by the channel of its port.
inline void WriteOneModem(ScratchFolder& folder) {
    folder.Write("Modems.ini", "[Один]\nPort=1\nCmdInit=ATZ^M\n");
    folder.Write("OrvekS.ini", "[Channels\\Com1]\nModem=Один\n");
}

// A modem that no channel names, so the list stays empty.
inline void WriteUnboundModem(ScratchFolder& folder) {
    folder.Write("Modems.ini", "[Никем не назван]\nPort=1\n");
    folder.Write("OrvekS.ini", "[Channels\\Com1]\nModem=Другой\n");
}

inline QByteArray FixtureBytes(const QString& fixture, const QString& name) {
    return ReadBytes(QStringLiteral(ORVEK_UI_FIXTURES "/") + fixture + QLatin1Char('/') + name);
}

// Answers every modal window that comes up, from a timer that runs inside the
// window's own loop, and remembers what each message box said.
class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalDriver(Action action) : action_(std::move(action)) {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &ModalDriver::Poll);
        timer_.start();
    }

    int seen() const { return static_cast<int>(titles.size()); }

    QStringList titles;
    QStringList windowSystemTitles;  // what the shown window handed the window system
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    QList<int> buttonCounts;

    static void Accept(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->defaultButton() ? box->defaultButton()->click() : box->buttons().front()->click();
        } else {
            modal->close();
        }
    }
    static void Escape(QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == handled_ || !modal->isVisible()) return;
        handled_ = modal;
        Record(modal);
        action_(modal);
    }
    void Record(QWidget* modal) {
        titles << modal->windowTitle();
        windowSystemTitles << (modal->windowHandle() ? modal->windowHandle()->title() : QString());
        const auto* box = qobject_cast<QMessageBox*>(modal);
        texts << (box ? box->text() : QString());
        icons << (box ? box->icon() : QMessageBox::NoIcon);
        buttonCounts << (box ? static_cast<int>(box->buttons().size()) : 0);
    }

    Action action_;
    QTimer timer_;
    QPointer<QWidget> handled_;
};

// The user's own settings of a test program: apart from the program's and from
// every other test program's (they run side by side), blank at the start.
inline void SeparateUserSettings() {
    QCoreApplication::setOrganizationName(QStringLiteral("OrvekConfig tests"));
    QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).baseName());
#ifndef _WIN32
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
#endif
    FolderMemory::Forget();
}

inline void PrepareApplication() {
    SetUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    SeparateUserSettings();
    // Closing the window under test must not end the test program.
    QApplication::setQuitOnLastWindowClosed(false);
}

inline bool ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Ports as the tests' machine has them: Com1 free, Com2 busy, Com3 free.
inline const std::vector<Port> kThreePorts = {Port::Free, Port::Busy, Port::Free};

// The window shown on a copy of the fixture folder "three".
inline std::unique_ptr<TForm1> OpenThree(ScratchFolder& folder, const FakePorts& ports) {
    folder.CopyFixture(QStringLiteral("three"));
    auto form = std::make_unique<TForm1>(ports.places());
    if (!ShowActive(form.get())) throw std::runtime_error("window not shown");
    return form;
}

// Everything of the editing form, the labels and the group captions included, and
// the commands that need an entry: what the enabling timer switches off
// while no entry is selected.
inline const QStringList kNeedAnEntry = {"txtModemLabel",
                                         "txtModem",
                                         "Label3",
                                         "cmbPort",
                                         "Label1",
                                         "cmbSpede",
                                         "txtInicelLabel",
                                         "txtInicel",
                                         "LabeledEdit3Label",
                                         "LabeledEdit3",
                                         "txtCmdHangUpLabel",
                                         "txtCmdHangUp",
                                         "LabeledEdit9Label",
                                         "LabeledEdit9",
                                         "LabeledEdit10Label",
                                         "LabeledEdit10",
                                         "Label8",
                                         "spnTime",
                                         "chbFix",
                                         "LabeledEdit8Label",
                                         "LabeledEdit8",
                                         "CheckBox2",
                                         "RadioGroup1",
                                         "RadioGroup1Hardware",
                                         "RadioGroup1Software",
                                         "GroupBox1",
                                         "LabeledEdit4Label",
                                         "LabeledEdit4",
                                         "LabeledEdit5Label",
                                         "LabeledEdit5",
                                         "GroupBox2",
                                         "Label5",
                                         "ComboBox4",
                                         "Label4",
                                         "ComboBox3",
                                         "Label6",
                                         "SpinEdit1",
                                         "Label7",
                                         "LabeledEdit1",
                                         "btnDel",
                                         "btnPreterition",
                                         "btnSave",
                                         "btnCheck"};

// Named so that a control that is never switched off is seen to stay on.
inline const QStringList kAlwaysOn = {"Label2", "ListView1", "btnAdd", "btnExit", "Panel1", "Bevel1", "Bevel2"};

inline QString Field(const TForm1& form, int pos, int field) {
    return QString::fromStdString(form.Modems().Field(pos, field));
}

inline QString Name(const TForm1& form, int pos) { return QString::fromStdString(form.Modems().Name(pos)); }

inline std::vector<ModemEntry> Entries(const TForm1& form) {
    return std::vector<ModemEntry>(form.Modems().begin(), form.Modems().end());
}

// Selects the entry as a user does, with a click on its row.
inline void ClickRow(const TForm1& form, int row) {
    auto* list = Child<QTreeWidget>(form, "ListView1");
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

inline int RowSelectedInList(const TForm1& form) {
    auto* list = Child<QTreeWidget>(form, "ListView1");
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.size() == 1 ? list->indexOfTopLevelItem(selected.front()) : -1;
}

inline QStringList ListNames(const TForm1& form) {
    auto* list = Child<QTreeWidget>(form, "ListView1");
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
    return names;
}

// Types text as a keyboard would, non-ASCII characters included (keyClicks only
// takes ASCII).
inline void Type(QWidget* widget, const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        const auto key = static_cast<Qt::Key>(character.toUpper().toUcs4().front());
        QTest::sendKeyEvent(QTest::Press, widget, key, character, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, character, Qt::NoModifier);
    }
}

inline void TypeAtEnd(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->end(false);
    Type(edit, text);
}

inline void ReplaceText(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    Type(edit, text);
}

inline QString StatusText(const TForm1& form) { return form.statusBar()->currentMessage(); }

// What the status line's own place for the last save's result shows (nothing
// while it is hidden).
inline QString SaveResult(const TForm1& form) {
    const auto* label = form.statusBar()->findChild<QLabel*>(QStringLiteral("saveResult"));
    if (!label) throw std::runtime_error("no place for the save result");
    return label->isVisibleTo(form.statusBar()) ? label->text() : QString();
}

}  // namespace harness

Q_DECLARE_METATYPE(std::vector<harness::Port>)

// QCOMPARE shows a ModemEntry as its name and fields.
namespace QTest {
template <>
inline char* toString(const ModemEntry& entry) {
    QString text = QString::fromStdString(entry.name);
    for (const std::string& field : entry.fields) text += QLatin1Char('|') + QString::fromStdString(field);
    return qstrdup(text.toUtf8().constData());
}
}  // namespace QTest
