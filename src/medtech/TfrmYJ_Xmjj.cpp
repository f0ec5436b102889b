#include "medtech/TfrmYJ_Xmjj.h"

#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/MessageBoxes.h"
#include "core/SessionContext.h"
#include "core/SqlRoutines.h"
#include "medtech/MedTechGrid.h"
#include "medtech/MedTechPatientPanel.h"
#include "medtech/PriceLineGrid.h"
#include "medtech/TfrmYj_Xmjj_Add.h"
#include "requests/RequestRecords.h"
#include "core_ui/ModalDialogs.h"
#include "outside/CardReading.h"
#include "widgets/CardInputControls.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmYJ_Xmjj::TfrmYJ_Xmjj(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYJ_xmjj"));
    setWindowTitle(QStringLiteral("医技项目估价"));
    m_readCard = MedTechCardReader();
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    TBtnReadICK = MedTechToolButton(bar, "TBtnReadICK", QStringLiteral("读卡(&K)"));
    TBtnCharge = MedTechToolButton(bar, "TBtnCharge", QStringLiteral("估价(&J)"));
    ToolButton4 = MedTechToolButton(bar, "ToolButton4", QStringLiteral("添加(&A)"));
    ToolButton4->setToolTip(QStringLiteral("添加收费项目"));
    ToolButton8 = MedTechToolButton(bar, "ToolButton8", QStringLiteral("删单(&E)"));
    // The adding of charge items is kept off the tool bar, as the hospital has it.
    bar->actions().at(bar->actions().size() - 2)->setVisible(false);
    TBtnBack = MedTechToolButton(bar, "TBtnBack", QStringLiteral("疑退(&B)"));
    TBtnSave = MedTechToolButton(bar, "TBtnSave", QStringLiteral("保存(&S)"));
    TBtnCancel = MedTechToolButton(bar, "TBtnCancel", QStringLiteral("取消(&C)"));
    ToolButton3 = MedTechToolButton(bar, "ToolButton3", QStringLiteral("刷新(&R)"));
    TBtnExit = MedTechToolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));

    m_patient = BuildMedTechPatientPanel(this, false);
    QWidget* header = m_patient.Panel;
    UMEdtZYHGHH = m_patient.UMEdtZYHGHH;
    CmbBoxBrlb = m_patient.CmbBoxBrlb;
    EdtKH = m_patient.EdtKH;
    DTPFrom = m_patient.DTPFrom;
    DTPEnd = m_patient.DTPEnd;
    Edtxm = m_patient.Edtxm;
    Edtxb = m_patient.Edtxb;
    UMEdtCsrq = m_patient.UMEdtCsrq;
    EdtKb = m_patient.EdtKb;
    EdtFb = m_patient.EdtFb;
    ECmbBoxZhye = m_patient.ECmbBoxZhye;

    auto* split = new QSplitter(Qt::Vertical, this);
    DBGridEhYw = MedTechGridView(split, "DBGridEhYw", false);
    DBGridEhYwmx = new TPriceLineGrid(split);
    DBGridEhYwmx->setObjectName(QStringLiteral("DBGridEhYwmx"));
    split->addWidget(DBGridEhYw);
    split->addWidget(DBGridEhYwmx);
    auto* main = new QVBoxLayout(this);
    main->addWidget(bar);
    main->addWidget(header);
    main->addWidget(split, 1);

    m_list = new TMedTechGridModel({{QStringLiteral("YJDJH0"), QStringLiteral("单据号"), {}},
                                    {QStringLiteral("YJFZH0"), QStringLiteral("分组号"), {}},
                                    {QStringLiteral("ZYHGHH"), QStringLiteral("门诊/住院号"), {}},
                                    {QStringLiteral("BRXM00"), QStringLiteral("病人姓名"), {}},
                                    {QStringLiteral("YEXM00"), QStringLiteral("婴儿"), {}},
                                    {QStringLiteral("ZLXMJC"), QStringLiteral("诊疗项目"), {}},
                                    {QStringLiteral("XB0000"), QStringLiteral("性别"), {}},
                                    {QStringLiteral("KDSJ00"), QStringLiteral("开单时间"), {}},
                                    {QStringLiteral("ZJE000"), QStringLiteral("总金额"), {}},
                                    {QStringLiteral("KDYSXM"), QStringLiteral("开单医生"), {}},
                                    {QStringLiteral("KDKSMC"), QStringLiteral("申请部门"), {}},
                                    {QStringLiteral("KDRQ00"), QStringLiteral("开单日期"), MedTechDateText},
                                    {QStringLiteral("SL0000"), QStringLiteral("数量"), {}},
                                    {QStringLiteral("LRXM00"), QStringLiteral("录入人"), {}}},
                                   this);
    DBGridEhYw->setModel(m_list);

    connect(TBtnReadICK, &QToolButton::clicked, this, [this] { BtnReadCardClick(); });
    connect(TBtnCharge, &QToolButton::clicked, this, [this] { TBtnChargeClick(); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });
    connect(TBtnBack, &QToolButton::clicked, this, [this] { TBtnBackClick(); });
    connect(TBtnSave, &QToolButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(TBtnCancel, &QToolButton::clicked, this, [this] { TBtnCancelClick(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { close(); });
    connect(UMEdtZYHGHH, &QLineEdit::textEdited, this, [this] {
        clearHeader();
        m_byCard = false;
    });
    connect(UMEdtZYHGHH, &QLineEdit::returnPressed, this, [this] {
        m_byCard = false;
        LookUpNumber();
        LoadList();
    });
    connect(DBGridEhYw->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadLines(); });
}

void TfrmYJ_Xmjj::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmYJ_Xmjj::FormShow()
{
    StartMedTechPatientBoxes(TBtnReadICK, EdtKH, DTPFrom, DTPEnd, CmbBoxBrlb);
    UMEdtZYHGHH->setFocus();
}

void TfrmYJ_Xmjj::clearHeader()
{
    m_patient.Clear();
}

void TfrmYJ_Xmjj::fillHeader(const TMedTechPatient& p, bool bothBalances)
{
    m_brid = p.BRID00;
    m_patient.Fill(p, bothBalances, false);
}

void TfrmYJ_Xmjj::LookUpNumber()
{
    const QString number = UMEdtZYHGHH->text().trimmed();
    if (number.isEmpty() || number == QLatin1String("0")) {
        m_brid = 0;
        clearHeader();
        return;
    }
    const QString category = CmbBoxBrlb->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0");
    try {
        const TMedTechPatient p = GetMedTechPatientByNumber(frmDB->DBHis, number, category);
        fillHeader(p, false);
        if (category == QLatin1String("0") && !m_byCard && PatientHasCard(QString::number(p.BRID00)) &&
            !IsRegistrationLBBH0(frmDB->DBHis, number))
            throw DbError(QStringLiteral("持卡门诊病人必须读卡！"));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        clearHeader();
        m_list->clear();
        DBGridEhYwmx->CloseLines();
        m_brid = 0;
    }
}

void TfrmYJ_Xmjj::BtnReadCardClick()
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
        const TMedTechPatient p = GetMedTechPatientById(frmDB->DBHis, brid.trimmed().toLongLong());
        fillHeader(p, true);
        CmbBoxBrlb->setCurrentIndex(p.Category == QLatin1String("0") ? 0 : p.Category == QLatin1String("1") ? 1 : -1);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    LoadList();
}

void TfrmYJ_Xmjj::LoadList()
{
    TPricingFilter f;
    f.BRID00 = m_brid;
    f.Dept = Login().CurDeptNo;
    f.AllDepartments = WsParams.YS_ZLSQDGJSFXSQTZXKSSJ != QLatin1String("N");
    f.From = DTPFrom->date().toString(QStringLiteral("yyyyMMdd"));
    f.To = DTPEnd->date().toString(QStringLiteral("yyyyMMdd"));
    try {
        QVariantList values;
        const QString sql = PricingListSql(f, values);
        m_list->setResult(frmDB->DBHis.exec(sql, values));
    } catch (const DbError& e) {
        m_list->clear();
        ShowDetailMessage(windowTitle(), e.text());
    }
    if (m_list->rowCount() > 0) {
        DBGridEhYw->setCurrentIndex(m_list->index(0, 0));
    } else {
        DBGridEhYwmx->CloseLines();
    }
}

QString TfrmYJ_Xmjj::text(const char* field) const
{
    return m_list->text(DBGridEhYw->currentIndex().row(), QString::fromLatin1(field));
}

QString TfrmYJ_Xmjj::CurrentNumber() const
{
    return text("YJDJH0");
}

void TfrmYJ_Xmjj::loadLines()
{
    const QString no = CurrentNumber();
    if (no.isEmpty()) {
        DBGridEhYwmx->CloseLines();
        return;
    }
    try {
        DBGridEhYwmx->Open(frmDB->DBHis, no, text("YJFZH0").toLongLong(), true);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

bool TfrmYJ_Xmjj::cardHolderChecked()
{
    if (text("MZZYBZ") == QLatin1String("1") || m_byCard || UMEdtZYHGHH->text().trimmed().isEmpty() ||
        !PatientHasCard(text("BRID00")) || IsRegistrationLBBH0(frmDB->DBHis, UMEdtZYHGHH->text().trimmed()))
        return true;
    ShowError(QStringLiteral("持卡门诊病人必需读卡！"));
    return false;
}

void TfrmYJ_Xmjj::reloadAt(const QString& number)
{
    LoadList();
    int row = m_list->findRow(QStringLiteral("YJDJH0"), number);
    if (row < 0)
        row = m_list->rowCount() - 1;
    if (row >= 0)
        DBGridEhYw->setCurrentIndex(m_list->index(row, 0));
}

void TfrmYJ_Xmjj::TBtnChargeClick()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !cardHolderChecked())
        return;
    if (!ShowYesNo(QStringLiteral("您是否要估价项目:") + text("ZLXMJC") + QStringLiteral("？"), QStringLiteral("询问")))
        return;
    try {
        PriceRequest(frmDB->DBHis, no, 1);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    loadLines();
    const QString missing = DBGridEhYwmx->Lines().LinesWithoutAmount();
    if (!missing.isEmpty())
        ShowInfo(QStringLiteral("请在表格中输入以下项目的估价金额:\r") + missing);
    ShowInfo(QStringLiteral("估价完成"));
}

void TfrmYJ_Xmjj::TBtnSaveClick()
{
    if (!DBGridEhYwmx->IsOpen() || m_list->rowCount() == 0)
        return;
    DBGridEhYw->setFocus();
    DBGridEhYwmx->TakeEdits();
    const QString problem = DBGridEhYwmx->Lines().Check();
    if (!problem.isEmpty()) {
        ShowInfo(problem);
        return;
    }
    const QString no = CurrentNumber();
    try {
        DBGridEhYwmx->Lines().Save(frmDB->DBHis);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("保存完毕!"));
    reloadAt(no);
}

void TfrmYJ_Xmjj::TBtnCancelClick()
{
    loadLines();
}

void TfrmYJ_Xmjj::ToolButton3Click()
{
    LookUpNumber();
    LoadList();
}

void TfrmYJ_Xmjj::TBtnBackClick()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !cardHolderChecked())
        return;
    if (!ShowYesNo(QStringLiteral("您是否要疑退项目:") + text("ZLXMJC") + QStringLiteral("？"), QStringLiteral("询问")))
        return;
    const QString next = m_list->text(DBGridEhYw->currentIndex().row() + 1, QStringLiteral("YJDJH0"));
    try {
        ReturnRequestAsDoubtful(frmDB->DBHis, no);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("疑退完成"));
    reloadAt(next);
}

void TfrmYJ_Xmjj::ToolButton8Click()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !cardHolderChecked())
        return;
    try {
        const QString entered =
            frmDB->DBHis.scalar(QStringLiteral("select yjlrbz from yj_yw0000 where yjdjh0=?"), {no}).toString().trimmed();
        if (entered == QLatin1String("N")) {
            ShowInfo(QStringLiteral("该项目由其他科室申请,不能删除!"));
            return;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (!ShowYesNo(QStringLiteral("您是否要删除诊疗项目申请单:") + text("ZLXMJC") + QStringLiteral("？"), QStringLiteral("询问")))
        return;
    const QString next = m_list->text(DBGridEhYw->currentIndex().row() + 1, QStringLiteral("YJDJH0"));
    try {
        const TOwnDeleteResult done = DeleteOwnRequest(frmDB->DBHis, no, text("YJFZH0").toLongLong());
        if (done == TOwnDeleteResult::OtherDepartment) {
            ShowInfo(QStringLiteral("该项目由其他科室申请,不能删除!"));
            return;
        }
        if (done == TOwnDeleteResult::Changed) {
            ShowDetailMessage(windowTitle(), RequestChangedText());
            reloadAt(no);
            return;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    ShowInfo(QStringLiteral("删除项目完成"));
    reloadAt(next);
}

void TfrmYJ_Xmjj::ToolButton4Click()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !cardHolderChecked())
        return;
    const qint64 group = text("YJFZH0").toLongLong();
    DbResult candidates;
    try {
        if (group > 0 && frmDB->DBHis.scalar(QStringLiteral("Select count(*) from yj_yw0000 where yjfzh0=? and "
                                                             "xmzt00 not in('0','1')"),
                                             {group})
                                 .toInt() > 0) {
            ShowInfo(QStringLiteral("同组中存在不能估价的项目,不能添加!"));
            return;
        }
        candidates = AddableChargeItems(frmDB->DBHis, no, group, text("MZZYBZ") == QLatin1String("1"));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (candidates.isEmpty()) {
        ShowInfo(QStringLiteral("没有可添加的收费项目!"));
        return;
    }
    TfrmYj_Xmjj_Add add(candidates, no, this);
    if (RunModal(&add) == QDialog::Accepted)
        reloadAt(no);
    else
        loadLines();
}
