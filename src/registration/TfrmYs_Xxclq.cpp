/*
 * Lets the doctor exchange messages with the triage desks in a modal window that one button
 * closes. Showing it loads desks and messages, marks the messages read, presets the last message's
 * desk as recipient and starts a poll that reloads the list until the window hides. Grid rows
 * share their indexes with m_desks and m_messages, so a double-clicked row leads straight to the
 * recipient kept in m_to, which sending uses. Loading and sending go through m_db, the read marks
 * through m_journal. While m_closing is false, every attempt to close is refused.
 */
#include "registration/TfrmYs_Xxclq.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// Read-only cells and single whole-row selection let the handlers use currentRow() as an index
// into the vector behind the grid. The column count comes from the headings.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headings)
{
    auto* g = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(headings);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The item has no owner until setItem() takes it. setItem() also deletes the item it replaces, so
// refilling a grid needs no clean-up.
QTableWidgetItem* cell(const QString& text)
{
    return new QTableWidgetItem(text);
}
}  // namespace

TfrmYs_Xxclq::TfrmYs_Xxclq(DbSession& db, DbSession& journal, QWidget* parent, QString patientName)
    : QDialog(parent), m_db(db), m_journal(journal), m_patientName(std::move(patientName))
{
    setObjectName(QStringLiteral("frmYs_Xxclq"));
    setWindowTitle(QStringLiteral("消息处理器"));
    // No border icons: the window closes through its button, which marks the messages read.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(640, 420);

    DBGridEh1 = grid(this, "DBGridEh1", {QStringLiteral("分诊台部门"), QStringLiteral("分诊台名称")});
    DBGridEhHzdl = grid(this, "DBGridEhHzdl", {QStringLiteral("时间"), QStringLiteral("消息记录")});
    edtSHDX = new QLineEdit(this);
    edtSHDX->setObjectName(QStringLiteral("edtSHDX"));
    edtSHDX->setReadOnly(true);
    Button1 = new QPushButton(QStringLiteral("病人怎么还没有进来"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    mmo1 = new QPlainTextEdit(this);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    // The filter sees the keys before the text box does; without it Ctrl+Enter and the other send
    // keys would never reach btn2Click().
    mmo1->installEventFilter(this);
    btn1 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn2 = new QPushButton(QStringLiteral("发送(&S)"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    // Push buttons in a QDialog are auto-default, so Enter in the recipient line would otherwise
    // press one of them.
    btn1->setAutoDefault(false);
    btn2->setAutoDefault(false);
    Button1->setAutoDefault(false);

    auto* right = new QVBoxLayout;
    right->addWidget(DBGridEhHzdl, 1);
    auto* to = new QHBoxLayout;
    to->addWidget(new QLabel(QStringLiteral("你对"), this));
    to->addWidget(edtSHDX, 1);
    to->addWidget(new QLabel(QStringLiteral("说："), this));
    to->addWidget(Button1);
    right->addLayout(to);
    right->addWidget(mmo1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addWidget(DBGridEh1, 2);
    main->addLayout(right, 3);

    connect(btn1, &QPushButton::clicked, this, &TfrmYs_Xxclq::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmYs_Xxclq::btn2Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmYs_Xxclq::Button1Click);
    // The signal's row and column are dropped: the handlers read currentRow() themselves and so
    // can also be called without a click.
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] { DBGridEh1DblClick(); });
    connect(DBGridEhHzdl, &QTableWidget::cellDoubleClicked, this, [this] { DBGridEhHzdlDblClick(); });

    Timer1 = new MessagePoll(
        QStringLiteral("消息处理器的消息刷新"), [this] { Timer1Timer(); }, this);
}

int TfrmYs_Xxclq::Open(DbSession& db, DbSession& journal, QWidget* parent, const QString& patientName)
{
    // WA_DeleteOnClose makes Qt free the window, so it must live on the heap and frm must not be
    // touched after RunModal() returns.
    auto* frm = new TfrmYs_Xxclq(db, journal, parent, patientName);
    frm->setAttribute(Qt::WA_DeleteOnClose);
    return RunModal(frm);
}

void TfrmYs_Xxclq::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, not from the program. Filling again then
    // would reset a recipient already picked.
    if (e->spontaneous())
        return;
    // Cleared before filling, so a window shown again after a close refuses Escape once more.
    m_closing = false;
    FormShow();
    Timer1->start(3000);
}

void TfrmYs_Xxclq::FormShow()
{
    m_to = MessageRecipient{};
    edtSHDX->clear();
    try {
        // A failure while loading the desks skips the messages too, and m_messages keeps what it
        // held. The steps after the catch then work on that list, which is empty on the first
        // show.
        LoadDesks();
        m_messages = ::LoadMessages(m_db, Login().CurEmpNo);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    ReloadMessages({});
    MarkRead();
    // Replying is the usual case: the desk of the day's last message is preset.
    if (DBGridEhHzdl->rowCount() > 0) {
        DBGridEhHzdl->selectRow(DBGridEhHzdl->rowCount() - 1);
        TakeRecipientOfMessage(DBGridEhHzdl->rowCount() - 1);
    }
    mmo1->setFocus();
}

void TfrmYs_Xxclq::LoadDesks()
{
    // The leading :: is needed because the member of the same name hides the free function. If it
    // throws, m_desks and the grid stay as they were.
    m_desks = ::LoadDesks(m_db, Login().CurEmpNo, Login().CurDeptNo);
    DBGridEh1->setRowCount(static_cast<int>(m_desks.size()));
    for (int i = 0; i < static_cast<int>(m_desks.size()); ++i) {
        DBGridEh1->setItem(i, 0, cell(m_desks[static_cast<size_t>(i)].FZBMMC));
        DBGridEh1->setItem(i, 1, cell(m_desks[static_cast<size_t>(i)].FZTMC0));
    }
    if (!m_desks.empty())
        DBGridEh1->selectRow(0);
}

// Fills the message grid from m_messages and stands on the message keepId (compared
// without regard to case), else where it stood.
void TfrmYs_Xxclq::ReloadMessages(const QString& keepId)
{
    // Taken before setRowCount(), which can move the current row when the list shrinks. With row 2
    // current and the kept message now at index 4, row 4 is selected; if that message is gone, row
    // 2 is selected again, provided at least three rows remain.
    const int before = DBGridEhHzdl->currentRow();
    DBGridEhHzdl->setUpdatesEnabled(false);
    DBGridEhHzdl->setRowCount(static_cast<int>(m_messages.size()));
    int keep = -1;
    for (int i = 0; i < static_cast<int>(m_messages.size()); ++i) {
        const MessageRow& m = m_messages[static_cast<size_t>(i)];
        DBGridEhHzdl->setItem(i, 0, cell(m.FSSJ00));
        DBGridEhHzdl->setItem(i, 1, cell(m.XXNR00));
        if (!keepId.isEmpty() && m.ID0000.compare(keepId, Qt::CaseInsensitive) == 0)
            keep = i;
    }
    DBGridEhHzdl->setUpdatesEnabled(true);
    if (keep < 0 && before >= 0 && before < DBGridEhHzdl->rowCount())
        keep = before;
    if (keep >= 0)
        DBGridEhHzdl->selectRow(keep);
}

void TfrmYs_Xxclq::MarkRead()
{
    // Uses the journal session, so the marks do not join whatever is pending on m_db.
    MarkDeskMessagesRead(m_journal, m_messages);
}

void TfrmYs_Xxclq::Timer1Timer()
{
    // Errors reach the poll, which logs them and waits longer: the shared connection and
    // whatever is pending on it stay as they are.
    const int row = DBGridEhHzdl->currentRow();
    // The ID must be read before m_messages is replaced, because the grid's row still refers to
    // the old list. Without a current row it stays empty and ReloadMessages() falls back to the
    // position.
    const QString keep =
        row >= 0 && row < static_cast<int>(m_messages.size()) ? m_messages[static_cast<size_t>(row)].ID0000 : QString();
    m_messages = ::LoadMessages(m_db, Login().CurEmpNo);
    ReloadMessages(keep);
}

void TfrmYs_Xxclq::TakeRecipientOfMessage(int row)
{
    if (row < 0 || row >= static_cast<int>(m_messages.size()))
        return;
    const MessageRow& m = m_messages[static_cast<size_t>(row)];
    // The values are positional, in the same order as in DBGridEh1DblClick(); changing
    // MessageRecipient means changing both places.
    m_to = MessageRecipient{m.HSFZT0, m.YSJZCK, m.HSBMBH, m.CKMC00};
    edtSHDX->setText(m.CKMC00);
}

void TfrmYs_Xxclq::DBGridEh1DblClick()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0 || row >= static_cast<int>(m_desks.size()))
        return;
    const DeskRow& d = m_desks[static_cast<size_t>(row)];
    m_to = MessageRecipient{d.FZTBH0, d.YSCKBH, d.FZTBM0, d.FZTMC0};
    edtSHDX->setText(d.FZTMC0);
}

void TfrmYs_Xxclq::DBGridEhHzdlDblClick()
{
    const int row = DBGridEhHzdl->currentRow();
    if (row < 0 || row >= static_cast<int>(m_messages.size()))
        return;
    TakeRecipientOfMessage(row);
    mmo1->setFocus();
}

void TfrmYs_Xxclq::Button1Click()
{
    // Moving to the end first appends the sentence to what is already typed, wherever the cursor
    // stood and without replacing a selection.
    mmo1->moveCursor(QTextCursor::End);
    mmo1->insertPlainText(ReadyMadeMessage(m_patientName));
    mmo1->moveCursor(QTextCursor::End);
    mmo1->setFocus();
}

void TfrmYs_Xxclq::btn2Click()
{
    // Works on a copy, so m_to stays as picked and the next message goes to the same desk without
    // choosing again.
    MessageRecipient to = m_to;
    to.name = edtSHDX->text();
    switch (SendDeskMessage(m_db, to, mmo1->toPlainText(), Login().CurEmpNo, Login().CurDeptNo)) {
    case SendResult::Sent:
        mmo1->clear();
        MarkRead();
        break;
    case SendResult::NoText:
        mmo1->setFocus();
        break;
    case SendResult::NoRecipient:
    case SendResult::Failed:
        // The text stays for another try.
        break;
    }
}

void TfrmYs_Xxclq::btn1Click()
{
    MarkRead();
    // Must be set before accept(), since closeEvent() and reject() turn the close away as long as
    // it is false.
    m_closing = true;
    accept();
}

void TfrmYs_Xxclq::reject()
{
    // Escape does not close the window: only "关闭(&C)", which marks the messages read.
    if (m_closing)
        QDialog::reject();
}

void TfrmYs_Xxclq::hideEvent(QHideEvent* e)
{
    // A hidden window no longer polls the database; showEvent() starts the poll again.
    Timer1->stop();
    QDialog::hideEvent(e);
}

void TfrmYs_Xxclq::closeEvent(QCloseEvent* e)
{
    if (!m_closing) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

bool TfrmYs_Xxclq::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true swallows the key. Plain Enter fails the Ctrl test and goes on to the box,
    // where it inserts a line break.
    if (watched == mmo1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        // The send keys are taken before the text box sees them, so no line break is left
        // behind and a text that failed to go stays as it was typed.
        if (ctrl && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_S ||
                     k->key() == Qt::Key_C)) {
            btn2Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
