#pragma once
#include "db/DbSession.h"
#include "common/VisitContext.h"
#include "registration/RegistrationSave.h"
#include "registration/TfrmYs_gh.h"

// What a waiting-queue window hands its walk-in registration window: the desk's patient
// (QueueBrxx) and the record the window fills (DeskGhxx, the reserved numbers, the
// category's name).
class IQueueRegistrationWindow {
public:
    virtual ~IQueueRegistrationWindow() = default;
    virtual void SetDesk(DeskRegistrationDraft& desk) = 0;
};

// The walk-in registration window of the waiting-queue windows: the registration window's
// category, fee, complaint and diagnosis entry for the queue's patient, with "复诊" and an
// enabled "老年优待"; the default category is the doctor's schedule of now, else his
// default category (BM_YGBM00.MRGHLB); YS_HZGHJBSFMRYX "Y" chooses priority "2". The
// confirm reserves the numbers, writes the complaint and diagnoses under them and hands
// the registration to the desk (DeskGhxx, DeskReservedGhh/Ghid, DeskGhlbName); "取消(&C)"
// clears DeskGhxx. The queue registers.
class TfrmYs_Hzbrgh : public TfrmYs_gh, public IQueueRegistrationWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Hzbrgh(DbSession& db, QWidget* parent = nullptr);

    void SetDesk(DeskRegistrationDraft& desk) override;
    QString FollowingCategory(const QString& category) const override;

protected:
    QString walkInDefaultCategory() override;
    void handOver() override;
    void reject() override;

private:
    DbSession& m_db;
    DeskRegistrationDraft* m_desk = nullptr;
    VisitContext m_prepared;  // the patient and the registration being prepared
};
