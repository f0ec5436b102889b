#pragma once
#include "core_ui/BaseWindows.h"
#include "public_health/InfectiousLists.h"

#include <memory>

class DbSession;
class TInputEditBDE;

// "传染病病人信息浏览": the login department's visits whose diagnoses call for an
// infectious-disease report card, with the card's state; from a row the report card is
// registered (登记) or looked at (浏览); 汇总 counts the rows per disease.
// TfrmCR_QYCRBRXX below is the hospital-wide list with more filters.
class TfrmCR_CRBRXX : public TfrmOperateModel {
    Q_OBJECT
public:
    // The list and its attached cards read through the working session, where the
    // corrections and the cards opened from it are written; the summary reads through the
    // report session.
    TfrmCR_CRBRXX(DbSession& work, DbSession& report, QWidget* parent = nullptr)
        : TfrmCR_CRBRXX(false, work, report, parent)
    {
    }
    ~TfrmCR_CRBRXX() override;

    void FormShow();
    void btnQueryClick();
    void btn1Click();
    void BtnAddClick();
    void BtnEditClick();
    void btnFilterClick();
    void BtnRefreshClick();
    void TbtnoutputClick();
    void EcbSFDJChange();
    // Hospital list: 选项(&C), the column chooser, then the list's layout stored.
    void BtnSelectClick();
    // Hospital list: the list column of the corrected diagnosis name while it is shown
    // (-1 when hidden or on the department list).
    int CorrectionColumn() const;
    // Stores the corrections typed over the list (Enter in the list); false when the
    // database refused them (shown, and the typed values kept).
    bool ApplyCorrections();

    // The filter panel's choices as the statements take them.
    InfectiousFilter Filter() const;
    bool Hospital() const { return m_hospital; }
    // The list row of the grid's current row (-1 when none).
    int CurrentListRow() const;
    // The visit the card was last opened for.
    QString CardVisitId() const { return m_cardVisit; }

protected:
    TfrmCR_CRBRXX(bool hospital, DbSession& work, DbSession& report, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui;
    QWidget* BuildToolBar();
    QWidget* BuildFilterPanel();
    void BuildModels();
    QWidget* BuildGrids();
    void BuildCorrectionEditor();
    QWidget* BuildStatusBar();
    void WireHandlers();
    void openCard(bool browse);
    void relocate(const QString& visit);
    void refreshAttached();
    void showList(bool list);
    QVariant chosenNumber(TInputEditBDE* lookup) const;
    void openCorrection(const QString& typed);
    void correctionLeft();
    void selectCorrectionColumn();

    bool m_hospital;
    DbSession& m_work;
    DbSession& m_report;
    std::unique_ptr<Ui> ui;
    bool m_shown = false;
    QString m_cardVisit;
    int m_correctionRow = -1;  // the list row the editor is laid over
};

// "全院传染病病人信息浏览": the same over the whole hospital, by report or visit date, with
// the department, reporting doctor and confirmer filters and the choice 所有病人.
class TfrmCR_QYCRBRXX : public TfrmCR_CRBRXX {
    Q_OBJECT
public:
    TfrmCR_QYCRBRXX(DbSession& work, DbSession& report, QWidget* parent = nullptr)
        : TfrmCR_CRBRXX(true, work, report, parent)
    {
    }
};
