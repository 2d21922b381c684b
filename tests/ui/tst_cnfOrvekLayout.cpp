// The main window under the font the system really has: every text shown
// whole, nothing on a frame line or at the window's edge, the port box wide
// enough for each of its labels.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionComboBox>

#include "tst_cnfOrvekHarness.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace harness;

namespace {

constexpr int kEdgeMargin = 2;  // what a control keeps from the window's edge, at the least

QString Where(const QWidget* widget) {
    return widget->objectName() + QLatin1Char(' ') + QString::number(widget->x()) + QLatin1Char(',') +
           QString::number(widget->y());
}

// The controls placed by hand: those of the panel and of its groups.
QList<QWidget*> PlacedControls(const TForm1& form) {
    QList<QWidget*> controls;
    for (const char* parent : {"Panel1", "GroupBox1", "GroupBox2", "RadioGroup1"}) {
        controls += Child<QWidget>(form, parent)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }
    return controls;
}

int EditFieldWidth(const QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
}

}  // namespace

class TestCnfOrvekLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareApplication(); }

    void everyCaptionIsShownWhole() {
        FakePorts ports({Port::Free});
        ScratchFolder folder;
        TForm1 form(ports.places());
        QStringList clipped;
        for (QLabel* label : form.findChildren<QLabel*>()) {
            if (label->text().isEmpty() || label->isWindow()) continue;
            const QFontMetrics metrics = label->fontMetrics();
            // The design pads some captions with spaces; only the visible text counts.
            if (metrics.horizontalAdvance(label->text().trimmed()) > label->width() ||
                metrics.height() > label->height()) {
                clipped << Where(label);
            }
        }
        for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
            if (button->text().isEmpty()) continue;
            if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
                if (button->sizeHint().width() > button->width()) clipped << Where(button);
            } else if (button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) >=
                       button->width()) {
                clipped << Where(button);
            }
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }

    void noControlTouchesAFrameLine() {
        FakePorts ports({Port::Free});
        ScratchFolder folder;
        TForm1 form(ports.places());
        QStringList touching;
        for (QGroupBox* group : form.findChildren<QGroupBox*>()) {
            const QRect inside = group->contentsRect().adjusted(1, 1, -1, -1);
            for (QWidget* control : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!inside.contains(control->geometry())) touching << Where(control);
            }
        }
        QCOMPARE(touching, QStringList());
    }

    void everyControlStaysClearOfTheWindowEdge() {
        FakePorts ports({Port::Free});
        ScratchFolder folder;
        TForm1 form(ports.places());
        QWidget* client = form.centralWidget();
        const QRect inside = client->rect().adjusted(kEdgeMargin, 0, -kEdgeMargin, 0);
        QStringList outside;
        for (QWidget* control : PlacedControls(form)) {
            const QRect place(control->mapTo(client, QPoint(0, 0)), control->size());
            if (!inside.contains(place)) outside << Where(control);
        }
        QCOMPARE(outside, QStringList());
    }

    // The border is fixed: the window system is told one size as both the least
    // and the most (X11's size hints), and on Windows the frame has no sizing
    // border and no maximise box.
    void theWindowCannotBeResized() {
        FakePorts ports({Port::Free});
        ScratchFolder folder;
        folder.CopyFixture(QStringLiteral("three"));
        TForm1 form(ports.places());
        QVERIFY(ShowActive(&form));
        QCOMPARE(form.minimumSize(), form.size());
        QCOMPARE(form.maximumSize(), form.size());
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
#ifdef _WIN32
        if (QGuiApplication::platformName() != QLatin1String("windows")) QSKIP("no Windows frame on this platform");
        const auto style = GetWindowLongPtrW(reinterpret_cast<HWND>(form.winId()), GWL_STYLE);
        QVERIFY(!(style & WS_THICKFRAME));
        QVERIFY(!(style & WS_MAXIMIZEBOX));
        QVERIFY(style & WS_MINIMIZEBOX);
#endif
    }

    // Enter saves from anywhere, so the save button looks like the default one.
    void onlyTheSaveButtonLooksLikeTheDefault() {
        FakePorts ports({Port::Free});
        ScratchFolder folder;
        TForm1 form(ports.places());
        QStringList defaults;
        for (QPushButton* button : form.findChildren<QPushButton*>()) {
            if (button->isDefault()) defaults << button->objectName();
        }
        QCOMPARE(defaults, QStringList{"btnSave"});
    }

    void thePortBoxShowsItsWholeChoice_data() {
        QTest::addColumn<std::vector<Port>>("machine");
        QTest::newRow("free and busy") << std::vector<Port>{Port::Free, Port::Busy, Port::Free};
        QTest::newRow("no port 1") << std::vector<Port>{Port::Absent, Port::Free};
        QTest::newRow("busy ports up to 12")
            << std::vector<Port>{Port::Free, Port::Busy, Port::Busy, Port::Busy, Port::Busy, Port::Busy,
                                 Port::Busy, Port::Busy, Port::Busy, Port::Busy, Port::Busy, Port::Busy};
    }
    void thePortBoxShowsItsWholeChoice() {
        QFETCH(std::vector<Port>, machine);
        FakePorts ports(machine);
        ScratchFolder folder;
        TForm1 form(ports.places());
        auto* port = Child<QComboBox>(form, "cmbPort");
        auto* speed = Child<QComboBox>(form, "cmbSpede");
        for (QComboBox* box : {port, speed}) {
            for (int i = 0; i < box->count(); ++i) {
                QVERIFY2(box->fontMetrics().horizontalAdvance(box->itemText(i)) <= EditFieldWidth(box),
                         qPrintable(box->itemText(i)));
            }
        }
        QVERIFY(port->geometry().right() < speed->x());
        QVERIFY(Child<QLabel>(form, "Label3")->geometry().right() < Child<QLabel>(form, "Label1")->x());
        QCOMPARE(Child<QLabel>(form, "Label3")->x(), port->x());
        QCOMPARE(Child<QLabel>(form, "Label1")->x(), speed->x() + 2);
        QVERIFY(Child<QWidget>(form, "txtModem")->geometry().right() < port->x());
        // The open list is as wide as its longest item too.
        port->showPopup();
        QVERIFY(port->view()->width() >= port->view()->sizeHintForColumn(0));
        port->hidePopup();
    }
};

QTEST_MAIN(TestCnfOrvekLayout)
#include "tst_cnfOrvekLayout.moc"
