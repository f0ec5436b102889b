#pragma once
#include "common/RecordTemplates.h"
#include "templates/RecordTemplateForm.h"
#include "templates/ScopeTreeWindow.h"
#include "templates/TemplateSession.h"

// The whole-record template windows: every node of the owner's tree (YS_BQMB00) may hold a
// prepared record, first-visit ("初诊": complaint, history, examination with vital signs
// and tongue and pulse, auxiliary examinations, handling) or follow-up ("复诊": course of
// the illness, handling, an optional examination), with its western and TCM diagnoses
// (YS_ZDMB00). The page in front when saving decides the kind. The record page's
// whole-record picker quotes these templates; "另存为" hands the one shown to the save-as
// dialog of the record page.
class WholeRecordTemplateWindow : public ScopeTreeWindow {
    Q_OBJECT
public:
    WholeRecordTemplateWindow(DbSession& db, const ScopeTreeMember& member, QWidget* parent);

    // The template's key shown (empty: none).
    QString ShownId() const { return m_shownId; }
    // The content of the page in front, as the save-as dialog takes it.
    RecordContent ActiveContent() const;
    void ShowTemplate(const QVariant& id);
    void TBtnSaveAsClick();

protected:
    void CreateRootNode() override;
    void NodeChanged(QTreeWidgetItem* node, const QString& code) override;
    void ClearEditors() override;
    void SetEditorsEditable(bool editable) override;
    bool CheckBeforeSave() override;
    bool SaveContent(DbSession& db, const QString& result) override;
    void ShowSaveError(const DbError& e) override;
    void NameBoxEnter() override;

private:
    struct Ui {
        // The record of the node shown, in the record's own layout.
        RecordTemplateForm* Form = nullptr;
    };
    Ui m_ui;
    RecordTemplateStore::WriteStep m_failedStep = RecordTemplateStore::WriteStep::Diagnoses;
    bool m_writing = false;
    QString m_shownId;
};

class TfrmYs_GrBlmbwh : public WholeRecordTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_GrBlmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_GrBlmbwh(QWidget* parent = nullptr) : TfrmYs_GrBlmbwh(TemplateSession(), parent) {}
};
class TfrmYs_KsBlmbwh : public WholeRecordTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_KsBlmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_KsBlmbwh(QWidget* parent = nullptr) : TfrmYs_KsBlmbwh(TemplateSession(), parent) {}
};
class TfrmYs_QyBlmbwh : public WholeRecordTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_QyBlmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_QyBlmbwh(QWidget* parent = nullptr) : TfrmYs_QyBlmbwh(TemplateSession(), parent) {}
};
