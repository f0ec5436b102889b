#pragma once
#include "registration/DeskRegistrationWindows.h"

#include <QDialog>

class DbSession;
class QTableWidget;

// "诊断对应的本院制剂": the hospital's own preparations that suit the diagnoses of a visit
// (VW_YS_BYZJYPDDYZD by the diagnoses' ICD codes), for the hospitals the system parameter
// YS_TZDDYZJYYID lists ("/" + hospital id + "/" each). Its opener shows it only when the
// list is not empty. It writes nothing; Escape closes it.
class TFrmYS_BYZJTS : public QDialog, public IPreparationsNotice {
    Q_OBJECT
public:
    explicit TFrmYS_BYZJTS(DbSession& db, QWidget* parent = nullptr);

    int QueryPreparations(const QString& GHID00) override;

    QTableWidget* DBGrid1 = nullptr;  // 编码, 药品名称, 规格

private:
    DbSession& m_db;
};
