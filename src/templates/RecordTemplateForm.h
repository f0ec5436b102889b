#pragma once
#include "common/RecordTemplates.h"
#include "templates/RecordTemplateStore.h"

#include <QVariant>
#include <QWidget>
#include <functional>

class DbError;
class DbSession;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QLabel;
class QTabWidget;
class QTableView;
class QTextEdit;
class TInputEditBDE;
class RichTextToolbar;

// The record laid out as a record is written, shared by the whole-record template windows,
// the save-as dialog and the two record pickers: the first-visit page "初诊" (complaint,
// history, examination with vital signs and tongue and pulse, western and TCM diagnoses,
// auxiliary examinations, handling) and the follow-up page "复诊" (course of the illness,
// an optional examination and diagnosis correction, handling), with the diagnosis lists
// QueryXyzd and QueryZyzd shown on both pages. Editable, the grids take the keys of the
// template windows (Enter or Down below the last row adds one, the space bar opens the
// diagnosis lookup over the name cell, Ctrl+1/2/Q chooses the western list, Tab leaves
// along the record); read-only, every editor is painted in the read-only colour.
class RecordTemplateForm : public QWidget {
    Q_OBJECT
public:
    // With a toolbar: the rich-text toolbar above the pages follows the rich edit in focus.
    // The tongue, coating and pulse lists are read from db.
    RecordTemplateForm(DbSession& db, bool withToolbar, QWidget* parent = nullptr);

    // Empties the editors and the diagnosis lists.
    void ClearEditors();
    void SetEditorsEditable(bool editable);
    bool Editable() const { return m_editable; }
    // A template as the maintenance window shows it: the page of its kind alone; a
    // template never saved with content (saved false) shows both pages, empty.
    void ShowTemplate(const RecordContent& content, bool saved);
    // A record handed over: the page of its kind alone (found false: an empty follow-up
    // page, as a folder node shows).
    void ShowContent(const RecordContent& content, bool found = true);
    // Both pages offered, as for a node without a template yet.
    void ShowBothPages();
    // The content of the page in front with the diagnosis lists.
    RecordContent ActiveContent() const;
    bool FirstVisitShown() const;
    // The TCM grids and the tongue and pulse boxes: shown by WsParams.YS_ZYGSBL or when the
    // record has TCM diagnoses.
    void ShowTcmPanels(bool tcmRows);
    bool TcmShown() const;
    // The follow-up page's check boxes for its examination and diagnosis correction left
    // out (a record shown to be quoted).
    void HideFollowUpChecks();
    // The follow-up page's examination and diagnosis correction shown with the rest.
    void ShowFollowUpPanels();
    // The captions of a record shown to be quoted: the blood pressure in "KPa" on both
    // pages, and, when auxiliaryAsLaboratory, the first-visit auxiliary examination
    // labelled "实验\n室检\n查：".
    void UsePickerCaptions(bool auxiliaryAsLaboratory);
    // Rows without a name go; a named row needs its category; one main western diagnosis
    // at most. A refusal is told.
    bool CheckDiagnoses();
    // A cell being edited in a grid belongs to what is saved.
    void FinishGridEdits();
    // Focus to the first editor of the page in front.
    void FocusFirstEditor();
    void ShowDiagnosisLookup(QTableView* grid);
    // The toolbar's reports and its special-character button (a form with a toolbar);
    // saveButton: its save button shown.
    void ConnectToolbar(std::function<void(int line, int column)> caret, std::function<void(bool modified)> modified,
                        std::function<void()> specialCharacters, bool saveButton);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui {
        RichTextToolbar* RichBar = nullptr;  // none without a toolbar
        QTabWidget* PgConBl = nullptr;
        QWidget* TsCz = nullptr;
        QWidget* TsFz = nullptr;
        QLineEdit* REdtZs = nullptr;
        QTextEdit* REdtBs = nullptr;
        QTextEdit* REdtTgjc = nullptr;
        QTextEdit* REdtJyjc = nullptr;
        QTextEdit* REdtCl = nullptr;
        QTextEdit* REdtBqbh = nullptr;
        QTextEdit* REdtFztgjc = nullptr;
        QTextEdit* REdtFzcl = nullptr;
        QLineEdit* UEdtWd = nullptr;
        QLineEdit* UEdtXl = nullptr;
        QLineEdit* UEdtHx = nullptr;
        QLineEdit* UEdtSsy = nullptr;
        QLineEdit* UEdtSzy = nullptr;
        QLineEdit* UEdtFzWd = nullptr;
        QLineEdit* UEdtFzXl = nullptr;
        QLineEdit* UEdtFzHx = nullptr;
        QLineEdit* UEdtFzSsy = nullptr;
        QLineEdit* UEdtFzSzy = nullptr;
        QComboBox* ECmbSz = nullptr;
        QComboBox* ECmbSt = nullptr;
        QComboBox* EcmbMx = nullptr;
        QComboBox* ECmbFzSz = nullptr;
        QComboBox* ECmbFzst = nullptr;
        QComboBox* ECmbFzMx = nullptr;
        QWidget* PnlSxmx = nullptr;
        QWidget* PnlFzSxmx = nullptr;
        QWidget* PnlZyzd = nullptr;
        QWidget* PnlFzZyzd = nullptr;
        QWidget* PnlFzTgjc = nullptr;
        QWidget* PnlFzzd = nullptr;
        QCheckBox* ChkTgjc = nullptr;
        QCheckBox* ChkBczd = nullptr;
        // The diagnoses (columns: category code ZZDBZ0 under its name, name ZDMC00, code
        // ICD900, description ZDMSMC).
        QStandardItemModel* QueryXyzd = nullptr;
        QStandardItemModel* QueryZyzd = nullptr;
        QTableView* DbgridEhXyzd = nullptr;
        QTableView* DbGridEhZyzd = nullptr;
        QTableView* DBGridEhFzxyzd = nullptr;
        QTableView* DbGridEhFzzyzd = nullptr;
        // The diagnosis lookups laid over a name cell: western diseases, TCM diseases and
        // TCM syndromes.
        TInputEditBDE* InpEdtXyzd = nullptr;
        TInputEditBDE* InpEdtZyjbzd = nullptr;
        TInputEditBDE* InpEdtZyZhzd = nullptr;
    };

    void buildFirstVisitPage();
    void buildFollowUpPage();
    void buildLookups();
    QTableView* diagnosisGrid(QWidget* parent, const char* name, QStandardItemModel* model, bool western);
    void fillDictionaryBoxes(DbSession& db);
    QList<QTextEdit*> richEdits() const;
    TInputEditBDE* makeLookup(const char* name, const QString& table, const QStringList& fields,
                              const QStringList& search);
    void closeLookup(TInputEditBDE* edit, bool keepChoice);
    // The keys of the record's editors and of the diagnosis grids.
    bool editorKey(QObject* watched, QKeyEvent* k);
    bool gridKey(QTableView* grid, QKeyEvent* k);
    bool chooseWesternList(QKeyEvent* k);
    void tabOutOfGrid(QTableView* grid, bool back);
    Ui m_ui;
    QList<QLabel*> m_pressureUnits;  // the "mmHg" after the diastolic box of each page
    QLabel* m_auxiliaryLabel = nullptr;
    QTableView* m_lookupGrid = nullptr;
    int m_lookupRow = -1;
    bool m_editable = true;
};

// A database error of a template's write told as the template windows tell it: a
// duplicate or missing diagnosis by its own words, anything else cleaned.
void ShowRecordTemplateWriteError(const QString& caption, const DbError& e, RecordTemplateStore::WriteStep step);
