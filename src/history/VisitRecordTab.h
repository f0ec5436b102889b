#pragma once
#include "history/HistoryControls.h"
#include "history/HistoryRules.h"
#include "widgets/GridRoutines.h"

#include <QVariant>
#include <QWidget>
#include <functional>

class DbSession;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextEdit;
class QTextCursor;
class QTextDocument;

// The record tab " 病  历 (&1) " of the history windows: the record of one past visit
// for reading. A first-visit page (TsCz) or a follow-up page (TsFz) filled from the visit's
// record row, the western and TCM diagnosis grids, and a preview page (TsBlnr) with the
// visit's stored record text. It holds one visit at a time and writes nothing; it reads
// the record on the working session its window hands it.
class VisitRecordTab : public QWidget {
    Q_OBJECT
public:
    VisitRecordTab(DbSession& db, HistoryMember member, QWidget* parent = nullptr);
    ~VisitRecordTab() override;

    HistoryMember Member() const { return m_member; }

    GridQuery QueryXyzd;
    GridQuery QueryZyzd;

    // Empties every control and closes the tab's queries; which pages and panels show
    // stays as it is.
    void ClearVisitRecord();
    // Fills the header, the first-visit or follow-up page and the diagnosis grids of the
    // visit VisitId; DeptName is the department the visit list names. Database errors
    // reach the caller; what was filled before stays.
    void ShowVisitRecord(const QString& DeptName, const QVariant& VisitId);
    // The preview: the visit's stored record text, or, when none is stored, the text
    // composed for the visit and its doctor.
    void LoadRecordText(const QString& RegNo, int DoctorId, const QVariant& VisitId);
    // Composes the record text of a visit without a stored one into the preview, which the
    // caller has emptied, and stores it at once. A composing error reaches the caller with
    // nothing stored; a storing error is shown and the composed text stays on screen.
    void BuildRecordText(const QVariant& VisitId, const QString& RegNo, int DoctorId);
    // The window's patient whose visit the tab shows: the composed text's patient lines.
    t_Brxx RecordPatient;
    // The caption of the history window the tab belongs to (its boxes' caption); empty:
    // the application title.
    std::function<QString()> WindowCaption;

    // TfrmYS_Bscx.BtnPrintClick: the preview's text in the record print preview (nothing
    // when it is empty), on the user's record printer and paper; then, except in the
    // export and one-patient windows, "是否打印处方" and on Yes the open prescriptions of
    // PrescriptionVisit's visit (nothing without one).
    void BtnPrintClick();
    // The visit of the window's main visit list's current row; invalid when the list is
    // closed or empty.
    std::function<QVariant()> PrescriptionVisit;

    // Read-only fields in Colour (true), or editable in the window's colour; the
    // department and doctor of the header are always read-only.
    void SetRecordReadOnly(bool Value, const QColor& Colour);
    // Whether the tab shows this visit now.
    bool HoldsVisit(const QVariant& VisitId) const;
    // The preview's record text (the export writes it out), and its clearing.
    const QTextDocument& RecordText() const;
    void ClearRecordText();
    // The visit whose record the tab shows; invalid when it shows none.
    QVariant ShownVisit() const { return m_shownVisit; }

private:
    // The first-visit and follow-up sheets of the shared record form, for reading, with
    // the diagnoses in grids of their own.
    void buildSheets();
    void setTcmShown(bool shown);
    void reopenDiagnoses(const QVariant& visitId);
    QTableView* diagnosisGrid(QWidget* parent, const char* name, GridQuery& query, bool western, bool followUp);

    // The tab's widgets, by the names of the record form's components.
    struct Ui {
        // The header strip.
        QLineEdit* MEdtJzrq = nullptr;    // "就诊日期:", the digits YYYYMMDDHH under the mask
        QLineEdit* EdtJzksmc = nullptr;   // "就诊科室："
        QLineEdit* EdtJzysmc = nullptr;   // "就诊医师："
        QPushButton* BtnPrint = nullptr;  // "打印(&P)"

        QTabWidget* PgConBl = nullptr;
        QWidget* TsCz = nullptr;    // "初诊"
        QWidget* TsFz = nullptr;    // "复诊"
        QWidget* TsBlnr = nullptr;  // "预览"

        // First-visit page.
        QTextEdit* REdtZs = nullptr;    // 主诉
        QTextEdit* REdtBs = nullptr;    // 病史
        QTextEdit* REdtTgjc = nullptr;  // 体格检查
        QTextEdit* REdtJyjc = nullptr;  // 实验室检查
        QTextEdit* REdtCl = nullptr;    // 处理
        QLineEdit* UEdtWd = nullptr;
        QLineEdit* UEdtXl = nullptr;
        QLineEdit* UEdtHx = nullptr;
        QLineEdit* UEdtSsy = nullptr;
        QLineEdit* UEdtSzy = nullptr;
        QWidget* PnlSxmx = nullptr;
        QComboBox* ECmbSz = nullptr;
        QComboBox* ECmbSt = nullptr;
        QComboBox* EcmbMx = nullptr;
        QTableView* DbgridEhXyzd = nullptr;
        QWidget* PnlZyzd = nullptr;
        QTableView* DbGridEhZyzd = nullptr;

        // Follow-up page.
        QTextEdit* REdtBqbh = nullptr;  // 病情变化简要辩证分析
        QTextEdit* REdtFzcl = nullptr;  // 处理
        QCheckBox* ChkTgjc = nullptr;   // "体格检查"
        QCheckBox* ChkBczd = nullptr;   // "补充更正诊断"
        QWidget* PnlFzzd = nullptr;     // hidden: the follow-up diagnosis grids
        QTableView* DBGridEhFzxyzd = nullptr;
        QWidget* PnlFzZyzd = nullptr;
        QTableView* DbGridEhFzzyzd = nullptr;
        QWidget* PnlFzTgjc = nullptr;  // hidden: the follow-up examination
        QLineEdit* UEdtFzWd = nullptr;
        QLineEdit* UEdtFzXl = nullptr;
        QLineEdit* UEdtFzHx = nullptr;
        QLineEdit* UEdtFzSsy = nullptr;
        QLineEdit* UEdtFzSzy = nullptr;
        QWidget* PnlFzSxmx = nullptr;
        QComboBox* ECmbFzSz = nullptr;
        QComboBox* ECmbFzst = nullptr;
        QComboBox* ECmbFzMx = nullptr;
        QTextEdit* REdtFztgjc = nullptr;

        // Preview page.
        QTextEdit* REdtBlnr = nullptr;
    };
    Ui ui;
    DbSession& m_db;
    HistoryMember m_member;
    QVariant m_shownVisit;
    QList<QTableView*> m_grids;
    QList<HistoryColumnsModel*> m_gridModels;
};
