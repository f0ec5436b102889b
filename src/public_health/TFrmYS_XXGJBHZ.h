#pragma once
#include "core_ui/BaseWindows.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class TDBGridEh;
class TDbGridEhFilter;
class TListColumnsModel;

// "心脑血管疾病就诊查询": the visits of a date range that qualify for a cardiovascular card,
// with their card state; 登记 and 浏览 open the card, 导出 prints the list.
class TFrmYS_XXGJBHZ : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TFrmYS_XXGJBHZ(QWidget* parent = nullptr);

    void btnQueryClick();
    void BtnAddClick();
    void BtnEditClick();
    void btnFilterClick();
    void TbtnoutputClick();
    int CurrentListRow() const;

    QToolButton* btnQuery = nullptr;
    QToolButton* BtnAdd = nullptr;
    QToolButton* BtnEdit = nullptr;
    QToolButton* btnFilter = nullptr;
    QToolButton* Tbtnoutput = nullptr;
    QToolButton* BtnExit = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    QComboBox* EcbDJ = nullptr;  // "登记": 全部, 已登记, 未登记
    QLineEdit* EditGHH = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    TListColumnsModel* QueryList = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void openCard(bool browse);
};
