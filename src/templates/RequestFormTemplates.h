#pragma once
#include "templates/RequestFormStore.h"
#include "templates/ScopeTreeWindow.h"
#include "templates/TemplatePicker.h"
#include "templates/TemplateSession.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;
class TBrimoReport;

// The request-form template windows (RequestFormStore.h says how the templates are kept).

// The maintenance windows, one per scope: the tree, the name box, the selected node's
// document in the report control.
class RequestFormTemplateWindow : public ScopeTreeWindow {
    Q_OBJECT
public:
    RequestFormTemplateWindow(DbSession& db, const ScopeTreeMember& member, QWidget* parent);

    void TBtnSaveClick() override;
    void btnOpenClick();
    void TBtnSaveAsClick();

    // The work file that carries a node's document between the database and the control.
    static QString WorkFile();

protected:
    void CreateRootNode() override;
    void NodeChanged(QTreeWidgetItem* node, const QString& code) override;
    void SetEditorsEditable(bool editable) override;
    bool SaveContent(DbSession& db, const QString& result) override;

private:
    struct Ui {
        TBrimoReport* BrimoReport1 = nullptr;
        QToolButton* btnOpen = nullptr;  // "打开"
    };
    Ui m_ui;
};

class TfrmYs_Grsqdmbwh : public RequestFormTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Grsqdmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Grsqdmbwh(QWidget* parent = nullptr) : TfrmYs_Grsqdmbwh(TemplateSession(), parent) {}
};
class TfrmYs_Kssqdmbwh : public RequestFormTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Kssqdmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Kssqdmbwh(QWidget* parent = nullptr) : TfrmYs_Kssqdmbwh(TemplateSession(), parent) {}
};
class TfrmYs_Qysqdmbwh : public RequestFormTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Qysqdmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Qysqdmbwh(QWidget* parent = nullptr) : TfrmYs_Qysqdmbwh(TemplateSession(), parent) {}
};

// "引用申请单模板": the doctor's own, the login department's and the hospital's templates of
// one kind; the selected template shown; "确定(&Q)" leaves it in the work file
// "YYMBNR.XML" for the editor and closes with OK, "退出(&X)" with Cancel.
class TfrmYs_Sqdmbyy : public TemplatePicker {
    Q_OBJECT
public:
    explicit TfrmYs_Sqdmbyy(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Sqdmbyy(QWidget* parent = nullptr) : TfrmYs_Sqdmbyy(TemplateSession(), parent) {}
    void SetKind(qint64 kind) { m_kind = kind; }

    void FormShow();
    void TrvwDxmbChange();

protected:
    void showEvent(QShowEvent* e) override;
    void nodeChanged() override { TrvwDxmbChange(); }
    bool nodeEntered(QTreeWidgetItem*) override;
    void confirm() override { accept(); }

private:
    struct Ui {
        TBrimoReport* BrimoReport1 = nullptr;
    };
    static QWidget* makeContentPanel();
    Ui m_ui;
    RequestFormStore m_store;
    qint64 m_kind = 0;
    bool m_shown = false;
};

// "申请单模板另存为": the editor's document (the work file "LCMBNR.XML") stored as a new
// template of the kind under the node chosen: the doctor's own tree, the department's with
// the department template right, the hospital's with the hospital-wide right.
class TfrmYs_SaveAsSqdmb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYs_SaveAsSqdmb(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_SaveAsSqdmb(QWidget* parent = nullptr) : TfrmYs_SaveAsSqdmb(TemplateSession(), parent) {}
    void SetKind(qint64 kind) { m_kind = kind; }

    void FormShow();
    void LoadTree();
    void TBtnSaveClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Ui {
        QTreeWidget* TrVwDxmb = nullptr;
        TBrimoReport* BrimoReport1 = nullptr;
        QLineEdit* EdtMbmc = nullptr;
        QPushButton* TBtnSave = nullptr;
        QPushButton* TBtnExit = nullptr;
    };
    Ui m_ui;
    RequestFormStore m_store;
    qint64 m_kind = 0;
    bool m_shown = false;
    QStringList m_codes;
};

void RegisterRequestFormWindows();
