/*
 * Lists a patient's requests for the current department and writes them off or takes a write-off
 * back. The base window holds the list and the patient; this class supplies the list's SQL, a
 * second grid with the details of the current request, and the actions. The toggle TlBtnYcx is the
 * shared state: it selects which requests are listed and which of the two actions is enabled. Both
 * actions confirm first, change the database and then reload the list at the row that followed.
 */
#include "medtech/TfrmYJ_Xmcx.h"

#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "medtech/MedTechStore.h"

#include <QComboBox>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>

TfrmYJ_Xmcx::TfrmYJ_Xmcx(DbSession& db, QWidget* parent)
    : MedTechPatientWindow(db,
                           {.ObjectName = "frmYJ_XMCX",
                            .Title = QStringLiteral("医技项目冲销"),
                            .WithBed = true,
                            .SelectsOwnCategory = true,
                            .BlankNumberChoosesCategory = true,
                            .FailedCardReadClears = true,
                            .MagneticCardHoldersPass = true,
                            .ActionsPassUnregisteredHolders = false},
                           parent)
{
    // The buttons are made before Finish because ListStatement reads the toggle, which must exist
    // by the time a list is queried.
    QToolBar* bar = ToolBar();
    m_ui.TBtnArrange = MedTechToolButton(bar, "TBtnArrange", QStringLiteral("冲销(&A)"));
    m_ui.TlBtnRefresh = MedTechToolButton(bar, "TlBtnRefresh", QStringLiteral("刷新(&R)"));
    m_ui.TlBtnYcx = MedTechToolButton(bar, "TlBtnYcx", QStringLiteral("已冲销(&Y)"));
    m_ui.TlBtnYcx->setCheckable(true);
    m_ui.TlBtnCX = MedTechToolButton(bar, "TlBtnCX", QStringLiteral("撤消(&C)"));

    // The field names here are also the ones the actions read through Text(). The third entry is a
    // function that turns the stored value into display text; an empty one shows the value itself.
    Finish({{QStringLiteral("YJDJH0"), QStringLiteral("单据号"), {}},
            {QStringLiteral("YJFZH0"), QStringLiteral("分组号"), {}},
            {QStringLiteral("ZYHGHH"), QStringLiteral("门诊/住院号"), {}},
            {QStringLiteral("BRXM00"), QStringLiteral("病人姓名"), {}},
            {QStringLiteral("ZLXMJC"), QStringLiteral("诊疗项目"), {}},
            {QStringLiteral("XMZT00"), QStringLiteral("项目状态"), RequestStateName},
            {QStringLiteral("SL0000"), QStringLiteral("数量"), {}},
            {QStringLiteral("ZXSL00"), QStringLiteral("已执行数"), {}},
            {QStringLiteral("ZJE000"), QStringLiteral("总金额"), {}},
            {QStringLiteral("KDYSXM"), QStringLiteral("开单医生"), {}},
            {QStringLiteral("KDKSMC"), QStringLiteral("申请部门"), {}},
            {QStringLiteral("KDRQ00"), QStringLiteral("开单日期"), MedTechDateText},
            {QStringLiteral("LRXM00"), QStringLiteral("操作员"), {}},
            {QStringLiteral("CXDJH0"), QStringLiteral("冲销单据号"), {}}},
           [this](QSplitter* split) {
               // The pointer is stored from inside the callback, and setModel below uses it, so
               // Finish has to run first.
               m_ui.DBGridEhYwmx = MedTechGridView(split, "DBGridEhYwmx", false);
               return m_ui.DBGridEhYwmx;
           });
    // The window is the parent and owns the model; setModel doesn't take ownership.
    m_details = new MedTechGridModel({{QStringLiteral("XMMC00"), QStringLiteral("项目名称"), {}},
                                      {QStringLiteral("JGDW00"), QStringLiteral("结果单位"), {}},
                                      {QStringLiteral("SL0000"), QStringLiteral("数量"), {}},
                                      {QStringLiteral("CKZ000"), QStringLiteral("参考值"), {}},
                                      {QStringLiteral("BZ0000"), QStringLiteral("备注"), {}}},
                                     this);
    m_ui.DBGridEhYwmx->setModel(m_details);

    connect(m_ui.TBtnArrange, &QToolButton::clicked, this, [this] { TBtnArrangeClick(); });
    connect(m_ui.TlBtnRefresh, &QToolButton::clicked, this, [this] { TlBtnRefreshClick(); });
    connect(m_ui.TlBtnYcx, &QToolButton::clicked, this, [this] { TlBtnYcxClick(); });
    connect(m_ui.TlBtnCX, &QToolButton::clicked, this, [this] { TlBtnCXClick(); });
}

SqlStatement TfrmYJ_Xmcx::ListStatement() const
{
    WriteOffFilter f;
    f.WrittenOff = m_ui.TlBtnYcx->isChecked();
    f.BRID00 = m_brid;
    f.Dept = Login().CurDeptNo;
    f.From = m_patient.FromDay();
    f.To = m_patient.ToDay();
    // WriteOffListSql fills the bind values by reference while it builds the text, so it must run
    // before the pair is returned.
    QVariantList values;
    const QString sql = WriteOffListSql(f, values);
    return {sql, values};
}

void TfrmYJ_Xmcx::ShowDetails()
{
    const QString no = CurrentNumber();
    // No current request means an empty detail grid, not the details of the previous one.
    if (no.isEmpty()) {
        m_details->clear();
        return;
    }
    try {
        m_details->setResult(ReadWriteOffDetails(m_db, no));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

void TfrmYJ_Xmcx::ClearDetails()
{
    m_details->clear();
}

void TfrmYJ_Xmcx::TlBtnRefreshClick()
{
    Refresh();
}

void TfrmYJ_Xmcx::TlBtnYcxClick()
{
    const bool writtenOff = m_ui.TlBtnYcx->isChecked();
    // Writing off applies to the open list and undoing to the written-off list, so after a toggle
    // exactly one of the two is enabled. The reload then brings the list into line with the
    // button.
    m_ui.TBtnArrange->setEnabled(!writtenOff);
    m_ui.TlBtnCX->setEnabled(writtenOff);
    TlBtnRefreshClick();
}

void TfrmYJ_Xmcx::TBtnArrangeClick()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !CardHolderChecked())
        return;
    const QString name = Text("ZLXMJC");
    // With this parameter on, only the employee who executed the request may write it off; the
    // number is compared as text.
    if (WsParams.YS_XMCXSFXZBYS && Text("ZXR000") != QString::number(Login().CurEmpNo)) {
        ShowWarning(QStringLiteral("非本医生执行的项目，不能冲销！"));
        return;
    }
    if (!ShowYesNo(QStringLiteral("是否申请冲销项目:") + name + QStringLiteral("?"), QStringLiteral("询问")))
        return;
    bool again = false;
    // The second question comes up only for state 2 with part of the quantity done: 2 of 5 asks, 5
    // of 5 does not. Answering no still writes the request off, with again left false.
    if (Text("XMZT00") == QLatin1String("2") && Text("ZXSL00").toDouble() < Text("SL0000").toDouble())
        again = ShowYesNo(QStringLiteral("是否重新申请项目:") + name + QStringLiteral("已经执行的部分?"),
                          QStringLiteral("询问"));
    // Taken before the change, while the list still shows the current request and its neighbour;
    // ReloadAt then returns to that place.
    const QString next = NextNumber();
    try {
        WriteOffRequest(m_db, no, Login().CurEmpNo, Login().CurDeptNo, again);
    } catch (const DbError& e) {
        // Leaving here skips the success message and the reload, so the list and the selection
        // stay as they were.
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("申请冲销完毕"));
    ReloadAt(next);
}

void TfrmYJ_Xmcx::TlBtnCXClick()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !CardHolderChecked())
        return;
    // Rows with a negative quantity are turned away before the question is asked; a quantity of 0
    // passes.
    if (Text("SL0000").toDouble() < 0) {
        ShowInfo(QStringLiteral("数量为负的项目不能撤消！"));
        return;
    }
    if (!ShowYesNo(QStringLiteral("是否撤消项目") + Text("ZLXMJC"), QStringLiteral("询问")))
        return;
    // As in TBtnArrangeClick, the following row is noted before the undo and selected after the
    // reload.
    const QString next = NextNumber();
    try {
        UndoWriteOff(m_db, no, Login().CurEmpNo, Login().CurDeptNo);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("撤消完成！"));
    ReloadAt(next);
}
