#pragma once
#include "db/DbResult.h"
#include "db/DbSession.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

// "添加收费项目": the charge items a request's treatment items link to but its price lines
// lack; the rows chosen (or the current one) are added with the multiple and quantity the
// user may change here. Made by the pricing window for one request and freed by it.
class TfrmYj_Xmjj_Add : public QDialog {
    Q_OBJECT
public:
    TfrmYj_Xmjj_Add(DbSession& db, DbResult candidates, const QString& requestNo, QWidget* parent = nullptr);

    void BitBtn1Click();

private:
    // The window's widgets, found by their object names from outside.
    struct Ui {
        QTableWidget* DbgridSfxm = nullptr;
        QPushButton* BitBtn1 = nullptr;
        QPushButton* BitBtn2 = nullptr;
    };
    Ui m_ui;

    DbSession& m_db;
    QString m_number;
};
