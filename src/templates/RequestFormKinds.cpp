#include "templates/RequestFormKinds.h"

#include "common/StoredDocument.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/DbResult.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/UnitOfWork.h"
#include "core_ui/MainFrame.h"
#include "core_ui/ModalDialogs.h"
#include "templates/RequestFormEditor.h"
#include "widgets/GridFilter.h"
#include "core_ui/ToolButtons.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QAbstractProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

DbSession& RfkDb()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

QString RfkText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

bool RfkWriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

namespace {

class OfficeWordProcessor : public IWordProcessor {
public:
    bool Open(const QString& file, std::function<void()> onQuit, QString* error) override
    {
        auto* p = new QProcess;
        QObject::connect(p, &QProcess::finished, p, [p, onQuit] {
            p->deleteLater();
            onQuit();
        });
        p->start(QStringLiteral("soffice"), {QStringLiteral("--writer"), QStringLiteral("--nologo"),
                                              QStringLiteral("--norestore"), file});
        if (!p->waitForStarted(5000)) {
            if (error)
                *error = p->errorString();
            delete p;
            return false;
        }
        return true;
    }
};

}  // namespace

std::shared_ptr<IWordProcessor> NewWordProcessor()
{
    return std::make_shared<OfficeWordProcessor>();
}

TfrmYS_SQDWH0::TfrmYS_SQDWH0(QWidget* parent, std::shared_ptr<IWordProcessor> word)
    : TfrmOperateModel(parent), m_word(std::move(word))
{
    setObjectName(QStringLiteral("frmYS_SQDWH0"));
    setWindowTitle(QStringLiteral("申请单维护"));
    ToolBar1 = new QToolBar(this);
    BtnAdd = AddIconToolButton(ToolBar1, "BtnAdd", QStringLiteral("增加(&A)"), QStyle::SP_FileDialogNewFolder);
    BtnEdit = AddIconToolButton(ToolBar1, "BtnEdit", QStringLiteral("修改(&E)"), QStyle::SP_FileDialogContentsView);
    BtnSearch = AddIconToolButton(ToolBar1, "BtnSearch", QStringLiteral("过滤(&F)"), QStyle::SP_FileDialogDetailedView);
    TBtnRefresh = AddIconToolButton(ToolBar1, "TBtnRefresh", QStringLiteral("刷新(&R)"), QStyle::SP_BrowserReload);
    btnSave1 = AddIconToolButton(ToolBar1, "btnSave1", QStringLiteral("保存(&S)"), QStyle::SP_DialogSaveButton);
    BtnCancel = AddIconToolButton(ToolBar1, "BtnCancel", QStringLiteral("取消(&C)"), QStyle::SP_DialogCancelButton);
    TBtnPrint = AddIconToolButton(ToolBar1, "TBtnPrint", QStringLiteral("打印(&P)"), QStyle::SP_FileIcon);
    TBtnExit = AddIconToolButton(ToolBar1, "TBtnExit", QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton);

    Rows = new QStandardItemModel(0, 3, this);
    const char* const fields[] = {"SQDH00", "SQDMC0", "SYBZ00"};
    const QString titles[] = {QStringLiteral("申请单号"), QStringLiteral("申请单名称"), QStringLiteral("使用标志")};
    for (int c = 0; c < 3; ++c) {
        Rows->setHeaderData(c, Qt::Horizontal, titles[c]);
        // The field a filter condition names.
        Rows->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(fields[c]), Qt::UserRole);
    }
    grdZS_BLZC00 = new QTableView(this);
    grdZS_BLZC00->setObjectName(QStringLiteral("grdZS_BLZC00"));
    grdZS_BLZC00->setModel(Rows);
    grdZS_BLZC00->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::SelectedClicked);
    grdZS_BLZC00->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grdZS_BLZC00->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdZS_BLZC00->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdZS_BLZC00->setSelectionMode(QAbstractItemView::SingleSelection);
    grdZS_BLZC00->installEventFilter(this);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = grdZS_BLZC00;
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(grdZS_BLZC00, 1);
    layout->addWidget(StatusBar1);

    connect(BtnAdd, &QToolButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { BtnEditClick(); });
    connect(TBtnRefresh, &QToolButton::clicked, this, [this] { TBtnRefreshClick(); });
    connect(btnSave1, &QToolButton::clicked, this, [this] { btnSave1Click(); });
    connect(BtnCancel, &QToolButton::clicked, this, [this] { BtnCancelClick(); });
    connect(TBtnPrint, &QToolButton::clicked, this, [this] { TBtnPrintClick(); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { close(); });
    connect(BtnSearch, &QToolButton::clicked, this, [this] { BtnSearchClick(); });
    connect(grdZS_BLZC00, &QTableView::doubleClicked, this, [this] { grdZS_BLZC00DblClick(); });
    connect(Rows, &QStandardItemModel::itemChanged, this, [this] {
        if (!m_filling)
            takeEdits();
    });
}

void TfrmYS_SQDWH0::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown || e->spontaneous())
        return;
    m_shown = true;
    FormShow();
}

void TfrmYS_SQDWH0::FormShow()
{
    SetState(QStringLiteral("BROWSE"));
    OpenData();
}

void TfrmYS_SQDWH0::SetState(const QString& state)
{
    CurrentState = state;
    const bool browse = state == QStringLiteral("BROWSE");
    BtnAdd->setEnabled(browse);
    BtnEdit->setEnabled(browse);
    BtnSearch->setEnabled(browse);
    btnSave1->setEnabled(!browse);
    BtnCancel->setEnabled(!browse);
    if (browse)
        m_editRow = -1;
    showRows();
}

void TfrmYS_SQDWH0::OpenData(const QVariant& positionOn)
{
    Kinds.clear();
    try {
        DbResult q = RfkDb().exec(QStringLiteral("select SQDID0,SQDH00,SQDMC0,SYBZ00 from YS_SQDGS0 order by SQDID0"));
        while (q.next()) {
            Kind k;
            k.SQDID0 = q.value(0);
            k.SQDH00 = k.oldSQDH00 = RfkText(q.value(1));
            k.SQDMC0 = k.oldSQDMC0 = RfkText(q.value(2));
            k.SYBZ00 = k.oldSYBZ00 = RfkText(q.value(3));
            Kinds.append(k);
        }
    } catch (const DbError& e) {
        ShowWarning(e.text());
    }
    showRows();
    int row = Kinds.isEmpty() ? -1 : 0;
    for (int i = 0; i < Kinds.size(); ++i)
        if (positionOn.isValid() && !positionOn.isNull() && Kinds[i].SQDID0.toString() == positionOn.toString())
            row = i;
    if (row >= 0)
        SetCurrentKind(row, 0);
}

int TfrmYS_SQDWH0::CurrentKind() const
{
    QModelIndex i = grdZS_BLZC00->currentIndex();
    if (auto* p = qobject_cast<const QAbstractProxyModel*>(i.model()))
        i = p->mapToSource(i);
    return i.isValid() ? i.row() : -1;
}

void TfrmYS_SQDWH0::SetCurrentKind(int row, int column)
{
    QModelIndex i = Rows->index(row, column);
    if (auto* p = qobject_cast<QAbstractProxyModel*>(grdZS_BLZC00->model()))
        i = p->mapFromSource(i);
    grdZS_BLZC00->setCurrentIndex(i);
}

// The rows into the grid; only the row being added or edited takes input.
void TfrmYS_SQDWH0::showRows()
{
    m_filling = true;
    const int current = CurrentKind();
    const int column = qMax(0, grdZS_BLZC00->currentIndex().column());
    Rows->setRowCount(int(Kinds.size()));
    for (int r = 0; r < Kinds.size(); ++r) {
        const Kind& k = Kinds[r];
        const bool editable = r == m_editRow && CurrentState != QStringLiteral("BROWSE");
        const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
        auto* no = new QStandardItem(k.SQDH00);
        no->setFlags(flags);
        auto* name = new QStandardItem(k.SQDMC0);
        name->setFlags(flags);
        auto* use = new QStandardItem;
        use->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        use->setCheckState(k.SYBZ00 == QStringLiteral("Y") ? Qt::Checked : Qt::Unchecked);
        Rows->setItem(r, 0, no);
        Rows->setItem(r, 1, name);
        Rows->setItem(r, 2, use);
    }
    if (current >= 0 && current < Kinds.size())
        SetCurrentKind(current, column);
    StatusBar1->showMessage(QStringLiteral("共 %1 种申请单").arg(Kinds.size()));
    m_filling = false;
}

void TfrmYS_SQDWH0::takeEdits()
{
    for (int r = 0; r < Kinds.size() && r < Rows->rowCount(); ++r) {
        Kind& k = Kinds[r];
        if (auto* i = Rows->item(r, 0))
            k.SQDH00 = i->text().trimmed();
        if (auto* i = Rows->item(r, 1))
            k.SQDMC0 = i->text();
        if (auto* i = Rows->item(r, 2))
            k.SYBZ00 = i->checkState() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
    }
}

void TfrmYS_SQDWH0::BtnAddClick()
{
    grdZS_BLZC00->setFocus();
    Kind k;
    k.isNew = true;
    k.SYBZ00 = QStringLiteral("Y");
    Kinds.append(k);
    m_editRow = int(Kinds.size()) - 1;
    SetState(QStringLiteral("ADD"));
    SetCurrentKind(m_editRow, 0);
    grdZS_BLZC00->edit(grdZS_BLZC00->currentIndex());
}

void TfrmYS_SQDWH0::BtnEditClick()
{
    const int row = CurrentKind();
    if (row < 0 || row >= Kinds.size())
        return;
    grdZS_BLZC00->setFocus();
    m_editRow = row;
    SetState(QStringLiteral("EDIT"));
}

void TfrmYS_SQDWH0::BtnCancelClick()
{
    grdZS_BLZC00->setFocus();
    // The row being edited goes back to what it was; a row being added goes.
    if (m_editRow >= 0 && m_editRow < Kinds.size()) {
        Kind& k = Kinds[m_editRow];
        if (k.isNew) {
            Kinds.removeAt(m_editRow);
        } else if (!k.isNew) {
            k.SQDH00 = k.oldSQDH00;
            k.SQDMC0 = k.oldSQDMC0;
            k.SYBZ00 = k.oldSYBZ00;
        }
    }
    SetState(QStringLiteral("BROWSE"));
}

void TfrmYS_SQDWH0::btnSave1Click()
{
    grdZS_BLZC00->setFocus();
    takeEdits();
    const int current = CurrentKind();
    const QVariant at = current >= 0 && current < Kinds.size() ? Kinds[current].SQDID0 : QVariant();
    try {
        DbSession& db = RfkDb();
        UnitOfWork work(db);
        for (const Kind& k : Kinds) {
            // A new row without a name is dropped; a stored kind cannot lose its name (the
            // database refuses it and the whole save fails).
            if (k.isNew) {
                if (k.SQDMC0.trimmed().isEmpty())
                    continue;
                db.exec(QStringLiteral("insert into YS_SQDGS0 (SQDID0,SQDH00,SQDMC0) values "
                                       "(nextval('sq_YS_SQDGS0_SQDID0'),CAST(? AS numeric),?)"),
                        {k.SQDH00, k.SQDMC0});
            } else if (k.SQDH00 != k.oldSQDH00 || k.SQDMC0 != k.oldSQDMC0 || k.SYBZ00 != k.oldSYBZ00) {
                db.exec(QStringLiteral("update YS_SQDGS0 set SQDH00=CAST(? AS numeric),SQDMC0=?,SYBZ00=? where SQDID0=?"),
                        {k.SQDH00, k.SQDMC0.trimmed().isEmpty() ? QString() : k.SQDMC0, k.SYBZ00, k.SQDID0});
            }
        }
        work.commit();
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("保存失败") + e.text());
    }
    SetState(QStringLiteral("BROWSE"));
    OpenData(at);
}

void TfrmYS_SQDWH0::TBtnRefreshClick()
{
    DbGridEhFilter1->ClearFilter();
    OpenData();
}

void TfrmYS_SQDWH0::BtnSearchClick()
{
    DbGridEhFilter1->FilterCurrentColumn();
}

void TfrmYS_SQDWH0::grdZS_BLZC00DblClick()
{
    const int row = CurrentKind();
    if (row < 0 || row >= Kinds.size())
        return;
    const QVariant id = Kinds[row].SQDID0;
    QDir().mkpath(TemplateDir);
    const QString document = QDir(TemplateDir).filePath(QStringLiteral("SQDNR0.XML"));
    bool stored = false;
    if (!id.isNull() && id.isValid()) {
        try {
            DbResult q = RfkDb().exec(QStringLiteral("select SQDNR0 from YS_SQDGS0 where SQDID0=?"), {id});
            if (q.next() && !q.isNull(0) && !q.value(0).toByteArray().isEmpty()) {
                const QByteArray bytes = q.value(0).toByteArray();
                // The stored bytes as they are, beside the document; an error here is ignored.
                RfkWriteFile(QDir(TemplateDir).filePath(QStringLiteral("SQDNR02.XML")), bytes);
                QByteArray expanded;
                if (DecompressToBlob(bytes, expanded)) {
                    RfkWriteFile(document, expanded);
                    stored = true;
                }
            }
        } catch (const DbError& e) {
            ShowWarning(e.text());
            return;
        }
    }
    TfrmYS_XMLSQD editor(this);
    editor.setWindowTitle(QStringLiteral("申请单维护"));
    editor.SetFillPatientData(false);
    editor.SetFileName(stored ? document : QString());
    editor.SetEditable(true);
    editor.DropDownDesign = QStringLiteral("1");
    RunModal(&editor);
    if (!editor.Saved())
        return;
    try {
        QFile f(document);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(document + QStringLiteral(" 文件不存在，保存失败!"));
        QByteArray content = f.readAll();
        CompressStream(content, StoreDefault);
        DbSession& db = RfkDb();
        UnitOfWork work(db);
        const DbResult r = db.exec(QStringLiteral("update YS_SQDGS0 set SQDNR0=? where SQDID0=?"), {content, id});
        // A kind not saved yet has no row to take its form: that is a failure, not a save.
        if (r.numRowsAffected() == 0)
            throw DbError(QStringLiteral("申请单尚未保存，请先保存申请单"));
        work.commit();
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("保存失败") + e.text());
        return;
    }
    grdZS_BLZC00->setFocus();
    SetState(QStringLiteral("BROWSE"));
    OpenData(id);
}

void TfrmYS_SQDWH0::TBtnPrintClick()
{
    const int row = CurrentKind();
    if (row < 0 || row >= Kinds.size())
        return;
    const QVariant id = Kinds[row].SQDID0;
    QDir().mkpath(TemplateDir);
    const QString document = QDir(TemplateDir).filePath(QStringLiteral("SQDNR0.DOC"));
    QByteArray expanded;
    try {
        if (!id.isNull() && id.isValid()) {
            DbResult q = RfkDb().exec(QStringLiteral("select SQDNR0 from YS_SQDGS0 where SQDID0=?"), {id});
            if (q.next() && !q.isNull(0) && !q.value(0).toByteArray().isEmpty())
                DecompressToBlob(q.value(0).toByteArray(), expanded);
        }
    } catch (const DbError& e) {
        ShowWarning(e.text());
        return;
    }
    // An error writing the work file is ignored: the word processor opens what it holds.
    RfkWriteFile(document, expanded);
    QString why;
    QPointer<TfrmYS_SQDWH0> self(this);
    // The form goes back to the kind it came from, whichever row is current by then.
    if (!m_word->Open(document, [self, id] {
            if (self)
                self->WordAppQuit(id);
        }, &why))
        ShowWarning(why);
}

void TfrmYS_SQDWH0::WordAppQuit(const QVariant& kind)
{
    if (IMainFrame* frame = MainFrame())
        if (QWidget* main = frame->FrameWidget()) {
            main->raise();
            main->activateWindow();
        }
    if (!btnSave1->isEnabled() || !ShowYesNo(QStringLiteral("是否保存模板"), QStringLiteral("门诊医生工作系统")))
        return;
    try {
        QFile f(QDir(TemplateDir).filePath(QStringLiteral("SQDNR0.DOC")));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(f.fileName() + QStringLiteral(" 文件不存在，保存失败!"));
        QByteArray content = f.readAll();
        CompressStream(content, StoreDefault);
        DbSession& db = RfkDb();
        UnitOfWork work(db);
        const DbResult r = db.exec(QStringLiteral("update YS_SQDGS0 set SQDNR0=? where SQDID0=?"), {content, kind});
        if (r.numRowsAffected() == 0)
            throw DbError(QStringLiteral("申请单尚未保存，请先保存申请单"));
        work.commit();
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("保存失败") + e.text());
        return;
    }
    grdZS_BLZC00->setFocus();
    SetState(QStringLiteral("BROWSE"));
    OpenData(kind);
}

bool TfrmYS_SQDWH0::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in the number column moves on to the name.
    if (watched == grdZS_BLZC00 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && grdZS_BLZC00->currentIndex().column() == 0) {
            SetCurrentKind(CurrentKind(), 1);
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}
