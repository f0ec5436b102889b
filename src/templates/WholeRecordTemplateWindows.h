#pragma once
#include "common/RecordTemplates.h"
#include "templates/ScopeTreeWindow.h"

class QCheckBox;
class QComboBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTextEdit;
class TInputEditBDE;
class TRichTextToolbar;

// The whole-record template windows: every node of the owner's tree (YS_BQMB00) may hold a
// prepared record, first-visit ("初诊": complaint, history, examination with vital signs
// and tongue and pulse, auxiliary examinations, handling) or follow-up ("复诊": course of
// the illness, handling, an optional examination), with its western and TCM diagnoses
// (YS_ZDMB00). The page in front when saving decides the kind. The record page's
// whole-record picker quotes these templates; "另存为" hands the one shown to the save-as
// dialog of the record page.
class TWholeRecordTemplateWindow : public TScopeTreeWindow {
    Q_OBJECT
public:
    TWholeRecordTemplateWindow(const TScopeTreeMember& member, QWidget* parent);

    // The template's key shown (empty: none).
    QString ShownId() const { return m_shownId; }
    // The content of the page in front, as the save-as dialog takes it.
    TRecordContent ActiveContent() const;
    void ShowTemplate(const QVariant& id);
    void TBtnSaveAsClick();

    QLineEdit* EdtMbmc = nullptr;
    TRichTextToolbar* RichBar = nullptr;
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
    // The diagnoses (columns: category code ZZDBZ0, name ZDMC00, code ICD900, description
    // ZDMSMC), each list shown on both pages.
    QStandardItemModel* QueryXyzd = nullptr;
    QStandardItemModel* QueryZyzd = nullptr;
    QTableView* DbgridEhXyzd = nullptr;
    QTableView* DbGridEhZyzd = nullptr;
    QTableView* DBGridEhFzxyzd = nullptr;
    QTableView* DbGridEhFzzyzd = nullptr;
    // The diagnosis lookups laid over a name cell (the space bar opens them): western
    // diseases, TCM diseases and TCM syndromes.
    TInputEditBDE* InpEdtXyzd = nullptr;
    TInputEditBDE* InpEdtZyjbzd = nullptr;
    TInputEditBDE* InpEdtZyZhzd = nullptr;
    void ShowDiagnosisLookup(QTableView* grid);

protected:
    void CreateRootNode() override;
    void NodeChanged(QTreeWidgetItem* node, const QString& code) override;
    void ClearEditors() override;
    void SetEditorsEditable(bool editable) override;
    bool CheckBeforeSave() override;
    bool SaveContent(DbSession& db, const QString& result) override;
    void ShowSaveError(const DbError& e) override;
    void NameBoxEnter() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildFirstVisitPage();
    void buildFollowUpPage();
    QTableView* diagnosisGrid(QWidget* parent, const char* name, QStandardItemModel* model, bool western);
    void fillDictionaryBoxes();
    bool CheckDiagnoses();
    void showTcmPanels(bool tcmRows);
    QList<QTextEdit*> richEdits() const;
    TInputEditBDE* makeLookup(const char* name, const QString& table, const QStringList& fields,
                              const QStringList& search);
    void closeLookup(TInputEditBDE* edit, bool keepChoice);
    QTableView* m_lookupGrid = nullptr;
    int m_lookupRow = -1;

    enum class SaveStep { Tree, Diagnoses, Record };
    SaveStep m_failedStep = SaveStep::Tree;
    QString m_shownId;
    bool m_editable = false;
};

class TfrmYs_GrBlmbwh : public TWholeRecordTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_GrBlmbwh(QWidget* parent = nullptr);
};
class TfrmYs_KsBlmbwh : public TWholeRecordTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_KsBlmbwh(QWidget* parent = nullptr);
};
class TfrmYs_QyBlmbwh : public TWholeRecordTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_QyBlmbwh(QWidget* parent = nullptr);
};
