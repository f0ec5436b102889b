#pragma once
#include "db/DbId.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class DbSession;
class QTabWidget;
class DictGrid;
class CachedRowsModel;
class DiagnosisLists;
class TfrmICDBM;
class TInputEditBDE;

// The four diagnosis grids of the record page over the visit's two lists: on the
// first-visit sheet TsCz the TCM grid DbGridEhZyzd (panel PnlZyzd) beside the western grid
// DbgridEhXyzd, on the follow-up sheet TsFz DbGridEhFzzyzd beside DBGridEhFzxyzd. They
// take input only while the lists do (DiagnosisLists::Editing). A key in a name column
// opens the western (InpEdtXyzd) or TCM lookup edit over the cell, or the ICD picker, or
// stays free text, as the entry settings say (record/DiagnosisEntry.h); a western name
// chosen from the lookup reminds of an infectious disease's report card; Enter walks the
// columns and starts the next row after the last; the own-diagnosis guard refuses typing
// into another doctor's row.
class DiagnosisGrids : public QWidget {
    Q_OBJECT
public:
    DiagnosisGrids(DiagnosisLists& lists, QWidget* parent = nullptr);
    ~DiagnosisGrids() override;

    // The western and TCM grids of the first-visit sheet, or of the follow-up sheet.
    DictGrid* WesternGrid(bool followUp = false) const { return followUp ? DBGridEhFzxyzd : DbgridEhXyzd; }
    DictGrid* TcmGrid(bool followUp = false) const { return followUp ? DbGridEhFzzyzd : DbGridEhZyzd; }
    // The lookups laid over the cells: western diagnoses, TCM diseases and syndromes,
    // remark phrases (Space in 备注), a western diagnosis's position or body part.
    TInputEditBDE* WesternLookup() const { return InpEdtXyzd; }
    TInputEditBDE* TcmDiseaseLookup() const { return InpEdtZyjbzd; }
    TInputEditBDE* TcmSyndromeLookup() const { return InpEdtZyZhzd; }
    TInputEditBDE* RemarkLookup() const { return InpEdtMSZD; }
    TInputEditBDE* PositionLookup() const { return InpEdtTYZD; }

    // The grids' sheet of the first visit, or of the follow-up.
    void ShowSheet(bool followUp);
    // The grids follow the sheets of the page they sit on: their own tabs hidden (the tab
    // control then named PgConZd, as the record page has it).
    void FollowPageSheets();
    // The TCM grids shown or hidden (the first-visit sheet's panel PnlZyzd with its grid).
    void SetTcmShown(bool shown);

    // Where Tab (forward) or Shift+Tab leaves a grid; none: the focus chain of the window.
    std::function<QWidget*(DictGrid* grid, bool forward)> tabTarget;

    // What the lookups need of the visit: the session, the doctor and department (their
    // pickers' owner condition and the ICD picker's lists) and the patient (the
    // infectious reminder). The sheet sets it when the visit changes.
    void SetContext(DbSession* db, qint64 doctorId, qint64 deptId, DbId patientId);
    // TfrmYS_CFLR.SetDiagnosisPickerFilter: the western lookup's source by the scope
    // ("2" the doctor's, "1" the department's, else the hospital's diagnoses).
    void SetDiagnosisPickerFilter(QChar scope);
    // TfrmYS_CFLR.SetTcmDiseasePickerSource: "0" the doctor's common TCM diseases (by his
    // name), "2" the department's, "1" every TCM disease; other modes change nothing.
    void SetTcmDiseasePickerSource(QChar mode, const QString& empName, const QString& deptName);

    // The lists took or lost input: the grids follow.
    void EditingChanged();
    // The western grid of the sheet in front, focused on a row and column.
    void FocusWestern(int row, int column);
    void FocusTcm(int row, int column);
    DictGrid* WesternGridInFront() const;
    // ShowWesternDiagnosisEdit: the western lookup over the name cell of a row, with its
    // start text.
    void OpenNameLookup(DictGrid* grid, int row, const QString& text);
    // TfrmYS_CFLR.OpenIcdPicker: the ICD picker with a search text; a disease chosen while
    // the grid's current column is the name fills the row's name, code and infectious class.
    // In input mode "1" one picker serves every use (its scope, field and tree stay);
    // otherwise (the 诊断分类 button) a picker is made for the one use.
    void OpenIcdPicker(DictGrid* grid, const QString& searchText);

    // The columns the western (or TCM) grids of both sheets show, in this order (fields
    // of the list); the list's other columns are hidden. Enter then walks them in this
    // order, and a row reached after the last column starts at the second of them (the
    // name, after the category). Without a call a grid shows its list's own order and a
    // row starts at its first column.
    void SetColumnOrder(bool western, const QStringList& fields);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DictGrid* makeGrid(const char* name, bool western, bool followUp);
    int nextColumn(DictGrid* grid, const CachedRowsModel& m, int column) const;
    int rowStartColumn(DictGrid* grid, bool western) const;
    bool gridKey(DictGrid* grid, bool western, class QKeyEvent* e);
    // Enter after a western name typed as free text that is initials ("gxy", letters only)
    // the dictionary knows, and no name of it: the dictionary's list is offered for that
    // text, as the other entry modes offer it (the doctor's choice replaces the text, Esc
    // keeps it). True when the list was offered.
    bool offerDiagnosisList(DictGrid* grid);
    void openTcmLookup(DictGrid* grid, int row, const QString& text);
    void showLookupOver(TInputEditBDE* edit, DictGrid* grid, int row, const QString& text,
                        const QString& field = QStringLiteral("ZDMC00"), bool blankWhenEmpty = true);
    void lookupChosen();
    void tcmLookupChosen();
    // ShowDiagnosisRemarkEdit and ShowPositionPartEdit over the current cell.
    void openRemarkLookup(DictGrid* grid, int row);
    void openPositionLookup(DictGrid* grid, int row, const QString& field, const QString& text);
    void remarkChosen();
    void positionChosen();
    bool tabOut(DictGrid* grid, int direction);
    void closeLookup();
    bool lookupEvent(TInputEditBDE* edit, QEvent* e);

    // The widgets, by the names of their components (tests find them by these object names).
    DictGrid* DbgridEhXyzd = nullptr;
    DictGrid* DbGridEhZyzd = nullptr;
    DictGrid* DBGridEhFzxyzd = nullptr;
    DictGrid* DbGridEhFzzyzd = nullptr;
    QWidget* PnlZyzd = nullptr;
    QTabWidget* PgConBl = nullptr;  // TsCz, TsFz
    TInputEditBDE* InpEdtXyzd = nullptr;
    TInputEditBDE* InpEdtZyjbzd = nullptr;
    TInputEditBDE* InpEdtZyZhzd = nullptr;
    TInputEditBDE* InpEdtMSZD = nullptr;
    TInputEditBDE* InpEdtTYZD = nullptr;

    DiagnosisLists& m_lists;
    DictGrid* m_lookupGrid = nullptr;
    int m_lookupRow = -1;
    TInputEditBDE* m_tcmLookup = nullptr;
    QString m_positionField;  // the hint of InpEdtTYZD: "FWMC00" or "BWMC00"
    DbSession* m_db = nullptr;
    qint64 m_doctorId = 0;
    qint64 m_deptId = 0;
    DbId m_patientId;
    std::unique_ptr<TfrmICDBM> m_picker;
    bool m_orderedWestern = false;
    bool m_orderedTcm = false;
};
