// Every control carries the name a screen reader announces: its label's text
// without the colon, a button's caption without the accelerator mark.
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "config/FieldCaptions.h"
#include "config/ModemEntry.h"
#include "config/SaveRefusal.h"
#include "tst_cnfOrvekHarness.h"
#include "ui/About.h"
#include "ui/AccessibleNames.h"
#include "ui/ModemCheckDialog.h"
#include "ui/Path.h"
#include "ui/SpinEdit.h"

using namespace harness;

namespace {

// Asks Qt's accessibility layer, where a screen reader gets its text, and not the accessibleName
// property, so a name that Qt derives by itself, as from a button's caption, counts too. The
// placeholder for a widget without an interface tells that case apart from an empty name in a
// failure message.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// Whatever the user can reach or read as a control: fields, boxes, buttons,
// lists, groups. Labels are the names, not named controls.
bool IsControl(const QWidget* widget) {
    // qobject_cast accepts subclasses too, so QAbstractButton covers push buttons, check boxes and
    // radio buttons, and QAbstractItemView covers lists, trees and tables.
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QGroupBox*>(widget) || qobject_cast<const SpinEdit*>(widget);
}

// The open lists of the drop-downs are popups of their own, named by the box.
bool IsPopupPart(const QWidget* widget) {
    // The walk starts at the widget itself and does not stop at its window, because parentWidget()
    // also leads from a popup to its owner. testFlag wants all the bits of Qt::Popup, so a plain
    // window, which has just the window bit, does not match.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->windowFlags().testFlag(Qt::Popup)) return true;
    }
    return false;
}

// Goes through all descendants, shown or hidden, and returns an entry of object name, slash and
// class name for each nameless control. Callers compare the result with an empty list, so a
// failure tells which control it was.
QStringList Unnamed(QWidget* window) {
    QStringList unnamed;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A group box without a caption is a plain frame.
        const auto* group = qobject_cast<const QGroupBox*>(widget);
        // A group box takes no focus unless it is checkable, so its caption decides here. Other
        // widgets with Qt::NoFocus are left out, since neither a key nor a click can bring the
        // focus to them.
        const bool reachable = widget->focusPolicy() != Qt::NoFocus || (group && !group->title().isEmpty());
        if (!IsControl(widget) || IsPopupPart(widget) || !reachable) continue;
        if (AccessibleName(widget).isEmpty())
            unnamed << widget->objectName() + QLatin1Char('/') + widget->metaObject()->className();
    }
    return unnamed;
}

}  // namespace

// Tests that need windows build them anew for each data row, so no row depends on what another one
// did. Object names link the rows to the widgets: renaming a control in a form means renaming it
// here.
class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this slot once before the first test, so the application is prepared before any
    // form exists.
    void initTestCase() { PrepareApplication(); }

    // clang-format off
    void mainWindowControlsAreNamedAfterTheirLabels_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        const QList<std::pair<const char*, const char*>> rows = {
            {"ListView1", "Модемы"},
            {"btnAdd", "Добавить"},
            {"btnDel", "Удалить"},
            {"btnPreterition", "По умолчанию"},
            {"btnSave", "Сохранить"},
            {"btnCheck", "Проверить"},
            {"btnExit", "Выход"},
            {"txtModem", "Название модема"},
            {"cmbPort", "Порт"},
            {"cmbSpede", "Скорость"},
            {"txtInicel", "Строка иницилизации"},
            {"LabeledEdit3", "Ответ на вызов"},
            {"txtCmdHangUp", "Отключение от линии"},
            {"LabeledEdit9", "Проверка гудка"},
            {"LabeledEdit10", "Режим выделенной линии"},
            {"spnTime", "Время установки соединения"},
            {"chbFix", "Фиксированная скорость"},
            {"LabeledEdit8", "Ожидание гудка перед набором номера"},
            {"CheckBox2", "Контроль несущей (DCD)"},
            {"RadioGroup1", "Контроль передачи"},
            {"RadioGroup1Hardware", "Аппаратный (CTC/RTS)"},
            {"RadioGroup1Software", "Программный (xOn/xOff)"},
            {"GroupBox1", "Строка набора номера"},
            {"LabeledEdit4", "Префикс"},
            {"LabeledEdit5", "Суффикс"},
            {"GroupBox2", "Настройки сервера"},
            {"ComboBox4", "Тип линии"},
            {"ComboBox3", "Режим работы линии"},
            {"SpinEdit1", "Число звонков до снятия трубки"},
            {"LabeledEdit1", "Время проверки гудка"},
        };
        // The object name doubles as the row name, so a failure tells the control. A const char*
        // streamed into a row is stored as a QString read from UTF-8, which suits both the QString
        // columns and the Cyrillic names.
        for (const auto& [control, name] : rows) QTest::newRow(control) << control << name;
    }
    // clang-format on
    void mainWindowControlsAreNamedAfterTheirLabels() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        FakePorts ports({Port::Free});
        ScratchFolder folder;
        TForm1 form(ports.places());
        auto* widget = Child<QWidget>(form, control.toLatin1().constData());
        QCOMPARE(AccessibleName(widget), name);
        // The field inside a spin edit or an editable box is what takes the focus.
        if (auto* spin = qobject_cast<SpinEdit*>(widget)) QCOMPARE(AccessibleName(spin->Edit()), name);
        // lineEdit() is null for a box that is not editable; such a box has no inner field to
        // check.
        if (auto* box = qobject_cast<QComboBox*>(widget); box && box->lineEdit()) {
            QCOMPARE(AccessibleName(box->lineEdit()), name);
        }
    }

    // A refusal names the field by the name of the control that edits it; the
    // command line, which has no controls, by the core's caption: they are one.
    // clang-format off
    void fieldCaptionsAreTheFormsNames_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("control");
        const QList<std::pair<int, const char*>> rows = {
            {kNameField, "txtModem"},        {fPort, "cmbPort"},          {fBaud, "cmbSpede"},
            {fCmdInit, "txtInicel"},         {fCmdHangUp, "txtCmdHangUp"}, {fCmdLeasedLine, "LabeledEdit10"},
            {fCmdNoDialTone, "LabeledEdit8"}, {fCmdDialPrefix, "LabeledEdit4"}, {fDialSuffix, "LabeledEdit5"},
            {fAnswerCommand, "LabeledEdit3"}, {fDialToneCheck, "LabeledEdit9"}, {fConnectTime, "spnTime"},
            {fLockDTE, "chbFix"},            {fCheckDCD, "CheckBox2"},    {fHwFlowCtrl, "RadioGroup1"},
            {fLine, "ComboBox4"},            {fMode, "ComboBox3"},        {fRingCount, "SpinEdit1"},
            {fCheckLineTime, "LabeledEdit1"},
        };
        for (const auto& [field, control] : rows) QTest::newRow(control) << field << control;
    }
    // clang-format on
    void fieldCaptionsAreTheFormsNames() {
        QFETCH(int, field);
        QFETCH(QString, control);
        FakePorts ports({Port::Free});
        ScratchFolder folder;
        TForm1 form(ports.places());
        // Reads the property set on the control, not the interface's text, so a name that Qt would
        // derive cannot pass here. The caption is converted with an explicit length, so it need
        // not end in a zero byte.
        QCOMPARE(Child<QWidget>(form, control.toLatin1().constData())->accessibleName(),
                 QString::fromUtf8(FieldCaption(field).data(), static_cast<qsizetype>(FieldCaption(field).size())));
    }

    // clang-format off
    void dialogControlsAreNamedToo_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("txtPath") << "txtPath" << "Путь к Orvek";
        QTest::newRow("cmdOk") << "cmdOk" << "Ok";
        QTest::newRow("cmdCancel") << "cmdCancel" << "Отмена";
        QTest::newRow("cmdBrose") << "cmdBrose" << "Обзор";
        QTest::newRow("OKBtn") << "OKBtn" << "Да";
        QTest::newRow("txtTranscript") << "txtTranscript" << "Обмен с модемом";
        QTest::newRow("btnClose") << "btnClose" << "Закрыть";
    }
    // clang-format on
    void dialogControlsAreNamedToo() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        TfrmPath path;
        TfrmAbout about;
        const TfrmModemCheck check(ModemCheckSettings{}, PortPlaces{});  // never shown, so it never runs
        // The dialogs are searched in turn and the first match wins, so an object name present in
        // two of them would be tested in the first alone. The QVERIFY below stops a name found in
        // none before the null pointer is used.
        QWidget* widget = path.findChild<QWidget*>(control);
        if (!widget) widget = about.findChild<QWidget*>(control);
        if (!widget) widget = check.findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(AccessibleName(widget), name);
    }

    // No control is left for a screen reader to announce as nothing.
    void noControlIsUnnamed() {
        FakePorts ports({Port::Free, Port::Busy});
        ScratchFolder folder;
        TForm1 form(ports.places());
        TfrmPath path;
        TfrmAbout about;
        TfrmModemCheck check(ModemCheckSettings{}, ports.places());
        QCOMPARE(Unnamed(&form), QStringList());
        QCOMPARE(Unnamed(&path), QStringList());
        QCOMPARE(Unnamed(&about), QStringList());
        QCOMPARE(Unnamed(&check), QStringList());
    }

    // clang-format off
    void captionsLoseTheirMarksAndColon_data() {
        // Trailing spaces must not hide the colon before them: "Префикс:  " gives "Префикс". A
        // doubled ampersand is how a caption writes a real one, so "R&&D:" gives "R&D", while a
        // single one is just the mark and goes. In "Порт: COM1" text follows the colon, so it
        // stays.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("accelerator") << "&Сохранить" << "Сохранить";
        QTest::newRow("colon and spaces") << "Префикс:  " << "Префикс";
        QTest::newRow("trailing space") << "Число звонков до снятия трубки " << "Число звонков до снятия трубки";
        QTest::newRow("a real ampersand") << "R&&D:" << "R&D";
        QTest::newRow("colon inside stays") << "Порт: COM1" << "Порт: COM1";
        QTest::newRow("no colon") << "Ожидание гудка" << "Ожидание гудка";
    }
    // clang-format on
    void captionsLoseTheirMarksAndColon() {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QCOMPARE(AccessibleNames::FromCaption(caption), name);
    }
};

// Generates a main() that creates the application object and runs the test slots. The .moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAccessibleNames)
#include "tst_AccessibleNames.moc"
