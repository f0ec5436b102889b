/*
 * Lets a doctor confirm refund requests of one patient. A card, read by the button or through the
 * card field, gives a patient id; PatientRead fills in the patient's details with the shared
 * SProcGetBrxx component and LoadList then fetches the requests for that patient and the login's
 * department. The current request decides which lines the lower grid shows. Confirming sends the
 * numbers of the selected requests to RefundConfirmation and loads the list again. m_patient ties
 * these steps together: above 0 it is a patient, while 0 or -1 means none.
 */
#include "registration/TFrmYS_TFQR.h"
#include "db/SqlRoutines.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/StoredProc.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "registration/RefundConfirmation.h"
#include "registration/RegistrationSessions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The request grid's columns: field of the list and caption.
const std::pair<const char*, const char*> kTfqrColumns[] = {
    {"yjfzh0", "分组号"},   {"zyhghh", "门诊号"},   {"brxm00", "病人姓名"}, {"zlxmjc", "项目简称"},
    {"xmzt00", "项目状态"}, {"sl0000", "数量"},     {"zje000", "总金额"},   {"zxsl00", "已执行数"},
    {"zdmc00", "诊断名称"}, {"kdksmc", "申请部门"}, {"lrxm00", "操作员"},   {"kdrq00", "开单日期"},
    {"kdsj00", "开单时间"}, {"kdysxm", "医生"},     {"bz0000", "备注"},     {"yjdjh0", "医技单据号"},
    {"QRYSXM", "确认人"},
};
// Zero-based position of yjdjh0 in the table above. loadLines and TlBtnOKClick read the request
// number from this grid column, so a column added or moved before it must change this value too.
constexpr int kTfqrNumberColumn = 15;

// The code is an index into the names: "2" gives "已收费". A blank, a text that is no number or a
// code outside 0 to 5 is shown as it came.
QString tfqrStateName(const QString& code)
{
    static const char* const names[] = {"已申请", "已计价", "已收费", "已执行", "已报告", "已疑退"};
    bool ok = false;
    const int i = code.trimmed().toInt(&ok);
    return ok && i >= 0 && i < 6 ? QString::fromUtf8(names[i]) : code;
}

QLineEdit* tfqrReadOnly(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QPushButton* tfqrButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

TFrmYS_TFQR::TFrmYS_TFQR(const RegistrationSessions& sessions, QWidget* parent)
    : TfrmOperateModel(parent), m_db(sessions.db), m_patientInfo(sessions.patientInfo)
{
    setObjectName(QStringLiteral("FrmYS_TFQR"));
    setWindowTitle(QStringLiteral("退费医生确认"));
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnReadICK = tfqrButton(this, "TBtnReadICK", QStringLiteral("读卡(&K)"));
    TlBtnRefresh = tfqrButton(this, "TlBtnRefresh", QStringLiteral("刷新(&R)"));
    // "确认" takes Y: R is "刷新(&R)" of the same window.
    TlBtnOK = tfqrButton(this, "TlBtnOK", QStringLiteral("确认(&Y)"));
    TBtnExit = tfqrButton(this, "TBtnExit", QStringLiteral("退出(&X)"));
    for (QPushButton* b : {TBtnReadICK, TlBtnRefresh, TlBtnOK, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    layout->addLayout(tools);

    auto* patient = new QGridLayout;
    Edtxm = tfqrReadOnly(this, "Edtxm");
    EdtKb = tfqrReadOnly(this, "EdtKb");
    UMEdtCsrq = tfqrReadOnly(this, "UMEdtCsrq");
    Edtxb = tfqrReadOnly(this, "Edtxb");
    EdtFb = tfqrReadOnly(this, "EdtFb");
    EdtKH = new QLineEdit(this);
    EdtKH->setObjectName(QStringLiteral("EdtKH"));
    // The filter sees each key before the field does, which is how a card number ending with Enter
    // is noticed.
    EdtKH->installEventFilter(this);
    DTPFrom = new QDateEdit(ServerNow().date(), this);
    DTPFrom->setObjectName(QStringLiteral("DTPFrom"));
    DTPEnd = new QDateEdit(ServerNow().date(), this);
    DTPEnd->setObjectName(QStringLiteral("DTPEnd"));
    int col = 0;
    // Each pair takes two neighbouring grid cells, label then field: the card number is in columns
    // 0 and 1, the name in 2 and 3.
    for (const auto& [label, edit] : std::initializer_list<std::pair<const char*, QWidget*>>{{"卡号", EdtKH},
                                                                                             {"姓名", Edtxm},
                                                                                             {"科别", EdtKb},
                                                                                             {"年龄", UMEdtCsrq},
                                                                                             {"性别", Edtxb},
                                                                                             {"费别", EdtFb}}) {
        patient->addWidget(new QLabel(QString::fromUtf8(label), this), 0, col++);
        patient->addWidget(edit, 0, col++);
    }
    patient->addWidget(new QLabel(QStringLiteral("开单日期"), this), 1, 0);
    patient->addWidget(DTPFrom, 1, 1);
    patient->addWidget(DTPEnd, 1, 2);
    layout->addLayout(patient);

    DBGridEhYw = new QTableWidget(0, int(std::size(kTfqrColumns)), this);
    DBGridEhYw->setObjectName(QStringLiteral("DBGridEhYw"));
    QStringList captions;
    for (const auto& c : kTfqrColumns)
        captions << QString::fromUtf8(c.second);
    DBGridEhYw->setHorizontalHeaderLabels(captions);
    DBGridEhYw->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows must be selected, because TlBtnOKClick uses selectedRows(), which reports only
    // rows selected in all columns. Extended selection lets several requests be confirmed
    // together.
    DBGridEhYw->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhYw->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(DBGridEhYw, 3);
    DBGridEhYwmx = new QTableWidget(0, 5, this);
    DBGridEhYwmx->setObjectName(QStringLiteral("DBGridEhYwmx"));
    DBGridEhYwmx->setHorizontalHeaderLabels({QStringLiteral("项目名称"), QStringLiteral("结果单位"),
                                             QStringLiteral("数量"), QStringLiteral("参考值"), QStringLiteral("备注")});
    DBGridEhYwmx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhYwmx->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEhYwmx, 2);

    connect(TBtnReadICK, &QPushButton::clicked, this, &TFrmYS_TFQR::TBtnReadICKClick);
    connect(TlBtnRefresh, &QPushButton::clicked, this, &TFrmYS_TFQR::TlBtnRefreshClick);
    connect(TlBtnOK, &QPushButton::clicked, this, &TFrmYS_TFQR::TlBtnOKClick);
    connect(TBtnExit, &QPushButton::clicked, this, &QWidget::close);
    // Also fires when the current cell goes away as the grid is emptied; loadLines copes with
    // having no current row.
    connect(DBGridEhYw, &QTableWidget::currentCellChanged, this, [this] { loadLines(); });
    ClearAll();
}

// Leaves the card field and both grids alone, so PatientRead can call it while the card number is
// still being handled.
void TFrmYS_TFQR::ClearPatient()
{
    for (QLineEdit* e : {Edtxm, EdtKb, UMEdtCsrq, Edtxb, EdtFb})
        e->clear();
    m_patient = 0;
}

void TFrmYS_TFQR::ClearAll()
{
    ClearPatient();
    DBGridEhYw->setRowCount(0);
    DBGridEhYwmx->setRowCount(0);
    // Has to follow ClearPatient, which sets 0.
    m_patient = -1;
}

// Starts from a cleared patient, so nothing of the previous one stays on view if the card is
// refused. The list is loaded again on each way out, which replaces the previous patient's
// requests as well. byCardButton only chooses which fee class name is shown.
void TFrmYS_TFQR::PatientRead(const QString& patientId, bool byCardButton)
{
    ClearPatient();
    bool ok = false;
    const qint64 id = patientId.trimmed().toLongLong(&ok);
    // A staff card carries no patient: it is no card of a patient either.
    if (!ok || id <= 0) {
        ShowWarning(QStringLiteral("无效卡"));
        LoadList();
        return;
    }
    // Kept as a double, like the value read back from the routine below, and cast to qint64 for
    // the queries; whole numbers are exact in it up to 2^53.
    m_patient = double(id);
    try {
        TStoredProc& sp = m_patientInfo;
        // The component is shared with other windows and may still hold their values. These two
        // are set to null so that the patient id alone identifies the patient.
        sp.setParam(QStringLiteral("PZYHGHH"), QVariant());
        sp.setParam(QStringLiteral("PMZZYBZ"), QVariant());
        sp.setParam(QStringLiteral("PBRID00"), id);
        sp.ExecProc(m_db);
        // PBRID00 goes in and comes back; from here on the id returned by the routine counts, also
        // for LoadList.
        m_patient = sp.ParamByName(QStringLiteral("PBRID00")).asFloat();
        Edtxm->setText(sp.ParamByName(QStringLiteral("PXM0000")).asString().trimmed());
        Edtxb->setText(sp.ParamByName(QStringLiteral("PXB0000")).asString().trimmed());
        UMEdtCsrq->setText(sp.ParamByName(QStringLiteral("PBRNL00")).asString().trimmed());
        EdtKb->setText(sp.ParamByName(QStringLiteral("PKSMC00")).asString().trimmed());
        EdtFb->setText(
            sp.ParamByName(byCardButton ? QStringLiteral("PYBMC00") : QStringLiteral("PFBMC00")).asString().trimmed());
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        // Some fields may already be filled when the error comes. Clearing them all sets m_patient
        // to -1, so a later refresh asks for a patient.
        ClearAll();
    }
    LoadList();
}

void TFrmYS_TFQR::TBtnReadICKClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString cardNo, brid, face;
    int emp = 0;
    const bool read = ReadICCard(QStringLiteral("1"), cardNo, emp, brid, face);
    // Restored before either way on, so that neither the return nor a message box of PatientRead
    // is left with the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!read)
        return;
    PatientRead(brid, true);
}

// Handles key presses in the card field only and passes each event on to the base class, whose
// answer decides whether the field still gets it.
bool TFrmYS_TFQR::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == EdtKH && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Return and keypad Enter both become CardEnterKey. Keys without text, such as Shift or
        // the arrows, give a null character and are skipped.
        QChar key = enter ? QChar(CardEnterKey) : (k->text().isEmpty() ? QChar() : k->text().at(0));
        if (!key.isNull()) {
            try {
                // While no card results, nothing happens here and typing goes on. Errors are
                // caught in place because an exception must not leave a Qt event handler.
                if (const auto card = ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), EdtKH, key))
                    PatientRead(card->patientId, false);
            } catch (const DbError& d) {
                ShowDBError(windowTitle(), d);
            }
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

// Rebuilds both grids for m_patient and the login's department. If the query fails they stay empty
// after the message.
void TFrmYS_TFQR::LoadList()
{
    DBGridEhYw->setRowCount(0);
    DBGridEhYwmx->setRowCount(0);
    try {
        const auto rows = RefundConfirmation::ListRequests(m_db, qint64(m_patient), Login().CurDeptNo);
        int r = 0;
        for (const auto& row : rows) {
            DBGridEhYw->insertRow(r);
            for (int c = 0; c < int(std::size(kTfqrColumns)); ++c) {
                // The field names in the table are not all in lower case (QRYSXM), while the rows
                // are asked by lower-case names.
                QString text = row.value(QString::fromLatin1(kTfqrColumns[c].first).toLower());
                // Column 4 is xmzt00. The grid holds only the state's name afterwards, so the code
                // cannot be read back from it.
                if (c == 4)
                    text = tfqrStateName(text);
                DBGridEhYw->setItem(r, c, new QTableWidgetItem(text));
            }
            ++r;
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (DBGridEhYw->rowCount() > 0)
        DBGridEhYw->setCurrentCell(0, 0);
    // Selecting the first row already loads its lines through the signal, but an empty list sends
    // none; this call covers that case.
    loadLines();
}

void TFrmYS_TFQR::loadLines()
{
    DBGridEhYwmx->setRowCount(0);
    const int row = DBGridEhYw->currentRow();
    // Without a current row, or with its number cell not filled yet, the lower grid just stays
    // empty.
    if (row < 0 || !DBGridEhYw->item(row, kTfqrNumberColumn))
        return;
    try {
        const auto lines = RefundConfirmation::RequestLines(m_db, DBGridEhYw->item(row, kTfqrNumberColumn)->text());
        int r = 0;
        for (const QStringList& line : lines) {
            DBGridEhYwmx->insertRow(r);
            // Values are placed by position, so RequestLines must deliver them in the order of
            // this grid's headings.
            for (int c = 0; c < line.size(); ++c)
                DBGridEhYwmx->setItem(r, c, new QTableWidgetItem(line.at(c)));
            ++r;
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TFrmYS_TFQR::TlBtnRefreshClick()
{
    // Turns away both 0, left by a refused card, and -1, left by ClearAll.
    if (m_patient > 0)
        LoadList();
    else
        ShowMsgBox(QStringLiteral("请输入病人信息!"), IMessageBoxes::Plain);
}

void TFrmYS_TFQR::TlBtnOKClick()
{
    if (DBGridEhYw->rowCount() == 0)
        return;
    QStringList numbers;
    QSet<int> rows;
    for (const QModelIndex& i : DBGridEhYw->selectionModel()->selectedRows())
        rows.insert(i.row());
    // With no whole row selected, the current row stands in for the selection.
    if (rows.isEmpty() && DBGridEhYw->currentRow() >= 0)
        rows.insert(DBGridEhYw->currentRow());
    for (int r : rows)
        if (QTableWidgetItem* item = DBGridEhYw->item(r, kTfqrNumberColumn))
            numbers << item->text().trimmed();
    // A QSet has no fixed order, so sorting gives Confirm the same order for the same selection.
    // It sorts as text: "10" comes before "9".
    numbers.sort();
    QString error;
    try {
        // Failure comes in two ways. A DbError ends here and leaves the list and selection as they
        // are for another try; a message in error is shown and the list is still loaded again.
        RefundConfirmation::Confirm(m_db, numbers, DbId(qint64(m_patient)), Login().CurDeptNo, Login().CurEmpNo, error);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (!error.isEmpty())
        ShowWarning(error);
    // Reloads through the button's handler, so the check for a patient applies here too.
    TlBtnRefreshClick();
}
