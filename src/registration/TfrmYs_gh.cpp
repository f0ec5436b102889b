#include "registration/TfrmYs_gh.h"
#include "registration/DoctorRegistration.h"

#include "common/Checks.h"
#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Parameter.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "core/StoredProc.h"
#include "core/UnitOfWork.h"
#include "record/DiagnosisGrids.h"
#include "record/DiagnosisLists.h"
#include "record/InfectiousPrompts.h"
#include "common/ReportCardOpening.h"
#include "core_ui/ModalDialogs.h"
#include "registration/TFrmYS_BYZJTS.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QLineEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QString ghMoneyText(Money m)
{
    return m.toDb().toString();
}

// The detail box of a failed diagnosis insert: a repeated name and a missing value have
// their own texts, anything else the database's.
void showDiagnosisWriteError(const QString& caption, const DbError& e)
{
    if (e.sqlState() == QStringLiteral("23505"))
        ShowDetailMessage(caption, QStringLiteral("诊断名称不能重复！"), e.text());
    else if (e.sqlState() == QStringLiteral("23502"))
        ShowDetailMessage(caption, QStringLiteral("诊断名称，诊断类别不能为空！"), e.text());
    else
        ShowDBError(caption, e);
}

QString ghSysParam(const char* name, const char* fallback)
{
    return SysParameter ? SysParameter->GetCS(QString::fromLatin1(name), QString::fromLatin1(fallback)).trimmed()
                        : QString::fromLatin1(fallback);
}

bool ghTcmNeedsBothKinds()
{
    const QString rule = ghSysParam("YS_ZYJBZDSFBXYZHZD", "N");
    return rule == u"Y" || rule == u"M";
}

const QDate ghNoOnset(1900, 1, 1);

// The position/body-part and remark lookups: a word, its code and its initials.
TInputEditBDE* ghWordLookup(QWidget* parent, const char* name, const QString& table, const QString& nameField,
                            const QString& nameTitle, const QString& codeField, const QString& codeTitle)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QString::fromLatin1(name));
    TQueryOption o;
    o.TableName = table;
    o.FieldList = {nameField, nameTitle, QStringLiteral("160"), QStringLiteral("是"),
                   codeField, codeTitle, QStringLiteral("60"),  QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音码"), QStringLiteral("80"), QStringLiteral("是")};
    o.FieldNumber = 3;
    o.InputFieldBM = codeField;
    o.InputFieldMC = nameField;
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
    e->hide();
    return e;
}

// YS_SFBXYZDCNBCGH "M": the registration windows take no complaint and no diagnosis.
bool ghDiagnosisPanelOff()
{
    return ghSysParam("YS_SFBXYZDCNBCGH", "N") == u"M";
}

}  // namespace

TfrmYs_gh::TfrmYs_gh(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYs_gh"));
    setWindowTitle(QStringLiteral("挂号"));
    auto* layout = new QVBoxLayout(this);
    auto* patient = new QHBoxLayout;
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    patient->addWidget(Label1);
    patient->addWidget(Label2, 1);
    layout->addLayout(patient);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("挂号类别："), this), 0, 0);
    CmbGHLB = new QComboBox(this);
    CmbGHLB->setObjectName(QStringLiteral("CmbGHLB"));
    grid->addWidget(CmbGHLB, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("优先级别："), this), 0, 2);
    ECmbYxjb = new QComboBox(this);
    ECmbYxjb->setObjectName(QStringLiteral("ECmbYxjb"));
    grid->addWidget(ECmbYxjb, 0, 3);
    ChkCZ = new QCheckBox(QStringLiteral("初诊"), this);
    ChkCZ->setObjectName(QStringLiteral("ChkCZ"));
    ChkCZ->setChecked(true);
    ChkHz = new QCheckBox(QStringLiteral("复诊"), this);
    ChkHz->setObjectName(QStringLiteral("ChkHz"));
    ChkBoxLnyd = new QCheckBox(QStringLiteral("优待"), this);
    ChkBoxLnyd->setObjectName(QStringLiteral("ChkBoxLnyd"));
    ChkBoxLnyd->setEnabled(false);
    grid->addWidget(ChkCZ, 1, 0);
    grid->addWidget(ChkHz, 1, 1);
    grid->addWidget(ChkBoxLnyd, 1, 2);
    layout->addLayout(grid);

    auto* physiology = new QHBoxLayout;
    physiology->addWidget(new QLabel(QStringLiteral("病 生 理："), this));
    CheckBox1 = new QCheckBox(QStringLiteral("孕妇"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("哺乳期"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("肝功不全"), this);
    CheckBox4 = new QCheckBox(QStringLiteral("肾功不全"), this);
    int n = 1;
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) {
        box->setObjectName(QStringLiteral("CheckBox%1").arg(n++));
        physiology->addWidget(box);
    }
    physiology->addSpacing(20);
    physiology->addWidget(new QLabel(QStringLiteral("病人地域:"), this));
    Chk_DYFW_BS = new QCheckBox(QStringLiteral("本市"), this);
    Chk_DYFW_BS->setObjectName(QStringLiteral("Chk_DYFW_BS"));
    Chk_DYFW_FBS = new QCheckBox(QStringLiteral("非本市"), this);
    Chk_DYFW_FBS->setObjectName(QStringLiteral("Chk_DYFW_FBS"));
    physiology->addWidget(Chk_DYFW_BS);
    physiology->addWidget(Chk_DYFW_FBS);
    physiology->addStretch(1);
    layout->addLayout(physiology);
    connect(Chk_DYFW_BS, &QCheckBox::clicked, this, [this] { regionClicked(Chk_DYFW_BS); });
    connect(Chk_DYFW_FBS, &QCheckBox::clicked, this, [this] { regionClicked(Chk_DYFW_FBS); });

    DiagnosisPanel = new QWidget(this);
    DiagnosisPanel->setObjectName(QStringLiteral("DiagnosisPanel"));
    auto* panel = new QVBoxLayout(DiagnosisPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* record = new QHBoxLayout;
    record->addWidget(new QLabel(QStringLiteral("发病日期："), this));
    edtFBRQ00 = new QDateEdit(this);
    edtFBRQ00->setObjectName(QStringLiteral("edtFBRQ00"));
    edtFBRQ00->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtFBRQ00->setCalendarPopup(true);
    // The lowest date is "no onset date": shown blank, the doctor must pick one.
    edtFBRQ00->setMinimumDate(ghNoOnset);
    edtFBRQ00->setSpecialValueText(QStringLiteral(" "));
    record->addWidget(edtFBRQ00);
    record->addWidget(new QLabel(QStringLiteral(" 主述："), this));
    REdtZs = new QLineEdit(this);
    REdtZs->setObjectName(QStringLiteral("REdtZs"));
    record->addWidget(REdtZs, 1);
    TBtnPrev = new QPushButton(QStringLiteral("上一诊(&F)"), this);
    TBtnPrev->setObjectName(QStringLiteral("TBtnPrev"));
    TBtnLast = new QPushButton(QStringLiteral("下一诊(&L)"), this);
    TBtnLast->setObjectName(QStringLiteral("TBtnLast"));
    TBtnPrev->setEnabled(false);
    TBtnLast->setEnabled(false);
    record->addWidget(TBtnPrev);
    record->addWidget(TBtnLast);
    panel->addLayout(record);
    connect(TBtnPrev, &QPushButton::clicked, this, [this] { TBtnPrevClick(true); });
    connect(TBtnLast, &QPushButton::clicked, this, [this] { TBtnPrevClick(false); });
    m_lists = std::make_unique<TDiagnosisLists>();
    Grids = new TDiagnosisGrids(*m_lists, this);
    Grids->setObjectName(QStringLiteral("Grids"));
    panel->addWidget(Grids, 1);
    layout->addWidget(DiagnosisPanel, 1);
    m_lists->onEditingChanged = [this] { Grids->EditingChanged(); };
    chainAppendedCategories(Grids->DbgridEhXyzd, true);
    chainAppendedCategories(Grids->DbGridEhZyzd, false);
    InpEdtTYZD = ghWordLookup(Grids, "InpEdtTYZD", QStringLiteral("VW_YS_ZDFWBW"), QStringLiteral("MC0000"),
                              QStringLiteral("方位"), QStringLiteral("BH0000"), QStringLiteral("编码"));
    InpEdtXYZDBWMS = ghWordLookup(Grids, "InpEdtXYZDBWMS", QStringLiteral("VW_YS_GHZDBZMS"), QStringLiteral("ZDMSMC"),
                                  QStringLiteral("部位名称"), QStringLiteral("ZDMSH0"), QStringLiteral("部位码"));
    // Enter in a word lookup is taken here: passed on, it would press the dialog's default
    // button.
    InpEdtTYZD->installEventFilter(this);
    InpEdtXYZDBWMS->installEventFilter(this);
    placeWordLookups(Grids->DbgridEhXyzd, true);
    placeWordLookups(Grids->DbGridEhZyzd, false);
    edtFBRQ00->installEventFilter(this);
    REdtZs->installEventFilter(this);
    PMenu_ZD = new QMenu(this);
    PMenu_ZD->setObjectName(QStringLiteral("PMenu_ZD"));
    MitemGrcyzd = PMenu_ZD->addAction(QStringLiteral("个人常用诊断字典"));
    MitemKscyzd = PMenu_ZD->addAction(QStringLiteral("科室常用诊断字典"));
    for (QAction* item : {MitemGrcyzd, MitemKscyzd}) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { MitemGrcyzdClick(item); });
    }
    for (TDictGrid* g : {Grids->DbgridEhXyzd, Grids->DbGridEhZyzd}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            PMenu_ZDPopup();
            PMenu_ZD->popup(g->viewport()->mapToGlobal(at));
        });
    }
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TfrmYs_gh::SwitchWesternDictionary);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnConfirm->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    connect(CmbGHLB, &QComboBox::currentIndexChanged, this, [this] { CmbGHLBChange(); });
    connect(ChkCZ, &QCheckBox::clicked, this, [this] { visitKindClicked(ChkCZ); });
    connect(ChkHz, &QCheckBox::clicked, this, [this] { visitKindClicked(ChkHz); });
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmYs_gh::BtnConfirmClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmYs_gh::BtnCancelClick);
}

TfrmYs_gh::~TfrmYs_gh() = default;

// A row the grid's Enter appends after the last one takes the category that follows the
// category of the row it came from.
void TfrmYs_gh::chainAppendedCategories(TDictGrid* grid, bool western)
{
    auto follow = [this, grid, western](auto&& step) {
        TCachedRowsModel& list = western ? m_lists->Western() : m_lists->Tcm();
        const int before = list.rowCount();
        const int from = grid->currentIndex().row();
        const QString category =
            from >= 0 && from < before ? list.value(from, QStringLiteral("ZZDBZ0")).toString().trimmed() : QString();
        auto result = step();
        if (before > 0 && from == before - 1 && list.rowCount() == before + 1) {
            const QString next = FollowingCategory(category);
            if (!next.isEmpty())
                list.setValue(before, QStringLiteral("ZZDBZ0"), next);
        }
        return result;
    };
    auto key = grid->onKey;
    grid->onKey = [follow, key](QKeyEvent* e) { return follow([&] { return key(e); }); };
    auto editorEnter = grid->onEditorEnter;
    grid->onEditorEnter = [follow, editorEnter] {
        follow([&] {
            editorEnter();
            return true;
        });
    };
}

// A key in the western position or body-part column opens the word lookup of that list with
// the key; Space in a remark opens the remark phrases (unless YS_ZDBZSRSFXSBW is "N").
void TfrmYs_gh::placeWordLookups(TDictGrid* grid, bool western)
{
    auto key = grid->onKey;
    grid->onKey = [this, grid, western, key](QKeyEvent* e) {
        const QString t = e->text();
        TCachedRowsModel& list = western ? m_lists->Western() : m_lists->Tcm();
        const QModelIndex at = grid->currentIndex();
        if (m_walkIn || !m_lists->Editing() || !at.isValid() || t.isEmpty() ||
            (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) || (!t[0].isLetterOrNumber() && t[0] != u' '))
            return key(e);
        const QString column = list.columns().at(at.column()).field;
        if (western && (column == u"FWMC00" || column == u"BWMC00")) {
            InpEdtTYZD->QueryOption().FilterStr = QStringLiteral("ZDMC00=?");
            InpEdtTYZD->QueryOption().FilterValues = {column == u"FWMC00" ? QStringLiteral("诊断方位") : QStringLiteral("诊断部位")};
            showWordLookup(InpEdtTYZD, grid, at, t.trimmed());
            return true;
        }
        if (column == u"ZDMSMC" && t == u" " && WsParams.YS_ZDBZSRSFXSBW != u"N") {
            showWordLookup(InpEdtXYZDBWMS, grid, at, QString());
            return true;
        }
        return key(e);
    };
}

void TfrmYs_gh::showWordLookup(TInputEditBDE* edit, TDictGrid* grid, const QModelIndex& at, const QString& text)
{
    m_wordGrid = grid;
    m_wordCell = at;
    edit->SelectedValues.clear();
    const QRect cell = grid->visualRect(at);
    const QPoint topLeft = grid->viewport()->mapTo(Grids, cell.topLeft());
    edit->setGeometry(QRect(topLeft, QSize(std::max(cell.width(), 120) + 3, std::max(cell.height(), 22) + 2)));
    edit->setText(text);
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(int(text.size()));
    if (!text.isEmpty()) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &release);
    }
}

void TfrmYs_gh::wordChosen(TInputEditBDE* edit)
{
    if (!edit->isVisible() || !m_wordGrid)
        return;
    auto* list = qobject_cast<TCachedRowsModel*>(m_wordGrid->model());
    const QStringList v = edit->SelectedValues;
    if (list && m_lists->Editing() && !v.isEmpty() && !edit->text().trimmed().isEmpty() && m_wordCell.row() < list->rowCount())
        list->setValue(m_wordCell.row(), list->columns().at(m_wordCell.column()).field, v[0].trimmed());
    edit->hide();
    edit->clear();
    TDictGrid* grid = m_wordGrid;
    m_wordGrid = nullptr;
    grid->setFocus();
    grid->GoTo(m_wordCell.row(), m_wordCell.column());
}

QString TfrmYs_gh::FollowingCategory(const QString& category) const
{
    if (WsParams.YS_ZDSHBXZZD == u"Y")
        return QString();
    if (category == u"1")
        return QStringLiteral("2");
    if (category == u"2")
        return QStringLiteral("1");
    if (category == u"3" || category == u"4" || category == u"5")
        return QStringLiteral("4");
    return QString();
}

bool TfrmYs_gh::eventFilter(QObject* watched, QEvent* e)
{
    // Enter walks from the onset date to the complaint and from the complaint to the grids.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == InpEdtTYZD || watched == InpEdtXYZDBWMS)) {
            wordChosen(static_cast<TInputEditBDE*>(watched));
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtFBRQ00) {
                REdtZs->setFocus();
                return true;
            }
            if (watched == REdtZs) {
                Grids->FocusTcm(0, m_lists->Tcm().columnOf(QStringLiteral("ZDMC00")));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmYs_gh::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmYs_gh::SetOpenerTexts(const QString& caption, const QString& patient)
{
    Label1->setText(caption);
    Label2->setText(patient);
}

void TfrmYs_gh::FormShow()
{
    if (!m_visit)
        return;
    DbSession& db = frmDB->DBHis;
    const DbId patient = m_visit->CurBrxx.BRID00;
    m_shown = false;  // the boxes do not exclude each other while the window is filled
    edtFBRQ00->setDate(QDate::currentDate());
    m_lists->SetWriter({QString::number(Login().CurEmpNo), Login().CurEmpName, QString::number(Login().CurDeptNo),
                        DbId(), QString()});
    Grids->SetContext(&db, Login().CurEmpNo, Login().CurDeptNo, patient);
    m_lists->SetEditing(true);
    loadGrids();
    if (ghDiagnosisPanelOff()) {
        DiagnosisPanel->hide();
        adjustSize();
    }
    {
        // Position and body part: shown and typed into under YS_SFXSBWFW "Y".
        const bool shown = !m_walkIn && WsParams.YS_SFXSBWFW == u"Y";
        TCachedRowsModel& western = m_lists->Western();
        for (const QString& name : {QStringLiteral("FWMC00"), QStringLiteral("BWMC00")}) {
            const int c = western.columnOf(name);
            Grids->DbgridEhXyzd->setColumnHidden(c, !shown);
            western.setColumnReadOnly(c, !shown);
            if (shown)
                Grids->DbgridEhXyzd->setColumnWidth(c, 45);
        }
        if (shown)
            Grids->DbgridEhXyzd->setColumnWidth(western.columnOf(QStringLiteral("ZDMSMC")), 70);
    }
    // YS_ZDSHBXZZD "Y": the western categories stay as the window sets them.
    if (!m_walkIn && WsParams.YS_ZDSHBXZZD == u"Y")
        m_lists->Western().setColumnReadOnly(m_lists->Western().columnOf(QStringLiteral("ZZDBZ0")), true);
    const QChar western = WsParams.YS_XCYCYZD;
    ChangeGHZdQueryOption(western);
    ChangeGHZYZdQueryOption(western == u'2' ? u'0' : western == u'1' ? u'2' : u'1');
    if (WsParams.YS_GHLRZDSFXXQBZD == u"N")
        Grids->InpEdtXyzd->QueryOption().TableName = QStringLiteral("VW_YS_JBZDZD_BM");
    if (!m_walkIn && !runAdmissionRule()) {
        m_shown = true;
        return;
    }
    try {
        const QString rule = WsParams.YS_GHCFZCLFS.trimmed();
        if (m_walkIn) {
            ChkCZ->setChecked(true);
            ChkHz->setChecked(false);
        } else if (rule == u"1") {
            const int count = db.scalar(QStringLiteral("select count(*) from sf_brxxb0 where brid00=? and thbz00<>'0'"
                                                       " and GHLB00<>-99999"),
                                        {patient.toDb()})
                                  .toInt();
            ChkCZ->setChecked(count < 1);
            ChkHz->setChecked(count >= 1);
        } else if (rule == u"2") {
            ChkCZ->setChecked(false);
            ChkHz->setChecked(false);
        } else {
            ChkCZ->setChecked(true);
            ChkHz->setChecked(false);
        }
        if (!m_walkIn)
            applyHoursSinceLastRegistration(rule);
        const QSignalBlocker block(CmbGHLB);
        CmbGHLB->clear();
        // The categories the database allows this doctor for the patient (it may refuse the
        // patient), and the workstation's free category for the patients it names.
        QString allowed;
        try {
            allowed = db.scalar(QStringLiteral("select sf_ys_ghxz00(?,?,?)"),
                                {Login().CurDeptNo, Login().CurEmpNo, patient.toDb()})
                          .toString();
        } catch (const DbError& e) {
            RollbackQuietly(db);
            ShowDetailMessage(QStringLiteral("提示信息"), RegistrationLimitText(e.text()).trimmed(), e.text());
            return;
        }
        if (!WsParams.JZBRMFH.trimmed().isEmpty())
            allowed += u',' + WsParams.JZBRMFH.trimmed();
        auto categories = db.exec(QStringLiteral("select LBBH00, LBMC00 from BM_GHLBB0 where coalesce(SFYX00,'Y')='Y'"
                                                 " and LBBH00<>-99999 and LBBH00 = ANY(CAST(? AS numeric[])) order by LBBH00"),
                                  {SqlArrayValue(allowed.split(u',', Qt::SkipEmptyParts))});
        while (categories.next())
            CmbGHLB->addItem(categories.text(1).trimmed(), categories.text(0).trimmed());
        ECmbYxjb->clear();
        auto priorities = db.exec(QStringLiteral("select HZLBMC, HZLB00 from BM_HZLB00 order by HZLB00"));
        while (priorities.next())
            ECmbYxjb->addItem(priorities.text(0).trimmed(), priorities.text(1).trimmed());
        if (CmbGHLB->count() == 0) {
            ShowWarning(QStringLiteral("没有有效的挂号类别！"));
            return;
        }
        int index = CmbGHLB->findData(m_walkIn ? walkInDefaultCategory() : QString::number(WsParams.DefaultGhlbBh));
        if (index < 0)
            index = 0;
        CmbGHLB->setCurrentIndex(index);
        if (m_walkIn && ghSysParam("YS_HZGHJBSFMRYX", "N") == u"Y" && ECmbYxjb->findData(QStringLiteral("2")) >= 0)
            ECmbYxjb->setCurrentIndex(ECmbYxjb->findData(QStringLiteral("2")));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    try {
        auto row = db.exec(QStringLiteral("select SFYD00,GRSFEN,BRDYFW from BM_BRXXB0 where BRID00=?"), {patient.toDb()});
        const bool found = row.next();
        const QString cardKind = found ? row.text(1).trimmed() : QString();
        if (cardKind == u"B") {
            Label2->setText(Label2->text() + QStringLiteral(" 持卡类型:") + cardKind + u'卡');
            QPalette red = Label2->palette();
            red.setColor(QPalette::WindowText, Qt::red);
            Label2->setPalette(red);
        }
        if (!m_walkIn && found && row.text(0).trimmed() == u"1")
            ChkBoxLnyd->setChecked(true);
        const QString region = found ? row.text(2).trimmed() : QString();
        Chk_DYFW_FBS->setChecked(region == u"非本市");
        Chk_DYFW_BS->setChecked(region != u"非本市");
        m_browse = DbId(GetSeqNextVal(db, QStringLiteral("SQ_SF_BRXXB0_GHID00")));
        refreshBrowseButtons();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (!m_walkIn && onsetRequired())
        edtFBRQ00->setDate(ghNoOnset);
    if (!m_walkIn)
        LoadPhysiologyBoxes();
    m_shown = true;
    CmbGHLBChange();
    BtnConfirm->setFocus();
}

bool TfrmYs_gh::onsetRequired() const
{
    // Without the diagnosis panel there is no onset date to pick.
    return !ghDiagnosisPanelOff() && ghSysParam("YS_GHDJSSFBXTXFBRQ", "N") == u"Y";
}

// YS_GHDJFZYXSJ (hours): a patient registered that long ago or longer keeps the visit kind
// the first-visit rule gave; the doctor cannot change it.
void TfrmYs_gh::applyHoursSinceLastRegistration(const QString& visitKindRule)
{
    const double limit = ghSysParam("YS_GHDJFZYXSJ", "0").toDouble();
    if (!(limit > 0) || visitKindRule == u"2")
        return;
    const QVariant hours = frmDB->DBHis.scalar(
        QStringLiteral("select round(cast(extract(epoch from (localtimestamp - to_timestamp(GHRQ00||GHSJ00,"
                       "'YYYYMMDDHH24:MI:SS')))/3600 as numeric),1) from sf_brxxb0"
                       " where GHID00=(select max(ghid00) from sf_brxxb0 b where brid00=?)"),
        {m_visit->CurBrxx.BRID00.toDb()});
    if (!hours.isNull() && hours.toDouble() >= limit) {
        ChkCZ->setEnabled(false);
        ChkHz->setEnabled(false);
    }
}

void TfrmYs_gh::loadGrids()
{
    const DbId last = m_visit->State.LastOwnVisitGhid;
    try {
        if (WsParams.YS_SFXSSCZD && !last.isNone())
            m_lists->Load(frmDB->DBHis, last, WsParams.YS_XSSCGHZDRQ, true);
        else
            m_lists->Clear();
    } catch (const DbError& e) {
        m_lists->Clear();
        ShowDBError(windowTitle(), e);
    }
    EnsureDefaultRows();
}

void TfrmYs_gh::EnsureDefaultRows()
{
    if (m_lists->Western().rowCount() == 0)
        m_lists->Western().setValue(m_lists->AppendWestern(), QStringLiteral("ZZDBZ0"), QStringLiteral("3"));
    if (m_lists->Tcm().rowCount() == 0) {
        const bool syndromeFirst = ghSysParam("YS_ZYJBZDLBSFMRWZH", "N") == u"Y";
        TCachedRowsModel& tcm = m_lists->Tcm();
        tcm.setValue(m_lists->AppendTcm(), QStringLiteral("ZZDBZ0"), syndromeFirst ? QStringLiteral("2") : QStringLiteral("1"));
        if (ghTcmNeedsBothKinds())
            tcm.setValue(m_lists->AppendTcm(), QStringLiteral("ZZDBZ0"),
                         syndromeFirst ? QStringLiteral("1") : QStringLiteral("2"));
    }
}

void TfrmYs_gh::EnsureTcmCategoryRows()
{
    if (!ghTcmNeedsBothKinds())
        return;
    TCachedRowsModel& tcm = m_lists->Tcm();
    for (const QString& kind : {QStringLiteral("1"), QStringLiteral("2")}) {
        bool present = false;
        for (int r = 0; r < tcm.rowCount(); ++r)
            present = present || tcm.value(r, QStringLiteral("ZZDBZ0")).toString().trimmed() == kind;
        if (!present)
            tcm.setValue(m_lists->AppendTcm(), QStringLiteral("ZZDBZ0"), kind);
    }
}

void TfrmYs_gh::refreshBrowseButtons()
{
    DbSession& db = frmDB->DBHis;
    const QVariantList keys{m_browse.toDb(), m_visit->CurBrxx.BRID00.toDb(), m_browse.toDb()};
    const QString visits = QStringLiteral("select 1 from ys_brbqb0 where ghid00<>? and ghid00 in"
                                          " (select ghid00 from sf_brxxb0 b where brid00=?) and GHID00");
    TBtnPrev->setEnabled(db.exec(visits + QStringLiteral("<? limit 1"), keys).size() > 0);
    TBtnLast->setEnabled(db.exec(visits + QStringLiteral(">? limit 1"), keys).size() > 0);
}

void TfrmYs_gh::TBtnPrevClick(bool earlier)
{
    if (!m_visit)
        return;
    try {
        DbSession& db = frmDB->DBHis;
        const QString sql = earlier ? QStringLiteral("select max(ghid00) from ys_brbqb0 where ghid00<>? and ghid00 in"
                                                     " (select ghid00 from sf_brxxb0 b where brid00=?) and GHID00<?")
                                    : QStringLiteral("select min(ghid00) from ys_brbqb0 where ghid00<>? and ghid00 in"
                                                     " (select ghid00 from sf_brxxb0 b where brid00=?) and GHID00>?");
        const QVariant found = db.scalar(sql, {m_browse.toDb(), m_visit->CurBrxx.BRID00.toDb(), m_browse.toDb()});
        if (!found.isNull() && found.toLongLong() > 0) {
            m_browse = DbId::fromDb(found);
            ShowBrzd(m_browse);
        }
        refreshBrowseButtons();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TfrmYs_gh::ShowBrzd(DbId ghid)
{
    DbSession& db = frmDB->DBHis;
    m_lists->Load(db, ghid, WsParams.YS_XSSCGHZDRQ, true);
    const bool othersOnlyShown = ghSysParam("YS_GHSYYFBYSZDSSFJXTS", "N") == u"Y" &&
                                 db.exec(QStringLiteral("select 1 from SF_BRXXB0 where GHID00=? and JZYS00=?"),
                                         {ghid.toDb(), Login().CurEmpNo})
                                         .size() == 0;
    if (othersOnlyShown) {
        QString text = QStringLiteral("以下诊断为病人当时诊断记录,仅供查看:");
        bool any = false;
        auto add = [&](TCachedRowsModel& list, const QString& title) {
            if (list.rowCount() == 0)
                return;
            any = true;
            text += QStringLiteral("\n\n") + title;
            for (int r = 0; r < list.rowCount(); ++r)
                text += QStringLiteral("\n\n  ") + list.value(r, QStringLiteral("ICD900")).toString().trimmed() +
                        QStringLiteral("  ") + list.value(r, QStringLiteral("ZDMC00")).toString().trimmed();
        };
        add(m_lists->Western(), QStringLiteral("西医诊断:"));
        add(m_lists->Tcm(), QStringLiteral("中医诊断:"));
        m_lists->Clear();
        EnsureDefaultRows();
        if (any)
            ShowMsgBox(text, IMessageBoxes::Information);
    } else {
        EnsureTcmCategoryRows();
        EnsureDefaultRows();
    }
    auto record = db.exec(QStringLiteral("select FBRQ00, ZS0000 from YS_BRBQB0 where GHID00=? order by BRBQID desc limit 1"),
                          {ghid.toDb()});
    if (record.next()) {
        REdtZs->setText(record.text(1).trimmed());
        const QDate onset = QDate::fromString(record.text(0).trimmed(), QStringLiteral("yyyyMMdd"));
        if (onset.isValid())
            edtFBRQ00->setDate(onset);
    }
}

void TfrmYs_gh::ChangeGHZdQueryOption(QChar western)
{
    Grids->SetDiagnosisPickerFilter(western);
}

void TfrmYs_gh::ChangeGHZYZdQueryOption(QChar tcm)
{
    Grids->SetTcmDiseasePickerSource(tcm, Login().CurEmpName, Login().CurDeptName);
}

void TfrmYs_gh::PMenu_ZDPopup()
{
    const bool offered = WsParams.YS_SFXSGXZD != u"N";
    MitemGrcyzd->setEnabled(offered);
    MitemKscyzd->setEnabled(offered);
    if (offered) {
        MitemGrcyzd->setChecked(WsParams.YS_XCYCYZD == u'2');
        MitemKscyzd->setChecked(WsParams.YS_XCYCYZD == u'1');
    }
}

void TfrmYs_gh::MitemGrcyzdClick(QAction* item)
{
    // The action has toggled itself; the two sources exclude each other.
    QAction* other = item == MitemGrcyzd ? MitemKscyzd : MitemGrcyzd;
    if (item->isChecked())
        other->setChecked(false);
    QChar western = u'0', tcm = u'1';
    if (item->isChecked()) {
        western = item == MitemGrcyzd ? u'2' : u'1';
        tcm = item == MitemGrcyzd ? u'0' : u'2';
    }
    WsParams.YS_XCYCYZD = char(western.toLatin1());
    ChangeGHZdQueryOption(western);
    ChangeGHZYZdQueryOption(tcm);
}

QString TfrmYs_gh::WesternLookupTable() const
{
    return Grids->InpEdtXyzd->QueryOption().TableName;
}

void TfrmYs_gh::SwitchWesternDictionary()
{
    QString& table = Grids->InpEdtXyzd->QueryOption().TableName;
    table = table.compare(QStringLiteral("VW_YS_JBZDZD_BM"), Qt::CaseInsensitive) == 0 ? QStringLiteral("VW_YS_JBZDZD")
                                                                                       : QStringLiteral("VW_YS_JBZDZD_BM");
}

void TfrmYs_gh::regionClicked(QCheckBox* box)
{
    QCheckBox* other = box == Chk_DYFW_BS ? Chk_DYFW_FBS : Chk_DYFW_BS;
    other->setChecked(!box->isChecked());
}

// SF_YS_XSTSBZXX: the special diseases registered for the patient, told before the
// registration is handed over.
void TfrmYs_gh::showSpecialDiseaseInfo()
{
    QString text;
    try {
        text = frmDB->DBHis.scalar(QStringLiteral("select SF_YS_XSTSBZXX(?)"), {m_visit->CurBrxx.BRID00.toDb()})
                   .toString()
                   .trimmed();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (!text.isEmpty())
        MessageBoxes().msgBox(text, IMessageBoxes::Plain, QStringLiteral("已登记特殊病种信息"));
}

void TfrmYs_gh::LoadPhysiologyBoxes()
{
    t_TSBSL states;
    try {
        const DbId patient = m_visit->CurBrxx.BRID00;
        const DbId last = DbId::fromDb(frmDB->DBHis.scalar(
            QStringLiteral("select coalesce(max(GHID00),0) from YS_BRBQB0 where GHID00 in"
                           " (select GHID00 from SF_BRXXB0 b where BRID00=?)"),
            {patient.toDb()}));
        LoadPhysiologicalStates(states, patient, last);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(states.LiverImpaired);
    CheckBox4->setChecked(states.KidneyImpaired);
}

bool TfrmYs_gh::infectiousReported()
{
    auto lines = [](const TCachedRowsModel& list) {
        QList<TDiagnosisLine> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << TDiagnosisLine{list.value(r, QStringLiteral("ICD900")).toString().trimmed(),
                                  list.value(r, QStringLiteral("ZDMC00")).toString().trimmed()};
        return out;
    };
    DbSession& db = frmDB->DBHis;
    if (!m_walkIn)
        return CheckInfectiousReported(db, m_visit->CurBrxx.BRID00.value(), m_visit->State.ReservedGhid.value(),
                                       lines(m_lists->Western()), lines(m_lists->Tcm()));
    // The walk-in window asks for a card of the patient's within the reporting window (any
    // card for a disease reported once only), never for a card of one visit.
    const QStringList codes =
        CollectInfectiousDiagnosisCodes(db, lines(m_lists->Tcm()), CollectInfectiousDiagnosisCodes(db, lines(m_lists->Western()), {}));
    if (codes.isEmpty())
        return true;
    QString window;
    if (GetNoRepeatInfectiousICDs(db, codes).isEmpty())
        window = ghSysParam("YS_CRBZDTXBGKJGYZNWDW", "Y") == u"Y"
                     ? QStringLiteral(" and c.CZRQ00>=to_char(localtimestamp - interval '365 days','YYYYMMDD')::bpchar")
                     : QStringLiteral(" and c.CZRQ00>=(to_char(localtimestamp,'YYYY')||'0101')::bpchar");
    return db.scalar(QStringLiteral("select count(*) from XT_ICD900 a where a.ICD900 = any(CAST(? AS text[]))"
                                    " and a.SFCRB0<>'0' and not exists (select 1 from YS_CRBDJ0 c where c.BRID00=?"
                                    " and c.JBMC00=a.JBMC00") +
                         window + u')',
                     {QVariant(codes), m_visit->CurBrxx.BRID00.toDb()})
               .toLongLong() == 0;
}

bool TfrmYs_gh::reportCardsComplete()
{
    const DbId patient = m_visit->CurBrxx.BRID00;
    const DbId reserved = m_visit->State.ReservedGhid;
    if (WsParams.YS_CRBDJSFQZSR != u"Y" || patient.isNone() || reserved.isNone())
        return true;
    try {
        if (infectiousReported())
            return true;
        ShowReportCard(ReportCardFromRegistration(reserved, patient), this);
        if (infectiousReported())
            return true;
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
    MessageBoxes().msgBox(QStringLiteral("输入的诊断为含有未报告的传染病信息，请先填写传染病报告信息后再保存！"),
                          IMessageBoxes::Information, QStringLiteral("提示"));
    return false;
}

void TfrmYs_gh::showPreparations()
{
    TFrmYS_BYZJTS notice(this);
    const DbId visit = m_visit->State.ReservedGhid.isNone() ? m_visit->CurGhxx.GHID00 : m_visit->State.ReservedGhid;
    if (notice.QueryPreparations(visit.toString()) > 0)
        RunModal(&notice);
}

void TfrmYs_gh::MarkOrganImpairmentFromDiagnoses()
{
    DbSession& db = frmDB->DBHis;
    auto listed = [&db](const QString& list) {
        QStringList names;
        auto q = db.exec(QStringLiteral("select MC0000 from BM_TYZD00 where ZDMC00=? and coalesce(YXBZ00,'1')='1'"
                                        " and MC0000 is not null"),
                         {list});
        while (q.next())
            names << q.text(0).trimmed();
        return names;
    };
    const QStringList liver = listed(QStringLiteral("肝功对应的诊断"));
    const QStringList kidney = listed(QStringLiteral("肾功对应的诊断"));
    if (liver.isEmpty() && kidney.isEmpty())
        return;
    for (TCachedRowsModel* list : {&m_lists->Western(), &m_lists->Tcm()})
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString name = list->value(r, QStringLiteral("ZDMC00")).toString().trimmed();
            if (name.isEmpty())
                continue;
            if (liver.contains(name))
                CheckBox3->setChecked(true);
            if (kidney.contains(name))
                CheckBox4->setChecked(true);
        }
}

// SP_YS_GHXZTS: whether the doctor may register this patient here. A warning lets the
// window fill; a refusal leaves it without categories. False when refused or unanswerable.
bool TfrmYs_gh::runAdmissionRule()
{
    DbSession& db = frmDB->DBHis;
    TStoredProc sp(QStringLiteral("SP_YS_GHXZTS"), "SP_YS_GHXZTS", false,
                   {{"PGHKS00", TStoredProc::In, TStoredProc::Number},
                    {"PGHYS00", TStoredProc::In, TStoredProc::Number},
                    {"PBRID00", TStoredProc::In, TStoredProc::Number},
                    {"PRESULT", TStoredProc::Out, TStoredProc::Number},
                    {"PMSG000", TStoredProc::Out, TStoredProc::Text}});
    try {
        sp.setParam(QStringLiteral("PGHKS00"), Login().CurDeptNo);
        sp.setParam(QStringLiteral("PGHYS00"), Login().CurEmpNo);
        sp.setParam(QStringLiteral("PBRID00"), m_visit->CurBrxx.BRID00.toDb());
        sp.ExecProc(db);
    } catch (const DbError& e) {
        if (db.inTransaction())
            RollbackQuietly(db);
        ShowDBError(windowTitle(), e);
        return false;
    }
    const int result = int(sp.ParamByName(QStringLiteral("PRESULT")).asInteger());
    const QString msg = sp.ParamByName(QStringLiteral("PMSG000")).asString();
    if (result == 1 || result == 2)
        ShowWarning(msg);
    return result != 2;
}

void TfrmYs_gh::visitKindClicked(QCheckBox* box)
{
    if (m_shown) {
        QCheckBox* other = box == ChkCZ ? ChkHz : ChkCZ;
        other->setChecked(!box->isChecked());
    }
    CmbGHLBChange();
}

void TfrmYs_gh::CmbGHLBChange()
{
    if (!m_visit || CmbGHLB->count() == 0 || CmbGHLB->currentIndex() < 0)
        return;
    const DbId schedule = m_visit->State.ChosenScheduleId;
    const bool chosen = !m_walkIn && !schedule.isNone();
    m_total = Money();
    m_cash = Money();
    m_feeOk = CalcRegFee(CmbGHLB->currentData().toString(), ChkHz->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                         ChkBoxLnyd->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("N"),
                         Login().CurDeptNo, m_visit->CurBrxx.BRID00, m_total, m_cash, chosen ? Login().CurEmpNo : 0,
                         chosen ? schedule : DbId(0));
    Label3->setText(QStringLiteral("挂号费用:") + ghMoneyText(m_total) + QStringLiteral("元，其中现金支付:") +
                    ghMoneyText(m_cash) + QStringLiteral("元"));
}

void TfrmYs_gh::BtnConfirmClick()
{
    if (!m_visit)
        return;
    if (CmbGHLB->currentIndex() < 0 || CmbGHLB->currentData().toString().isEmpty()) {
        ShowWarning(QStringLiteral("请选择挂号类别"));
        return;
    }
    const bool noOnset = edtFBRQ00->date() <= ghNoOnset;
    const QString onset = noOnset ? QString() : edtFBRQ00->date().toString(QStringLiteral("yyyyMMdd"));
    if (edtFBRQ00->date() > QDate::currentDate()) {
        ShowWarning(QStringLiteral("发病日期不能大于今天!"));
        return;
    }
    if (noOnset && !m_walkIn && onsetRequired()) {
        ShowMsgBox(QStringLiteral("请选择发病日期!"), IMessageBoxes::Information);
        return;
    }
    if (!m_walkIn && !ChkCZ->isChecked() && !ChkHz->isChecked()) {
        ShowWarning(QStringLiteral("请确认病人就诊类型:初诊、复诊!"));
        return;
    }
    const bool regionRequired = !m_walkIn && ghSysParam("YS_GHJMBSFBSSJSFFKHSJK", "N") == u"Y";
    if (regionRequired && !Chk_DYFW_BS->isChecked() && !Chk_DYFW_FBS->isChecked()) {
        ShowWarning(QStringLiteral("请选择病人所属的地域范围:本市、非本市!"));
        return;
    }
    // The fee first: a category whose fee cannot be computed reserves and hands back nothing.
    if (!m_feeOk)
        CmbGHLBChange();
    if (!m_feeOk)
        return;
    Money chargedTotal, chargedCash;
    if (!m_walkIn && !CalcRegFeeCharged(CmbGHLB->currentData().toString(), ChkHz->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                           ChkBoxLnyd->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("N"),
                           Login().CurDeptNo, m_visit->CurBrxx.BRID00, chargedTotal, chargedCash))
        return;
    const bool panelOff = ghDiagnosisPanelOff();
    if (!panelOff && !checkDiagnoses(onset))
        return;
    try {
        DbSession& db = frmDB->DBHis;
        m_visit->State.ReservedGhh = QString::number(GetSeqNextVal(db, QStringLiteral("SQ_SF_BRXXB0_GHH000")));
        m_visit->State.ReservedGhid = DbId(GetSeqNextVal(db, QStringLiteral("SQ_SF_BRXXB0_GHID00")));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (!panelOff && !writeDiagnoses(onset)) {
        m_visit->State.ReservedGhh.clear();
        m_visit->State.ReservedGhid = DbId::none();
        return;
    }
    // The patient's region is his own attribute, not the registration's: written and
    // committed here, so that no write waits for the opener's commit.
    if (regionRequired) {
        try {
            UnitOfWork work(frmDB->DBHis);
            frmDB->DBHis.exec(QStringLiteral("update bm_BRXXB0 set BRDYFW=? where BRID00=?"),
                              {Chk_DYFW_FBS->isChecked() ? QStringLiteral("非本市") : QStringLiteral("本市"),
                               m_visit->CurBrxx.BRID00.toDb()});
            work.commit();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    }
    t_Ghxx& g = m_visit->CurGhxx;
    g.SFCZ00 = ChkHz->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    g.GHLB00 = CmbGHLB->currentData().toString();
    g.GHLBMC = CmbGHLB->currentText();
    g.GHKS00 = QString::number(Login().CurDeptNo);
    g.JZKS00 = g.GHKS00;
    g.GHKSMC = Login().CurDeptName;
    g.JZYS00 = QString::number(Login().CurEmpNo);
    g.JZYSXM = Login().CurEmpName;
    g.SFZZ00.clear();
    g.RegistrationValid = true;
    g.FeeCollected = false;
    g.VisitClosed = false;
    g.FeeTotal = m_total;
    g.FeeToCollect = m_cash;
    g.ChargedCashPart = chargedCash;
    if (ECmbYxjb->currentIndex() < 0 && ECmbYxjb->count() > 0)
        ECmbYxjb->setCurrentIndex(0);
    g.HZLBMC = ECmbYxjb->currentText();
    g.SFNLYD = ChkBoxLnyd->isChecked();
    g.SFZRZY = QStringLiteral("N");
    // The boxes become the visit's physiology only when the registration is handed over: a
    // cancelled window leaves the visit's flags as they were.
    m_visit->CurTSBSL.Pregnant = CheckBox1->isChecked();
    m_visit->CurTSBSL.Lactating = CheckBox2->isChecked();
    m_visit->CurTSBSL.LiverImpaired = CheckBox3->isChecked();
    m_visit->CurTSBSL.KidneyImpaired = CheckBox4->isChecked();
    if (m_walkIn) {
        handOver();
        accept();
        return;
    }
    showSpecialDiseaseInfo();
    if (g.GHLBMC != u"本院职工" && WsParams.MZYS_GHLBTSYZ == 'Y')
        WsParams.DefaultGhlbBh = g.GHLB00.toInt();
    showPreparations();
    accept();
}

bool TfrmYs_gh::checkDiagnoses(const QString&)
{
    try {
        return m_lists->CheckDiagnoses(frmDB->DBHis, false, [this](const TDiagnosisLists::TCheckPlace& at) {
            if (at.tcm)
                Grids->FocusTcm(at.row, at.column);
            else
                Grids->FocusWestern(at.row, at.column);
        });
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
}

// The complaint and the diagnoses go under the reserved visit id and are committed; the
// category's diagnosis restriction (SF_YS_GHZDXZ) judges them first. The restriction reads
// the rows it judges, so they are written once in a unit that is rolled back, and only
// after its answer (a warning, a refusal or a question) are they written for good: no box
// is shown while rows are written and not committed.
bool TfrmYs_gh::writeDiagnoses(const QString& onset)
{
    DbSession& db = frmDB->DBHis;
    TSaveVisit target;
    target.GHID00 = m_visit->State.ReservedGhid;
    target.GHH000 = m_visit->State.ReservedGhh;
    target.doctorId = QString::number(Login().CurEmpNo);
    target.deptId = QString::number(Login().CurDeptNo);
    target.empName = Login().CurEmpName;
    m_lists->SetWriter({target.doctorId, target.empName, target.deptId, target.GHID00, target.GHH000});
    for (TCachedRowsModel* list : {&m_lists->Western(), &m_lists->Tcm()})
        for (int r = 0; r < list->rowCount(); ++r) {
            list->setValue(r, QStringLiteral("GHID00"), target.GHID00.toDb());
            list->setValue(r, QStringLiteral("GHH000"), target.GHH000);
            // Rows quoted from an earlier visit become this doctor's diagnoses.
            list->setValue(r, QStringLiteral("JZYS00"), target.doctorId);
            list->setValue(r, QStringLiteral("JZYSXM"), target.empName);
            list->setValue(r, QStringLiteral("JZKS00"), target.deptId);
        }
    QString verdict;
    if (!m_walkIn) {
        try {
            UnitOfWork trial(db);
            m_lists->SavePageLines(db, target);
            verdict = db.scalar(QStringLiteral("select SF_YS_GHZDXZ(?,?,?)"),
                                {NumberOrNull(CmbGHLB->currentData().toString()), Login().CurEmpNo, target.GHID00.toDb()})
                          .toString();
        } catch (const DbError& e) {
            showDiagnosisWriteError(windowTitle(), e);
            return false;
        }
    }
    const QString message = verdict.mid(1);
    if (verdict.startsWith(u'1')) {
        ShowWarning(message);
    } else if (verdict.startsWith(u'2')) {
        ShowDetailMessage(windowTitle(), message);
        EnsureTcmCategoryRows();
        return false;
    } else if (verdict.startsWith(u'3')) {
        if (!ShowYesNo(message, QStringLiteral("询问")))
            return false;
    }
    try {
        if (!m_walkIn)
            MarkOrganImpairmentFromDiagnoses();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
    // No unit is open here: the report card window writes and commits its card for the
    // reserved visit id itself.
    if (!reportCardsComplete())
        return false;
    try {
        UnitOfWork work(db);
        const QStringList ids = m_lists->SavePageLines(db, target);
        db.exec(QStringLiteral("insert into YS_BRBQB0 (BRBQID,GHID00,GHH000,ZS0000,JZYS00,SJYS00,JZRQSJ,CZRQ00,CZSJ00,"
                               "JZYSXM,FBRQ00) values (nextval('SQ_YS_BRBQB0_BRBQID'),?,?,?,?,0,"
                               "to_char(localtimestamp,'YYYYMMDDHH24MI'),to_char(localtimestamp,'YYYYMMDD'),"
                               "to_char(localtimestamp,'HH24:MI:SS'),?,?)"),
                {target.GHID00.toDb(), PadKey(target.GHH000, 12), REdtZs->text().trimmed().left(100), Login().CurEmpNo,
                 Login().CurEmpName, onset});
        // Reported already: a card names this visit, or this doctor wrote one for the
        // patient today under a visit id no registration carries (a card written from this
        // window before the registration existed).
        if (!m_walkIn && WsParams.YS_YQBGBZSFKYXG == u"N")
            db.exec(QStringLiteral("update YS_BRBQB0 set YQBGBZ='1' where GHID00=? and (exists (select 1 from YS_CRBDJ0"
                                   " where MZID00=?) or exists (select 1 from YS_CRBDJ0 where BRID00=? and CZY000=?"
                                   " and CZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar and MZID00<? and not exists"
                                   " (select 1 from SF_BRXXB0 where GHID00=YS_CRBDJ0.MZID00)))"),
                    {target.GHID00.toDb(), target.GHID00.toDb(), m_visit->CurBrxx.BRID00.toDb(), Login().CurEmpNo,
                     target.GHID00.toDb()});
        work.commit();
        m_lists->Stored(ids);
    } catch (const DbError& e) {
        showDiagnosisWriteError(windowTitle(), e);
        return false;
    }
    return true;
}

void TfrmYs_gh::BtnCancelClick()
{
    if (m_visit)
        ClearCurGhxx(m_visit->CurGhxx);
    reject();
}

QString TfrmYs_gh::walkInDefaultCategory()
{
    return QString();
}

void TfrmYs_gh::handOver() {}
