#pragma once
#include "core_ui/BaseWindows.h"

class QEventLoop;
class QLabel;
class QPushButton;

// The drug-share warning: a query window shown as a modal dialog of its own (not a child
// of the main window's area). The doctor must acknowledge it with the mouse on "确定":
// a space typed into it is swallowed, so a key held down from the login cannot dismiss
// it unread.
class TfrmYS_YZBTS0 : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmYS_YZBTS0(QWidget* parent = nullptr);
    ~TfrmYS_YZBTS0() override;

    // Put in by the main window before the dialog shows.
    void SetMessage(const QString& text) { m_message = text; }
    const QString& Message() const { return m_message; }

    // Shows the dialog modally until it closes; 1 when closed by "确定", else 0. A dialog
    // that frees itself on close is freed on the way out.
    int exec();

    QLabel* label2 = nullptr;
    QPushButton* btn1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void PlaceControls();

    QString m_message;
    QEventLoop* m_loop = nullptr;
    int m_result = 0;
};
