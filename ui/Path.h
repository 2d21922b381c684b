#pragma once
#include <QDialog>
#include <QString>

class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

// Asks for the server folder and lets only a folder through that holds both
// configuration files. Cancelling ends the program.
class TfrmPath : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPath(QWidget* parent = nullptr);
    ~TfrmPath() override;

    // The dialog that exists now, or nullptr: there is never more than one.
    static TfrmPath* openInstance();
    // Where the folder browser opens.
    static QString BrowseStartFolder();

    QGroupBox* GroupBox1 = nullptr;
    QPushButton* cmdOk = nullptr;
    QLineEdit* txtPath = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdBrose = nullptr;
    bool PathOk = false;

public slots:
    void cmdOkClick();
    void cmdCancelClick();
    void cmdBroseClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Runs the folder dialog modally and returns the accepted folder text (as the
// check normalised it), or an empty text when there is none: cancelled,
// closed, or another folder dialog is open already. The field starts with
// `suggestion` (the folder the user worked on last), so Ok takes it at once.
QString AskServerFolder(QWidget* asker, const QString& suggestion = QString());
