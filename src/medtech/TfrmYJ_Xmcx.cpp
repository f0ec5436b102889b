#include "medtech/TfrmYJ_Xmcx.h"

#include "common/WsParams.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "medtech/MedTechGrid.h"
#include "medtech/MedTechPatientPanel.h"
#include "medtech/MedTechStore.h"
#include "outside/CardReading.h"
#include "widgets/CardInputControls.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmYJ_Xmcx::TfrmYJ_Xmcx(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYJ_XMCX"));
    setWindowTitle(QStringLiteral("医技项目冲销"));
    m_readCard = MedTechCardReader();
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    m_ui.TBtnReadICK = MedTechToolButton(bar, "TBtnReadICK", QStringLiteral("读卡(&K)"));
    m_ui.TBtnArrange = MedTechToolButton(bar, "TBtnArrange", QStringLiteral("冲销(&A)"));
    m_ui.TlBtnRefresh = MedTechToolButton(bar, "TlBtnRefresh", QStringLiteral("刷新(&R)"));
    m_ui.TlBtnYcx = MedTechToolButton(bar, "TlBtnYcx", QStringLiteral("已冲销(&Y)"));
    m_ui.TlBtnYcx->setCheckable(true);
    m_ui.TlBtnCX = MedTechToolButton(bar, "TlBtnCX", QStringLiteral("撤消(&C)"));
    m_ui.TBtnExit = MedTechToolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));

    m_patient = BuildMedTechPatientPanel(this, true);
    QWidget* header = m_patient.Widget();

    auto* split = new QSplitter(Qt::Vertical, this);
    m_ui.DBGridEhYw = MedTechGridView(split, "DBGridEhYw", false);
    m_ui.DBGridEhYwmx = MedTechGridView(split, "DBGridEhYwmx", false);
    split->addWidget(m_ui.DBGridEhYw);
    split->addWidget(m_ui.DBGridEhYwmx);
    auto* main = new QVBoxLayout(this);
    main->addWidget(bar);
    main->addWidget(header);
    main->addWidget(split, 1);

    m_list = new TMedTechGridModel({{QStringLiteral("YJDJH0"), QStringLiteral("单据号"), {}},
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
                                   this);
    m_ui.DBGridEhYw->setModel(m_list);
    m_details = new TMedTechGridModel({{QStringLiteral("XMMC00"), QStringLiteral("项目名称"), {}},
                                       {QStringLiteral("JGDW00"), QStringLiteral("结果单位"), {}},
                                       {QStringLiteral("SL0000"), QStringLiteral("数量"), {}},
                                       {QStringLiteral("CKZ000"), QStringLiteral("参考值"), {}},
                                       {QStringLiteral("BZ0000"), QStringLiteral("备注"), {}}},
                                      this);
    m_ui.DBGridEhYwmx->setModel(m_details);

    connect(m_ui.TBtnReadICK, &QToolButton::clicked, this, [this] { BtnReadCardClick(); });
    connect(m_ui.TBtnArrange, &QToolButton::clicked, this, [this] { TBtnArrangeClick(); });
    connect(m_ui.TlBtnRefresh, &QToolButton::clicked, this, [this] { TlBtnRefreshClick(); });
    connect(m_ui.TlBtnYcx, &QToolButton::clicked, this, [this] { TlBtnYcxClick(); });
    connect(m_ui.TlBtnCX, &QToolButton::clicked, this, [this] { TlBtnCXClick(); });
    connect(m_ui.TBtnExit, &QToolButton::clicked, this, [this] { close(); });
    connect(m_patient.NumberEdit(), &QLineEdit::textEdited, this, [this] {
        clearHeader();
        m_byCard = false;
    });
    connect(m_patient.NumberEdit(), &QLineEdit::returnPressed, this, [this] {
        m_byCard = false;
        LookUpNumber();
        LoadList();
    });
    connect(m_patient.CategoryBox(), &QComboBox::activated, this, [this] {
        clearHeader();
        m_list->clear();
        m_details->clear();
    });
    connect(m_ui.DBGridEhYw->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { currentRowChanged(); });
}

void TfrmYJ_Xmcx::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmYJ_Xmcx::FormShow()
{
    m_patient.Start(m_ui.TBtnReadICK);
    m_patient.FocusNumber();
}

void TfrmYJ_Xmcx::clearHeader()
{
    m_patient.Clear();
}

void TfrmYJ_Xmcx::resetPatient()
{
    clearHeader();
    m_list->clear();
    m_details->clear();
    m_brid = 0;
    m_zyghid = 0;
}

void TfrmYJ_Xmcx::fillHeader(const TMedTechPatient& p, bool bothBalances)
{
    m_brid = p.BRID00;
    m_zyghid = p.ZYGHID;
    m_patient.Fill(p, bothBalances, true);
}

void TfrmYJ_Xmcx::LookUpNumber()
{
    const QString number = m_patient.Number();
    if (number.isEmpty()) {
        m_brid = 0;
        m_zyghid = 0;
        m_patient.SetCategoryIndex(-1);
        return;
    }
    if (number == QLatin1String("0")) {
        resetPatient();
        m_patient.SetCategoryIndex(0);
        return;
    }
    const QString category = m_patient.CategoryIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0");
    try {
        const TMedTechPatient p = GetMedTechPatientByNumber(m_db, number, category);
        fillHeader(p, false);
        if (category == QLatin1String("0") && !m_byCard && GetPatientCardKind(QString::number(p.BRID00)) == 1 &&
            !IsRegistrationLBBH0(m_db, number))
            throw DbError(QStringLiteral("持卡门诊病人必须读卡！"));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        resetPatient();
    }
}

void TfrmYJ_Xmcx::BtnReadCardClick()
{
    QString brid;
    if (!m_readCard || !m_readCard(brid))
        return;
    if (brid.trimmed().toLongLong() == 0) {
        ShowWarning(QStringLiteral("无效卡"));
        return;
    }
    m_byCard = true;
    try {
        const TMedTechPatient p = GetMedTechPatientById(m_db, brid.trimmed().toLongLong());
        fillHeader(p, true);
        m_patient.SetCategoryIndex(p.Category == QLatin1String("0") ? 0 : p.Category == QLatin1String("1") ? 1 : -1);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        resetPatient();
        return;
    }
    LoadList();
}

void TfrmYJ_Xmcx::LoadList()
{
    TWriteOffFilter f;
    f.WrittenOff = m_ui.TlBtnYcx->isChecked();
    f.BRID00 = m_brid;
    f.Dept = Login().CurDeptNo;
    f.From = m_patient.FromDay();
    f.To = m_patient.ToDay();
    try {
        QVariantList values;
        const QString sql = WriteOffListSql(f, values);
        m_list->setResult(m_db.exec({sql, values}));
    } catch (const DbError& e) {
        m_list->clear();
        ShowDetailMessage(windowTitle(), e.text());
    }
    if (m_list->rowCount() > 0)
        m_ui.DBGridEhYw->setCurrentIndex(m_list->index(0, 0));
    else
        currentRowChanged();
}

void TfrmYJ_Xmcx::currentRowChanged()
{
    const QString no = CurrentNumber();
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

QString TfrmYJ_Xmcx::text(const char* field) const
{
    return m_list->text(m_ui.DBGridEhYw->currentIndex().row(), QString::fromLatin1(field));
}

QString TfrmYJ_Xmcx::CurrentNumber() const
{
    return text("YJDJH0");
}

void TfrmYJ_Xmcx::TlBtnRefreshClick()
{
    LookUpNumber();
    LoadList();
}

void TfrmYJ_Xmcx::TlBtnYcxClick()
{
    const bool writtenOff = m_ui.TlBtnYcx->isChecked();
    m_ui.TBtnArrange->setEnabled(!writtenOff);
    m_ui.TlBtnCX->setEnabled(writtenOff);
    TlBtnRefreshClick();
}

bool TfrmYJ_Xmcx::cardHolderChecked()
{
    if (text("MZZYBZ") == QLatin1String("1") || m_byCard || !PatientHasCard(text("BRID00")))
        return true;
    ShowError(QStringLiteral("持卡门诊病人必需读卡！"));
    return false;
}

void TfrmYJ_Xmcx::reloadAt(const QString& next)
{
    LoadList();
    int row = m_list->findRow(QStringLiteral("YJDJH0"), next);
    if (row < 0)
        row = m_list->rowCount() - 1;
    if (row >= 0)
        m_ui.DBGridEhYw->setCurrentIndex(m_list->index(row, 0));
}

void TfrmYJ_Xmcx::TBtnArrangeClick()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !cardHolderChecked())
        return;
    const QString name = text("ZLXMJC");
    if (WsParams.YS_XMCXSFXZBYS && text("ZXR000") != QString::number(Login().CurEmpNo)) {
        ShowWarning(QStringLiteral("非本医生执行的项目，不能冲销！"));
        return;
    }
    if (!ShowYesNo(QStringLiteral("是否申请冲销项目:") + name + QStringLiteral("?"), QStringLiteral("询问")))
        return;
    bool again = false;
    if (text("XMZT00") == QLatin1String("2") && text("ZXSL00").toDouble() < text("SL0000").toDouble())
        again = ShowYesNo(QStringLiteral("是否重新申请项目:") + name + QStringLiteral("已经执行的部分?"),
                          QStringLiteral("询问"));
    const int row = m_ui.DBGridEhYw->currentIndex().row();
    const QString next = m_list->text(row + 1, QStringLiteral("YJDJH0"));
    try {
        WriteOffRequest(m_db, no, Login().CurEmpNo, Login().CurDeptNo, again);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("申请冲销完毕"));
    reloadAt(next);
}

void TfrmYJ_Xmcx::TlBtnCXClick()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !cardHolderChecked())
        return;
    if (text("SL0000").toDouble() < 0) {
        ShowInfo(QStringLiteral("数量为负的项目不能撤消！"));
        return;
    }
    if (!ShowYesNo(QStringLiteral("是否撤消项目") + text("ZLXMJC"), QStringLiteral("询问")))
        return;
    const int row = m_ui.DBGridEhYw->currentIndex().row();
    const QString next = m_list->text(row + 1, QStringLiteral("YJDJH0"));
    try {
        UndoWriteOff(m_db, no, Login().CurEmpNo, Login().CurDeptNo);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("撤消完成！"));
    reloadAt(next);
}
