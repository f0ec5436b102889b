#pragma once
#include "templates/TemplateSession.h"

#include <QDialog>

class DbSession;
class QTextEdit;
class QToolButton;
class RichTextToolbar;

// "特殊字符集维护": the hospital's one palette of special characters (XT_TSZF00.ZFJ000, an
// RTF document in the first row) edited with the fonts and styles the characters keep;
// the record page's and the template editors' special-character picker shows it.
// "保存" stores it (the first save inserts the row, later ones overwrite every row) and
// closes; "另存为" writes it to a file only.
class TFrmYs_Tszfjwh : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYs_Tszfjwh(DbSession& db, QWidget* parent = nullptr);
    explicit TFrmYs_Tszfjwh(QWidget* parent = nullptr) : TFrmYs_Tszfjwh(TemplateSession(), parent) {}

    void SaveButtonClick();
    void SaveAsButtonClick();

private:
    struct Ui {
        QTextEdit* PublicREdit = nullptr;
        RichTextToolbar* RichBar = nullptr;
        QToolButton* SaveButton = nullptr;
        QToolButton* SaveAsButton = nullptr;
    };
    Ui m_ui;
    DbSession& m_db;
};
