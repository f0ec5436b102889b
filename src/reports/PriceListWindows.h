#pragma once
#include "core_ui/BaseWindows.h"
#include "widgets/GridRoutines.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QRadioButton;
class QTreeWidget;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;
class StatColumnsModel;

// "收费项目查询": the hospital's charge items under their category tree. Reads only.
class Tfrmyj_yysfxmcx : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit Tfrmyj_yysfxmcx(QWidget* parent = nullptr);
    ~Tfrmyj_yysfxmcx() override;

    GridQuery Query1;
    // The code of each node by its absolute index.
    QStringList Codes;

    void FormShow();
    void LoadCategoryTree();
    // Lists the items of the selected node.
    void ListSelectedNode();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets, by the object names tests find them by.
    QPushButton* TBtnFilter = nullptr;
    QPushButton* TBtnExit = nullptr;
    QTreeWidget* TrVwZlxmlb = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    TDbGridEhFilter* GridFilter = nullptr;
    bool m_shown = false;
    StatColumnsModel* m_model = nullptr;
};

// "医保收费项目查询": how drugs or charge items are covered by each fee class and insurance
// class. Reads only.
class TfrmYS_YBSFXM : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_YBSFXM(QWidget* parent = nullptr);
    ~TfrmYS_YBSFXM() override;

    GridQuery Query1;

    void FormShow();
    void cmbFBChange();
    void TBtnCXClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets, by the object names tests find them by.
    TExpandComboBox* cmbFB = nullptr;
    TExpandComboBox* cmbYBLB = nullptr;
    QRadioButton* RBtnYP = nullptr;
    QRadioButton* RBtnXM = nullptr;
    QPushButton* TBtnCX = nullptr;
    QPushButton* ToolButton1 = nullptr;
    QPushButton* TBtnExit = nullptr;
    TDBGridEh* dbgrideh1 = nullptr;
    TDbGridEhFilter* GridFilter = nullptr;
    bool m_shown = false;
    StatColumnsModel* m_model = nullptr;
};

// "科室可执行项目查询": the treatment items the login department executes; a double-click
// shows the charge items of one.
class TfrmYS_KSKZX0 : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmYS_KSKZX0(QWidget* parent = nullptr);
    ~TfrmYS_KSKZX0() override;

    GridQuery Query1;

    void FormShow();
    void TBtnQueryClick();
    void DBGridEh1DblClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The widgets, by the object names tests find them by.
    QPushButton* TBtnQuery = nullptr;
    QPushButton* TBtnFilter = nullptr;
    QPushButton* TBtnRefresh = nullptr;
    QPushButton* TBtnSelect = nullptr;
    QPushButton* TBtnExit = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    TDbGridEhFilter* GridFilter = nullptr;
    TDBgridEhAgent* GridAgent = nullptr;
    bool m_shown = false;
    StatColumnsModel* m_model = nullptr;
};

// The charge items one treatment item consists of.
class TfrmYS_KSKZX0_MX : public QDialog {
    Q_OBJECT
public:
    TfrmYS_KSKZX0_MX(QWidget* parent, qint64 zlxmid);
    ~TfrmYS_KSKZX0_MX() override;

    GridQuery Query1;

private:
    // The widgets, by the object names tests find them by.
    TDBGridEh* DBGridEh1 = nullptr;

    StatColumnsModel* m_model = nullptr;
};
