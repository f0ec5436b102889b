#pragma once
#include "app/SystemMessages.h"
#include <QDialog>

class DbSession;
class QCheckBox;
class QDateEdit;
class QPushButton;
class QTextEdit;
class TExpandComboBox;

// "系统消息提示": the notices and messages that reach the login department, current or
// expired, filtered by publishing department, day and kind. Shown modally after the login
// when there is something to read, and from the help menu's "消息查询". It reads on the
// working session it is handed.
class TFrmXT_Message : public QDialog {
    Q_OBJECT
public:
    explicit TFrmXT_Message(DbSession& db, QWidget* parent = nullptr);

    TExpandComboBox* ComKS;
    QCheckBox* cdSfgq;
    QCheckBox* ckbQYFBRQ;
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    TExpandComboBox* cbbXXLX;
    QPushButton* BtnExit;
    QTextEdit* RichEdit1;

    // Loads the messages into the pane (current ones, or the expired ones).
    void LoadMessages(bool expired);
    // The pane's text as the doctor reads it.
    QString PaneText() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    MessageKinds kinds() const;
    void reload();
    void kindChanged();

    DbSession& m_db;
    bool m_shown = false;
    bool m_loading = false;
    bool m_newestFirst = false;
    bool m_formattedBodies = true;
    QString m_today;
};
