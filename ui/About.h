#pragma once
#include <memory>

#include <QDialog>
#include <QList>
#include <QString>
#include <QtGlobal>

class QLabel;

namespace Ui {
class TfrmAbout;
}

// The first four words of an executable's fixed version information. The file
// version a.b.c.d is a and b in the high and low halves of fileVersionMS, c and
// d in those of fileVersionLS.
struct VersionRecord {
    quint32 signature = 0;
    quint32 structVersion = 0;
    quint32 fileVersionMS = 0;
    quint32 fileVersionLS = 0;
};

// Fills record with the version recorded in the executable fileName, and leaves
// it untouched when there is none. Windows reads the file's version resource;
// elsewhere an executable carries no such resource, so the version compiled into
// this program stands for it.
void GetVersionInfo(const QString& fileName, VersionRecord& record);

// "Version: a.b.c Build d" for a file version held as two words.
QString VersionText(quint32 fileVersionMS, quint32 fileVersionLS);

// The About box: name, version, the systems it runs on, the maker's notice and
// the maker's two links.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

public slots:
    void Label7Click();
    void Label8Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    QList<QLabel*> TextLabels() const;
    void SizeLabelsToText();
    void KeepLinksClearOfCaptions();
    void FitBoxToLabels();

    std::unique_ptr<Ui::TfrmAbout> ui;
};
