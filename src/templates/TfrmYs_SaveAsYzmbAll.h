#pragma once
#include "templates/OrderTemplateCopy.h"

#include <QDialog>
#include <QStringList>

class DbSession;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "处方另存为模板": copies the templates it is handed into the category chosen in
// one tree of every scope the doctor may keep.
class TfrmYs_SaveAsYzmbAll : public QDialog {
    Q_OBJECT
public:
    // copyIds: the templates 另存为 copies.
    TfrmYs_SaveAsYzmbAll(DbSession& db, QList<qint64> copyIds, QWidget* parent = nullptr);

    QStringList CategoryCodes;
    // The code of the category the copies go to.
    QString TargetCode() const { return m_target; }

    void FormShow();
    void BtnSaveClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Ui {
        QTreeWidget* TrVwYzMblb = nullptr;
        QPushButton* BtnSave = nullptr;
        QPushButton* TBtnExit = nullptr;
    };
    void TrVwYzMblbChange(QTreeWidgetItem* item);

    Ui m_ui;
    OrderTemplateCopy m_copy;
    QString m_target;
    QList<qint64> m_copyIds;
    bool m_shown = false;
};
