#pragma once
#include <QString>

class QWidget;

// Every box the workstation shows goes through this interface: the program installs
// the QMessageBox implementation, tests a scripted one that records each text and
// answers from a queue. Nothing calls QMessageBox directly.
class IMessageBoxes {
public:
    // TimedPrompt only marks recorded prompts; msgBox never gets it.
    enum Kind { Warning = 0, Error = 1, Information = 2, Plain = 3, Question = 4, TimedPrompt = 5 };
    enum Answer { Yes, No, Cancel };
    virtual ~IMessageBoxes() = default;
    // OK box. Kind 0 warning icon, 1 error icon, 2 information icon, anything else none.
    virtual void msgBox(const QString& text, int kind, const QString& caption) = 0;
    // Yes/No or Yes/No/Cancel; defaultAnswer is the button that Enter presses.
    virtual Answer question(const QString& text, const QString& caption, bool withCancel, Answer defaultAnswer) = 0;
    // Yes the default of Yes/No, No the default of Yes/No/Cancel.
    Answer question(const QString& text, const QString& caption, bool withCancel)
    {
        return question(text, caption, withCancel, withCancel ? No : Yes);
    }
    // A Yes/No question drawn with the information icon instead of the question mark (the
    // order gate's "询问" box); Enter presses Yes. Boxes that draw no icon ask it as
    // question().
    virtual Answer informationQuestion(const QString& text, const QString& caption)
    {
        return question(text, caption, false, Yes);
    }
    // The error-detail box; modal.
    virtual void detailBox(const QString& caption, const QString& shortText, const QString& details,
                           bool showDetails) = 0;
    // The non-modal prompt that closes itself after about seconds + 1 ticks. The text is
    // never empty and seconds at least 1 (ShowTimedPrompt sees to both). A null mainForm
    // means the program's main window.
    virtual void timedPrompt(QWidget* mainForm, const QString& text, const QString& position, int seconds) = 0;
};

// The program's message boxes. The caller owns the object and keeps it alive.
IMessageBoxes& MessageBoxes();
void SetMessageBoxes(IMessageBoxes* boxes);

// The application title: caption of the plain boxes and name of the single-instance guard.
QString ApplicationTitle();

// A database error's text handed to these boxes (DbError::text, on its own or after a
// caller's words) is shown as its sentence; the server's words stay out of the box.
void ShowMsgBox(const QString& text, int kind);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
void ShowInfo(const QString& text);
bool ShowYesNo(const QString& text, const QString& caption = {});
// True on Yes, false on No; Cancel throws SilentAbort so the calling action stops quietly.
bool ShowYesNoCancel(const QString& text, const QString& caption = {});
// The error-detail box. The short text is the part of Msg after its first ":" and before
// its first "*" when Msg holds a "*", the message of a database error's text (the
// program's sentence, DbTextForBox), else Msg; the details are Msg, CR LF, Details.
// Returns 0.
int ShowDetailMessage(const QString& caption, const QString& msg, const QString& details = {},
                      bool showDetails = false);
// The short text that ShowDetailMessage shows for Msg.
QString DetailShortText(const QString& msg);

// A prompt in a corner of the main window that closes itself: nothing for an empty text,
// seconds below 1 count as 1. Position "1" puts it at the main window's bottom-right
// corner, anything else centres it on the main window.
void ShowTimedPrompt(QWidget* mainForm, const QString& text, const QString& position, int seconds);

// How the card-reading routines report (display mode = Login.INI [ICK] CWXSFS):
// "0" a warning box; "1" the text goes to a new file "error_" + yyyyMMddhhmmss + ".txt"
// in the program folder (where the hospital's staff look for the workstation's error
// files) and nothing shows; a
// second file within the same second gets "_1", "_2" … before ".txt" instead of
// overwriting the first; "2" a timed prompt on the main window for the seconds of
// Login.INI [ICK] CWXSSJ (below 2 count as 2); anything else: nothing.
void ShowCardMessage(const QString& text, const QString& displayMode);
