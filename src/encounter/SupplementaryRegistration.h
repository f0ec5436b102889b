#pragma once
#include <QString>
#include <functional>

class DbSession;
class DeskRegistration;
class IEncounterFrame;
class VisitContext;

// "补挂号(&K)" (btnLISJYJGCKClick): the patient in front registered once more at the desk
// (a second consultation the same day). The queue entry of the old registration is
// finished and the new one marked being seen in one unit of work; the new visit opens on
// the record page. A pre-registration cannot be supplemented.
class SupplementaryRegistration {
public:
    SupplementaryRegistration(DbSession& db, VisitContext& visit, IEncounterFrame& frame, DeskRegistration& desk);

    // The window's save of the page being edited (TBtnSaveClick).
    std::function<bool()> saveEdit;
    // ClearRegistrationHeader; ResetPage(-1).
    std::function<void()> clearRegistrationHeader;
    std::function<void()> resetPages;
    // EditGHH and EditBLH show the new registration.
    std::function<void(const QString& GHH000, const QString& BRBLH0)> showNumbers;
    // The record page in front.
    std::function<void()> showRecordSheet;

    void btnLISJYJGCKClick();

    // The diagnoses of the visit lastGhid copied to the new visit when it has none yet, in
    // a unit of work of its own; a failure is said ("载入上次诊断失败!") and nothing copied.
    void copyLastDiagnoses(const QString& lastGhid);

private:
    DbSession& m_db;
    VisitContext& m_visit;
    IEncounterFrame& m_frame;
    DeskRegistration& m_desk;
};
