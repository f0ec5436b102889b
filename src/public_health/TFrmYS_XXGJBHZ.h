#pragma once
#include "core_ui/BaseWindows.h"

#include <memory>

class DbSession;

// "心脑血管疾病就诊查询": the visits of a date range that qualify for a cardiovascular card,
// with their card state; 登记 and 浏览 open the card, 导出 prints the list.
class TFrmYS_XXGJBHZ : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TFrmYS_XXGJBHZ(DbSession& db, QWidget* parent = nullptr);
    ~TFrmYS_XXGJBHZ() override;

    void btnQueryClick();
    void BtnAddClick();
    void BtnEditClick();
    void btnFilterClick();
    void TbtnoutputClick();
    int CurrentListRow() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Ui;
    void openCard(bool browse);

    DbSession& m_db;
    std::unique_ptr<Ui> ui;
};
