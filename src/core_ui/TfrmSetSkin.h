#pragma once
#include <QDialog>

class DbSession;
class QComboBox;
class QPushButton;

// "皮肤设置": the employee's skin. A choice shows at once; OK stores it (XT_YHCS00
// "SYSTEMSKIN" through the journal connection), Cancel keeps the stored one (the skin
// seen last stays until the program ends). It reads the stored skin on the working
// session and stores the choice on the journal session it is handed.
class TfrmSetSkin : public QDialog {
    Q_OBJECT
public:
    TfrmSetSkin(DbSession& db, DbSession& journal, QWidget* parent = nullptr);
    QComboBox* ComboBox1;
    QPushButton* BitBtn2;  // OK
    QPushButton* BitBtn1;  // Cancel

    void ComboBox1Change();
    void BitBtn2Click();

private:
    DbSession& m_journal;
};

// The help-menu command "系统换肤": the window, modally.
void ShowSkinChooser(DbSession& db, DbSession& journal);
