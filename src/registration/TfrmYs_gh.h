#pragma once
#include "common/VisitContext.h"
#include "registration/DeskRegistrationWindows.h"
#include "core/Money.h"

#include <QDialog>
#include <QModelIndex>
#include <QStringList>
#include <memory>

class DbSession;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class DiagnosisGrids;
class DiagnosisLists;
class QComboBox;
class QLabel;
class QAction;
class QMenu;
class QPushButton;
class QVBoxLayout;
class TInputEditBDE;
class DictGrid;

// The registration window of the desk registration: the doctor chooses the registration
// category, first visit or follow-up and the priority; the window shows the fee
// ("挂号费用:…元，其中现金支付:…元"), and on "确定(&Q)" reserves the registration number and
// visit id and hands the prepared registration to the opener's visit (CurGhxx, and the
// reserved numbers in its state). It writes nothing itself: the opener registers.
// "取消(&C)" clears the visit's registration record.
//
// It also takes the onset date, the chief complaint and the western and TCM diagnoses of the
// visit being registered (the record page's diagnosis grids and lookups). The confirm
// writes and commits them under the reserved visit id; whoever registers the visit moves
// them onto the real one.
//
// The fee is computed before anything is reserved: a category whose fee cannot be
// computed keeps the window open with nothing done.
class TfrmYs_gh : public QDialog, public IVisitWindow, public IRegistrationWindow {
    Q_OBJECT
public:
    explicit TfrmYs_gh(DbSession& db, QWidget* parent = nullptr);
    ~TfrmYs_gh() override;

    void SetVisit(VisitContext& visit) override { m_visit = &visit; }
    void SetOpenerTexts(const QString& caption, const QString& patient) override;

    void FormShow();
    // The fee preview of the chosen category and boxes (also the boxes' click handler).
    void CmbGHLBChange();
    void BtnConfirmClick();
    void BtnCancelClick();
    // 上一诊 (earlier = true) / 下一诊: the patient's visit with a record just before or
    // after the browse position, shown as new rows (ShowBrzd).
    void TBtnPrevClick(bool earlier);
    // An earlier visit's complaint, onset date and diagnoses as new rows of this visit.
    // With YS_GHSYYFBYSZDSSFJXTS "Y" a visit another doctor saw is only shown in a box.
    void ShowBrzd(DbId ghid);
    // The lookup sources of the grids (the popup menu's "个人常用诊断字典" /
    // "科室常用诊断字典"): western "2" the doctor's, "1" the department's, else the
    // hospital's; TCM "0" the doctor's, "2" the department's, "1" every TCM disease.
    void ChangeGHZdQueryOption(QChar western);
    void ChangeGHZYZdQueryOption(QChar tcm);
    void MitemGrcyzdClick(QAction* item);
    void PMenu_ZDPopup();
    // F5: the western lookup between the whole dictionary and the short list.
    void SwitchWesternDictionary();
    QString WesternLookupTable() const;
    bool FeeOk() const { return m_feeOk; }
    // The category of a row appended below a row of this category ("" keeps the grid's own):
    // TCM disease and syndrome alternate, a western row is followed by "其它"; none under
    // YS_ZDSHBXZZD "Y".
    virtual QString FollowingCategory(const QString& category) const;
    DiagnosisLists& Diagnoses() { return *m_lists; }

    // The position and body-site lookup over the western grid's cells. The grids hold a
    // lookup of the same object name, so the window's is reached through here.
    TInputEditBDE* PositionLookup() const { return ui.InpEdtTYZD; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

protected:
    // The queue's walk-in registration window (TfrmYs_Hzbrgh) is this window without the
    // admission rule, the first-visit rule, the onset and region rules, the physiology,
    // the category's diagnosis restriction, the charged fee, the special-disease text and
    // the preparations; its fee is previewed without doctor and schedule.
    bool m_walkIn = false;
    // The walk-in window's boxes: no first visit, physiology or region; "老年优待" enabled
    // and previewing the fee; the grids' columns in this order. Sets m_walkIn.
    void setUpWalkIn(const QStringList& gridColumns);
    // The walk-in window's default category and its hand-over of the confirmed registration.
    virtual QString walkInDefaultCategory();
    virtual void handOver();

private:
    // The widgets, by the object names tests find them by.
    struct Ui {
        QLabel* Label1 = nullptr;
        QLabel* Label2 = nullptr;
        QLabel* Label3 = nullptr;
        QComboBox* CmbGHLB = nullptr;
        QComboBox* ECmbYxjb = nullptr;
        QCheckBox* ChkCZ = nullptr;
        QCheckBox* ChkHz = nullptr;
        QCheckBox* ChkBoxLnyd = nullptr;
        // 病 生 理：the patient's special physiology handed to the visit (CurTSBSL) at the confirm
        QCheckBox* CheckBox1 = nullptr;     // 孕妇
        QCheckBox* CheckBox2 = nullptr;     // 哺乳期
        QCheckBox* CheckBox3 = nullptr;     // 肝功不全
        QCheckBox* CheckBox4 = nullptr;     // 肾功不全
        QCheckBox* Chk_DYFW_BS = nullptr;   // 本市
        QCheckBox* Chk_DYFW_FBS = nullptr;  // 非本市
        QPushButton* TBtnPrev = nullptr;    // 上一诊(&F)
        QPushButton* TBtnLast = nullptr;    // 下一诊(&L)
        QMenu* PMenu_ZD = nullptr;
        QAction* MitemGrcyzd = nullptr;  // 个人常用诊断字典
        QAction* MitemKscyzd = nullptr;  // 科室常用诊断字典
        QPushButton* BtnConfirm = nullptr;
        QPushButton* BtnCancel = nullptr;
        QDateEdit* edtFBRQ00 = nullptr;  // 发病日期
        QLineEdit* REdtZs = nullptr;     // 主述
        DiagnosisGrids* Grids = nullptr;
        QWidget* DiagnosisPanel = nullptr;
        TInputEditBDE* InpEdtTYZD = nullptr;      // position / body part (VW_YS_ZDFWBW)
        TInputEditBDE* InpEdtXYZDBWMS = nullptr;  // remark phrases (VW_YS_GHZDBZMS)
    } ui;

    void buildPhysiologyRow(QVBoxLayout* layout);
    void buildDiagnosisPanel(QVBoxLayout* layout);
    void prepareDiagnosisPanel();
    bool loadChoices();
    void loadPatientFlags();
    void fillRegistration(Money chargedCash);
    void visitKindClicked(QCheckBox* box);
    void chainAppendedCategories(DictGrid* grid, bool western);
    void placeWordLookups(DictGrid* grid, bool western);
    void showWordLookup(TInputEditBDE* edit, DictGrid* grid, const QModelIndex& at, const QString& text);
    void wordChosen(TInputEditBDE* edit);
    bool runAdmissionRule();
    void applyHoursSinceLastRegistration(const QString& visitKindRule);
    bool checkDiagnoses(const QString& onset);
    bool writeDiagnoses(const QString& onset);
    // The liver and kidney states of the patient's last visit with a record; pregnancy and
    // lactation are asked anew at every registration.
    void LoadPhysiologyBoxes();
    // The grids' default rows: one western "主要"; one TCM disease (syndrome under
    // YS_ZYJBZDLBSFMRWZH "Y"), with YS_ZYJBZDSFBXYZHZD "Y"/"M" a row of the other kind too.
    void EnsureDefaultRows();
    // With YS_ZYJBZDSFBXYZHZD "Y"/"M": a TCM disease row and a syndrome row at least.
    void EnsureTcmCategoryRows();
    void loadGrids();
    void refreshBrowseButtons();
    void regionClicked(QCheckBox* box);
    void showSpecialDiseaseInfo();
    // The report card before the diagnoses are written (YS_CRBDJSFQZSR "Y"): an infectious
    // diagnosis without its card opens the card window for the reserved visit once; still
    // without one the confirm stops. False after its message.
    bool reportCardsComplete();
    bool infectiousReported();
    // The hospital's preparations that suit the new diagnoses, shown when there are any.
    void showPreparations();
    bool onsetRequired() const;
    // A diagnosis the hospital lists as implying impaired liver or kidney function
    // (general dictionary '肝功对应的诊断', '肾功对应的诊断') ticks its box.
    void MarkOrganImpairmentFromDiagnoses();

    DbSession& m_db;
    VisitContext* m_visit = nullptr;
    std::unique_ptr<DiagnosisLists> m_lists;
    Money m_total, m_cash;
    bool m_feeOk = false;
    bool m_shown = false;
    DbId m_browse;
    DictGrid* m_wordGrid = nullptr;  // the grid and cell a word lookup fills
    QModelIndex m_wordCell;          // the visit id the earlier-visit buttons browse from
};
