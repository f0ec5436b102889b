#include "registration/AppointmentDeskWindow.h"
#include "registration/AppointmentDeskOpen.h"
#include "registration/AppointmentSlotDialog.h"

#include "common/DbErrorText.h"
#include "common/StartupPaths.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/WindowRegistry.h"
#include "outside/CardReading.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"

#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
QString deskWindowParameter(const QString& name, const QString& def)
{
    return SysParameter ? SysParameter->GetCS(name, def) : def;
}

bool readCardByReader(QString& cardNo, QString& patientId, QString& faceNo)
{
    int empNo = 0;
    return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
}

QString screenDate(const QString& ymd)
{
    return ymd.size() == 8 ? ymd.left(4) + u'.' + ymd.mid(4, 2) + u'.' + ymd.mid(6, 2) : ymd;
}

// The grid's columns: caption and the value shown.
struct DeskColumn {
    const char* caption;
    QString (*value)(const DeskSchedule&);
};
const DeskColumn DeskColumns[] = {
    {"排班日期", [](const DeskSchedule& s) { return screenDate(s.GHMZSJ); }},
    {"星期", [](const DeskSchedule& s) { return s.XQ0000; }},
    {"开始时间", [](const DeskSchedule& s) { return s.GHQSSJ; }},
    {"结束时间", [](const DeskSchedule& s) { return s.GHJSSJ; }},
    {"科室", [](const DeskSchedule& s) { return s.GHKSMC; }},
    {"诊室", [](const DeskSchedule& s) { return s.CKXXDZ; }},
    {"医生", [](const DeskSchedule& s) { return s.YSXM00; }},
    {"挂号类别", [](const DeskSchedule& s) { return s.GHLBMC; }},
    {"总号数", [](const DeskSchedule& s) { return s.GHXHS0; }},
    {"当前号", [](const DeskSchedule& s) { return s.KYZXXH; }},
    {"已约号源", [](const DeskSchedule& s) { return s.YYHY00; }},
    {"起始号", [](const DeskSchedule& s) { return s.HZQSXH; }},
    {"网络预约数", [](const DeskSchedule& s) { return s.WLYYS0; }},
    {"网络预约号源", [](const DeskSchedule& s) { return s.WLYYMX; }},
};

QPushButton* deskButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TFrmYYGH::TFrmYYGH(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db), m_readCard(readCardByReader)
{
    setObjectName(QStringLiteral("FrmYYGH"));
    setWindowTitle(QStringLiteral("预约挂号管理"));

    RICKSpBtn = deskButton(this, "RICKSpBtn", QStringLiteral("读卡(&K)"));
    DJSpbtn = deskButton(this, "DJSpbtn", QStringLiteral("登记(&D)"));
    BDKDJSpbtn = deskButton(this, "BDKDJSpbtn", QStringLiteral("不读卡登记(&A)"));
    WLDJSpbtn = deskButton(this, "WLDJSpbtn", QStringLiteral("12320(&W)"));
    Delspbtn = deskButton(this, "Delspbtn", QStringLiteral("刷新(&R)"));
    CancleSpBtn = deskButton(this, "CancleSpBtn", QStringLiteral("取消(&C)"));
    BGSpbtn = deskButton(this, "BGSpbtn", QStringLiteral("查找(&L)"));
    ExitSpBtn = deskButton(this, "ExitSpBtn", QStringLiteral("退出(&E)"));
    BDKDJSpbtn->hide();
    WLDJSpbtn->hide();

    bsSkinDateEdit1 = new QDateEdit(this);
    bsSkinDateEdit1->setObjectName(QStringLiteral("bsSkinDateEdit1"));
    bsSkinDateEdit2 = new QDateEdit(this);
    bsSkinDateEdit2->setObjectName(QStringLiteral("bsSkinDateEdit2"));
    for (QDateEdit* d : {bsSkinDateEdit1, bsSkinDateEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
        d->installEventFilter(this);
    }
    edtYYKS = new QLineEdit(this);
    edtYYKS->setObjectName(QStringLiteral("edtYYKS"));
    edtYYYS = new QLineEdit(this);
    edtYYYS->setObjectName(QStringLiteral("edtYYYS"));
    for (QLineEdit* e : {edtYYKS, edtYYYS})
        e->setReadOnly(true);
    InpGHLB = new TInputEditBDE(this);
    InpGHLB->setObjectName(QStringLiteral("InpGHLB"));
    InpGHLB->setSession(&m_db);
    InpGHLB->InputFieldIndex = svPYM;
    {
        TQueryOption o;
        o.TableName = QStringLiteral("BM_GHLBB0");
        o.FilterStr = QStringLiteral("SFYX00='Y'");
        o.FieldList = QStringList{QStringLiteral("LBMC00"), QStringLiteral("类别名称"), QStringLiteral("100"), QStringLiteral("是"),
                                  QStringLiteral("PY0000"), QStringLiteral("拼音"),     QStringLiteral("60"),  QStringLiteral("是"),
                                  QStringLiteral("LBBH00"), QStringLiteral("编号"),     QStringLiteral("50"),  QStringLiteral("是"),
                                  QStringLiteral("WB0000"), QStringLiteral("五笔"),     QStringLiteral("60"),  QStringLiteral("是")};
        o.FieldNumber = 4;
        o.InputFieldBM = QStringLiteral("LBBH00");
        o.InputFieldMC = QStringLiteral("LBMC00");
        o.InputFieldPYM = QStringLiteral("PY0000");
        o.InputFieldWBM = QStringLiteral("WB0000");
        InpGHLB->setQueryOption(o);
    }
    InpGHLB->installEventFilter(this);

    DBGrid1 = new QTableWidget(0, int(std::size(DeskColumns)), this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QStringList captions;
    for (const DeskColumn& c : DeskColumns)
        captions << QString::fromUtf8(c.caption);
    DBGrid1->setHorizontalHeaderLabels(captions);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->installEventFilter(this);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    m_filter = new TDbGridEhFilter(this);
    m_filter->DbGridEh = DBGrid1;

    Panel5 = new QFrame(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::Box);
    Panel5->setAutoFillBackground(true);
    LblTitle = new QLabel(Panel5);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblMessage = new QLabel(Panel5);
    LblMessage->setObjectName(QStringLiteral("LblMessage"));
    LblMessage->setWordWrap(true);
    ImgClose = new QToolButton(Panel5);
    ImgClose->setObjectName(QStringLiteral("ImgClose"));
    ImgClose->setText(QStringLiteral("×"));
    {
        auto* head = new QHBoxLayout;
        head->addWidget(LblTitle, 1);
        head->addWidget(ImgClose);
        auto* v = new QVBoxLayout(Panel5);
        v->addLayout(head);
        v->addWidget(LblMessage, 1);
        Panel5->resize(260, 140);
    }
    Panel5->hide();

    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {RICKSpBtn, DJSpbtn, BDKDJSpbtn, WLDJSpbtn, Delspbtn, CancleSpBtn, BGSpbtn, ExitSpBtn})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("预约日期:"), this));
    filters->addWidget(bsSkinDateEdit1);
    filters->addWidget(new QLabel(QStringLiteral("——"), this));
    filters->addWidget(bsSkinDateEdit2);
    filters->addWidget(new QLabel(QStringLiteral("预约科室:"), this));
    filters->addWidget(edtYYKS);
    filters->addWidget(new QLabel(QStringLiteral("预约医生:"), this));
    filters->addWidget(edtYYYS);
    filters->addWidget(new QLabel(QStringLiteral("挂号类别:"), this));
    filters->addWidget(InpGHLB);
    filters->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(new QLabel(QStringLiteral("记录数："), this));
    footer->addWidget(lblCount);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolbar);
    main->addLayout(filters);
    main->addWidget(DBGrid1, 1);
    main->addLayout(footer);

    connect(RICKSpBtn, &QPushButton::clicked, this, [this] { RICKSpBtnClick(); });
    connect(DJSpbtn, &QPushButton::clicked, this, &TFrmYYGH::DJSpbtnClick);
    connect(BDKDJSpbtn, &QPushButton::clicked, this, &TFrmYYGH::BDKDJSpbtnClick);
    connect(WLDJSpbtn, &QPushButton::clicked, this, &TFrmYYGH::WLDJSpbtnClick);
    connect(Delspbtn, &QPushButton::clicked, this, &TFrmYYGH::LoadSchedules);
    connect(CancleSpBtn, &QPushButton::clicked, this, [this] {
        InpGHLB->SelectedValues.clear();
        InpGHLB->clear();
    });
    connect(BGSpbtn, &QPushButton::clicked, this, [this] { m_filter->FilterCurrentColumn(); });
    connect(ExitSpBtn, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(ImgClose, &QToolButton::clicked, Panel5, &QWidget::hide);
    connect(DBGrid1, &QTableWidget::cellClicked, this, [this] { rowChosen(); });
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { updateWebButton(); });
    for (QDateEdit* d : {bsSkinDateEdit1, bsSkinDateEdit2})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (m_shown)
                LoadSchedules();
        });
}

void TFrmYYGH::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    if (!FormShow())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                    sub->close();
                else
                    close();
            },
            Qt::QueuedConnection);
}

bool TFrmYYGH::FormShow()
{
    m_shown = false;
    edtYYYS->setText(Login().CurEmpName);
    edtYYKS->setText(Login().CurDeptName);
    m_webAddress = deskWindowParameter(QStringLiteral("YS_THYYJKDJDZ"), QString());
    if (!m_webAddress.isEmpty())
        GetIEPath(m_browser);
    const DeskDateRange range = AppointmentDateRange(m_db);
    bsSkinDateEdit1->setDate(QDate::fromString(range.from, QStringLiteral("yyyyMMdd")));
    bsSkinDateEdit2->setDate(QDate::fromString(range.to, QStringLiteral("yyyyMMdd")));
    Panel5->hide();
    m_shown = true;
    if (WsParams.YY_YYSFXMID == 0) {
        ShowWarning(QStringLiteral("请先通知管理员设置参数YY_YYSFXMID，再继续预约！"));
        return false;
    }
    BDKDJSpbtn->setVisible(deskWindowParameter(QStringLiteral("YS_SFSYBDKYYDJ"), QStringLiteral("N")) ==
                           QLatin1String("Y"));
    LoadSchedules();
    edtYYYS->setFocus();
    return true;
}

void TFrmYYGH::LoadSchedules()
{
    m_filter->ClearFilter();
    const qint64 category = InpGHLB->SelectedValues.size() > 2 ? InpGHLB->SelectedValues.at(2).toLongLong() : 0;
    m_rows = LoadDeskSchedules(m_db, bsSkinDateEdit1->date().toString(QStringLiteral("yyyyMMdd")),
                               bsSkinDateEdit2->date().toString(QStringLiteral("yyyyMMdd")), Login().CurEmpNo,
                               Login().CurDeptNo, category);
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const DeskSchedule& s = m_rows[size_t(r)];
        for (int c = 0; c < int(std::size(DeskColumns)); ++c) {
            auto* it = new QTableWidgetItem(DeskColumns[c].value(s));
            it->setForeground(s.stopped() ? QColor(Qt::red) : QColor(Qt::black));
            DBGrid1->setItem(r, c, it);
        }
    }
    lblCount->setText(QString::number(m_rows.size()));
    if (!m_rows.empty())
        DBGrid1->setCurrentCell(0, 0);
    updateWebButton();
}

const DeskSchedule* TFrmYYGH::currentRow() const
{
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < int(m_rows.size()) ? &m_rows[size_t(r)] : nullptr;
}

void TFrmYYGH::rowChosen()
{
    const DeskSchedule* row = currentRow();
    if (!row)
        return;
    DBGrid1->setToolTip(row->YYHY00.isEmpty() ? QString() : QStringLiteral("已约号:") + row->YYHY00);
    if (!row->GHYSBH.isEmpty())
        ShowInfoPanel(false);
}

void TFrmYYGH::updateWebButton()
{
    const DeskSchedule* row = currentRow();
    WLDJSpbtn->setVisible(row && row->webBookable() && !m_webAddress.isEmpty());
}

bool TFrmYYGH::RICKSpBtnClick()
{
    if (WsParams.YY_YYSFXMID == 0) {
        ShowWarning(QStringLiteral("请先维护参数YY_YYSFXMID，否则无法继续预约！"));
        return false;
    }
    QString cardNo, patientId, faceNo;
    if (!m_readCard || !m_readCard(cardNo, patientId, faceNo)) {
        ShowWarning(QStringLiteral("读卡失败！"));
        ClearAppointmentInfo(m_appointment);
        return false;
    }
    if (!ReadAppointmentPatient(m_db, patientId, cardNo, faceNo, m_appointment, &m_ssid))
        return false;
    if (HasPendingAppointment(m_db, m_appointment.BRXM00) &&
        !ShowYesNo(QStringLiteral("该病人还有有效预约,是否新增预约？"), QStringLiteral("询问"))) {
        ClearAppointmentInfo(m_appointment);
        return false;
    }
    return true;
}

void TFrmYYGH::book(const QString& cardMode)
{
    ClearAppointmentInfo(m_appointment);
    const DeskSchedule* current = currentRow();
    if (!current || current->GHHBID.isEmpty())
        return;
    const DeskSchedule row = *current;
    if (row.stopped()) {
        ShowWarning(QStringLiteral("该医生已经停诊，请选择其它医生！"));
        return;
    }
    bool booked = false;
    try {
        if (cardMode == QLatin1String("1")) {
            RICKSpBtnClick();
            if (m_appointment.BRXM00.isEmpty())
                return;
        }
        m_appointment.GHHBID = row.GHHBID;
        m_appointment.YYRQ00 = row.GHMZSJ;
        m_appointment.GHQSSJ = row.GHQSSJ;
        m_appointment.GHJSSJ = row.GHJSSJ;
        auto* dlg = new TfrmYs_yybrgh(m_db, m_appointment, this);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->SetScheduleId(row.GHHBID);
        dlg->SetCardMode(cardMode);
        if (dlg->FormShow()) {
            // The dialog is freed when its loop ends; its result tells whether it booked.
            booked = RunModal(dlg) == QDialog::Accepted;
        } else {
            delete dlg;
        }
    } catch (const DbError&) {
        // A database error during the booking ends the click; the list shows what is now.
    }
    if (booked)
        ShowInfoPanel(true);
    ClearAppointmentInfo(m_appointment);
    LoadSchedules();
}

void TFrmYYGH::DJSpbtnClick()
{
    book(QStringLiteral("1"));
}

void TFrmYYGH::BDKDJSpbtnClick()
{
    book(QStringLiteral("0"));
}

void TFrmYYGH::WLDJSpbtnClick()
{
    const DeskSchedule* current = currentRow();
    if (!current)
        return;
    const DeskSchedule row = *current;
    try {
        RICKSpBtnClick();
        if (m_appointment.BRXM00.isEmpty())
            return;
        StartOutsideProgram(m_browser,
                            {WebBookingAddress(m_webAddress, Login().DeptHospitalID, row, m_appointment, m_ssid)});
    } catch (const DbError&) {
    }
}

void TFrmYYGH::ShowInfoPanel(bool Success)
{
    if (Success) {
        LblTitle->setText(QStringLiteral("提示"));
        LblMessage->setText(QStringLiteral("登记成功"));
        Panel5->show();
        Panel5->raise();
        return;
    }
    Panel5->hide();
    const DeskSchedule* row = currentRow();
    if (!row || row->GHYSBH.isEmpty())
        return;
    auto q = m_db.exec({QStringLiteral("select YSXM00,XB0000,YSNL00,ZYTC00 from vw_yy_ysjj where YGBH00=?"),
                               {row->GHYSBH.toLongLong()}});
    if (!q.next())
        return;
    // At the right edge, below the current cell when it lies in the upper half, else above it.
    const QRect cell = DBGrid1->visualItemRect(DBGrid1->item(DBGrid1->currentRow(), 0));
    const QPoint gridTop = DBGrid1->viewport()->mapTo(this, QPoint(0, 0));
    const int c = gridTop.y() + cell.top();
    Panel5->move(width() - Panel5->width(),
                 height() / 2 >= c ? gridTop.y() + cell.bottom() + 3 : qMax(0, c - Panel5->height()));
    LblTitle->setText(QStringLiteral("医生：") + row->YSXM00 + u' ' + q.value(1).toString().trimmed() + u' ' +
                      q.value(2).toString().trimmed());
    LblMessage->setText(q.value(3).toString());
    Panel5->show();
    Panel5->raise();
}

bool TFrmYYGH::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Wheel && watched == DBGrid1 && DBGrid1->rowCount() > 0) {
        const int step = static_cast<QWheelEvent*>(e)->angleDelta().y() < 0 ? 1 : -1;
        DBGrid1->setCurrentCell(qBound(0, DBGrid1->currentRow() + step, DBGrid1->rowCount() - 1),
                                qMax(0, DBGrid1->currentColumn()));
        return true;
    }
    if (e->type() == QEvent::KeyRelease && watched == DBGrid1) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && DBGrid1->rowCount() > 0)
            rowChosen();
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == bsSkinDateEdit1) {
                bsSkinDateEdit2->setFocus();
                return true;
            }
            if (watched == bsSkinDateEdit2) {
                InpGHLB->setFocus();
                return true;
            }
            if (watched == InpGHLB) {
                // The lookup takes its own Enter first; the list follows the chosen category.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        LoadSchedules();
                        DBGrid1->setFocus();
                    },
                    Qt::QueuedConnection);
                return false;
            }
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

QWidget* OpenAppointmentDesk(QMdiArea* area)
{
    // The registry knows the window by its name, the class name without its "T".
    return OpenMdiWindow(area, QStringLiteral("FrmYYGH"));
}
