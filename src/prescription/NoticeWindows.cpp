/*
 * Provides three small dialogs for the doctor's workplace: a notice that closes itself after some
 * seconds, a list of observation beds filtered by state, and a prompt to view shared patient
 * information. The notice and the bed list are opened through static functions that create the
 * dialog on the heap, mark it for deletion on close and run it modally. The bed list reads the
 * database again at each change of filter. The prompt reads a parameter when it is built, which
 * decides whether the doctor may decline.
 */
#include "prescription/NoticeWindows.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "core/TickSource.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

// m_seconds keeps the full time and m_left is what the ticks count down. The timer is only created
// here; showEvent starts it.
TFrmTSXX::TFrmTSXX(int seconds, QWidget* parent) : QDialog(parent), m_seconds(seconds), m_left(seconds)
{
    setObjectName(QStringLiteral("TFrmTSXX"));
    setWindowTitle(QStringLiteral("提示"));
    // No border buttons: the notice goes when its time is up.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Label1 = new QLabel(QStringLiteral("有中药处方，请告知病人到中药房取中药!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: red; font-size: 16pt; font-weight: bold;"));
    Label1->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    Timer1 = NewTickSource(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &TickSource::tick, this, [this] {
        // With 3 seconds m_left goes 2, 1, 0 and the third tick closes the notice. The timer is
        // stopped first so that no further tick reaches a dialog already accepted.
        if (--m_left <= 0) {
            Timer1->stop();
            accept();
        }
    });
}

void TFrmTSXX::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Starting from the full time at each show keeps a dialog that is shown again from closing on
    // what was left of the last countdown.
    m_left = m_seconds;
    Timer1->start(1000);
}

// Zero or a negative time shows nothing at all. The notice must not be used after RunModal, since
// WA_DeleteOnClose gives its deletion to Qt.
void TFrmTSXX::ShowFor(int seconds, QWidget* parent)
{
    if (seconds <= 0)
        return;
    auto* notice = new TFrmTSXX(seconds, parent);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    RunModal(notice);
}

// Filter 0 gives the empty beds, 1 the occupied ones, and any other value both. The states are
// bound as one array, so a single statement serves all three cases. Database errors reach the
// caller.
QList<ObservationBed> ObservationBeds(DbSession& db, int filter)
{
    const QStringList states = filter == 0   ? QStringList{QStringLiteral("0")}
                               : filter == 1 ? QStringList{QStringLiteral("1")}
                                             : QStringList{QStringLiteral("0"), QStringLiteral("1")};
    QList<ObservationBed> beds;
    // The left join keeps a bed whose department is not in BM_BMBM00; it is listed with a blank
    // department name.
    auto q = db.exec({QStringLiteral("select COALESCE(b.BMMC00,' '),a.CH0000,a.CWZT00 from BM_LGCW00 a"
                                     " left join BM_BMBM00 b on b.BMBH00=a.BQH000"
                                     " where a.CWZT00 = ANY(?) order by a.BQH000,a.CH0000"),
                      {QVariant(states)}});
    while (q.next())
        beds.push_back(
            {q.value(0).toString(), q.value(1).toString().trimmed(),
             q.value(2).toString().trimmed() == QStringLiteral("1") ? QStringLiteral("占用") : QStringLiteral("空床")});
    return beds;
}

TFrmYS_LGCWQK::TFrmYS_LGCWQK(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TFrmYS_LGCWQK"));
    setWindowTitle(QStringLiteral("留观床位情况"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto* box = new QGroupBox(QStringLiteral("状态"), this);
    auto* radios = new QHBoxLayout(box);
    RadioGroup1 = new QButtonGroup(this);
    // The position in this array becomes the button id, which is passed on as the filter of
    // ObservationBeds, so the order must stay in step with that function.
    const char* names[] = {"空床", "占用", "全部"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(names[i]), box);
        r->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        RadioGroup1->addButton(r, i);
        radios->addWidget(r);
    }
    RadioGroup1->button(0)->setChecked(true);
    DBGridEh1 = new QTableWidget(0, 3, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("科室"), QStringLiteral("床号"), QStringLiteral("状态")});
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(DBGridEh1, 1);
    resize(420, 360);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int) { RadioGroup1Click(); });
    // Checking a button in code does not emit idClicked, so the first list has to be loaded
    // explicitly.
    RadioGroup1Click();
}

void TFrmYS_LGCWQK::RadioGroup1Click()
{
    // checkedId is -1 when no button is checked; the lower bound turns that into the filter for
    // empty beds.
    const QList<ObservationBed> beds = ObservationBeds(m_db, std::max(0, RadioGroup1->checkedId()));
    // Surplus rows of a longer earlier list are removed here, and setItem below replaces and
    // deletes the old items of the rows that remain.
    DBGridEh1->setRowCount(int(beds.size()));
    for (int r = 0; r < beds.size(); ++r) {
        DBGridEh1->setItem(r, 0, new QTableWidgetItem(beds[r].department));
        DBGridEh1->setItem(r, 1, new QTableWidgetItem(beds[r].bed));
        DBGridEh1->setItem(r, 2, new QTableWidgetItem(beds[r].state));
    }
}

// Runs the bed list modally; as with the notice, the pointer is not valid once the dialog has
// closed.
void TFrmYS_LGCWQK::Open(DbSession& db, QWidget* parent)
{
    auto* frm = new TFrmYS_LGCWQK(db, parent);
    frm->setAttribute(Qt::WA_DeleteOnClose);
    RunModal(frm);
}

TfrmYS_JKWTS0::TfrmYS_JKWTS0(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYS_JKWTS0"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(560, 150);
    Label1 = new QLabel(QStringLiteral("该病人近三个月有可互认诊疗信息，请调阅并按规定认可。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Label1->setGeometry(20, 24, 520, 40);
    btnQR = new QPushButton(QStringLiteral("调阅"), this);
    btnQR->setObjectName(QStringLiteral("btnQR"));
    btnQX = new QPushButton(QStringLiteral("取消"), this);
    btnQX->setObjectName(QStringLiteral("btnQX"));
    // Leaves 调阅 as the button that Enter presses, so declining takes a deliberate choice.
    btnQX->setAutoDefault(false);
    connect(btnQR, &QPushButton::clicked, this, &QDialog::accept);
    // Calls done directly, so this button does not depend on the condition in the overridden
    // reject.
    connect(btnQX, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // "YYY": the doctor has to view them; "YYN" may decline.
    if (WsParams.YS_JKXXWTSFS == QStringLiteral("YYY")) {
        // Hiding the button also closes the other ways out, because reject tests its visibility.
        btnQX->hide();
        btnQR->move(250, 96);
    } else {
        btnQR->move(200, 96);
        btnQX->move(300, 96);
    }
    btnQR->setFocus();
}

// QDialog sends both Esc and a request to close the window through here. While the prompt is shown
// without 取消 the call is ignored and the dialog stays open, leaving 调阅 as the way to answer. A
// dialog that is not visible is let through, because its button then counts as invisible too,
// whatever the parameter says.
void TfrmYS_JKWTS0::reject()
{
    // Esc does not get past a prompt that offers no 取消.
    if (btnQX->isVisible() || !isVisible())
        QDialog::reject();
}
