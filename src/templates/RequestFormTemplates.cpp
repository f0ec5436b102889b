#include "templates/RequestFormTemplates.h"

#include "common/DbErrorText.h"
#include "common/StoredDocument.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/DbResult.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/UnitOfWork.h"
#include "core_ui/MainFrame.h"
#include "core_ui/WindowRegistry.h"
#include "templates/CategoryTree.h"
#include "templates/RequestFormEditor.h"
#include "templates/RequestFormKinds.h"
#include "templates/ReportControl.h"
#include "templates/SectionTemplateWindows.h"
#include "widgets/CodeTree.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

DbSession& RftDb()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

const TScopeTreeFamily& RequestFormFamily()
{
    static const TScopeTreeFamily family{"YS_SQDMB0", "MBBH00", "MBMC00", "SYDXBH", "YXFW00", "SP_YS_SQDMBWH", 6,
                                         RecordTemplateTexts()};
    return family;
}

QString RftCode(const QStringList& codes, const QTreeWidgetItem* item)
{
    const int i = TreeAbsoluteIndex(item);
    return i >= 0 && i < codes.size() ? codes.at(i) : QString();
}

// The owner and scope of a tree code: its first character "0" the doctor, "1" the login
// department, any other the hospital.
QPair<qint64, QString> RftOwnerOf(const QString& code)
{
    if (code.startsWith(u'0'))
        return {Login().CurEmpNo, QStringLiteral("0")};
    if (code.startsWith(u'1'))
        return {Login().CurDeptNo, QStringLiteral("1")};
    return {0, QStringLiteral("2")};
}

QString RftWork(const char* name)
{
    QDir().mkpath(TemplateDir);
    return QDir(TemplateDir).filePath(QString::fromLatin1(name));
}

}  // namespace

void CreateRequestFormRootNodes(DbSession& db, const QString& scope, qint64 owner, const QString& rootName,
                                const QString& warning)
{
    struct Row {
        QString code, kind3, name;
        qint64 kind;
    };
    QList<Row> rows;
    DbResult q = db.exec(QStringLiteral("select LPAD(SQDID0::text,3,'0') SQDID0,SQDMC0 FROM YS_SQDGS0 WHERE SYBZ00='Y' "
                                        "order by SQDID0"));
    rows.append({scope, scope, rootName, 0});
    while (q.next()) {
        const QString kind3 = q.text(0).trimmed();
        rows.append({scope + kind3, kind3, q.text(1).trimmed(), kind3.toLongLong()});
    }
    for (const Row& r : rows) {
        try {
            UnitOfWork work(db);
            if (db.scalar(QStringLiteral("select count(1) Vcount0 from YS_SQDMB0 where sydxbh=? and mbbh00=? and yxfw00=?"),
                          {owner, r.code, scope})
                    .toInt() == 0) {
                db.exec(QStringLiteral("insert into YS_SQDMB0 (ID0000,mbbh00,sydxbh,mbmc00,czy000,yxfw00,mblb00,wbsm00,"
                                       "pysm00,cjrq00,cjsj00) values (nextval('SQ_YS_SQDMB0_ID0000'),?,?,?,?,?,?,' ',' ',"
                                       "to_char(localtimestamp,'yyyymmdd'),to_char(localtimestamp,'hh24:mi:ss'))"),
                        {r.code, owner, r.name, Login().CurEmpNo, scope, r.kind3});
                if (r.kind > 0)
                    db.exec(QStringLiteral("update YS_SQDMB0 set MBNR00=(SELECT SQDNR0 FROM YS_SQDGS0 WHERE SQDID0=?) "
                                           "WHERE MBBH00=? and sydxbh=? and yxfw00=?"),
                            {r.kind, r.code, owner, scope});
            }
            work.commit();
        } catch (const DbError&) {
            ShowWarning(warning);
        }
    }
}

bool StoreRequestFormTemplate(DbSession& db, TBrimoReport* report, const QString& workFile, const QString& scope,
                              qint64 owner, const QString& code)
{
    if (!report->SaveToFile(workFile, 0))
        throw DbError(QStringLiteral("写文件出错：") + workFile);
    QFile file(workFile);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(workFile + QStringLiteral(" 文件不存在，保存失败!"));
    QByteArray content = file.readAll();
    CompressStream(content, StoreDefault);
    const DbResult r = db.exec(QStringLiteral("update YS_SQDMB0 set MBNR00=? where YXFW00=? and SYDXBH=? and MBBH00=?"),
                               {content, scope, owner, code});
    return r.numRowsAffected() > 0;
}

// ---- the maintenance windows ----------------------------------------------------------------

TRequestFormTemplateWindow::TRequestFormTemplateWindow(const TScopeTreeMember& member, QWidget* parent)
    : TScopeTreeWindow(RequestFormFamily(), member, "TrVwDxmb", "EdtMbmc", QStringLiteral("模板名称："), parent)
{
    EdtMbmc = NameBox;
    EdtMbmc->setMaxLength(100);
    btnOpen = new QToolButton(ToolBar1);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setText(QStringLiteral("打开"));
    btnOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    btnOpen->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == TBtnSaveAs) {
            ToolBar1->insertWidget(a, btnOpen);
            a->setVisible(true);
        }
    TBtnSaveAs->setText(QStringLiteral("另存(&K)"));
    BrimoReport1 = new TBrimoReport;
    BrimoReport1->setObjectName(QStringLiteral("BrimoReport1"));
    SetContent(BrimoReport1);
    m_cancelEditSelect = Reselect::None;
    connect(btnOpen, &QToolButton::clicked, this, [this] { btnOpenClick(); });
    connect(TBtnSaveAs, &QToolButton::clicked, this, [this] { TBtnSaveAsClick(); });
}

QString TRequestFormTemplateWindow::WorkFile()
{
    return RftWork("SQDMB0.XML");
}

void TRequestFormTemplateWindow::CreateRootNode()
{
    try {
        CreateRequestFormRootNodes(Db(), Member().scope, Member().owner, Member().rootName, Member().rootWarning);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TRequestFormTemplateWindow::NodeChanged(QTreeWidgetItem* node, const QString& code)
{
    if (!node || node->text(0).isEmpty() || code.isEmpty() || TreeLevel(node) == 0)
        return;
    try {
        const TStoredDocumentRow row{QStringLiteral("YS_SQDMB0"),
                                     {QStringLiteral("YXFW00"), QStringLiteral("SYDXBH"), QStringLiteral("MBBH00")},
                                     {Member().scope, Member().owner, code}};
        if (LoadRequestFormFile(Db(), row, WorkFile(), QStringLiteral("MBNR00")))
            BrimoReport1->LoadFromFile(WorkFile());
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    BrimoReport1->SetEditMode(false);
}

void TRequestFormTemplateWindow::SetEditorsEditable(bool editable)
{
    BrimoReport1->SetEditMode(editable);
    btnOpen->setEnabled(editable);
}

void TRequestFormTemplateWindow::TBtnSaveClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node) {
        ShowWarning(QStringLiteral("没有选中模板，不能保存"));
        return;
    }
    if (EdtMbmc->text().isEmpty()) {
        ShowWarning(QStringLiteral("模板名称不能为空，不能保存"));
        return;
    }
    const bool renaming = CurrentState == QStringLiteral("EDIT");
    const QString source = renaming ? NodeCode(node) : NodeCode(node->parent());
    try {
        DbSession& db = Db();
        UnitOfWork work(db);
        const QString code = RunProcedure(db, renaming ? QStringLiteral("E") : QStringLiteral("A"), source, {},
                                          EdtMbmc->text().trimmed(), QStringLiteral("N"));
        // The node and its document go in together, or neither does.
        if (!StoreRequestFormTemplate(db, BrimoReport1, WorkFile(), Member().scope, Member().owner, code))
            return;
        work.commit();
    } catch (const DbError& e) {
        ShowSaveError(e);
        return;
    }
    const int at = TreeAbsoluteIndex(node);
    try {
        LoadTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    SetState(QStringLiteral("save"));
    Tree->setFocus();
    SelectNodeAt(at);
}

void TRequestFormTemplateWindow::btnOpenClick()
{
    if (!Editing())
        return;
    const QString file = ChooseRequestFormFile(this, false);
    if (!file.isEmpty())
        BrimoReport1->LoadFromFile(file);
}

void TRequestFormTemplateWindow::TBtnSaveAsClick()
{
    const QString chosen = ChooseRequestFormFile(this, true);
    if (!chosen.isEmpty())
        WriteRequestFormFile(BrimoReport1, RequestFormSaveAsName(chosen));
}

TfrmYs_Grsqdmbwh::TfrmYs_Grsqdmbwh(QWidget* parent)
    : TRequestFormTemplateWindow({QStringLiteral("个人申请单模板维护"), QStringLiteral("frmYs_Grsqdmbwh"),
                                  QStringLiteral("0"), Login().CurEmpNo,
                                  Login().CurEmpName + QStringLiteral("申请单模板"),
                                  QStringLiteral("生成个人申请单模板时发生错误！")},
                                 parent)
{
}

TfrmYs_Kssqdmbwh::TfrmYs_Kssqdmbwh(QWidget* parent)
    : TRequestFormTemplateWindow({QStringLiteral("科室申请单模板维护"), QStringLiteral("frmYs_Kssqdmbwh"),
                                  QStringLiteral("1"), Login().CurDeptNo,
                                  Login().CurDeptName + QStringLiteral(" 申请单模板"),
                                  QStringLiteral("生成科室申请单模板时发生错误！")},
                                 parent)
{
}

TfrmYs_Qysqdmbwh::TfrmYs_Qysqdmbwh(QWidget* parent)
    : TRequestFormTemplateWindow({QStringLiteral("全院申请单模板维护"), QStringLiteral("frmYs_Qysqdmbwh"),
                                  QStringLiteral("2"), 0, Login().HospitalShortName + QStringLiteral("申请单模板"),
                                  QStringLiteral("生成全院申请单模板时发生错误！")},
                                 parent)
{
}

// ---- the picker ----------------------------------------------------------------------------

TfrmYs_Sqdmbyy::TfrmYs_Sqdmbyy(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYs_Sqdmbyy"));
    setWindowTitle(QStringLiteral("引用申请单模板"));
    resize(1000, 680);
    auto* split = new QSplitter(this);
    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(2, 2, 2, 2);
    ll->addWidget(new QLabel(QStringLiteral("模板名称"), left));
    TrvwDxmb = new QTreeWidget(left);
    TrvwDxmb->setObjectName(QStringLiteral("TrvwDxmb"));
    TrvwDxmb->setHeaderHidden(true);
    TrvwDxmb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ll->addWidget(TrvwDxmb, 1);
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(2, 2, 2, 2);
    rl->addWidget(new QLabel(QStringLiteral("模板内容"), right));
    BrimoReport1 = new TBrimoReport(right);
    BrimoReport1->setObjectName(QStringLiteral("BrimoReport1"));
    rl->addWidget(BrimoReport1, 1);
    split->setStretchFactor(1, 3);
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnConfirm->setDefault(true);
    BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    connect(TrvwDxmb, &QTreeWidget::currentItemChanged, this, [this] { TrvwDxmbChange(); });
    TrvwDxmb->installEventFilter(this);
    connect(BtnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYs_Sqdmbyy::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown || e->spontaneous())
        return;
    m_shown = true;
    FormShow();
}

void TfrmYs_Sqdmbyy::FormShow()
{
    try {
        DbResult q = RftDb().exec(
            QStringLiteral("Select mbbh00,mbmc00 from YS_SQDMB0 where (yxfw00='2' or (yxfw00='1' and  sydxbh=?) or "
                           "(yxfw00='0' and  sydxbh=?)) and (mblb00=LPAD(?,3,'0') or mbbh00 in ('0','1','2')) "
                           "order by mbbh00"),
            {Login().CurDeptNo, Login().CurEmpNo, QString::number(m_kind)});
        const QSignalBlocker block(TrvwDxmb);
        CreateTreeView(q, QStringLiteral("mbmc00"), false, false, m_codes, TrvwDxmb, {}, {}, QStringLiteral("mbbh00"));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TfrmYs_Sqdmbyy::TrvwDxmbChange()
{
    QTreeWidgetItem* node = TrvwDxmb->currentItem();
    if (!node || TreeLevel(node) == 0)
        return;
    const QString code = RftCode(m_codes, node);
    const auto [owner, scope] = RftOwnerOf(code);
    try {
        const TStoredDocumentRow row{QStringLiteral("YS_SQDMB0"), {QStringLiteral("SYDXBH"), QStringLiteral("MBBH00")},
                                     {owner, code}};
        const QString file = RftWork("YYMBNR.XML");
        if (LoadRequestFormFile(RftDb(), row, file, QStringLiteral("MBNR00")))
            BrimoReport1->LoadFromFile(file);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    BrimoReport1->SetEditMode(false);
}

bool TfrmYs_Sqdmbyy::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == TrvwDxmb && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            TrvwDxmbChange();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// ---- the save-as window --------------------------------------------------------------------

TfrmYs_SaveAsSqdmb::TfrmYs_SaveAsSqdmb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYs_SaveAsSqdmb"));
    setWindowTitle(QStringLiteral("申请单模板另存为"));
    resize(1000, 680);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("模板名称："), this));
    EdtMbmc = new QLineEdit(this);
    EdtMbmc->setObjectName(QStringLiteral("EdtMbmc"));
    EdtMbmc->setMaxLength(100);
    top->addWidget(EdtMbmc, 1);
    TBtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    TBtnSave->setObjectName(QStringLiteral("TBtnSave"));
    TBtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    TBtnExit->setObjectName(QStringLiteral("TBtnExit"));
    top->addWidget(TBtnSave);
    top->addWidget(TBtnExit);
    auto* split = new QSplitter(this);
    TrVwDxmb = new QTreeWidget(split);
    TrVwDxmb->setObjectName(QStringLiteral("TrVwDxmb"));
    TrVwDxmb->setHeaderHidden(true);
    TrVwDxmb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BrimoReport1 = new TBrimoReport(split);
    BrimoReport1->setObjectName(QStringLiteral("BrimoReport1"));
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    connect(TBtnSave, &QPushButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(TBtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYs_SaveAsSqdmb::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown || e->spontaneous())
        return;
    m_shown = true;
    FormShow();
}

void TfrmYs_SaveAsSqdmb::FormShow()
{
    const SessionContext& l = Login();
    const struct {
        const char* scope;
        qint64 owner;
        QString root, warning;
    } scopes[] = {{"0", l.CurEmpNo, l.CurEmpName + QStringLiteral("申请单模板"), QStringLiteral("生成个人申请单模板时发生错误！")},
                  {"1", l.CurDeptNo, l.CurDeptName + QStringLiteral(" 申请单模板"),
                   QStringLiteral("生成科室申请单模板时发生错误！")},
                  {"2", 0, l.HospitalShortName + QStringLiteral("申请单模板"), QStringLiteral("生成全院申请单模板时发生错误！")}};
    for (const auto& s : scopes) {
        try {
            CreateRequestFormRootNodes(RftDb(), QString::fromLatin1(s.scope), s.owner, s.root, s.warning);
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    try {
        LoadTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (TrVwDxmb->topLevelItemCount() > 0)
        TrVwDxmb->setCurrentItem(TrVwDxmb->topLevelItem(0));
    BrimoReport1->LoadFromFile(RftWork("LCMBNR.XML"));
}

void TfrmYs_SaveAsSqdmb::LoadTree()
{
    // The doctor's own tree always; the department's and the hospital's only for who may
    // keep request-form templates of that scope (the rights of their maintenance windows).
    QString scopes = QStringLiteral("(yxfw00='0' and  sydxbh=?)");
    QVariantList values{Login().CurEmpNo};
    if (MainCommandEnabled(QStringLiteral("YS_S_KSSQDMBWH"))) {
        scopes += QStringLiteral(" or (yxfw00='1' and  sydxbh=?)");
        values << Login().CurDeptNo;
    }
    if (MainCommandEnabled(QStringLiteral("YS_S_QYSQDMBWH")))
        scopes += QStringLiteral(" or yxfw00='2'");
    values << QString::number(m_kind);
    DbResult q = RftDb().exec(QStringLiteral("Select MBBH00,MBMC00 from YS_SQDMB0 where (") + scopes +
                                  QStringLiteral(") and (mblb00=LPAD(?,3,'0')  or mbbh00 in ('0','1','2')) order by mbbh00"),
                              values);
    const QSignalBlocker block(TrVwDxmb);
    CreateTreeView(q, QStringLiteral("MBMC00"), false, false, m_codes, TrVwDxmb, {}, {}, QStringLiteral("MBBH00"));
}

void TfrmYs_SaveAsSqdmb::TBtnSaveClick()
{
    QTreeWidgetItem* node = TrVwDxmb->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("没有选中模板，不能保存"));
        return;
    }
    const QString name = EdtMbmc->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("模板名称不能为空，不能保存"));
        return;
    }
    if (TreeLevel(node) == 0)
        return;
    const QString code = RftCode(m_codes, node);
    const auto [owner, scope] = RftOwnerOf(code);
    try {
        DbSession& db = RftDb();
        UnitOfWork work(db);
        const QString added = db.scalar(QStringLiteral("select PZXJG00 from SP_YS_SQDMBWH(?,?,NULL,?,?,'A',?,'N')"),
                                        {owner, code, name, scope, Login().CurEmpNo})
                                  .toString()
                                  .trimmed();
        // No new row to hold the document: nothing is stored.
        if (!StoreRequestFormTemplate(db, BrimoReport1, RftWork("LCMBNR.XML"), scope, owner, added))
            return;
        work.commit();
    } catch (const DbError& e) {
        if (ShowDBError(windowTitle(), e, {}, true) == 1)
            ShowDetailMessage(windowTitle(), QStringLiteral("模板编号必须唯一，不能重复！"), e.text(), false);
        return;
    }
    const int at = TreeAbsoluteIndex(node);
    try {
        LoadTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (QTreeWidgetItem* again = TreeItemAt(TrVwDxmb, at))
        TrVwDxmb->setCurrentItem(again);
    ShowInfo(QStringLiteral("模板\"") + name + QStringLiteral("\"增加成功!"));
    accept();
}

void RegisterRequestFormWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYs_Grsqdmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_Grsqdmbwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Kssqdmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_Kssqdmbwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYs_Qysqdmbwh"), [](QWidget* p) -> QWidget* { return new TfrmYs_Qysqdmbwh(p); });
    RegisterWindowClass(QStringLiteral("TfrmYS_SQDWH0"), [](QWidget* p) -> QWidget* { return new TfrmYS_SQDWH0(p); });
}
