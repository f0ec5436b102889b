#pragma once
#include "core_ui/BaseWindows.h"

#include <memory>

class DbSession;

// "Velmor省卫生厅门诊接口": exports the outpatient figures of a date range into
// "wstjksj.dbf" in the program's folder for the provincial health authority.
class TfrmYS_Wstjk : public TfrmRootModel {
    Q_OBJECT
public:
    explicit TfrmYS_Wstjk(DbSession& db, QWidget* parent = nullptr);
    ~TfrmYS_Wstjk() override;

    void BtnConfirmClick();

private:
    struct Ui;
    DbSession& m_db;
    std::unique_ptr<Ui> ui;
};
