#pragma once
#include "login/MessageBoxes.h"

// The program's message boxes: QMessageBox for the plain boxes and questions, the modal
// TfrmMessage for the detail box, TFrmMsgBox for the timed prompt. Each box is modal to
// the active window.
//
// MZYS_BOXES_TO_STDERR=1 in the environment (for tests that start the whole program,
// which cannot click a modal box on the offscreen platform): no box is shown; each one
// writes one line "caption|text" to stderr instead (line breaks inside the text written
// as "\n"; the detail box gives its short text, the timed prompt the caption "友情提示")
// and every question is answered No. Nothing else reads the variable.
class QtMessageBoxes : public IMessageBoxes {
public:
    using IMessageBoxes::question;
    void msgBox(const QString& text, int kind, const QString& caption) override;
    // The question box runs through RunModal, so a test can look at it and answer it.
    Answer question(const QString& text, const QString& caption, bool withCancel, Answer defaultAnswer) override;
    // The same box with the information icon.
    Answer informationQuestion(const QString& text, const QString& caption) override;
    void detailBox(const QString& caption, const QString& shortText, const QString& details, bool showDetails) override;
    void timedPrompt(QWidget* mainForm, const QString& text, const QString& position, int seconds) override;

    // Whether MZYS_BOXES_TO_STDERR is "1".
    static bool toStderr();

private:
    // The Yes/No(/Cancel) box with the icon (a QMessageBox::Icon).
    Answer askWith(int icon, const QString& text, const QString& caption, bool withCancel, Answer defaultAnswer);
};
