#pragma once
#include <QString>
#include <QStringList>

// The sentences only the window says (the command line has no lock question, no
// status line and no boxes); what both front ends say is NoticeWording's.
class WindowWording {
public:
    // The status line, once, when the folder's lock could not be taken.
    static QString FolderNotLocked();
    // The status line while another editor holds the folder this window opened anyway.
    static QString FolderAlsoOpenElsewhere(const QString& folder);
    // What opening a held folder anyway costs, after NoticeWording::FolderHeld.
    static QString FolderHeldRisk();
    static QString OpenAnywayButton();
    static QString ChooseOtherFolderButton();
    // The status line, once, after a load that found `link` in the folder.
    static QString ForeignLink(const QString& link);
    // A failure that carries no message of its own.
    static QString UnknownError();
    // `name` as PlainMessageBox::QuotableName gives it.
    static QString DeleteQuestion(const QString& name);
    // The sentences of the ports shared (NoticeWording::SharedChannelSentence), and
    // the question.
    static QString SharedChannelsQuestion(const QStringList& sentences);
};
