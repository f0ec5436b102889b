/*
 * Stores a whole record, or one section of one, as a new template under a tree node the doctor
 * picks. Both dialogs work alike: the tree fills a list of codes, the save button turns the
 * current item back into a code, and code, name and content go to the store, which writes them in
 * one transaction. The whole-record dialog loads its tree in the constructor, while the section
 * dialog needs SetSection first, because its tree depends on the section number. A refused save
 * leaves the dialog open with what was typed; a successful one accepts it.
 */
#include "templates/RecordTemplateDialogs.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "templates/RecordTemplateForm.h"
#include "templates/SectionTemplateWindows.h"
#include "widgets/CodeTree.h"
#include "widgets/RtfCodec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton* RsaButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QTreeWidget* RsaTree(QWidget* parent, const char* name, const QString& heading)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setHeaderLabel(heading);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

// Relies on the codes list and the tree having the same order: the item's position in the whole
// tree is the index of its code. A position outside the list gives an empty string, which RsaReady
// reports as no template selected.
QString RsaCode(const QStringList& codes, QTreeWidgetItem* item)
{
    const int i = TreeAbsoluteIndex(item);
    return i >= 0 && i < codes.size() ? codes.at(i) : QString();
}

// What a save-as dialog checks before anything is written: a node chosen, a name given.
bool RsaReady(const QString& code, const QString& name)
{
    // The node is tested before the name, so when both are missing only the first warning appears.
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("没有选中模板，不能保存"));
        return false;
    }
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("模板名称不能为空，不能保存"));
        return false;
    }
    return true;
}

// A refused save-as: a duplicate code in the program's words, anything else cleaned.
void RsaShowError(const QString& caption, const DbError& e)
{
    // 23505 is PostgreSQL's SQLSTATE for a unique violation; the original database text still goes
    // along as the detail.
    if (e.sqlState() == QStringLiteral("23505"))
        ShowDetailMessage(caption, QStringLiteral("模板编号必须唯一，不能重复！"), e.text(), false);
    else
        ShowDBError(caption, e);
}

}  // namespace

// ---- saving as templates ------------------------------------------------------------------

TfrmYs_SaveAsBlwzmb::TfrmYs_SaveAsBlwzmb(DbSession& db, QWidget* parent) : QDialog(parent), m_store(db)
{
    setObjectName(QStringLiteral("TfrmYs_SaveAsBlwzmb"));
    setWindowTitle(QStringLiteral("另存完整病历模板维护"));
    resize(1100, 760);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(split);
    auto* tl = new QHBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    m_ui.TrVwBlmb = RsaTree(top, "TrVwBlmb", QStringLiteral("模板类别"));
    tl->addWidget(m_ui.TrVwBlmb, 1);
    auto* nameBox = new QVBoxLayout;
    nameBox->addWidget(new QLabel(QStringLiteral("模板名称："), top));
    m_ui.EdtMbmc = new QLineEdit(top);
    m_ui.EdtMbmc->setObjectName(QStringLiteral("EdtMbmc"));
    m_ui.EdtMbmc->setMaxLength(60);
    nameBox->addWidget(m_ui.EdtMbmc);
    m_ui.BtnSave = RsaButton(top, "BtnSave", QStringLiteral("保存(&S)"));
    nameBox->addWidget(m_ui.BtnSave);
    nameBox->addStretch(1);
    tl->addLayout(nameBox, 1);
    // The record handed over, editable in its own layout until it is saved.
    m_ui.Form = new RecordTemplateForm(db, true, split);
    m_ui.Form->ConnectToolbar(
        {}, {}, [this] { RunSpecialCharacterPicker(m_store.Session(), this); }, false);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    connect(m_ui.BtnSave, &QPushButton::clicked, this, [this] {
        // Qt does not support exceptions leaving a slot, so nothing from the database may pass
        // this lambda. BtnSaveClick handles errors of the save itself; this catch is for the steps
        // around it.
        try {
            BtnSaveClick();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    });
    // Has to run before LoadTree: the tree is read once here, and rows created after that query
    // would not appear in it.
    EnsureRecordTemplateRoots(db);
    LoadTree();
}

void TfrmYs_SaveAsBlwzmb::LoadTree()
{
    // The doctor's own tree always; the department's and the hospital's only for who may
    // keep templates of that scope (the rights of their maintenance windows).
    const DbResult q = m_store.WholeRecordSaveTree(Login().CurDeptNo, Login().CurEmpNo,
                                                   RecordTemplateSaveRights("YS_S_KSBLMBWH", "YS_S_QYBLMBWH"));
    // m_codes is filled together with the tree and later indexed by item position, so sorting or
    // moving items after this call would make a save go to the wrong node.
    CreateTreeView(q, QStringLiteral("MBMC00"), false, false, m_codes, m_ui.TrVwBlmb, {}, {}, QStringLiteral("MBBH00"));
    // Rows come ordered by code and the doctor's own codes start with 0, so the preselected first
    // item belongs to the doctor's own tree whenever that tree has rows.
    if (m_ui.TrVwBlmb->topLevelItemCount() > 0)
        m_ui.TrVwBlmb->setCurrentItem(m_ui.TrVwBlmb->topLevelItem(0));
}

void TfrmYs_SaveAsBlwzmb::SetContent(const RecordContent& content)
{
    // The page of the record's kind alone: it decides the kind saved. The TCM grids stay
    // shown here, so their rows are saved with the rest.
    m_ui.Form->ShowContent(content, true);
    m_ui.Form->ShowTcmPanels(true);
}

void TfrmYs_SaveAsBlwzmb::BtnSaveClick()
{
    const QString code = RsaCode(m_codes, m_ui.TrVwBlmb->currentItem());
    const QString name = m_ui.EdtMbmc->text().trimmed();
    if (!RsaReady(code, name))
        return;
    // Runs before the check and before ActiveContent, so that a diagnosis cell still open in its
    // editor is counted and saved with the rest.
    m_ui.Form->FinishGridEdits();
    if (!m_ui.Form->CheckDiagnoses())
        return;
    // Both variables are filled by the store while it works and are read only after an exception.
    // The value of step means something only once writing is true.
    bool writing = false;
    RecordTemplateStore::WriteStep step = RecordTemplateStore::WriteStep::Diagnoses;
    try {
        m_store.SaveWholeRecordAs(code, name, m_ui.Form->ActiveContent(), m_ui.Form->TcmShown(), writing, step);
    } catch (const DbError& e) {
        // With writing still false the new node itself was refused, for instance for a duplicate
        // code. With true the node was added and filling it failed, and step names the part that
        // did.
        if (writing)
            ShowRecordTemplateWriteError(windowTitle(), e, step);
        else
            RsaShowError(windowTitle(), e);
        return;
    }
    ShowInfo(QStringLiteral("模板\"") + name + QStringLiteral("\"增加成功!"));
    accept();
}

TfrmYs_SaveAsBldxmb::TfrmYs_SaveAsBldxmb(DbSession& db, QWidget* parent) : QDialog(parent), m_store(db)
{
    setObjectName(QStringLiteral("TfrmYs_SaveAsBldxmb"));
    setWindowTitle(QStringLiteral("病历单项模板另存为"));
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("模板名称："), this));
    m_ui.EdtMbmc = new QLineEdit(this);
    m_ui.EdtMbmc->setObjectName(QStringLiteral("EdtMbmc"));
    m_ui.EdtMbmc->setMaxLength(60);
    top->addWidget(m_ui.EdtMbmc, 1);
    m_ui.TBtnSave = RsaButton(this, "TBtnSave", QStringLiteral("保存(&S)"));
    m_ui.TBtnExit = RsaButton(this, "TBtnExit", QStringLiteral("退出(&X)"));
    top->addWidget(m_ui.TBtnSave);
    top->addWidget(m_ui.TBtnExit);
    layout->addLayout(top);
    auto* split = new QSplitter(this);
    m_ui.TrVwDxmb = RsaTree(split, "TrVwDxmb", QStringLiteral("模板"));
    m_ui.REdtMbnr = new QTextEdit(split);
    m_ui.REdtMbnr->setObjectName(QStringLiteral("REdtMbnr"));
    layout->addWidget(split, 1);
    connect(m_ui.EdtMbmc, &QLineEdit::returnPressed, this, [this] { m_ui.REdtMbnr->setFocus(); });
    connect(m_ui.TBtnSave, &QPushButton::clicked, this, [this] {
        try {
            TBtnSaveClick();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    });
    connect(m_ui.TBtnExit, &QPushButton::clicked, this, [this] { reject(); });
    // The tree is not loaded here because the section number is still unknown; SetSection does it.
    EnsureSectionTemplateFrames(db);
}

// Must be called before the dialog is used: it sets the section that filters the tree, and without
// it the tree stays empty. An empty caption keeps the title from the constructor.
void TfrmYs_SaveAsBldxmb::SetSection(int section, const QString& caption, const QByteArray& rtf)
{
    m_section = section;
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // The section is kept byte for byte unless the doctor edits it here.
    LoadStoredRtf(*m_ui.REdtMbnr->document(), rtf);
    LoadTree();
}

void TfrmYs_SaveAsBldxmb::LoadTree()
{
    // The doctor's own tree always; the department's and the hospital's only for who may
    // keep section templates of that scope (the rights of their maintenance windows).
    const DbResult q = m_store.SectionSaveTree(
        Login().CurDeptNo, Login().CurEmpNo, RecordTemplateSaveRights("YS_S_KSBLDXMBWH", "YS_S_QYBLDXMBWH"), m_section);
    CreateTreeView(q, QStringLiteral("MBMC00"), false, false, m_codes, m_ui.TrVwDxmb, {}, {}, QStringLiteral("MBBH00"));
    if (m_ui.TrVwDxmb->topLevelItemCount() > 0)
        m_ui.TrVwDxmb->setCurrentItem(m_ui.TrVwDxmb->topLevelItem(0));
}

void TfrmYs_SaveAsBldxmb::TBtnSaveClick()
{
    const QString code = RsaCode(m_codes, m_ui.TrVwDxmb->currentItem());
    const QString name = m_ui.EdtMbmc->text().trimmed();
    if (!RsaReady(code, name))
        return;
    try {
        // No writing or step variables here: a section template is a single text, so each failure
        // is reported the same way.
        m_store.SaveSectionAs(code, name, StoredRtf(*m_ui.REdtMbnr->document()));
    } catch (const DbError& e) {
        RsaShowError(windowTitle(), e);
        return;
    }
    LoadTree();
    ShowInfo(QStringLiteral("模板\"") + name + QStringLiteral("\"增加成功!"));
    accept();
}

void TfrmYs_SaveAsBlwzmb::SetTemplateName(const QString& name)
{
    // QLineEdit cuts the text at the 60 characters set in the constructor, so a longer suggested
    // name arrives shortened.
    m_ui.EdtMbmc->setText(name);
}

void TfrmYs_SaveAsBldxmb::SetTemplateName(const QString& name)
{
    m_ui.EdtMbmc->setText(name);
}
