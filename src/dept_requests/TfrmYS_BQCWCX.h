#pragma once
#include "core_ui/BaseWindows.h"

#include <memory>

class DbSession;
class TExpandComboBox;
class RequestListModel;

// "病区空床位查询": the empty beds of one ward or of all wards, with grade, fee and the
// ward's doctors and nurse. It writes nothing; several may be open at once when the
// admission request opens them.
class TfrmYS_BQCWCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_BQCWCX(DbSession& db, QWidget* parent = nullptr);
    ~TfrmYS_BQCWCX() override;

    void QueryClick();
    bool FormKeyDown(QKeyEvent* e) override;
    RequestListModel* Beds() const { return m_beds; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Ui;

    DbSession& m_db;
    std::unique_ptr<Ui> ui;
    RequestListModel* m_beds = nullptr;
    bool m_shown = false;
};

// The wards of the login department's hospital first, then those of the other hospitals,
// as "code  name" items of Box with the codes as its values.
void FillWardBox(DbSession& db, TExpandComboBox* box);
