#include "registration/AppointmentEditDialog.h"
#include "registration/AppointmentDesk.h"
#include "registration/ColumnText.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "core/UnitOfWork.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <array>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
using registration::text;

template <class W>
W* editWidget(QWidget* parent, const char* name, W* w)
{
    w->setParent(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

TQueryOption editLookup(const char* table, std::initializer_list<std::array<const char*, 3>> fields, const char* code,
                        const char* name)
{
    TQueryOption o;
    o.TableName = QString::fromLatin1(table);
    for (const auto& f : fields)
        o.FieldList << QString::fromLatin1(f[0]) << QString::fromUtf8(f[1]) << QStringLiteral("80")
                    << QString::fromUtf8(f[2]);
    o.FieldNumber = int(fields.size());
    o.InputFieldBM = QString::fromLatin1(code);
    o.InputFieldMC = QString::fromLatin1(name);
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    return o;
}
}  // namespace

TFrmYYXG::TFrmYYXG(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db), m_proc(NewSP_SF_YYBRB0_INSERT())
{
    setObjectName(QStringLiteral("FrmYYXG"));
    setWindowTitle(QStringLiteral("预约修改"));
    // No caption buttons: the window is left by saving or by 取消 and 退出.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    XMedit = editWidget(this, "XMedit", new QLineEdit);
    KHEdit = editWidget(this, "KHEdit", new QLineEdit);
    DHEdit = editWidget(this, "DHEdit", new QLineEdit);
    SFZHEdit = editWidget(this, "SFZHEdit", new QLineEdit);
    YYKSEdit = editWidget(this, "YYKSEdit", new TInputEditBDE);
    YYKSEdit->setQueryOption(editLookup("vw_yy_mzyyks",
                                        {{{"BMMC00", "部门名称", "是"}}, {{"BMBH00", "编号", "是"}},
                                         {{"PYSM00", "拼音", "是"}}, {{"WBSM00", "五笔码", "是"}},
                                         {{"PBRQ00", "PBRQ00", "否"}}},
                                        "BMBH00", "BMMC00"));
    YYYSEdit = editWidget(this, "YYYSEdit", new TInputEditBDE);
    YYYSEdit->setQueryOption(editLookup("VW_YY_YSXX00",
                                        {{{"ZWXM00", "姓名", "是"}}, {{"BMMC00", "部门", "是"}},
                                         {{"XKH000", "胸卡号", "是"}}, {{"PYSM00", "拼音码", "是"}},
                                         {{"WBSM00", "五笔码", "是"}}, {{"PBRQ00", "排班日期", "是"}},
                                         {{"PBKSSJ", "起始时间", "是"}}, {{"PBJSSJ", "结束时间", "是"}},
                                         {{"GHLBMC", "挂号类别", "是"}}, {{"YGBH00", "YGBH00", "否"}},
                                         {{"GHLBBH", "GHLBBH", "否"}}, {{"GHKSBH", "GHKSBH", "否"}},
                                         {{"GHHBID", "GHHBID", "否"}}},
                                        "XKH000", "ZWXM00"));
    for (TInputEditBDE* e : {YYKSEdit, YYYSEdit}) {
        e->setSession(&m_db);
        e->InputFieldIndex = svMC;
        e->installEventFilter(this);
    }
    YYLBCBox = editWidget(this, "YYLBCBox", new QComboBox);
    YYLBCBox->addItems({QStringLiteral("电话预约"), QStringLiteral("分诊台预约"), QStringLiteral("网络预约")});
    YYLBCBox->setEnabled(false);
    GHLBEDIT = editWidget(this, "GHLBEDIT", new QLineEdit);
    GHLBEDIT->setReadOnly(true);
    YYDateEdit = editWidget(this, "YYDateEdit", new QDateEdit);
    YYDateEdit->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    YYDateEdit->installEventFilter(this);
    JSSJDTP = editWidget(this, "JSSJDTP", new QTimeEdit);
    JSSJDTP->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    YYHCbox = editWidget(this, "YYHCbox", new QComboBox);
    YYHCbox->installEventFilter(this);
    bzedit = editWidget(this, "bzedit", new QLineEdit);
    bsSknMYYHY = editWidget(this, "bsSknMYYHY", new QPlainTextEdit);
    bsSknMYYHY->setReadOnly(true);
    bsSknMYYHY->setMaximumHeight(50);
    ChBSFCZ = editWidget(this, "ChBSFCZ", new QCheckBox(QStringLiteral("复诊")));
    ChBSFSH = editWidget(this, "ChBSFSH", new QCheckBox(QStringLiteral("术后")));
    chkChBSFSQZZ = editWidget(this, "chkChBSFSQZZ", new QCheckBox(QStringLiteral("社区转诊")));
    SaveSpBtn = editWidget(this, "SaveSpBtn", new QPushButton(QStringLiteral("保存(&S)")));
    CancleSpBtn = editWidget(this, "CancleSpBtn", new QPushButton(QStringLiteral("取消(&C)")));
    ExitSpBtn = editWidget(this, "ExitSpBtn", new QPushButton(QStringLiteral("退出(&E)")));
    for (QPushButton* b : {SaveSpBtn, CancleSpBtn, ExitSpBtn})
        b->setAutoDefault(false);

    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {SaveSpBtn, CancleSpBtn, ExitSpBtn})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    auto* form = new QGridLayout;
    auto add = [&](int row, int col, const char* caption, QWidget* w) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
    };
    add(0, 0, "姓    名", XMedit);
    add(0, 1, "卡 面 号", KHEdit);
    add(1, 0, "电话号码", DHEdit);
    add(1, 1, "身份证号", SFZHEdit);
    add(2, 0, "预约科室", YYKSEdit);
    add(2, 1, "预约医生", YYYSEdit);
    add(3, 0, "预约类别", YYLBCBox);
    add(3, 1, "挂号类别", GHLBEDIT);
    add(4, 0, "预约日期", YYDateEdit);
    add(4, 1, "预约时间", JSSJDTP);
    add(5, 0, "预 约 号", YYHCbox);
    add(5, 1, "备    注", bzedit);
    add(6, 0, "已约号源", bsSknMYYHY);
    auto* flags = new QHBoxLayout;
    flags->addWidget(ChBSFCZ);
    flags->addWidget(ChBSFSH);
    flags->addWidget(chkChBSFSQZZ);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolbar);
    main->addLayout(form);
    main->addLayout(flags);

    connect(SaveSpBtn, &QPushButton::clicked, this, &TFrmYYXG::SaveSpBtnClick);
    connect(CancleSpBtn, &QPushButton::clicked, this, &TFrmYYXG::CancleSpBtnClick);
    connect(ExitSpBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFrmYYXG::day() const
{
    return YYDateEdit->date().toString(QStringLiteral("yyyyMMdd"));
}

QString TFrmYYXG::time() const
{
    return JSSJDTP->time().toString(QStringLiteral("HH:mm:ss"));
}

void TFrmYYXG::FormShow()
{
    if (Mode == 2 && !XMedit->text().isEmpty()) {
        SetEditMode(2);
        LoadAppointment(AppointmentId);
    }
}

void TFrmYYXG::SetEditMode(int state)
{
    const bool browse = state == 0;
    ExitSpBtn->setEnabled(browse);
    SaveSpBtn->setEnabled(!browse);
    for (QWidget* w : {static_cast<QWidget*>(YYDateEdit), static_cast<QWidget*>(JSSJDTP),
                       static_cast<QWidget*>(YYKSEdit), static_cast<QWidget*>(YYYSEdit)})
        w->setEnabled(!browse);
}

void TFrmYYXG::LoadAppointment(qint64 id)
{
    auto q = m_db.exec(QStringLiteral("select a.*,b.LBMC00 GHLBMC,d.BMMC00 YYKSMC,y.ZWXM00 YYYSXM from sf_yybrb0 a "
                                      "left join BM_GHLBB0 b on a.GHLB00=b.LBBH00 "
                                      "left join BM_BMBM00 d on d.BMBH00=a.YYKSBH "
                                      "left join BM_YGBM00 y on y.YGBH00=COALESCE(a.YYYSBH,a.YYYGBH) "
                                      "where a.YYID00=?"),
                       {id});
    if (!q.next())
        return;
    auto v = [&q](const char* c) { return text(q.value(QString::fromLatin1(c))); };
    PatientId = v("BRID00").toLongLong();
    EditCardNo = v("ICKH00").isEmpty() ? QStringLiteral("0") : v("ICKH00");
    AppointmentId = v("YYID00").toLongLong();
    ScheduleId = v("GHHBID").toLongLong();
    DeptNo = v("YYKSBH").toLongLong();
    DoctorNo = v("YYYSBH").isEmpty() ? v("YYYGBH").toLongLong() : v("YYYSBH").toLongLong();
    CategoryId = v("GHLB00").toLongLong();
    YYDateEdit->setDate(QDate::fromString(v("YYRQ00"), QStringLiteral("yyyyMMdd")));
    bzedit->setText(v("BZ0000"));
    SFZHEdit->setText(v("SFZH00"));
    JSSJDTP->setTime(QTime::fromString(v("YYJSSJ"), QStringLiteral("HH:mm:ss")));
    YYKSEdit->setText(v("YYKSMC"));
    YYYSEdit->setText(v("YYYSXM"));
    YYKSEdit->SelectedValues.clear();
    YYYSEdit->SelectedValues.clear();
    YYLBCBox->setCurrentIndex(v("YYLB00").toInt());
    SlotNo = v("YYH000");
    RefillSlots();
    CategoryName = v("GHLBMC");
    GHLBEDIT->setText(CategoryName);
    AppointmentState = v("YYZT00");
    YYHCbox->setCurrentIndex(YYHCbox->findText(SlotNo));
    ChBSFCZ->setChecked(v("SFCZ00") == QLatin1String("1"));
    ChBSFSH->setChecked(v("SFSH00") == QLatin1String("1"));
    chkChBSFSQZZ->setChecked(v("SFSQZZ") == QLatin1String("1"));
    XMedit->setFocus();
}

void TFrmYYXG::RefillSlots()
{
    YYHCbox->clear();
    const QString deptCondition = DeptNo >= 1 ? QStringLiteral(" and b.GHKSBH=? ") : QString();
    QString kept;
    if (Mode == 2 && !SlotNo.isEmpty()) {
        QVariantList values{QStringLiteral("6"), day(), time(), time()};
        if (DeptNo >= 1)
            values << DeptNo;
        values << DoctorNo << ScheduleId << NumberOrNull(SlotNo);
        kept = text(m_db.scalar(QStringLiteral("select a.HZXH00 from YS_HBHZXH a,SF_YSGHHB b where a.YYBZ00<>? "
                                               "and a.GHHBID=b.GHHBID and b.GHMZSJ=? and b.GHJSSJ>=? and b.GHQSSJ<=? ") +
                                    deptCondition + QStringLiteral(" and b.GHYSBH=? and b.GHHBID=? and a.HZXH00=?"),
                                values));
        if (!kept.isEmpty())
            YYHCbox->addItem(kept);
    }
    QVariantList values{QStringLiteral("6"), day(), time(), time()};
    if (DeptNo >= 1)
        values << DeptNo;
    values << DoctorNo;
    auto q = m_db.exec(QStringLiteral("select a.HZXH00 from YS_HBHZXH a,SF_YSGHHB b where a.YYBZ00<>? "
                                      "and a.GHHBID=b.GHHBID and a.BRID00 is null and b.GHMZSJ=? and b.GHJSSJ>=? "
                                      "and b.GHQSSJ<=? ") +
                           deptCondition + QStringLiteral(" and b.GHYSBH=? order by a.HZXH00"),
                       values);
    while (q.next())
        YYHCbox->addItem(text(q.value(0)));
    if (YYHCbox->count() > 0)
        YYHCbox->setCurrentIndex(0);
    QStringList taken;
    if (!kept.isEmpty())
        taken << kept;
    auto t = m_db.exec(QStringLiteral("select HZXH00 from YS_HBHZXH where GHHBID=? and BRID00 is not null "
                                      "and HZXH00<>? order by HZXH00"),
                       {ScheduleId, kept.isEmpty() ? QVariant(0) : NumberOrNull(kept)});
    while (t.next())
        taken << text(t.value(0));
    bsSknMYYHY->setPlainText(taken.join(QStringLiteral("、")));
}

void TFrmYYXG::DepartmentChosen(const QStringList& row)
{
    DeptNo = row.value(1).toLongLong();
    DoctorNo = 0;
    YYYSEdit->clear();
    YYYSEdit->SelectedValues.clear();
}

void TFrmYYXG::DoctorChosen(const QStringList& row)
{
    DoctorNo = row.value(9).toLongLong();
    DeptNo = row.value(11).toLongLong();
    ScheduleId = row.value(12).toLongLong();
    CategoryId = row.value(10).toLongLong();
    CategoryName = row.value(8);
    GHLBEDIT->setText(CategoryName);
    RefillSlots();
}

void TFrmYYXG::setLookupFilters()
{
    // Bound values in place of the quoted texts: the department's schedules of the day, the
    // doctors whose schedule covers the day and time (of the department when one is chosen).
    TQueryOption k = YYKSEdit->QueryOption();
    k.FilterStr = QStringLiteral("PBRQ00=?");
    k.FilterValues = {day()};
    YYKSEdit->setQueryOption(k);
    TQueryOption d = YYYSEdit->QueryOption();
    d.FilterStr = QStringLiteral("PBRQ00=? and PBKSSJ<=? and PBJSSJ>=? and (GHKSBH=? or ?=0)");
    d.FilterValues = {day(), time(), time(), DeptNo, DeptNo};
    YYYSEdit->setQueryOption(d);
}

void TFrmYYXG::DateLeft()
{
    const QDate today = ServerNow().date();
    const QDate d = YYDateEdit->date();
    if (d > today.addDays(WsParams.YY_YYTQTS)) {
        ShowWarning(QStringLiteral("只能提前") + QString::number(WsParams.YY_YYTQTS) + QStringLiteral("天预约！"));
        YYDateEdit->setDate(today.addDays(1));
    } else if (d < today) {
        ShowInfo(QStringLiteral("预约日期只能是将来的时间"));
        YYDateEdit->setDate(WsParams.YY_SFYXDTYY == QLatin1String("Y") ? today : today.addDays(1));
    }
}

void TFrmYYXG::ClearForm()
{
    for (QLineEdit* e : {XMedit, DHEdit, KHEdit, SFZHEdit, static_cast<QLineEdit*>(YYKSEdit),
                         static_cast<QLineEdit*>(YYYSEdit), bzedit})
        e->clear();
    YYHCbox->clear();
    YYLBCBox->setCurrentIndex(1);
    PatientId = AppointmentId = ScheduleId = DeptNo = DoctorNo = CategoryId = 0;
    CategoryName.clear();
    SlotNo.clear();
    EditCardNo = QStringLiteral("0");
}

void TFrmYYXG::CancleSpBtnClick()
{
    ClearForm();
    SetEditMode(0);
    Mode = 1;
}

void TFrmYYXG::SaveSpBtnClick()
{
    if (KHEdit->text().isEmpty() && YYKSEdit->text().isEmpty())
        YYKSEdit->setText(QStringLiteral(" "));
    auto refuse = [](const QString& text, QWidget* focus = nullptr) {
        ShowWarning(text);
        if (focus)
            focus->setFocus();
    };
    if (XMedit->text().trimmed().isEmpty() || DHEdit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("操作前请先对病人的信息进行核对！"));
    if (GHLBEDIT->text().trimmed().isEmpty())
        return refuse(QStringLiteral("挂号类别不能为空！"));
    if (YYLBCBox->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("预约类别不能为空！"));
    if (YYKSEdit->text().trimmed().isEmpty()) {
        DeptNo = 0;
        return refuse(QStringLiteral("预约科室不能为空！"));
    }
    if (YYYSEdit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("预约医生不能为空！"));
    if (YYHCbox->count() == 0 || YYHCbox->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("预约号不能为空！"));
    if (WsParams.YY_ZJBHSFBT == QLatin1String("Y") && SFZHEdit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("证件编号不能为空，请输入!"), SFZHEdit);
    try {
        const bool fits = m_db.exec(QStringLiteral("Select a.ghhbid from YS_HBHZXH a,SF_YSGHHB b where a.GHHBID=? "
                                                   "and a.GHHBID=b.GHHBID and b.GHKSBH=? and b.GHYSBH=? and b.GHMZSJ=? "
                                                   "and b.GHQSSJ<=? and b.GHJSSJ>=? and (a.BRXM00=? OR a.BRXM00 IS NULL) "
                                                   "and a.YYBZ00<>?"),
                                    {ScheduleId, DeptNo, DoctorNo, day(), time(), time(), XMedit->text().trimmed(),
                                     QStringLiteral("6")})
                              .next();
        if (!fits) {
            auto s = m_db.exec(QStringLiteral("select GHMZSJ,GHQSSJ,GHJSSJ from SF_YSGHHB where GHHBID=?"), {ScheduleId});
            if (!s.next())
                return refuse(QStringLiteral("选择的号表、时间、科室、医生不匹配，请重新选择！"), YYKSEdit);
            return refuse(QStringLiteral("该医生的就诊时间段为：") + text(s.value(1)) + u'-' + text(s.value(2)) +
                              QStringLiteral(",请重新输入时间！"),
                          JSSJDTP);
        }
    } catch (const DbError& e) {
        ShowError(DBErrorMessage(e.text()));
        return;
    }
    if (AppointmentId < 1) {
        ShowInfo(QStringLiteral("病人信息有误！"));
        return;
    }
    if (!ShowYesNo(QStringLiteral("确认更改预约？"), QStringLiteral("信息提示")))
        return;
    try {
        UnitOfWork uow(m_db);
        const auto flag = [](const QCheckBox* c) { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
        m_proc.setParam(QStringLiteral("PYYID00"), AppointmentId);
        m_proc.setParam(QStringLiteral("PBRID00"), PatientId);
        m_proc.setParam(QStringLiteral("PGHHBID"), ScheduleId);
        m_proc.setParam(QStringLiteral("PYYH000"), NumberOrNull(YYHCbox->currentText().trimmed()));
        m_proc.setParam(QStringLiteral("PBRXM00"), XMedit->text().trimmed());
        m_proc.setParam(QStringLiteral("PBRDH00"), DHEdit->text().trimmed());
        m_proc.setParam(QStringLiteral("PKMH000"), KHEdit->text().trimmed());
        m_proc.setParam(QStringLiteral("PICKH00"), EditCardNo);
        m_proc.setParam(QStringLiteral("PYYLB00"), QString::number(YYLBCBox->currentIndex()));
        m_proc.setParam(QStringLiteral("PYYRQ00"), day());
        m_proc.setParam(QStringLiteral("PYYJSSJ"), time());
        m_proc.setParam(QStringLiteral("PYYZT00"), AppointmentState);
        m_proc.setParam(QStringLiteral("PYYYGBH"), Login().CurEmpNo);
        m_proc.setParam(QStringLiteral("PBZ0000"), bzedit->text());
        m_proc.setParam(QStringLiteral("PCZBZ00"), QStringLiteral("2"));
        m_proc.setParam(QStringLiteral("PCZYBM0"), Login().CurDeptNo);
        m_proc.setParam(QStringLiteral("PSFZH00"), SFZHEdit->text());
        m_proc.setParam(QStringLiteral("PSFCZ00"), flag(ChBSFCZ));
        m_proc.setParam(QStringLiteral("PSFSH00"), flag(ChBSFSH));
        m_proc.setParam(QStringLiteral("PSFSQZZ"), flag(chkChBSFSQZZ));
        m_proc.ExecProc(m_db);
        uow.commit();
    } catch (const DbError& e) {
        RollbackQuietly(m_db);
        ShowDetailMessage(QStringLiteral("错误"), QStringLiteral("预约变更失败.*"), DBErrorMessage(e.text()), false);
        return;
    }
    ClearForm();
    SetEditMode(0);
    Mode = 1;
    accept();
}

bool TFrmYYXG::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && (watched == YYKSEdit || watched == YYYSEdit))
        setLookupFilters();
    if (e->type() == QEvent::FocusOut && watched == YYDateEdit)
        DateLeft();
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == YYHCbox) {
                SaveSpBtnClick();
                return true;
            }
            if (watched == YYKSEdit || watched == YYYSEdit) {
                // The lookup sends Enter after a row was chosen: take the row then.
                auto* edit = static_cast<TInputEditBDE*>(watched);
                QMetaObject::invokeMethod(
                    this,
                    [this, edit] {
                        if (edit->SelectedValues.isEmpty() || !edit->showsChosenRow())
                            return;
                        const QStringList row = edit->SelectedValues;
                        if (edit == YYKSEdit)
                            DepartmentChosen(row);
                        else
                            DoctorChosen(row);
                    },
                    Qt::QueuedConnection);
                return false;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}
