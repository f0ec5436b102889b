#pragma once
#include <QString>

// Every box the workstation shows goes through this interface: the program installs
// the QMessageBox implementation, tests a scripted one that records each text and
// answers from a queue. Nothing calls QMessageBox directly.
class IMessageBoxes {
public:
    enum Kind { Warning = 0, Error = 1, Information = 2, Plain = 3, Question = 4 };
    enum Answer { Yes, No, Cancel };
    virtual ~IMessageBoxes() = default;
    // OK box. Kind 0 warning icon, 1 error icon, 2 information icon, anything else none.
    virtual void msgBox(const QString& text, int kind, const QString& caption) = 0;
    // Yes/No (Yes the default) or Yes/No/Cancel (No the default).
    virtual Answer question(const QString& text, const QString& caption, bool withCancel) = 0;
    // The error-detail box; modal.
    virtual void detailBox(const QString& caption, const QString& shortText, const QString& details, bool showDetails) = 0;
};

// The program's message boxes. The caller owns the object and keeps it alive.
IMessageBoxes& MessageBoxes();
void SetMessageBoxes(IMessageBoxes* boxes);

// The application title: caption of the plain boxes and name of the single-instance guard.
QString ApplicationTitle();

void ShowMsgBox(const QString& text, int kind);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
void ShowInfo(const QString& text);
bool ShowYesNo(const QString& text, const QString& caption = {});
// True on Yes, false on No; Cancel throws SilentAbort so the calling action stops quietly.
bool ShowYesNoCancel(const QString& text, const QString& caption = {});
// The error-detail box. The short text is the part of Msg after its first ":" and before
// its first "*" when Msg holds a "*"; the details are Msg, CR LF, Details. Returns 0.
int ShowDetailMessage(const QString& caption, const QString& msg, const QString& details = {}, bool showDetails = false);
// The short text that ShowDetailMessage shows for Msg.
QString DetailShortText(const QString& msg);
