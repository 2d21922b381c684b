#pragma once
#include <memory>

#include <QDialog>
#include <QString>

class QKeyEvent;

namespace Ui {
class TfrmPath;
}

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

    // Set when a folder has passed the check.
    bool PathOk = false;
    // The folder text, as the check normalised it once it passed.
    QString FolderText() const;
    // Puts a folder into the field, as if typed (the folder worked on last).
    void SetFolderText(const QString& text);

public slots:
    void cmdOkClick();
    void cmdCancelClick();
    void cmdBroseClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmPath> ui;
};

// Runs the folder dialog modally and returns the accepted folder text (as the
// check normalised it), or an empty text when there is none: cancelled,
// closed, or another folder dialog is open already. The field starts with
// `suggestion` (the folder the user worked on last), so Ok takes it at once.
QString AskServerFolder(QWidget* asker, const QString& suggestion = QString());
