/*
 * A window that lists the knowledge entries of one drug or treatment item and shows the document
 * of the current row, downloading it into the cache folder when it is not there yet.
 * ShowKnowledgeBase creates the window and Open loads the entries, then shows the first; later row
 * changes run the same display path. The entry vector and the grid model are filled together, so a
 * grid row is also an index into the vector. A loading flag mutes the row-change handler while
 * both are rebuilt.
 */
#include "knowledge/TfrmZSKBrowser.h"
#include "knowledge/KnowledgeView.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kTip = QStringLiteral("提示");
// Limits connecting, each server reply and a stall to ten seconds; a download that keeps moving
// may take longer.
constexpr int kFtpTimeoutMs = 10000;

void box(const QString& text, int kind)
{
    MessageBoxes().msgBox(text, kind, kTip);
}

}  // namespace

TfrmZSKBrowser::TfrmZSKBrowser(DbSession& db, QWidget* parent) : QWidget(parent, Qt::Window), m_db(db)
{
    setObjectName(QStringLiteral("frmZSKBrowser"));
    setWindowTitle(QStringLiteral("知识库浏览"));
    // The window deletes itself when closed, so a pointer held by a caller is dangling from then
    // on.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pale = palette();
    pale.setColor(QPalette::Window, QColor(0xE6, 0xF0, 0xFF));
    setPalette(pale);
    setAutoFillBackground(true);

    RzgbYZMX = new QGroupBox(QStringLiteral("医嘱明细"), this);
    RzgbYZMX->setObjectName(QStringLiteral("RzgbYZMX"));
    RzDBGrid1 = new QTableView(RzgbYZMX);
    RzDBGrid1->setObjectName(QStringLiteral("RzDBGrid1"));
    RzDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    RzDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    RzDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setObjectName(QStringLiteral("qryYZMX"));
    // The user role holds the field names, while the visible captions set next change with the
    // kind of item in LoadEntries.
    m_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("YPZLMC"), Qt::UserRole);
    m_model->setHeaderData(1, Qt::Horizontal, QStringLiteral("YPZLSM"), Qt::UserRole);
    m_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("药品名称"));
    m_model->setHeaderData(1, Qt::Horizontal, QStringLiteral("药品规格"));
    RzDBGrid1->setModel(m_model);
    RzDBGrid1->setColumnWidth(0, 373);
    RzDBGrid1->setColumnWidth(1, 262);
    (new QVBoxLayout(RzgbYZMX))->addWidget(RzDBGrid1);

    RzGroupBox1 = new QGroupBox(QStringLiteral("知识库词条详情"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzEdtCZYXM0 = new QLineEdit(RzGroupBox1);
    RzEdtCZYXM0->setObjectName(QStringLiteral("RzEdtCZYXM0"));
    RzEdtCRDate = new QLineEdit(RzGroupBox1);
    RzEdtCRDate->setObjectName(QStringLiteral("RzEdtCRDate"));
    RzMmZSKZY0 = new QPlainTextEdit(RzGroupBox1);
    RzMmZSKZY0->setObjectName(QStringLiteral("RzMmZSKZY0"));
    RzMmZSKZY0->setMaximumHeight(60);
    for (QLineEdit* e : {RzEdtCZYXM0, RzEdtCRDate})
        e->setReadOnly(true);
    RzMmZSKZY0->setReadOnly(true);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("词条编辑者"), RzEdtCZYXM0);
    top->addRow(QStringLiteral("编辑时间"), RzEdtCRDate);
    top->addRow(QStringLiteral("摘要说明"), RzMmZSKZY0);
    m_view = CreateKnowledgeView(RzGroupBox1);
    auto* detail = new QVBoxLayout(RzGroupBox1);
    detail->addLayout(top);
    detail->addWidget(m_view->widget(), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzgbYZMX);
    layout->addWidget(RzGroupBox1, 1);
    resize(760, 640);

    FCacheFolder = KnowledgeCacheFolder();
    // The download opens its partial file in this folder, so the folder has to exist first. An
    // existing one is left as it is.
    QDir().mkpath(FCacheFolder);

    // Connected after setModel, because that call gives the grid a new selection model and a
    // connection to the earlier one would no longer fire.
    connect(RzDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_loading)
            ShowCurrentEntry();
    });
}

TfrmZSKBrowser::~TfrmZSKBrowser() = default;

// Turns the grid's current row into an index into the entries. Without a valid row it falls back
// to the first entry, and to -1 when there are none: with three entries, row 2 gives 2 and row -1
// gives 0.
int TfrmZSKBrowser::currentEntry() const
{
    const int row = RzDBGrid1->currentIndex().row();
    return row >= 0 && row < int(m_entries.size()) ? row : (m_entries.empty() ? -1 : 0);
}

// Returns false when there is nothing to browse, after LoadEntries has told the user. True means
// that the entries are listed, not that a document could be fetched.
bool TfrmZSKBrowser::Open(int kind, qint64 itemId, double orderId)
{
    Q_UNUSED(orderId);
    if (!LoadEntries(kind, itemId))
        return false;
    // Called explicitly because the row selection made in LoadEntries is muted by the loading
    // flag.
    ShowCurrentEntry();
    return true;
}

bool TfrmZSKBrowser::LoadEntries(int kind, qint64 itemId)
{
    m_loading = true;
    // Resets the flag on every way out, including the early return and an exception from the
    // database read; left set, it would make later row changes do nothing.
    const struct Attach {
        bool& loading;
        ~Attach() { loading = false; }
    } attach{m_loading};

    m_entries = ReadKnowledgeEntries(m_db, kind, itemId);
    m_model->removeRows(0, m_model->rowCount());
    int documents = 0, dated = 0;
    for (const KnowledgeEntry& e : m_entries) {
        if (!e.WBNAME.trimmed().isEmpty())
            ++documents;
        if (!e.CRDATE.trimmed().isEmpty())
            ++dated;
        m_model->appendRow({new QStandardItem(e.YPZLMC), new QStandardItem(e.YPZLSM)});
    }
    // One entry with a document name is enough to go on. Otherwise the dates pick the message:
    // three entries without names, one of them dated, are reported as not yet converted, and with
    // no dates at all as not defined.
    if (m_entries.empty() || documents == 0) {
        box(dated > 0 ? QStringLiteral("所选择的内容的知识库尚未转换成WEB文档,得先转换后才能浏览，无从显示!")
                      : QStringLiteral("所选择的内容尚未定义知识库，无从显示!"),
            IMessageBoxes::Information);
        return false;
    }
    // A single entry needs no list, so the grid is hidden and the title names the item instead.
    if (m_entries.size() == 1) {
        const KnowledgeEntry& e = m_entries.front();
        setWindowTitle(QStringLiteral("知识库浏览--") + e.YPZLMC.trimmed() + QStringLiteral("--") + e.YPZLSM.trimmed());
        RzgbYZMX->hide();
    } else {
        setWindowTitle(QStringLiteral("知识库浏览"));
        RzgbYZMX->show();
    }
    m_model->setHeaderData(0, Qt::Horizontal, kind == 1 ? QStringLiteral("诊疗项目名称") : QStringLiteral("药品名称"));
    m_model->setHeaderData(1, Qt::Horizontal, kind == 1 ? QStringLiteral("诊疗项目说明") : QStringLiteral("药品规格"));
    RzDBGrid1->setCurrentIndex(m_model->index(0, 0));
    return true;
}

// Fills the detail fields first, then settles the document: an undated entry gets the undefined
// notice, a dated one without a document name the not-converted notice, and a named one its cached
// or freshly downloaded file. A problem with the server row, the name or the download has already
// been reported in a box when this returns early.
void TfrmZSKBrowser::ShowCurrentEntry()
{
    const int row = currentEntry();
    if (row < 0)
        return;
    const KnowledgeEntry& e = m_entries[size_t(row)];
    RzEdtCZYXM0->setText(e.CZYXM0);
    RzEdtCRDate->setText(e.CRDATE + u' ' + e.CRTIME);
    RzMmZSKZY0->setPlainText(e.ZSKZY0);
    setWindowTitle(QStringLiteral("知识库浏览--") + e.YPZLMC.trimmed() + QStringLiteral("--") + e.YPZLSM.trimmed());
    if (e.CRDATE.trimmed().isEmpty()) {
        RzMmZSKZY0->setPlainText(QStringLiteral("尚未定义知识库！"));
        ShowDocument(QString::fromUtf8(UndefinedKnowledgePath));
        return;
    }
    // The server row is read again for each dated entry, so a change in the table takes effect at
    // the next row. Without a server the method stops here, even for a file already in the cache.
    if (!LoadFtpSettings())
        return;
    const QString name = e.WBNAME.trimmed();
    if (!name.isEmpty()) {
        // The name comes from a shared table: it must stay inside the cache folder.
        if (!IsPlainDocumentName(name)) {
            box(QStringLiteral("从ftp服务器下载文件失败!  ") + QStringLiteral("文件名不合法：") + name,
                IMessageBoxes::Warning);
            return;
        }
        // The existence test comes first, so a file already in the cache skips the download.
        if (!QFileInfo::exists(FCacheFolder + name) && !DownloadDocument(name, e.CRDATE))
            return;
    }
    // An empty path is the signal to ShowDocument that the entry has no converted document.
    ShowDocument(name.isEmpty() ? QString() : FCacheFolder + name);
}

bool TfrmZSKBrowser::LoadFtpSettings()
{
    // Assigning the optional also drops earlier settings when the table no longer names a server.
    m_ftp = ReadKnowledgeFtpServer(m_db);
    if (m_ftp)
        return true;
    box(QStringLiteral("FTP服务器配置缺失，请联系管理员！"), IMessageBoxes::Information);
    return false;
}

// Fetches one document into the cache under its trimmed name and returns true only when it is in
// place; each failure shows a box. The transfer runs on the calling thread, so the window does not
// respond until it ends.
bool TfrmZSKBrowser::DownloadDocument(const QString& fileName, const QString& date)
{
    if (!m_ftp && !LoadFtpSettings())
        return false;
    const QStringList folders = KnowledgeServerFolders(date);
    // The folder list is empty when the date is not eight digits, as with "2019-7-4".
    if (folders.isEmpty() || !IsPlainDocumentName(fileName)) {
        box(QStringLiteral("要下载的文件FTP目录不存在！"), IMessageBoxes::Information);
        return false;
    }
    // Port text that is blank or not a number converts to 0, which FetchFtpFile replaces with 21.
    const FtpFetch got = FetchFtpFile(m_ftp->host, m_ftp->port.trimmed().toInt(), m_ftp->user, m_ftp->password, folders,
                                      fileName.trimmed(), FCacheFolder + fileName.trimmed(), kFtpTimeoutMs);
    switch (got.result) {
    case FtpFetchResult::Ok:
        return true;
    case FtpFetchResult::ConnectFailed:
        box(QStringLiteral("连接FTP服务器失败!"), IMessageBoxes::Warning);
        return false;
    case FtpFetchResult::FolderMissing:
        box(QStringLiteral("要下载的文件FTP目录不存在！"), IMessageBoxes::Information);
        return false;
    // Leaves the switch for the box below, the one that includes the transfer's own error text.
    case FtpFetchResult::DownloadFailed:
        break;
    }
    box(QStringLiteral("从ftp服务器下载文件失败!  ") + got.error, IMessageBoxes::Warning);
    return false;
}

// Takes a file path, an empty string for an entry without a converted document, or
// UndefinedKnowledgePath for an undefined one. The last two replace the summary text with a notice
// naming the current item.
void TfrmZSKBrowser::ShowDocument(const QString& path)
{
    const QString undefined = QString::fromUtf8(UndefinedKnowledgePath);
    // Clears the view when there is no file to show, so the previous entry's document does not
    // stay beside the notice. A view that has shown nothing yet also starts from the blank page
    // before its first file.
    if (!m_view->hasDocument() || path.isEmpty() || path == undefined)
        m_view->navigate(QUrl(QStringLiteral("about:blank")));
    const int row = currentEntry();
    const QString name = row >= 0 ? m_entries[size_t(row)].YPZLMC.trimmed() : QString();
    if (path.isEmpty())
        RzMmZSKZY0->setPlainText(QStringLiteral("要浏览的知识库内容 ") + name +
                                 QStringLiteral(" 尚未转换成WEB文档,得先转换后才能浏览！"));
    else if (path == undefined)
        RzMmZSKZY0->setPlainText(name + QStringLiteral(" 尚未定义知识库！"));
    else
        m_view->navigate(QUrl::fromLocalFile(path));
}

void TfrmZSKBrowser::closeEvent(QCloseEvent* e)
{
    // Cached documents last only until the window closes; the next one downloads them again.
    ClearKnowledgeCache(FCacheFolder);
    QWidget::closeEvent(e);
}

// Returns the shown window, or null when the item has nothing to browse. Until it is shown the
// window is deleted here by hand, both on that path and when opening throws, since its
// delete-on-close setting acts only on closing.
TfrmZSKBrowser* ShowKnowledgeBase(DbSession& db, int kind, qint64 itemId, double orderId)
{
    auto* w = new TfrmZSKBrowser(db);
    bool shown = false;
    try {
        shown = w->Open(kind, itemId, orderId);
    } catch (...) {
        delete w;
        throw;
    }
    if (!shown) {
        delete w;
        return nullptr;
    }
    w->show();
    return w;
}
