#pragma once
#include "templates/ScopeTreeWindow.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;
class TBrimoReport;

// Request-form templates (YS_SQDMB0): prepared forms of one kind that a doctor quotes into
// a new request's form. One tree per owner and scope (Part of the record-template scope
// trees): the root, one branch per kind in use holding the kind's blank form when it was
// made, the templates of a kind below its branch. Every node's content is a document of
// the report control, stored compressed (the stored form of common/StoredDocument).

// The root and the branches of the kinds in use of one tree, made where missing, each
// with its own commit; a row that cannot be written is warned of (Warning) and the walk
// goes on. Database errors of the kind list reach the caller.
void CreateRequestFormRootNodes(DbSession& db, const QString& scope, qint64 owner, const QString& rootName,
                                const QString& warning);

// Stores the control's document, compressed, into the node Code of the owner's tree in
// Scope, through the work file WorkFile, inside the caller's unit of work. False when
// there is no such node (nothing written). Database errors reach the caller.
bool StoreRequestFormTemplate(DbSession& db, TBrimoReport* report, const QString& workFile, const QString& scope,
                              qint64 owner, const QString& code);

// The maintenance windows, one per scope: the tree, the name box, the selected node's
// document in the report control.
class TRequestFormTemplateWindow : public TScopeTreeWindow {
    Q_OBJECT
public:
    explicit TRequestFormTemplateWindow(const TScopeTreeMember& member, QWidget* parent);

    QLineEdit* EdtMbmc = nullptr;
    TBrimoReport* BrimoReport1 = nullptr;
    QToolButton* btnOpen = nullptr;  // "打开"

    void TBtnSaveClick() override;
    void btnOpenClick();
    void TBtnSaveAsClick();

    // The work file that carries a node's document between the database and the control.
    static QString WorkFile();

protected:
    void CreateRootNode() override;
    void NodeChanged(QTreeWidgetItem* node, const QString& code) override;
    void SetEditorsEditable(bool editable) override;
};

class TfrmYs_Grsqdmbwh : public TRequestFormTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Grsqdmbwh(QWidget* parent = nullptr);
};
class TfrmYs_Kssqdmbwh : public TRequestFormTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Kssqdmbwh(QWidget* parent = nullptr);
};
class TfrmYs_Qysqdmbwh : public TRequestFormTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Qysqdmbwh(QWidget* parent = nullptr);
};

// "引用申请单模板": the doctor's own, the login department's and the hospital's templates of
// one kind; the selected template shown; "确定(&Q)" leaves it in the work file
// "YYMBNR.XML" for the editor and closes with OK, "退出(&X)" with Cancel.
class TfrmYs_Sqdmbyy : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYs_Sqdmbyy(QWidget* parent = nullptr);
    void SetKind(qint64 kind) { m_kind = kind; }

    QTreeWidget* TrvwDxmb = nullptr;
    TBrimoReport* BrimoReport1 = nullptr;
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnExit = nullptr;

    void FormShow();
    void TrvwDxmbChange();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    qint64 m_kind = 0;
    bool m_shown = false;
    QStringList m_codes;
};

// "申请单模板另存为": the editor's document (the work file "LCMBNR.XML") stored as a new
// template of the kind under the node chosen: the doctor's own tree, the department's with
// the department template right, the hospital's with the hospital-wide right.
class TfrmYs_SaveAsSqdmb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYs_SaveAsSqdmb(QWidget* parent = nullptr);
    void SetKind(qint64 kind) { m_kind = kind; }

    QTreeWidget* TrVwDxmb = nullptr;
    TBrimoReport* BrimoReport1 = nullptr;
    QLineEdit* EdtMbmc = nullptr;
    QPushButton* TBtnSave = nullptr;
    QPushButton* TBtnExit = nullptr;

    void FormShow();
    void LoadTree();
    void TBtnSaveClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    qint64 m_kind = 0;
    bool m_shown = false;
    QStringList m_codes;
};

void RegisterRequestFormWindows();
