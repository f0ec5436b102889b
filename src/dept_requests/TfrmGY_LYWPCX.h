#pragma once
#include "core_ui/BaseWindows.h"

#include <memory>

class DbSession;
class GridQuery;
class QIdentityProxyModel;

// "领用物品查询": the goods the login department requisitioned from the supply room, one
// row per requisition line with the issued quantity, by date, issuing department, goods
// nature and state. Reads only.
class TfrmGY_LYWPCX : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmGY_LYWPCX(DbSession& db, QWidget* parent = nullptr);
    ~TfrmGY_LYWPCX() override;

    // The rows shown.
    std::unique_ptr<GridQuery> Query1;

    void FormShow();
    void TBtnQueryClick();
    void TBtnChargeClick();
    // The print's header line: the dates as picked, not put in order.
    QString PrintDateLine() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Ui;
    DbSession& m_db;
    bool m_shown = false;
    QIdentityProxyModel* m_titles = nullptr;
    std::unique_ptr<Ui> ui;
};
