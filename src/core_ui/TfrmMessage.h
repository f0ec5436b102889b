#pragma once
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QWidget;

// The error-detail box: the short text, and on demand the whole message with a note of
// the user's own, which can be printed or kept in XT_ERROR0 for the hospital's support.
class TfrmMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMessage(QWidget* parent = nullptr);

    // Caption (the application title when empty), short text, details and whether the
    // details open at once.
    void setMessage(const QString& caption, const QString& shortText, const QString& details, bool showDetails);
    // Prints into this PDF file instead of the printer (tests; also a workstation
    // without a printer, which otherwise gets a file in the program folder).
    void setPrintOutputFile(const QString& path) { m_printFile = path; }
    const QString& details() const { return m_details; }

    QPlainTextEdit* MemoMsg;
    QPushButton* btnDetails;
    QPushButton* btnOK;
    QPushButton* btnPrint;
    QPushButton* Button1;
    QWidget* Panel1;
    QSplitter* Splitter1;
    QPlainTextEdit* memoMsgDetails;
    QPlainTextEdit* mnoUser;

    void btnDetailsClick();
    void btnPrintClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString m_details;
    QString m_printFile;
    bool FShowDetails = false;
    int m_width = 336;  // the box's width, with the buttons as wide as their captions
};
