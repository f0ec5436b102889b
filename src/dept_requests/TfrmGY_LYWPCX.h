#pragma once
#include "core_ui/BaseWindows.h"

#include <memory>

class QDateEdit;
class QPushButton;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;
class TGridQuery;
class QIdentityProxyModel;

// "领用物品查询": the goods the login department requisitioned from the supply room, one
// row per requisition line with the issued quantity, by date, issuing department, goods
// nature and state. Reads only.
class TfrmGY_LYWPCX : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmGY_LYWPCX(QWidget* parent = nullptr);
    ~TfrmGY_LYWPCX() override;

    QPushButton* TBtnQuery = nullptr;
    QPushButton* TBtnCharge = nullptr;
    QPushButton* ToolButton1 = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* ToolButton3 = nullptr;
    QPushButton* TBtnHelp = nullptr;
    QPushButton* TBtnExit = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    TExpandComboBox* EcmbLyks = nullptr;
    TExpandComboBox* EcmbWpxz = nullptr;
    TExpandComboBox* Ecmbzt = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    // The rows shown.
    std::unique_ptr<TGridQuery> Query1;
    TDbGridEhFilter* GridFilter = nullptr;
    TDBgridEhAgent* GridAgent = nullptr;

    void FormShow();
    void TBtnQueryClick();
    void TBtnChargeClick();
    // The print's header line: the dates as picked, not put in order.
    QString PrintDateLine() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class F> void guarded(F&& step);
    bool m_shown = false;
    QIdentityProxyModel* m_titles = nullptr;
};
