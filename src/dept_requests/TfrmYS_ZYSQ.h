#pragma once
#include "core_ui/BaseWindows.h"
#include "dept_requests/AdmissionRequests.h"

#include <functional>
#include <memory>

class DbSession;
class RequestListModel;

// "病人住院申请": the doctor asks for a patient's admission to a ward, with a department of
// the ward, a free bed if he likes and the admission diagnosis. The list shows his own
// requests of the login department that the ward has not received yet; he may change or
// delete them there. "空床(&Q)" opens the empty-bed query.
class TfrmYS_ZYSQ : public TfrmOperateModel {
    Q_OBJECT
public:
    enum Mode { Browse = 0, Applying = 1, Modifying = 2 };
    // Reads a patient's card: true with the patient id. The program reads it with
    // ReadICCard("1", …); tests hand their own.
    using CardReader = std::function<bool(QString& patientId)>;
    // Opens an empty-bed query window owned by this window.
    using BedQueryOpener = std::function<void(QWidget* owner)>;

    explicit TfrmYS_ZYSQ(DbSession& db, QWidget* parent = nullptr);
    ~TfrmYS_ZYSQ() override;
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }
    void SetBedQueryOpener(BedQueryOpener opener) { m_openBeds = std::move(opener); }

    Mode CurrentMode() const { return m_mode; }
    RequestListModel* List() const { return m_list; }

    void RefreshClick();
    void ApplyClick();
    void ModifyClick();
    void DeleteClick();
    void ConfirmClick();
    void CancelClick();
    void ReadCardClick();
    void BedsClick();

    bool FormKeyDown(QKeyEvent* e) override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Ui;
    // The steps of building the window, top to bottom, then its wiring.
    QWidget* BuildToolBar();
    QWidget* BuildEntry();
    void BuildList();
    QWidget* BuildStatusBar();
    void WireHandlers();
    void SetMode(Mode mode);
    void ClearEntry();
    void StartRequest();
    void FillWards();
    void FillDepartments();
    void WardChanged();
    void ApplyBedFilter();
    // Runs the record-number check on the text of the record number; false with the
    // warning shown and the fields cleared as the check says.
    bool CheckRecordNo();
    // The registration and record numbers typed since they were last checked, checked now;
    // false when one was refused.
    bool CheckPendingFields();
    void PatientFromCard(const QString& patientId);
    void CardNoKey(QChar key);
    void DiagnosisPicked();
    void LeaveBed();
    void MoveFocus(QWidget* from, bool forward);
    int CurrentListRow() const;
    // Runs Action with a database error shown instead of thrown.
    void Guarded(const std::function<void()>& action);

    DbSession& m_db;
    Mode m_mode = Browse;
    RequestListModel* m_list = nullptr;
    CardReader m_readCard;
    BedQueryOpener m_openBeds;
    QString m_requestId;
    qint64 m_patientId = 0;
    QString m_patientName;
    QString m_checkedRecordNo;
    QString m_checkedRegistrationNo;
    QString m_bed;
    QString m_diseaseCode;
    QString m_loadedDiseaseCode;
    bool m_byCard = false;
    bool m_checking = false;
    bool m_shown = false;
    std::unique_ptr<Ui> ui;
};
