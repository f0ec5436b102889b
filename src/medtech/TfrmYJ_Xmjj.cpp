#include "medtech/TfrmYJ_Xmjj.h"

#include "common/WsParams.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "medtech/MedTechGrid.h"
#include "medtech/MedTechPatientPanel.h"
#include "medtech/MedTechStore.h"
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

TfrmYJ_Xmjj::TfrmYJ_Xmjj(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYJ_xmjj"));
    setWindowTitle(QStringLiteral("医技项目估价"));
    m_readCard = MedTechCardReader();
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    m_ui.TBtnReadICK = MedTechToolButton(bar, "TBtnReadICK", QStringLiteral("读卡(&K)"));
    m_ui.TBtnCharge = MedTechToolButton(bar, "TBtnCharge", QStringLiteral("估价(&J)"));
    m_ui.ToolButton4 = MedTechToolButton(bar, "ToolButton4", QStringLiteral("添加(&A)"));
    m_ui.ToolButton4->setToolTip(QStringLiteral("添加收费项目"));
    m_ui.ToolButton8 = MedTechToolButton(bar, "ToolButton8", QStringLiteral("删单(&E)"));
    // The adding of charge items is kept off the tool bar, as the hospital has it.
    bar->actions().at(bar->actions().size() - 2)->setVisible(false);
    m_ui.TBtnBack = MedTechToolButton(bar, "TBtnBack", QStringLiteral("疑退(&B)"));
    m_ui.TBtnSave = MedTechToolButton(bar, "TBtnSave", QStringLiteral("保存(&S)"));
    m_ui.TBtnCancel = MedTechToolButton(bar, "TBtnCancel", QStringLiteral("取消(&C)"));
    m_ui.ToolButton3 = MedTechToolButton(bar, "ToolButton3", QStringLiteral("刷新(&R)"));
    m_ui.TBtnExit = MedTechToolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));

    m_patient = BuildMedTechPatientPanel(this, false);
    QWidget* header = m_patient.Widget();

    auto* split = new QSplitter(Qt::Vertical, this);
    m_ui.DBGridEhYw = MedTechGridView(split, "DBGridEhYw", false);
    m_ui.DBGridEhYwmx = new TPriceLineGrid(split);
    m_ui.DBGridEhYwmx->setObjectName(QStringLiteral("DBGridEhYwmx"));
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
    m_ui.DBGridEhYw->setModel(m_list);

    connect(m_ui.TBtnReadICK, &QToolButton::clicked, this, [this] { BtnReadCardClick(); });
    connect(m_ui.TBtnCharge, &QToolButton::clicked, this, [this] { TBtnChargeClick(); });
    connect(m_ui.ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    connect(m_ui.ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });
    connect(m_ui.TBtnBack, &QToolButton::clicked, this, [this] { TBtnBackClick(); });
    connect(m_ui.TBtnSave, &QToolButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(m_ui.TBtnCancel, &QToolButton::clicked, this, [this] { TBtnCancelClick(); });
    connect(m_ui.ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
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
    connect(m_ui.DBGridEhYw->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadLines(); });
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
    m_patient.Start(m_ui.TBtnReadICK);
    m_patient.FocusNumber();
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
    const QString number = m_patient.Number();
    if (number.isEmpty() || number == QLatin1String("0")) {
        m_brid = 0;
        clearHeader();
        return;
    }
    const QString category = m_patient.CategoryIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0");
    try {
        const TMedTechPatient p = GetMedTechPatientByNumber(m_db, number, category);
        fillHeader(p, false);
        if (category == QLatin1String("0") && !m_byCard && PatientHasCard(QString::number(p.BRID00)) &&
            !IsRegistrationLBBH0(m_db, number))
            throw DbError(QStringLiteral("持卡门诊病人必须读卡！"));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        clearHeader();
        m_list->clear();
        m_ui.DBGridEhYwmx->CloseLines();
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
        const TMedTechPatient p = GetMedTechPatientById(m_db, brid.trimmed().toLongLong());
        fillHeader(p, true);
        m_patient.SetCategoryIndex(p.Category == QLatin1String("0") ? 0 : p.Category == QLatin1String("1") ? 1 : -1);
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
    f.AllDepartments = WsParams.YS_ZLSQDGJSFXSQTZXKSSJ;
    f.From = m_patient.FromDay();
    f.To = m_patient.ToDay();
    try {
        QVariantList values;
        const QString sql = PricingListSql(f, values);
        m_list->setResult(m_db.exec({sql, values}));
    } catch (const DbError& e) {
        m_list->clear();
        ShowDetailMessage(windowTitle(), e.text());
    }
    if (m_list->rowCount() > 0) {
        m_ui.DBGridEhYw->setCurrentIndex(m_list->index(0, 0));
    } else {
        m_ui.DBGridEhYwmx->CloseLines();
    }
}

QString TfrmYJ_Xmjj::text(const char* field) const
{
    return m_list->text(m_ui.DBGridEhYw->currentIndex().row(), QString::fromLatin1(field));
}

QString TfrmYJ_Xmjj::CurrentNumber() const
{
    return text("YJDJH0");
}

void TfrmYJ_Xmjj::loadLines()
{
    const QString no = CurrentNumber();
    if (no.isEmpty()) {
        m_ui.DBGridEhYwmx->CloseLines();
        return;
    }
    try {
        m_ui.DBGridEhYwmx->Open(m_db, no, text("YJFZH0").toLongLong(), true);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
    }
}

bool TfrmYJ_Xmjj::cardHolderChecked()
{
    if (text("MZZYBZ") == QLatin1String("1") || m_byCard || m_patient.Number().isEmpty() ||
        !PatientHasCard(text("BRID00")) || IsRegistrationLBBH0(m_db, m_patient.Number()))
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
        m_ui.DBGridEhYw->setCurrentIndex(m_list->index(row, 0));
}

void TfrmYJ_Xmjj::TBtnChargeClick()
{
    const QString no = CurrentNumber();
    if (no.isEmpty() || !cardHolderChecked())
        return;
    if (!ShowYesNo(QStringLiteral("您是否要估价项目:") + text("ZLXMJC") + QStringLiteral("？"), QStringLiteral("询问")))
        return;
    try {
        PriceRequest(m_db, no, 1);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    loadLines();
    const QString missing = m_ui.DBGridEhYwmx->Lines().LinesWithoutAmount();
    if (!missing.isEmpty())
        ShowInfo(QStringLiteral("请在表格中输入以下项目的估价金额:\r") + missing);
    ShowInfo(QStringLiteral("估价完成"));
}

void TfrmYJ_Xmjj::TBtnSaveClick()
{
    if (!m_ui.DBGridEhYwmx->IsOpen() || m_list->rowCount() == 0)
        return;
    m_ui.DBGridEhYw->setFocus();
    m_ui.DBGridEhYwmx->TakeEdits();
    const QString problem = m_ui.DBGridEhYwmx->Lines().Check();
    if (!problem.isEmpty()) {
        ShowInfo(problem);
        return;
    }
    const QString no = CurrentNumber();
    try {
        m_ui.DBGridEhYwmx->Lines().Save(m_db);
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
    const QString next = m_list->text(m_ui.DBGridEhYw->currentIndex().row() + 1, QStringLiteral("YJDJH0"));
    try {
        ReturnRequestAsDoubtful(m_db, no);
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
        if (EnteredByOtherDepartment(m_db, no)) {
            ShowInfo(QStringLiteral("该项目由其他科室申请,不能删除!"));
            return;
        }
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (!ShowYesNo(QStringLiteral("您是否要删除诊疗项目申请单:") + text("ZLXMJC") + QStringLiteral("？"),
                   QStringLiteral("询问")))
        return;
    const QString next = m_list->text(m_ui.DBGridEhYw->currentIndex().row() + 1, QStringLiteral("YJDJH0"));
    try {
        const TOwnDeleteResult done = DeleteOwnRequest(m_db, no, text("YJFZH0").toLongLong());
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
        if (group > 0 && GroupHasUnpricedBeyond(m_db, group)) {
            ShowInfo(QStringLiteral("同组中存在不能估价的项目,不能添加!"));
            return;
        }
        candidates = AddableChargeItems(m_db, no, group, text("MZZYBZ") == QLatin1String("1"));
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    if (candidates.isEmpty()) {
        ShowInfo(QStringLiteral("没有可添加的收费项目!"));
        return;
    }
    TfrmYj_Xmjj_Add add(m_db, candidates, no, this);
    if (RunModal(&add) == QDialog::Accepted)
        reloadAt(no);
    else
        loadLines();
}
