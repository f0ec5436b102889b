/*
 * Builds the queue window and keeps it in step with a QueueDesk, which holds the lists, the
 * selected rows and the current page. Buttons, keys, drops and row changes reach the desk through
 * thin handlers; the desk reports back through its changed callback, and syncViews copies its
 * state into the widgets. While that copy runs, m_syncing stops the widgets' own signals from
 * travelling back to the desk. Construction has a fixed order: desk, models, layout with its
 * signal connections, then FormCreate. FormShow picks the first page and starts the two timers,
 * which hideEvent stops.
 */
#include "registration/TfrmYs_Brhzcl.h"
#include "login/ProgramSettings.h"
#include "registration/TfrmYs_Hzbrgh.h"

#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core/TickSource.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "registration/DeskMessages.h"
#include "registration/TFrmYs_Hzbrgh_gd.h"
#include "registration/TfrmYs_Xxclq.h"
#include "widgets/CardInputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using QueueEntryModel = RowTableModel<QueueEntry>;
using QueueEntryColumn = QueueEntryModel::Column;

// The picture of a queue state: the colours of the legend "白色-候诊 绿色-叫诊 黄色-应诊
// 红色-错诊 蓝色-诊结"; an entry put aside is grey.
QIcon QueueStatePicture(const QString& state)
{
    // Pictures are drawn once per state code and then taken from this cache, since the model asks
    // for the decoration each time a cell is painted. QPixmap needs the running GUI application
    // and its thread, so this must not be called from elsewhere.
    static QHash<QString, QIcon> pictures;
    if (auto it = pictures.find(state); it != pictures.end())
        return *it;
    // White stands for "0" and also for a code not listed below, so an unknown state looks like a
    // waiting patient.
    QColor colour(Qt::white);
    if (state == QLatin1String("4"))
        colour = QColor(0, 200, 0);
    else if (state == QLatin1String("1"))
        colour = QColor(255, 220, 0);
    else if (state == QLatin1String("2"))
        colour = QColor(220, 0, 0);
    else if (state == QLatin1String("3"))
        colour = QColor(0, 80, 220);
    else if (state == QLatin1String("6"))
        colour = QColor(160, 160, 160);
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::darkGray);
    painter.setBrush(colour);
    // With a one pixel pen, drawRect covers one pixel more than the given size. Width 11 from 0
    // therefore reaches pixel 11, the last one of the 12 pixel picture.
    painter.drawRect(0, 0, 11, 11);
    // The painter has to release the pixmap before the icon takes a copy of it.
    painter.end();
    return *pictures.insert(state, QIcon(p));
}

// Takes a pointer to a member, so one function serves all plain text columns of a QueueEntry. Only
// the display role gets a value; for other roles the empty QVariant leaves the view to its
// defaults.
QueueEntryColumn entryText(const char* caption, QString QueueEntry::*field)
{
    return {QString::fromUtf8(caption), [field](const QueueEntry& e, int role) -> QVariant {
                return role == Qt::DisplayRole ? QVariant(e.*field) : QVariant();
            }};
}

// Puts two fields into one cell: HZXHMC as the text and the picture for HZZT00 beside it.
QueueEntryColumn queueNumberWithState(const char* caption)
{
    return {QString::fromUtf8(caption), [](const QueueEntry& e, int role) -> QVariant {
                if (role == Qt::DisplayRole)
                    return e.HZXHMC;
                if (role == Qt::DecorationRole)
                    return QueueStatePicture(e.HZZT00);
                return {};
            }};
}

QueueEntryColumn queueEntryId()
{
    return {QStringLiteral("队列序号"), [](const QueueEntry& e, int role) -> QVariant {
                return role == Qt::DisplayRole ? QVariant(e.ID0000.toString()) : QVariant();
            }};
}

QPushButton* newQueueButton(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without this, a push button in a QDialog can become the default button and react to Enter
    // pressed in another field, which here has its own meaning in the lists and the lookup.
    b->setAutoDefault(false);
    return b;
}

QLabel* newQueueLabel(const char* name, const char* caption, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Column widths of a list in pixels, in column order; the last column stretches. They are
// kept with the view and applied again after each reload of its rows.
void applyQueueColumnWidths(QTableView* view)
{
    // Widths are matched to columns by position, starting at 0. A list shorter than the columns is
    // fine: the personal waiting list has ten columns and eight widths, and the two left over are
    // the ones syncViews hides.
    int i = 0;
    for (const QVariant& w : view->property("queueWidths").toList())
        view->horizontalHeader()->resizeSection(i++, w.toInt());
}

void setQueueColumnWidths(QTableView* view, std::initializer_list<int> widths)
{
    QVariantList list;
    for (int w : widths)
        list << w;
    // The widths are stored as a property of the view, so syncViews can apply them again without
    // knowing the numbers. Call this after setModel, because the header sections come from the
    // model's columns.
    view->setProperty("queueWidths", list);
    view->horizontalHeader()->setStretchLastSection(true);
    applyQueueColumnWidths(view);
}

QueueListView* newQueueList(const char* name, QWidget* parent)
{
    auto* v = new QueueListView(parent);
    v->setObjectName(QString::fromLatin1(name));
    return v;
}

}  // namespace

TfrmYs_Brhzcl::TfrmYs_Brhzcl(const RegistrationSessions& sessions, QWidget* parent, bool autoCallNextPatient)
    : TfrmYs_Brhzcl(sessions, QueueWindowKind::Personal, parent, autoCallNextPatient)
{
}

TfrmYs_Brhzcl_NEW::TfrmYs_Brhzcl_NEW(const RegistrationSessions& sessions, QWidget* parent, bool autoCallNextPatient)
    : TfrmYs_Brhzcl(sessions, QueueWindowKind::Department, parent, autoCallNextPatient)
{
    // The base constructor has already finished with its own object name, so the name is replaced
    // only here. Code running during base construction still sees "frmYs_Brhzcl".
    setObjectName(QStringLiteral("frmYs_Brhzcl_NEW"));
}

bool TfrmYs_Brhzcl::AutoCallNextPatient() const
{
    return m_desk->AutoCallNextPatient();
}

TfrmYs_Brhzcl::TfrmYs_Brhzcl(const RegistrationSessions& sessions, QueueWindowKind kind, QWidget* parent,
                             bool autoCallNextPatient)
    : QDialog(parent), m_sessions(sessions)
{
    setObjectName(QStringLiteral("frmYs_Brhzcl"));
    setWindowTitle(QStringLiteral("候诊病人处理"));
    resize(1040, 620);
    m_desk = std::make_unique<QueueDesk>(m_sessions, kind, windowTitle(), autoCallNextPatient);
    // syncViews touches views, labels and buttons that buildLayout creates, so the desk must not
    // report a change before that step is done.
    m_desk->changed = [this] { syncViews(); };
    m_desk->openRegistrationWindow = [this] {
        QWidget* w = nullptr;
        try {
            w = CreateRegisteredWindow(QStringLiteral("TfrmYs_Hzbrgh"), this);
        } catch (const std::exception&) {
            // A window that cannot be created and a window that is no dialog end in the same
            // message below, so the exception is reduced to a null pointer.
            w = nullptr;
        }
        // The cast gives null both for no window and for a window of another type. Deleting w is
        // right in either case, as deleting a null pointer does nothing.
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog) {
            delete w;
            ShowError(UnregisteredWindowText(QStringLiteral("frmYs_Hzbrgh")));
            return false;
        }
        // A dialog without this interface is still shown, only without the shared desk data. The
        // data has to be handed over before RunModal, which does not return until the user is
        // done.
        if (auto* walkIn = dynamic_cast<IQueueRegistrationWindow*>(dialog))
            walkIn->SetDesk(m_desk->Desk);
        // The dialog deletes itself on closing, so nothing after RunModal may use the pointer;
        // only the returned result is compared.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return RunModal(dialog) == QDialog::Accepted;
    };
    m_desk->openMessageWindow = [this] {
        // m_messagePatientName is read when the callback runs, not when it is set up here, so
        // BitBtn1Click stores the name just before it calls.
        TfrmYs_Xxclq::Open(m_sessions.db, m_sessions.journal, this, m_messagePatientName);
    };
    buildLists();
    buildLayout();
    FormCreate();
}

TfrmYs_Brhzcl::~TfrmYs_Brhzcl()
{
    // The desk must not reach back into views being destroyed.
    m_desk->changed = nullptr;
}

// Creates the five models before any view exists. Each one receives the address of a list inside
// the desk, so the desk must already be there and must not be replaced while the models live. The
// two kinds of window share the models but differ in columns and in the field shown as the waiting
// time.
void TfrmYs_Brhzcl::buildLists()
{
    const bool personal = m_desk->IsPersonal();
    QueueDesk& d = *m_desk;

    std::vector<QueueEntryColumn> waiting{queueNumberWithState("序号"), entryText(" 姓 名", &QueueEntry::XM0000),
                                          entryText("性别", &QueueEntry::XB0000),
                                          entryText("年龄", &QueueEntry::NL0000)};
    // The personal window takes the waiting time from JHJZSJ, the department's from HZSJ00; the
    // lists of seen and special patients make the same choice further down.
    if (personal) {
        waiting.push_back(entryText("候诊时间", &QueueEntry::JHJZSJ));
        waiting.push_back(entryText("挂号时间", &QueueEntry::GHSJ00));
        waiting.push_back(entryText("挂号号", &QueueEntry::GHH000));
        waiting.push_back(entryText("初诊", &QueueEntry::SFCZ00));
    } else {
        // The department's list shows the group and the schedule kind right after the
        // waiting time.
        waiting.push_back(entryText("候 诊 时 间", &QueueEntry::HZSJ00));
        waiting.push_back(entryText("分组", &QueueEntry::PBFZMC));
        waiting.push_back(entryText("排班类型", &QueueEntry::PBLX00));
        waiting.push_back(entryText("挂号时间", &QueueEntry::GHSJ00));
        waiting.push_back(entryText("挂号号", &QueueEntry::GHH000));
        waiting.push_back(entryText("初诊", &QueueEntry::SFCZ00));
    }
    // These two columns must stay last in the waiting list, because syncViews hides the last two
    // by counting from the end. A new visible column belongs above this line.
    waiting.push_back(queueEntryId());
    waiting.push_back(entryText("候诊状态", &QueueEntry::HZZT00));
    auto* waitingModel = new QueueEntryModel(&d.waiting, std::move(waiting));
    // The word names the source of a drag. The drop handler in wireEvents compares against
    // "waiting" to tell a move within the queue from a special patient being placed, so both
    // spellings must agree.
    waitingModel->setDragList(QStringLiteral("waiting"));
    // Only the department's list marks a row: schedule kind "1" turns it green, and other kinds
    // keep the normal background.
    if (!personal)
        waitingModel->setRowBackground([](const QueueEntry& e) -> QVariant {
            return e.PBLX00 == QLatin1String("1") ? QVariant(QColor(0, 255, 0)) : QVariant();
        });
    m_waitingModel.reset(waitingModel);

    std::vector<QueueEntryColumn> seen{queueNumberWithState("序号"),
                                       entryText("姓名", &QueueEntry::XM0000),
                                       personal ? entryText("候诊时间", &QueueEntry::JHJZSJ)
                                                : entryText("候诊时间", &QueueEntry::HZSJ00),
                                       entryText("初诊", &QueueEntry::SFCZ00),
                                       entryText("性别", &QueueEntry::XB0000),
                                       entryText("年龄", &QueueEntry::NL0000),
                                       entryText("挂号号", &QueueEntry::GHH000)};
    // Added at the end, so the seven columns common to both windows keep their positions and their
    // widths.
    if (!personal)
        seen.push_back(entryText("分组", &QueueEntry::PBFZMC));
    m_seenModel = std::make_unique<QueueEntryModel>(&d.seen, std::move(seen));

    std::vector<QueueEntryColumn> special{entryText("序号", &QueueEntry::HZXHMC),
                                          entryText(" 姓  名", &QueueEntry::XM0000),
                                          personal ? entryText("候诊时间", &QueueEntry::JHJZSJ)
                                                   : entryText("候诊时间", &QueueEntry::HZSJ00),
                                          entryText("挂号时间", &QueueEntry::DJSJ00),
                                          entryText("初诊", &QueueEntry::SFCZ00),
                                          entryText("性别", &QueueEntry::XB0000),
                                          entryText("出生日期", &QueueEntry::NL0000),
                                          entryText("挂号号", &QueueEntry::GHH000),
                                          queueEntryId()};
    // The group goes after the queue id on purpose: the id then has index 8 in both windows, and
    // syncViews hides it by that fixed number.
    if (!personal)
        special.push_back(entryText("分组", &QueueEntry::PBFZMC));
    auto* specialModel = new QueueEntryModel(&d.special, std::move(special));
    specialModel->setDragList(QStringLiteral("special"));
    m_specialModel.reset(specialModel);

    using CategoryModel = RowTableModel<SpecialCategory>;
    m_categoryModel = std::make_unique<CategoryModel>(
        &d.categories,
        std::vector<CategoryModel::Column>{{QStringLiteral("候诊类别"),
                                            [](const SpecialCategory& c, int role) -> QVariant {
                                                return role == Qt::DisplayRole ? QVariant(c.HZLBMC) : QVariant();
                                            }},
                                           {QStringLiteral("人数"), [](const SpecialCategory& c, int role) -> QVariant {
                                                return role == Qt::DisplayRole ? QVariant(c.TOTAL) : QVariant();
                                            }}});

    using AppointmentModel = RowTableModel<AppointmentLine>;
    // Does for AppointmentLine what entryText does for QueueEntry.
    auto appointmentText = [](const char* caption, QString AppointmentLine::*field) {
        return AppointmentModel::Column{QString::fromUtf8(caption),
                                        [field](const AppointmentLine& a, int role) -> QVariant {
                                            return role == Qt::DisplayRole ? QVariant(a.*field) : QVariant();
                                        }};
    };
    auto* appointmentModel = new AppointmentModel(
        &d.appointments, std::vector<AppointmentModel::Column>{
                             appointmentText("序号", &AppointmentLine::YYH000),
                             appointmentText("预约时间", &AppointmentLine::YYJSSJ),
                             appointmentText("病人姓名", &AppointmentLine::BRXM00),
                             appointmentText("性别", &AppointmentLine::BRXB00),
                             {QStringLiteral("状态"), [](const AppointmentLine& a, int role) -> QVariant {
                                  // "0" and "1" share one word and "3" has its own. Another code
                                  // is shown as it is, so a "2" appears as the digit 2.
                                  if (role != Qt::DisplayRole)
                                      return {};
                                  if (a.YYZT00 == QLatin1String("0") || a.YYZT00 == QLatin1String("1"))
                                      return QStringLiteral("登记");
                                  if (a.YYZT00 == QLatin1String("3"))
                                      return QStringLiteral("就诊");
                                  return a.YYZT00;
                              }}});
    appointmentModel->setRowBackground([](const AppointmentLine& a) -> QVariant {
        return a.YYZT00 == QLatin1String("3") ? QVariant(QColor(Qt::cyan)) : QVariant();
    });
    // The background of these rows is a fixed colour, so the text colour is fixed with it instead
    // of following the palette of the desktop.
    appointmentModel->setRowForeground([](const AppointmentLine& a) -> QVariant {
        return a.YYZT00 == QLatin1String("3") ? QVariant(QColor(Qt::black)) : QVariant();
    });
    m_appointmentModel.reset(appointmentModel);
}

// Puts the parts together in dependency order. The pages, side panels, buttons and status bar must
// all exist before wireEvents, which connects to widgets from each of them, and the views need the
// models from buildLists.
void TfrmYs_Brhzcl::buildLayout()
{
    const bool personal = m_desk->IsPersonal();
    QWidget* left = buildQueuePages(personal);
    QWidget* right = buildSidePanels();
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The sizes give the first division, 620 to 400; the stretch factors of 3 to 2 decide how
    // later growth of the window is shared.
    split->setSizes({620, 400});

    QHBoxLayout* buttons = buildButtons(personal);
    buildStatusBar();

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 0);
    main->addWidget(split, 1);
    main->addLayout(buttons);
    // A QDialog has no status bar of its own, so this one is placed as the last row of the layout.
    main->addWidget(ui.StatusBar1);

    buildSeenListMenu();
    wireEvents();

    // Both timers are only set up here; FormShow starts them, once the page has been chosen.
    ui.Timer1 = new MessagePoll(
        QStringLiteral("候诊病人处理的消息提示"), [this] { Timer1Timer(); }, this);
    ui.Timer2 = NewTickSource(this);
    ui.Timer2->setObjectName(personal ? QStringLiteral("Timer2") : QStringLiteral("tmrRefreshBr"));
    connect(ui.Timer2, &TickSource::tick, this, &TfrmYs_Brhzcl::Timer2Timer);
}

// The two pages of the queue and the lookup under them.
QWidget* TfrmYs_Brhzcl::buildQueuePages(bool personal)
{
    ui.PageControl1 = new QTabWidget(this);
    ui.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ui.TabSheet1 = new QWidget;
    ui.TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    ui.TabSheet2 = new QWidget;
    ui.TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // The order of the tabs is part of the contract with the desk. PageControl1Change casts the
    // tab index to QueueDesk::Page, and syncViews uses the desk's page as a tab index, so a tab
    // may not be moved alone.
    ui.PageControl1->addTab(ui.TabSheet1, QStringLiteral("当日候诊病人"));
    ui.PageControl1->addTab(ui.TabSheet2, QStringLiteral("已诊病人"));

    ui.LstvwHzdl = newQueueList("LstvwHzdl", ui.TabSheet1);
    ui.LstvwHzdl->setModel(m_waitingModel.get());
    // The waiting list is the target for drops, both from its own rows and from the special list.
    // The result arrives in the onDrop callback set in wireEvents.
    ui.LstvwHzdl->acceptQueueDrops(true);
    if (personal)
        setQueueColumnWidths(ui.LstvwHzdl, {64, 72, 40, 50, 70, 70, 90, 40});
    else
        setQueueColumnWidths(ui.LstvwHzdl, {64, 72, 40, 50, 70, 70, 90, 40, 70, 60});
    auto* l1 = new QVBoxLayout(ui.TabSheet1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(ui.LstvwHzdl);

    ui.RadioGroup1 = new QGroupBox(ui.TabSheet2);
    ui.RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    ui.RadioFinished = new QRadioButton(QStringLiteral("诊结"), ui.RadioGroup1);
    ui.RadioFinished->setObjectName(QStringLiteral("RadioFinished"));
    ui.RadioAside = new QRadioButton(QStringLiteral("等待"), ui.RadioGroup1);
    ui.RadioAside->setObjectName(QStringLiteral("RadioAside"));
    // Checked before the signals are connected, so this first setting does not reach
    // RadioGroup1Click and the desk.
    ui.RadioFinished->setChecked(true);
    auto* radios = new QHBoxLayout(ui.RadioGroup1);
    radios->setContentsMargins(4, 2, 4, 2);
    radios->addWidget(ui.RadioFinished);
    radios->addWidget(ui.RadioAside);
    radios->addStretch(1);
    ui.RadioGroup1->setVisible(personal);
    ui.DBGridEh1 = newQueueList("DBGridEh1", ui.TabSheet2);
    ui.DBGridEh1->setModel(m_seenModel.get());
    setQueueColumnWidths(ui.DBGridEh1, {64, 72, 70, 40, 40, 50, 90});
    auto* l2 = new QVBoxLayout(ui.TabSheet2);
    l2->setContentsMargins(0, 0, 0, 0);
    l2->addWidget(ui.RadioGroup1);
    l2->addWidget(ui.DBGridEh1, 1);

    ui.LabelCZBR = newQueueLabel("LabelCZBR", "辅助查找:", this);
    ui.IptEdtCZBR = new TInputEditBDE(this);
    ui.IptEdtCZBR->setObjectName(QStringLiteral("IptEdtCZBR"));
    ui.LabelCZBR->setBuddy(ui.IptEdtCZBR);
    // The two card buttons take D and B: R is "刷新(&R)" of the same window, and a letter
    // on three buttons only moves the focus between them.
    ui.BtnDkFind = newQueueButton("BtnDkFind", "读卡(&D)", this);
    ui.Panel2 = new QWidget(this);
    ui.Panel2->setObjectName(QStringLiteral("Panel2"));
    ui.Label3 = newQueueLabel("Label3", "已预约未取号0人", ui.Panel2);
    auto* p2 = new QHBoxLayout(ui.Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->addWidget(ui.Label3);
    // Stays hidden until FormShow finds a personal window and a matching hospital id. syncViews
    // updates its label whether or not it is visible.
    ui.Panel2->hide();
    auto* lookupRow = new QHBoxLayout;
    lookupRow->addWidget(ui.LabelCZBR);
    lookupRow->addWidget(ui.IptEdtCZBR, 1);
    lookupRow->addWidget(ui.BtnDkFind);
    lookupRow->addWidget(ui.Panel2);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(ui.PageControl1, 1);
    leftLayout->addLayout(lookupRow);

    return left;
}

// Walk-in registration, the special categories and their list, the appointments.
QWidget* TfrmYs_Brhzcl::buildSidePanels()
{
    ui.PanelAdd = new QGroupBox(QStringLiteral("添加候诊病人"), this);
    ui.PanelAdd->setObjectName(QStringLiteral("PanelAdd"));
    ui.LabelKh = newQueueLabel("LabelKh", "卡号：", ui.PanelAdd);
    ui.EdtKh = new QLineEdit(ui.PanelAdd);
    ui.EdtKh->setObjectName(QStringLiteral("EdtKh"));
    ui.TBtnReadICK = newQueueButton("TBtnReadICK", "读卡(&B)", ui.PanelAdd);
    ui.BtnAdd = newQueueButton("BtnAdd", "添加(&I)", ui.PanelAdd);
    auto* add = new QHBoxLayout(ui.PanelAdd);
    add->addWidget(ui.LabelKh);
    add->addWidget(ui.EdtKh, 1);
    add->addWidget(ui.TBtnReadICK);
    add->addWidget(ui.BtnAdd);

    ui.PanelSpecial = new QGroupBox(QStringLiteral("特殊候诊病人类别"), this);
    ui.PanelSpecial->setObjectName(QStringLiteral("PanelSpecial"));
    ui.DBGridEhTsBrlb = newQueueList("DBGridEhTsBrlb", ui.PanelSpecial);
    ui.DBGridEhTsBrlb->setModel(m_categoryModel.get());
    ui.DBGridEhTsBrlb->setMaximumHeight(110);
    setQueueColumnWidths(ui.DBGridEhTsBrlb, {120, 50});
    ui.LstVwTsbr = newQueueList("LstVwTsbr", ui.PanelSpecial);
    ui.LstVwTsbr->setModel(m_specialModel.get());
    // Rows can be dragged out of this list onto the waiting queue; a double click does the same
    // without a drop position.
    ui.LstVwTsbr->setDragEnabled(true);
    setQueueColumnWidths(ui.LstVwTsbr, {50, 64, 70, 70, 40, 40, 60, 90});
    auto* sp = new QVBoxLayout(ui.PanelSpecial);
    sp->addWidget(ui.DBGridEhTsBrlb);
    sp->addWidget(newQueueLabel("LabelTsbr", "特殊候诊病人列表", ui.PanelSpecial));
    sp->addWidget(ui.LstVwTsbr, 1);

    ui.PanelAppointments = new QWidget(this);
    ui.PanelAppointments->setObjectName(QStringLiteral("PanelAppointments"));
    ui.dbgrdhYYBRXX = newQueueList("dbgrdhYYBRXX", ui.PanelAppointments);
    ui.dbgrdhYYBRXX->setModel(m_appointmentModel.get());
    ui.LabelAppointmentCount = newQueueLabel("LabelAppointmentCount", "人数 0", ui.PanelAppointments);
    auto* ap = new QVBoxLayout(ui.PanelAppointments);
    ap->setContentsMargins(0, 0, 0, 0);
    ap->addWidget(ui.dbgrdhYYBRXX, 1);
    ap->addWidget(ui.LabelAppointmentCount);
    // FormShow swaps this panel in for the special and walk-in panels when the desk works in
    // appointment mode.
    ui.PanelAppointments->hide();

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(ui.PanelAdd);
    rightLayout->addWidget(ui.PanelSpecial, 1);
    rightLayout->addWidget(ui.PanelAppointments, 1);

    return right;
}

QHBoxLayout* TfrmYs_Brhzcl::buildButtons(bool personal)
{
    ui.BtnJz = newQueueButton("BtnJz", "叫诊(&C)", this);
    ui.BtnYz = newQueueButton("BtnYz", "应诊(&A)", this);
    ui.BtnCz = newQueueButton("BtnCz", "过诊(&F)", this);
    ui.BtnRefresh = newQueueButton("BtnRefresh", "刷新(&R)", this);
    ui.BtnExit = newQueueButton("BtnExit", "退出(&X)", this);
    ui.BtnZJ = newQueueButton("BtnZJ", "诊结(&E)", this);
    ui.BtnXz = newQueueButton("BtnXz", "续诊(&G)", this);
    // "消息" takes M: X is "退出(&X)" of the same window, and Alt+X must do one thing.
    ui.BitBtn1 = newQueueButton("BitBtn1", "消息(&M)", this);
    ui.BtnYH = newQueueButton("BtnYH", "延后(&Y)", this);
    ui.BtnDD = newQueueButton("BtnDD", "等待(&K)", this);
    ui.BtnQuery = newQueueButton("BtnQuery", "查询(&Q)", this);
    ui.BtnQuery->hide();
    // Only a starting state: FormShow decides on this button, from the kind of window and the
    // parameter YS_YYBRYX.
    ui.BtnYH->setVisible(false);
    ui.BtnDD->setVisible(personal);
    auto* buttons = new QHBoxLayout;
    // The order in this list is the order on the screen. The stretch after it pushes the exit
    // button to the right edge, away from the others.
    for (QPushButton* b :
         {ui.BtnJz, ui.BtnYz, ui.BtnCz, ui.BtnZJ, ui.BtnXz, ui.BtnDD, ui.BtnYH, ui.BitBtn1, ui.BtnRefresh, ui.BtnQuery})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(ui.BtnExit);

    return buttons;
}

void TfrmYs_Brhzcl::buildStatusBar()
{
    ui.StatusBar1 = new QStatusBar(this);
    ui.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    ui.StatusBar1->setSizeGripEnabled(false);
    ui.StatusBar1->addWidget(newQueueLabel("PanelLimitCaption", "限制挂号数", ui.StatusBar1));
    ui.PanelLimit = newQueueLabel("PanelLimit", "", ui.StatusBar1);
    ui.PanelLimit->setMinimumWidth(40);
    ui.StatusBar1->addWidget(ui.PanelLimit);
    ui.StatusBar1->addWidget(newQueueLabel("PanelWaitingCaption", "候诊病人合计数", ui.StatusBar1));
    ui.PanelWaitingCount = newQueueLabel("PanelWaitingCount", "0", ui.StatusBar1);
    // The minimum width keeps the following captions from shifting as the number gains or loses a
    // digit.
    ui.PanelWaitingCount->setMinimumWidth(40);
    ui.StatusBar1->addWidget(ui.PanelWaitingCount);
    ui.StatusBar1->addWidget(newQueueLabel("PanelSeenCaption", "已诊病人合计数", ui.StatusBar1));
    ui.PanelSeenCount = newQueueLabel("PanelSeenCount", "0", ui.StatusBar1);
    ui.PanelSeenCount->setMinimumWidth(40);
    ui.StatusBar1->addWidget(ui.PanelSeenCount);
    ui.PanelLegend = newQueueLabel("PanelLegend", "", ui.StatusBar1);
    {
        // The legend: each state's picture before its words.
        QString html;
        // The codes are those of QueueStatePicture, so the legend and the queue draw from the same
        // colours. The grey of state "6" has no entry here.
        const std::pair<const char*, const char*> legend[] = {
            {"0", "白色-候诊"}, {"4", "绿色-叫诊"}, {"1", "黄色-应诊"}, {"2", "红色-错诊"}, {"3", "蓝色-诊结"}};
        for (const auto& [state, words] : legend) {
            QPixmap p = QueueStatePicture(QString::fromLatin1(state)).pixmap(12, 12);
            // The picture is written as PNG into memory and embedded in the label's rich text as
            // base64. That way the legend needs no image file or resource.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            p.save(&buffer, "PNG");
            html += QStringLiteral("<img src=\"data:image/png;base64,%1\"> %2&nbsp;&nbsp;")
                        .arg(QString::fromLatin1(png.toBase64()), QString::fromUtf8(words));
        }
        ui.PanelLegend->setText(html);
        // The label's text is markup with embedded images, so a screen reader gets the plain words
        // instead.
        ui.PanelLegend->setAccessibleName(QStringLiteral("白色-候诊 绿色-叫诊 黄色-应诊 红色-错诊 蓝色-诊结"));
    }
    ui.StatusBar1->addWidget(ui.PanelLegend, 1);
    ui.TrayIcon = new QToolButton(ui.StatusBar1);
    ui.TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    ui.TrayIcon->setText(QStringLiteral("有消息"));
    ui.TrayIcon->setToolTip(QStringLiteral("有消息"));
    ui.TrayIcon->setStyleSheet(QStringLiteral("QToolButton { color: white; background: #d00000; font-weight: bold; }"));
    ui.TrayIcon->hide();
    ui.StatusBar1->addPermanentWidget(ui.TrayIcon);
}

// The popup of the seen list (personal window).
void TfrmYs_Brhzcl::buildSeenListMenu()
{
    // One menu serves two lists: FormCreate opens it over the seen list and, for some hospital
    // ids, over the waiting list too. Its actions ask the desk for the patient instead of taking
    // one from the menu position.
    ui.PMenuYj = new QMenu(this);
    ui.PMenuYj->setObjectName(QStringLiteral("PMenuYj"));
    ui.MyLisBg = ui.PMenuYj->addAction(QStringLiteral("检验报告"));
    ui.MyLisBg->setObjectName(QStringLiteral("MyLisBg"));
    ui.MyPacsBg = ui.PMenuYj->addAction(QStringLiteral("检查报告"));
    ui.MyPacsBg->setObjectName(QStringLiteral("MyPacsBg"));
    ui.MyYydj = ui.PMenuYj->addAction(QStringLiteral("预约登记"));
    ui.MyYydj->setObjectName(QStringLiteral("MyYydj"));
    connect(ui.MyLisBg, &QAction::triggered, this, &TfrmYs_Brhzcl::MyLisBgClick);
    connect(ui.MyPacsBg, &QAction::triggered, this, &TfrmYs_Brhzcl::MyPacsBgClick);
    connect(ui.MyYydj, &QAction::triggered, this, &TfrmYs_Brhzcl::MyYydjClick);
}

void TfrmYs_Brhzcl::wireEvents()
{
    connect(ui.BtnJz, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnJzClick);
    connect(ui.BtnYz, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnYzClick);
    connect(ui.BtnCz, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnCzClick);
    connect(ui.BtnZJ, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnZJClick);
    connect(ui.BtnXz, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnXzClick);
    connect(ui.BtnDD, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnDDClick);
    connect(ui.BtnYH, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnYHClick);
    connect(ui.BtnRefresh, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnRefreshClick);
    connect(ui.BtnExit, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnExitClick);
    connect(ui.BtnQuery, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnQueryClick);
    connect(ui.BitBtn1, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BitBtn1Click);
    connect(ui.TrayIcon, &QToolButton::clicked, this, &TfrmYs_Brhzcl::TrayIconClick);
    connect(ui.BtnAdd, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnAddClick);
    connect(ui.TBtnReadICK, &QPushButton::clicked, this, &TfrmYs_Brhzcl::TBtnReadICKClick);
    connect(ui.BtnDkFind, &QPushButton::clicked, this, &TfrmYs_Brhzcl::BtnDkFindClick);
    // syncViews also changes the tab, and without this test its change would come back as a
    // request by the user to show the page again.
    connect(ui.PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!m_syncing)
            PageControl1Change();
    });
    // A change of choice raises toggled on both radio buttons, with false for one and true for the
    // other. Testing on makes RadioGroup1Click run once per change.
    connect(ui.RadioFinished, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_syncing)
            RadioGroup1Click();
    });
    connect(ui.RadioAside, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_syncing)
            RadioGroup1Click();
    });
    // Selection models are connected after setModel, because setModel gives the view a new one.
    // This list passes -1 to the desk when no row is current; the other three ignore that case and
    // leave the desk's row as it was.
    connect(ui.LstvwHzdl->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (!m_syncing)
                    m_desk->SetSelected(now.isValid() ? now.row() : -1);
            });
    connect(ui.DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (!m_syncing && now.isValid())
                    m_desk->SetSeenRow(now.row());
            });
    connect(ui.DBGridEhTsBrlb->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (!m_syncing && now.isValid())
                    m_desk->SetCategoryRow(now.row());
            });
    // The row is stored directly, with no call to the desk. LstVwTsbrDblClick reads it back from
    // there.
    connect(ui.LstVwTsbr->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (!m_syncing && now.isValid())
                    m_desk->specialRow = now.row();
            });
    // Going through the button makes a double click obey the same rule as the button itself.
    // applyButtonStates thus decides for mouse, keyboard and button in one place.
    connect(ui.LstvwHzdl, &QAbstractItemView::doubleClicked, this, [this] {
        if (ui.BtnYz->isEnabled())
            ui.BtnYz->click();
    });
    connect(ui.DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        if (ui.BtnYz->isEnabled())
            ui.BtnYz->click();
    });
    connect(ui.LstVwTsbr, &QAbstractItemView::doubleClicked, this, [this] { LstVwTsbrDblClick(); });
    // Here row is the dragged row and target the place it was dropped on. A list name other than
    // "waiting" is treated as the special list, so a third drag source would need its own branch.
    ui.LstvwHzdl->onDrop = [this](const QString& list, int row, int target) {
        if (list == QLatin1String("waiting"))
            m_desk->MoveEntry(row, target);
        else
            m_desk->PlaceSpecial(row, target);
    };
    for (QWidget* w : std::initializer_list<QWidget*>{ui.LstvwHzdl, ui.DBGridEh1, ui.EdtKh, ui.IptEdtCZBR})
        w->installEventFilter(this);
    // Enter in a QLineEdit raises both signals, while leaving the field raises only the second.
    // The lookup may therefore run twice for one pick, with the same value, but only Enter moves
    // the focus to the list.
    connect(ui.IptEdtCZBR, &QLineEdit::returnPressed, this, &TfrmYs_Brhzcl::IptEdtCZBRKeyDown);
    connect(ui.IptEdtCZBR, &QLineEdit::editingFinished, this, &TfrmYs_Brhzcl::IptEdtCZBRExit);
}

void TfrmYs_Brhzcl::configureLookup()
{
    const bool personal = m_desk->IsPersonal();
    TQueryOption o;
    o.TableName = QStringLiteral("vw_ys_hzbr00");
    o.RecordNumber = 30;
    // The list is read in groups of four per field: column, title, a number and 是 or 否. An entry
    // added without all four would shift the groups behind it.
    o.FieldList = {QStringLiteral("XM0000"), QStringLiteral("姓名"),   QStringLiteral("80"), QStringLiteral("是"),
                   QStringLiteral("XB0000"), QStringLiteral("性别"),   QStringLiteral("40"), QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音码"), QStringLiteral("60"), QStringLiteral("是"),
                   QStringLiteral("WBSM00"), QStringLiteral("五笔码"), QStringLiteral("60"), QStringLiteral("是"),
                   QStringLiteral("HZXHMC"), QStringLiteral("序号"),   QStringLiteral("50"), QStringLiteral("是"),
                   QStringLiteral("BRID00"), QStringLiteral("BRID00"), QStringLiteral("0"),  QStringLiteral("否")};
    if (personal)
        o.FieldList << QStringLiteral("GHH000") << QStringLiteral("挂号号") << QStringLiteral("0")
                    << QStringLiteral("否");
    // Six groups make 24 entries, so 24 / 4 = 6 for the department; the personal window adds
    // GHH000 and gets 28 / 4 = 7.
    o.FieldNumber = static_cast<int>(o.FieldList.size() / 4);
    // Both filters have two placeholders, filled in the order of FilterValues: department first,
    // then employee. The department's form also admits entries whose jzys00 is 0.
    o.FilterStr =
        personal ? QStringLiteral("jzks00=? and jzys00=?") : QStringLiteral("jzks00=? and (jzys00=? or jzys00=0)");
    o.FilterValues = {Login().CurDeptNo, Login().CurEmpNo};
    o.InputFieldBM = QStringLiteral("HZXHMC");
    o.InputFieldMC = QStringLiteral("XM0000");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    ui.IptEdtCZBR->setQueryOption(o);
    ui.IptEdtCZBR->InputFieldIndex = svPYM;
}

// Finishes the window once its widgets exist: the lookup, the first data, the card controls and
// the popup menus. A database error is shown and the next step still runs, so the window opens
// even when part of its data could not be read.
void TfrmYs_Brhzcl::FormCreate()
{
    configureLookup();
    try {
        m_desk->LoadSpecialCategories();
        m_desk->LoadAppointments();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    // These defaults hold if the reads below fail. If only the second read fails, icTypes keeps
    // the value already obtained and magMode stays 0.
    bool icTypes = false;
    int magMode = 0;
    try {
        icTypes = HasPatientICCardTypes();
        magMode = GetMagCardMode();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    SetCardInputControls(ui.TBtnReadICK, ui.EdtKh, QApplication::palette().color(QPalette::ToolTipBase), icTypes,
                         magMode);
    ui.BtnDkFind->setVisible(icTypes);
    if (m_desk->IsPersonal()) {
        ui.DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(ui.DBGridEh1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { ui.PMenuYj->popup(ui.DBGridEh1->viewport()->mapToGlobal(at)); });
        // This compares strings by character code, not numbers. An id starting with a digit sorts
        // before "A" and fails the test, while "A" itself or "B" passes. FormShow applies the same
        // test to Panel2.
        if (Program().DBHospitalID >= QLatin1String("A")) {
            ui.LstvwHzdl->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(ui.LstvwHzdl, &QWidget::customContextMenuRequested, this,
                    [this](const QPoint& at) { ui.PMenuYj->popup(ui.LstvwHzdl->viewport()->mapToGlobal(at)); });
        }
    }
    // Sets the buttons once without waiting for the desk to report a change.
    applyButtonStates();
}

void TfrmYs_Brhzcl::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Together with m_shown this keeps FormShow to a single run, so the automatic call
    // is not repeated.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmYs_Brhzcl::hideEvent(QHideEvent* e)
{
    ui.Timer1->stop();
    ui.Timer2->stop();
    // Clears the flag as well as the widget, so the indicator is not left lit from before.
    setTrayActive(false);
    QDialog::hideEvent(e);
}

bool TfrmYs_Brhzcl::event(QEvent* e)
{
    // This happens at each activation, not just at the first showing, so the input settings are
    // applied again when the user returns from another window.
    if (e->type() == QEvent::WindowActivate)
        TfrmRootModel::ApplyInputEditSettings(this);
    return QDialog::event(e);
}

// Prepares the window for use at its first showing. Panels are arranged first, then the waiting
// page is opened, and only after that come the automatic call and the lookup, so both start from
// that page.
void TfrmYs_Brhzcl::FormShow()
{
    const bool personal = m_desk->IsPersonal();
    if (personal && Program().DBHospitalID >= QLatin1String("A"))
        ui.Panel2->show();
    if (m_desk->AppointmentMode()) {
        ui.PanelSpecial->hide();
        ui.PanelAdd->hide();
        ui.PanelAppointments->show();
        ui.LabelCZBR->hide();
        ui.IptEdtCZBR->hide();
    }
    m_desk->ShowPage(QueueDesk::WaitingPage);
    m_desk->AutoCallAtShow();
    m_desk->SelectByLookup(pickedLookup());
    focusList();
    // This can only hide the panel. One already hidden by appointment mode stays hidden even when
    // the parameter is on.
    if (!WsParams.YS_HZJMSFXSDK)
        ui.PanelAdd->hide();
    m_desk->ChosenScheduleId.clear();
    // Overrides the hidden state given in buildButtons: the button needs both a personal window
    // and the parameter.
    ui.BtnYH->setVisible(personal && WsParams.YS_YYBRYX);
    applyButtonStates();
    // Started last, so that a dialog opened by an earlier step cannot let a tick in before the
    // page and the buttons are ready.
    ui.Timer1->start(5000);
    ui.Timer2->start(60000);
}

// ---- the views follow the desk --------------------------------------------------------------

void TfrmYs_Brhzcl::selectRow(QTableView* view, int row)
{
    // A row outside the model, such as -1 for no choice or an old row after the list became
    // shorter, leads to the branch that clears the view.
    if (row >= 0 && row < view->model()->rowCount()) {
        const QModelIndex i = view->model()->index(row, 0);
        view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(i);
    } else {
        view->selectionModel()->clearSelection();
        // clearSelection leaves the current index where it was, so that is reset separately.
        // NoUpdate changes the current index without touching the selection again.
        view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

// Copies the desk's state into the widgets; it is the desk's changed callback. Rows are reloaded
// only if the desk's version has moved, but selection, page, radio buttons and counts are set on
// each call. Widget signals raised on the way are ignored through m_syncing.
void TfrmYs_Brhzcl::syncViews()
{
    // A change reported while a copy is running is dropped here, which prevents endless recursion
    // between the desk and the views.
    if (m_syncing)
        return;
    m_syncing = true;
    QueueDesk& d = *m_desk;
    // Resetting a model discards the view's current row and selection, so it is done only for new
    // rows. A mere change of selection keeps the same version and skips this part.
    if (d.version != m_version) {
        m_version = d.version;
        for (QAbstractTableModel* m : {m_waitingModel.get(), m_seenModel.get(), m_categoryModel.get(),
                                       m_specialModel.get(), m_appointmentModel.get()}) {
            // Every model is one of the row models; reset() is theirs.
            if (auto* e = dynamic_cast<RowTableModel<QueueEntry>*>(m))
                e->reset();
            else if (auto* c = dynamic_cast<RowTableModel<SpecialCategory>*>(m))
                c->reset();
            else if (auto* a = dynamic_cast<RowTableModel<AppointmentLine>*>(m))
                a->reset();
        }
        for (QTableView* v : {static_cast<QTableView*>(ui.LstvwHzdl), static_cast<QTableView*>(ui.DBGridEh1),
                              static_cast<QTableView*>(ui.LstVwTsbr), static_cast<QTableView*>(ui.DBGridEhTsBrlb)})
            applyQueueColumnWidths(v);
        // Hides the queue id and the state code. The personal list has ten columns, so 9 and 8 are
        // hidden; the department's has twelve, so 11 and 10.
        ui.LstvwHzdl->setColumnHidden(ui.LstvwHzdl->model()->columnCount() - 1, true);
        ui.LstvwHzdl->setColumnHidden(ui.LstvwHzdl->model()->columnCount() - 2, true);
        // Index 8 is the queue id in both kinds of window, counted from 序号 at 0.
        ui.LstVwTsbr->setColumnHidden(8, true);
    }
    // Selections are restored after the resets above, which would otherwise wipe them out again.
    selectRow(ui.LstvwHzdl, d.selected);
    selectRow(ui.DBGridEh1, d.seenRow);
    selectRow(ui.DBGridEhTsBrlb, d.categoryRow);
    selectRow(ui.LstVwTsbr, d.specialRow);
    if (ui.PageControl1->currentIndex() != d.page)
        ui.PageControl1->setCurrentIndex(d.page);
    // A state other than "6" counts as finished. Both lines are needed: Qt refuses to uncheck the
    // checked button of an exclusive pair, so for "6" the first line has no effect and the second
    // one does the switch.
    ui.RadioFinished->setChecked(d.seenState != QLatin1String("6"));
    ui.RadioAside->setChecked(d.seenState == QLatin1String("6"));
    ui.PanelWaitingCount->setText(QString::number(d.waiting.size()));
    // Until the seen list has been opened its count stays blank, so that a list not yet read is
    // not shown as 0 patients.
    ui.PanelSeenCount->setText(d.seenOpen ? QString::number(d.seen.size()) : QString());
    ui.Label3->setText(QStringLiteral("已预约未取号") + QString::number(d.dueAppointments) + QStringLiteral("人"));
    ui.LabelAppointmentCount->setText(QStringLiteral("人数 ") + QString::number(d.appointments.size()));
    ui.PanelSpecial->setTitle(QStringLiteral("特殊候诊病人类别"));
    m_syncing = false;
    applyButtonStates();
}

// Holds the rules for which actions fit the current page and mode. Enter and double clicks test
// BtnYz before pressing it, so its state here governs them too.
void TfrmYs_Brhzcl::applyButtonStates()
{
    const bool waitingPage = m_desk->page == QueueDesk::WaitingPage;
    ui.BtnJz->setEnabled(waitingPage && !m_desk->AppointmentMode());
    ui.BtnCz->setEnabled(waitingPage);
    ui.BtnZJ->setEnabled(waitingPage);
    // On the page of seen patients this action is open only if the parameter YS_YZBRZJJZ allows
    // it.
    ui.BtnYz->setEnabled(waitingPage || WsParams.YS_YZBRZJJZ);
    ui.BitBtn1->setEnabled(!m_desk->AppointmentMode());
}

void TfrmYs_Brhzcl::focusList()
{
    if (m_desk->page == QueueDesk::WaitingPage)
        ui.LstvwHzdl->setFocus();
    else
        ui.DBGridEh1->setFocus();
}

QString TfrmYs_Brhzcl::pickedLookup() const
{
    // The text is tested as well as the values, so a pick left in the control does not count once
    // the user has emptied the field.
    if (ui.IptEdtCZBR->text().trimmed().isEmpty() || ui.IptEdtCZBR->SelectedValues.isEmpty())
        return {};
    const QStringList fields = ui.IptEdtCZBR->QueryOption().fieldNames();
    // The name's position among the fields is used as the position among the selected values. The
    // personal window looks for the registration number and the department's for the queue number,
    // because only the personal lookup includes GHH000. An empty result means nothing was picked.
    const int at = fields.indexOf(m_desk->IsPersonal() ? QStringLiteral("GHH000") : QStringLiteral("HZXHMC"));
    return at >= 0 ? ui.IptEdtCZBR->SelectedValues.value(at).trimmed() : QString();
}

// Closes the window with success only when the desk reports Accepted. Other results leave it open,
// so the doctor can go on working with the queue.
void TfrmYs_Brhzcl::finishIf(QueueDesk::Result r)
{
    if (r == QueueDesk::Result::Accepted)
        QDialog::accept();
}

// ---- handlers ---------------------------------------------------------------------------------

void TfrmYs_Brhzcl::PageControl1Change()
{
    const auto page = static_cast<QueueDesk::Page>(ui.PageControl1->currentIndex());
    // Only the view name changes with the page. Fields and filter stay as configureLookup set
    // them, so both views must offer the same columns. The switch comes before ShowPage and the
    // new selection.
    ui.IptEdtCZBR->QueryOption().TableName =
        page == QueueDesk::WaitingPage ? QStringLiteral("vw_ys_hzbr00") : QStringLiteral("vw_ys_yzbr00");
    m_desk->ShowPage(page);
    applyButtonStates();
    m_desk->SelectByLookup(pickedLookup());
}

void TfrmYs_Brhzcl::RadioGroup1Click()
{
    // The desk knows the two choices by the queue state codes: "6" for put aside and "3" for
    // finished.
    m_desk->SetSeenState(ui.RadioAside->isChecked() ? QStringLiteral("6") : QStringLiteral("3"));
}

void TfrmYs_Brhzcl::BtnJzClick()
{
    m_desk->BtnJzClick();
}

void TfrmYs_Brhzcl::BtnYzClick()
{
    // Answering a patient can end the window: the opener then sees Accepted. BtnXzClick works the
    // same way, while the other queue buttons leave the window open.
    finishIf(m_desk->BtnYzClick());
}

void TfrmYs_Brhzcl::BtnCzClick()
{
    m_desk->BtnCzClick();
}

void TfrmYs_Brhzcl::BtnZJClick()
{
    m_desk->BtnZJClick();
}

void TfrmYs_Brhzcl::BtnXzClick()
{
    finishIf(m_desk->BtnXzClick());
}

void TfrmYs_Brhzcl::BtnDDClick()
{
    m_desk->BtnDDClick();
}

void TfrmYs_Brhzcl::BtnYHClick()
{
    m_desk->BtnYHClick();
}

void TfrmYs_Brhzcl::BtnRefreshClick()
{
    m_desk->Refresh();
}

void TfrmYs_Brhzcl::BtnExitClick()
{
    reject();
}

void TfrmYs_Brhzcl::Timer1Timer()
{
    // The count is read from the database on each tick. With two unread messages the indicator
    // goes on, off, on; once the count is 0 the next tick switches it off.
    const int unread = CountUnreadDeskMessages(m_sessions.db, Login().CurEmpNo);
    // On while messages wait and off on the next tick: the indicator blinks.
    setTrayActive(unread > 0 && !m_trayActive);
}

void TfrmYs_Brhzcl::Timer2Timer()
{
    m_desk->RefreshByTimer();
}

void TfrmYs_Brhzcl::setTrayActive(bool on)
{
    // The flag is kept apart from the widget's visibility, because a child widget also reports
    // itself invisible while its window is hidden, which would upset the blinking.
    m_trayActive = on;
    if (ui.TrayIcon)
        ui.TrayIcon->setVisible(on);
}

void TfrmYs_Brhzcl::TrayIconClick()
{
    setTrayActive(false);
    m_desk->openMessageWindow();
    // Cleared a second time because Timer1 may have lit the indicator while the message window was
    // open.
    setTrayActive(false);
}

void TfrmYs_Brhzcl::BitBtn1Click()
{
    // The patient's name must be stored before the call, as the callback reads the member at that
    // moment.
    m_messagePatientName = m_desk->MessagePatient();
    setTrayActive(false);
    m_desk->openMessageWindow();
    setTrayActive(false);
}

void TfrmYs_Brhzcl::IptEdtCZBRKeyDown()
{
    m_desk->SelectByLookup(pickedLookup());
    // With the focus in the list, the next Enter goes through eventFilter to BtnYz, so a patient
    // can be found and answered from the keyboard alone.
    focusList();
}

void TfrmYs_Brhzcl::IptEdtCZBRExit()
{
    // Unlike Enter, leaving the field does not move the focus, so the control the user went to
    // keeps it.
    m_desk->SelectByLookup(pickedLookup());
}

void TfrmYs_Brhzcl::EdtKhKeyPress()
{
    m_desk->Desk.DeskGhxx.CardKind = '2';
}

void TfrmYs_Brhzcl::TBtnReadICKClick()
{
    // '1' marks the card button as the source; typing in EdtKh or IptEdtCZBR sets '2' again in
    // eventFilter.
    m_desk->Desk.DeskGhxx.CardKind = '1';
}

void TfrmYs_Brhzcl::BtnAddClick()
{
    QString face;
    // The desk fills face through the reference. If it stays empty, the text already in the card
    // field is kept.
    m_desk->BtnAddClick(face);
    if (!face.isEmpty())
        ui.EdtKh->setText(face);
}

void TfrmYs_Brhzcl::BtnDkFindClick()
{
    const QueueDesk::Result r = m_desk->FindPatientByCard();
    // The focus is set before finishIf, since that call may close the window.
    focusList();
    finishIf(r);
}

void TfrmYs_Brhzcl::LstVwTsbrDblClick()
{
    // -1 takes the place of a target row, since a double click has no drop position.
    m_desk->PlaceSpecial(m_desk->specialRow, -1);
}

void TfrmYs_Brhzcl::MyLisBgClick()
{
    // "1" asks for the laboratory report; MyPacsBgClick passes "2" for the examination report.
    m_desk->OpenExamReport(QStringLiteral("1"));
}

void TfrmYs_Brhzcl::MyPacsBgClick()
{
    m_desk->OpenExamReport(QStringLiteral("2"));
}

void TfrmYs_Brhzcl::MyYydjClick()
{
    const QString patient = m_desk->AppointmentPatientId();
    // An empty id means there is no patient to book for, and then no window opens.
    if (!patient.isEmpty())
        TFrmYs_Hzbrgh_gd::Open(m_sessions.db, this, patient);
}

bool TfrmYs_Brhzcl::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && (watched == ui.LstvwHzdl || watched == ui.DBGridEh1)) {
            if (ui.BtnYz->isEnabled())
                ui.BtnYz->click();
            // Enter is consumed even when BtnYz is disabled; otherwise it would go on to the view
            // and the dialog, which have their own reactions to it.
            return true;
        }
        if (watched == ui.EdtKh || watched == ui.IptEdtCZBR) {
            // Keys without text, such as arrows or Shift, do not count as typing, so moving the
            // cursor keeps the mark of a card read by the button. The event is passed on below, so
            // the field still receives the character.
            if (!k->text().isEmpty())
                m_desk->Desk.DeskGhxx.CardKind = '2';
        }
    }
    return QDialog::eventFilter(watched, e);
}
