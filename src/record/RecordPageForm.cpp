/*
 * Builds the widgets of the record page and moves the keyboard focus through them. The sheets come
 * from the shared RecordForm code, which gets callbacks from buildSheets for the widgets the page
 * wants made its own way; those callbacks install the page as event filter, so keys and focus of
 * the inputs arrive in eventFilter. The ui struct is the shared state: builders fill it, and
 * handlers read it later through the captured page. Order matters: buildMenus hangs its print menu
 * on the button made by buildHeader, and buildSheets and buildBrowse need ui.PgConBl to exist
 * already.
 */
#include "record/RecordPage.h"
#include "core_ui/MainFrame.h"
#include "record/RecordPageParts.h"
#include "common/VisitContext.h"

#include "common/DbErrorText.h"
#include "common/ReportCardOpening.h"
#include "common/SharedRoutines.h"
#include "common/RecordTemplates.h"
#include "common/UnpaidPrescriptions.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/FieldFocus.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "print/PageModel.h"
#include "print/PrintRoutines.h"
#include "print/RecordPrintPreview.h"
#include "record/DiagnosisGrids.h"
#include "record/RecordDocuments.h"
#include "record/RecordRules.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"
#include "widgets/RecordForm.h"
#include "common/RecordText.h"
#include "widgets/RecordTextDocument.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The record page built: its header, toolbar, first-visit, follow-up and browse sheets,
// its menus, and the keys and focus of its editors.

using namespace RecordPageParts;

// ---- building the page ---------------------------------------------------------------------

void RecordPage::buildHeader(QVBoxLayout* layout)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    ui.MEdtJzrq = new QLineEdit(this);
    ui.MEdtJzrq->setObjectName(QStringLiteral("MEdtJzrq"));
    ui.MEdtJzrq->setReadOnly(true);
    ui.MEdtJzrq->setFixedWidth(170);
    // A read-only edit still takes the focus and key presses, so eventFilter can use Enter here to
    // jump to the first section of the sheet.
    ui.MEdtJzrq->installEventFilter(this);
    ui.MEdtJzsj = new QLineEdit(this);
    ui.MEdtJzsj->setObjectName(QStringLiteral("MEdtJzsj"));
    // It is a child of the page but is put in no layout: it only holds a text for other code to
    // read.
    ui.MEdtJzsj->hide();
    ui.EdtJzksmc = new QLineEdit(this);
    ui.EdtJzksmc->setObjectName(QStringLiteral("EdtJzksmc"));
    ui.EdtJzksmc->setReadOnly(true);
    ui.EdtJzysmc = new QLineEdit(this);
    ui.EdtJzysmc->setObjectName(QStringLiteral("EdtJzysmc"));
    ui.EdtJzysmc->setReadOnly(true);
    ui.ChkBoxZRZY = new QCheckBox(QStringLiteral("择日住院"), this);
    ui.ChkBoxZRZY->setObjectName(QStringLiteral("ChkBoxZRZY"));
    ui.PrintButton = new QToolButton(this);
    ui.PrintButton->setObjectName(QStringLiteral("PrintButton"));
    ui.PrintButton->setText(QStringLiteral("打印病历"));
    // The button has two parts: a click on its face emits clicked and prints the complete record,
    // while the arrow opens PMenuPrint, which buildMenus attaches. The menu's first item calls the
    // same PrintButtonClick with true.
    ui.PrintButton->setPopupMode(QToolButton::MenuButtonPopup);
    header->addWidget(RpLabel(this, QStringLiteral("就诊时间:")));
    header->addWidget(ui.MEdtJzrq);
    header->addWidget(RpLabel(this, QStringLiteral("就诊科室:")));
    header->addWidget(ui.EdtJzksmc);
    header->addWidget(RpLabel(this, QStringLiteral("就诊医师:")));
    header->addWidget(ui.EdtJzysmc);
    header->addWidget(ui.ChkBoxZRZY);
    header->addStretch(1);
    header->addWidget(ui.PrintButton);
    layout->addLayout(header);
    connect(ui.PrintButton, &QToolButton::clicked, this, [this] { PrintButtonClick(false); });
}

// Connects the shared toolbar to this page by function members. They capture the page, which is
// sound because the bar is the page's child and is destroyed with it.
void RecordPage::buildToolbar(QVBoxLayout* layout)
{
    // The toolbar the template editors share; the record page keeps its own size rule
    // (the record's size shown, a size typed kept for later text even when read-only).
    ui.RichBar = new RichTextToolbar(this);
    ui.RichBar->SetFontSizeValue(8);
    ui.RichBar->sizeWhenReadOnly = true;
    // The format at the caret is ignored: the size shown is the record's font size parameter
    // whatever the text there has. It is read at every call, so a changed parameter is followed
    // without rebuilding the bar.
    ui.RichBar->shownSize = [](const QTextCharFormat&) { return int(WsParams.YS_BLFONTSIZE); };
    ui.RichBar->showCaret = [this](int line, int column) {
        if (m_frame)
            m_frame->SetStatusPanel(0, QString::asprintf("行: %3d   列: %3d", line, column));
    };
    ui.RichBar->showModified = [this](bool modified) { ShowRecordModified(modified); };
    ui.RichBar->runSpecialCharacters = [this] { RunSpecialCharacters(); };
    layout->addWidget(ui.RichBar);
}

// Makes one section editor and registers it in m_sections. The event filter lets eventFilter
// notice when the section is entered and make it the one the toolbar works on. The caller places
// the editor in a layout.
QTextEdit* RecordPage::richEdit(QWidget* parent, const char* name, int minHeight)
{
    auto* e = new QTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAcceptRichText(true);
    // The text keeps 6 pixels from the edit's left and right sides.
    SetRecordEditMargins(e);
    e->setMinimumHeight(minHeight);
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    e->installEventFilter(this);
    // One PMenu serves all sections, so PMenuPopup has to prepare it for this editor before exec
    // shows it. ui.PMenu is read when the menu is asked for, not now, so the sheets may be built
    // before the menus.
    connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint& at) {
        PMenuPopup(e);
        ui.PMenu->exec(e->mapToGlobal(at));
    });
    m_sections << e;
    return e;
}

// Called once for each sheet: firstVisit chooses the object names and the ui fields, and the two
// panels are otherwise alike. The panel is returned without being placed; the footer callback adds
// it to its row.
QWidget* RecordPage::appointmentPanel(QWidget* parent, bool firstVisit)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(firstVisit ? QStringLiteral("Pnl_CZ_YYLB") : QStringLiteral("Pnl_FZ_YYLB"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* kind = new TExpandComboBox(panel);
    kind->setObjectName(firstVisit ? QStringLiteral("ExCBox_CZ_YYLB") : QStringLiteral("ExCBox_FZ_YYLB"));
    kind->setMinimumWidth(110);
    QLineEdit* date = RpDateEdit(panel, firstVisit ? "DateEdit_CZ_YYRQ" : "DateEdit_FZ_YYRQ");
    row->addWidget(RpLabel(panel, QStringLiteral("预约:")));
    row->addWidget(kind);
    row->addWidget(date);
    if (firstVisit) {
        ui.Pnl_CZ_YYLB = panel;
        ui.ExCBox_CZ_YYLB = kind;
        ui.DateEdit_CZ_YYRQ = date;
    } else {
        ui.Pnl_FZ_YYLB = panel;
        ui.ExCBox_FZ_YYLB = kind;
        ui.DateEdit_FZ_YYRQ = date;
    }
    // currentIndexChanged is also emitted when code changes the selection, not just the doctor, so
    // appointmentChanged runs then too. It is connected last, when the ui fields of this sheet are
    // set.
    connect(kind, &QComboBox::currentIndexChanged, this, [this, firstVisit] { appointmentChanged(firstVisit); });
    return panel;
}

// Fills a RecordFormLook with captions, heights and callbacks, then has both sheets built from it.
// A callback with a firstVisit argument stores its widgets in the fields of that sheet; mixing
// them up would make one sheet's controls act on the other's.
void RecordPage::buildSheets()
{
    RecordForm::RecordFormLook look;
    look.captionEnd = QStringLiteral(":");
    look.auxiliaryCaption = QStringLiteral("辅助检查");
    look.pressureUnit = QStringLiteral("mmHg");
    look.historyHeight = 90;
    look.followUpExaminationHeight = 70;
    look.firstVisitScrollName = QStringLiteral("ScrollBox2");
    look.followUpScrollName = QStringLiteral("ScrollBox1");
    look.ticksShowPanels = true;
    // Sending the sections through richEdit gives each of them the pop-up menu, the focus tracking
    // and its place in m_sections.
    look.section = [this](QWidget* parent, const char* name, int minHeight) {
        return richEdit(parent, name, minHeight);
    };
    look.vital = [this](QWidget* line, const QString& name, int slot) {
        // The record keeps a temperature of 4 characters with one decimal, the others as counts.
        static const struct {
            const char* pattern;
            int maxLength;
        } checks[] = {{"\\d{0,3}(\\.\\d?)?", 4}, {"\\d{0,3}", 3}, {"\\d{0,2}", 2}, {"\\d{0,3}", 3}, {"\\d{0,3}", 3}};
        // slot indexes the five entries of checks, so it must be 0 to 4. Slot 0 takes "36.5",
        // which is exactly four characters; "100.5" fits the pattern but not the length. Slot 2
        // stops at two digits, the other counts at three. Each pattern also accepts an empty text,
        // so a value can be left out.
        QLineEdit* e = RpVital(line, name, checks[slot].pattern, checks[slot].maxLength);
        e->installEventFilter(this);
        return e;
    };
    look.combo = [this](QWidget* panel, const char* name) -> QComboBox* {
        auto* c = new TExpandComboBox(panel);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        // The record keeps 40 characters of each.
        c->lineEdit()->setMaxLength(40);
        c->setMinimumWidth(100);
        // The filter goes on the combo and not on its line edit: in an editable QComboBox the line
        // edit has the combo as focus proxy, so the combo receives the keys first. eventFilter
        // relies on this for Space and Enter.
        c->installEventFilter(this);
        return c;
    };
    look.complaint = [this](QWidget* parent) {
        auto* complaint = new QLineEdit(parent);
        complaint->setObjectName(QStringLiteral("REdtZs"));
        // The record keeps a complaint of 100 characters: the edit takes no more, shows the
        // limit while empty, and says so when what was typed or quoted reaches it.
        complaint->setMaxLength(100);
        // Placeholder, tooltip and warning are all made from maxLength(), so changing the limit
        // above changes every text with it.
        const QString limit = QStringLiteral("主诉最多%1个字").arg(complaint->maxLength());
        complaint->setPlaceholderText(limit);
        complaint->setToolTip(limit);
        // textEdited isn't emitted for setText, so a complaint put in that way raises no message.
        // The text arrives already cut to the limit, so it can reach 100 but never pass it: 99
        // characters return early, 100 show the warning in the status panel and below the edit.
        connect(complaint, &QLineEdit::textEdited, this, [complaint, limit](const QString& text) {
            if (text.size() < complaint->maxLength())
                return;
            const QString said = limit + QStringLiteral("，多出的字未能录入");
            SetMainStatusPanel(MainPanel::Hint, said);
            QToolTip::showText(complaint->mapToGlobal(QPoint(0, complaint->height())), said, complaint);
        });
        complaint->setContextMenuPolicy(Qt::CustomContextMenu);
        complaint->installEventFilter(this);
        connect(complaint, &QWidget::customContextMenuRequested, this, [this, complaint](const QPoint& at) {
            PMenuPopup(complaint);
            ui.PMenu->exec(complaint->mapToGlobal(at));
        });
        ui.REdtZs = complaint;
        return complaint;
    };
    // The onset date and the infectious-disease card controls of each sheet.
    look.besideHead = [this](QWidget* parent, QHBoxLayout* row, bool firstVisit) {
        row->addWidget(RpLabel(parent, QStringLiteral("发病日期:")));
        QLineEdit* onset = RpDateEdit(parent, firstVisit ? "edtFBRQ00" : "DateEdit1");
        row->addWidget(onset);
        QCheckBox* box = RpCardBox(parent, firstVisit ? "CheckCRB_CZ" : "CheckCRB_FZ");
        QPushButton* add = RpCardButton(parent, firstVisit ? "BtnAdd_CZ" : "BtnAdd_FZ", QStringLiteral("增加"));
        QPushButton* update =
            RpCardButton(parent, firstVisit ? "BtnUPDATE_CZ" : "BtnUPDATE_FZ", QStringLiteral("修改"));
        for (QWidget* w : std::initializer_list<QWidget*>{box, add, update})
            row->addWidget(w);
        (firstVisit ? ui.edtFBRQ00 : ui.DateEdit1) = onset;
        (firstVisit ? ui.CheckCRB_CZ : ui.CheckCRB_FZ) = box;
        (firstVisit ? ui.BtnAdd_CZ : ui.BtnAdd_FZ) = add;
        (firstVisit ? ui.BtnUPDATE_CZ : ui.BtnUPDATE_FZ) = update;
    };
    look.besideDiagnosisCaption = [this](QWidget* parent, QHBoxLayout* row, bool) {
        // ui has one field for this button and the sheet argument is ignored, so the callback
        // suits a form that calls it for one sheet only; a second call would replace the pointer
        // to the first button.
        ui.BtnZDFL = new QPushButton(QStringLiteral("诊断分类"), parent);
        ui.BtnZDFL->setObjectName(QStringLiteral("BtnZDFL"));
        // A widget hidden explicitly stays hidden when its parent is shown, so the button appears
        // only once other code shows it.
        ui.BtnZDFL->hide();
        row->addWidget(ui.BtnZDFL);
    };
    // The diagnosis grids move between the two sheets' panels (placeGrids).
    look.diagnoses = [this](QWidget* parent, bool firstVisit) {
        auto* panel = new QWidget(parent);
        panel->setObjectName(firstVisit ? QStringLiteral("PnlZd") : QStringLiteral("PnlFzzd"));
        // The panel starts empty, and the one set of grids can sit in only one of the two slots at
        // a time. The minimum height keeps the room for them while they are on the other sheet.
        panel->setMinimumHeight(130);
        auto* slot = new QVBoxLayout(panel);
        slot->setContentsMargins(0, 0, 0, 0);
        (firstVisit ? ui.PnlZd : ui.PnlFzzd) = panel;
        (firstVisit ? m_firstVisitGridSlot : m_followUpGridSlot) = slot;
        return panel;
    };
    look.footer = [this](QWidget* parent, bool firstVisit) -> QLayout* {
        // The row is returned without a parent, so whoever calls the footer has to add it to the
        // sheet's layout; the check box and the appointment panel already belong to parent.
        auto* bottom = new QHBoxLayout;
        QCheckBox* observed = new QCheckBox(QStringLiteral("是否留观"), parent);
        observed->setObjectName(firstVisit ? QStringLiteral("Check_CZ_LGBZ") : QStringLiteral("Check_FZ_LGBZ"));
        (firstVisit ? ui.Check_CZ_LGBZ : ui.Check_FZ_LGBZ) = observed;
        bottom->addWidget(observed);
        bottom->addStretch(1);
        bottom->addWidget(appointmentPanel(parent, firstVisit));
        return bottom;
    };

    const RecordForm::FirstVisitSheet first = RecordForm::AddFirstVisitSheet(ui.PgConBl, look);
    const RecordForm::FollowUpSheet followUp = RecordForm::AddFollowUpSheet(ui.PgConBl, look);
    // The section, vital and combo callbacks return their widgets without storing them in ui.
    // TakeSheets gets ui together with both finished sheets, and the two scroll areas are stored
    // separately below.
    RecordForm::TakeSheets(ui, first, followUp);
    ui.ScrollBox2 = first.scroll;
    ui.ScrollBox1 = followUp.scroll;
}

// The browse editor is made directly and not through richEdit: it is read-only output of the
// composed record, so it gets no section menu here and isn't added to m_sections.
void RecordPage::buildBrowse()
{
    ui.TsBlnr = new QWidget(ui.PgConBl);
    ui.TsBlnr->setObjectName(QStringLiteral("TsBlnr"));
    auto* col = new QVBoxLayout(ui.TsBlnr);
    col->setContentsMargins(0, 0, 0, 0);
    ui.redtBLNR = new QTextEdit(ui.TsBlnr);
    ui.redtBLNR->setObjectName(QStringLiteral("redtBLNR"));
    ui.redtBLNR->setReadOnly(true);
    col->addWidget(ui.redtBLNR);
    ui.PgConBl->addTab(ui.TsBlnr, QStringLiteral("浏览"));
}

// Creates the print menu and the sections' menu and connects their actions. The handlers are run
// through guard, so a database error in a command ends in a message box and not in the event loop.
void RecordPage::buildMenus()
{
    ui.PMenuPrint = new QMenu(this);
    ui.PMenuPrint->setObjectName(QStringLiteral("PMenuPrint"));
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    ui.MenuItemBfdybl = item(ui.PMenuPrint, "MenuItemBfdybl", QStringLiteral("不完全病历打印"));
    ui.N1 = item(ui.PMenuPrint, "N1", QStringLiteral("病历另存"));
    ui.MitemTZBS = item(ui.PMenuPrint, "MitemTZBS", QStringLiteral("体质辨识打印"));
    ui.MitemMXBZDS = item(ui.PMenuPrint, "MitemMXBZDS", QStringLiteral("慢性病诊断书"));
    ui.MitemYBBLDY = item(ui.PMenuPrint, "MitemYBBLDY", QStringLiteral("医保病历打印"));
    ui.MitemZQTYSDY = item(ui.PMenuPrint, "MitemZQTYSDY", QStringLiteral("知情同意书打印"));
    ui.PrintButton->setMenu(ui.PMenuPrint);
    // Wraps a command for use as a slot, since Qt doesn't support exceptions leaving a slot. A
    // DbError is shown under the page's caption, SilentAbort ends the command without a word, and
    // other exceptions pass through. f is captured by value, so it lives as long as the
    // connection.
    auto guard = [this](std::function<void()> f) {
        return [this, f] {
            try {
                f();
            } catch (const DbError& e) {
                ShowDBError(caption(), e);
            } catch (const SilentAbort&) {
            }
        };
    };
    connect(ui.MenuItemBfdybl, &QAction::triggered, this, guard([this] { PrintButtonClick(true); }));
    connect(ui.N1, &QAction::triggered, this, guard([this] { N1Click(); }));
    connect(ui.MitemTZBS, &QAction::triggered, this, guard([this] { MitemTZBSClick(); }));
    connect(ui.MitemMXBZDS, &QAction::triggered, this, guard([this] { MitemMXBZDSClick(); }));
    connect(ui.MitemYBBLDY, &QAction::triggered, this, guard([this] { MitemYBBLDYClick(); }));
    connect(ui.MitemZQTYSDY, &QAction::triggered, this, guard([this] { MitemZQTYSDYClick(); }));

    ui.PMenu = new QMenu(this);
    ui.PMenu->setObjectName(QStringLiteral("PMenu"));
    ui.PMenuItemYyTjzd = item(ui.PMenu, "PMenuItemYyTjzd", QStringLiteral("引用体检字典"));
    ui.PMenuItemYydyzd = item(ui.PMenu, "PMenuItemYydyzd", QStringLiteral("引用短语字典"));
    ui.PMenuItemYydxmb = item(ui.PMenu, "PMenuItemYydxmb", QStringLiteral("引用病历单项模板"));
    ui.PMenuItemYywzmb = item(ui.PMenu, "PMenuItemYywzmb", QStringLiteral("引用整体病历模板"));
    ui.PMenuItemYyjwbl = item(ui.PMenu, "PMenuItemYyjwbl", QStringLiteral("引用既往病历"));
    ui.PMenuItemZtblSaveAs = item(ui.PMenu, "PMenuItemZtblSaveAs", QStringLiteral("整体病历另存为"));
    ui.PMenuItemBlDxSaveAs = item(ui.PMenu, "PMenuItemBlDxSaveAs", QStringLiteral("病历单项另存为"));
    ui.DTCD12 = item(ui.PMenu, "DTCD12", QStringLiteral("过敏及病生理处理"));
    ui.N_JYJCBGCX = item(ui.PMenu, "N_JYJCBGCX", QStringLiteral("检验检查报告查询"));
    ui.N_JMJKXXW = item(ui.PMenu, "N_JMJKXXW", QStringLiteral("居民健康信息网(全)"));
    connect(ui.PMenuItemYyTjzd, &QAction::triggered, this, guard([this] { PMenuItemYyTjzdClick(); }));
    connect(ui.PMenuItemYydyzd, &QAction::triggered, this, guard([this] { PMenuItemYydyzdClick(); }));
    connect(ui.PMenuItemYydxmb, &QAction::triggered, this, guard([this] { PMenuItemYydxmbClick(); }));
    connect(ui.PMenuItemYywzmb, &QAction::triggered, this, guard([this] { PMenuItemYywzmbClick(); }));
    connect(ui.PMenuItemYyjwbl, &QAction::triggered, this, guard([this] { PMenuItemYyjwblClick(); }));
    connect(ui.PMenuItemZtblSaveAs, &QAction::triggered, this, guard([this] { PMenuItemZtblSaveAsClick(); }));
    connect(ui.PMenuItemBlDxSaveAs, &QAction::triggered, this, guard([this] { PMenuItemBlDxSaveAsClick(); }));
    connect(ui.DTCD12, &QAction::triggered, this, guard([this] { DTCD12Click(); }));
    // The patient's report query belongs to the request work's windows; without an opener
    // the item answers as every command without its window does.
    connect(ui.N_JYJCBGCX, &QAction::triggered, this, guard([this] {
                if (OpenPatientReports)
                    OpenPatientReports();
                else
                    ShowError(UnregisteredWindowText(QStringLiteral("Frm_JYJCBGCX")));
            }));
    connect(ui.N_JMJKXXW, &QAction::triggered, this, guard([this] {
                // Without an opener the command does nothing and shows no message, unlike the
                // report query above.
                if (OpenHealthNet)
                    OpenHealthNet();
            }));
}

// ---- keys and focus -----------------------------------------------------------------------

bool RecordPage::eventFilter(QObject* watched, QEvent* e)
{
    // This test has to precede the general FocusIn branch, which would return before the category
    // lock is renewed. Returning false lets the grid process the focus event as usual. m_grids is
    // dereferenced for every FocusIn, so it must exist before a filtered widget can take the
    // focus.
    if (e->type() == QEvent::FocusIn && watched == m_grids->WesternGrid()) {
        lockWesternCategory();
        return false;
    }
    if (e->type() == QEvent::FocusIn) {
        // Only a section editor changes what the toolbar works on. Entering a vital, a combo or
        // the date leaves the section last entered as it was, so formatting and quoting still have
        // a target.
        if (QTextEdit* edit = sectionEditor(qobject_cast<QWidget*>(watched)))
            richTextEnter(edit);
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    // Key_Return is the main key and Key_Enter the one on the keypad; both count. Modifiers aren't
    // looked at, so Shift+Enter moves the focus as well.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == ui.REdtZs && enter) {
        ui.REdtBs->setFocus();
        return true;
    }
    // Space drops a tongue or pulse list down.
    if (key->key() == Qt::Key_Space) {
        // The key is swallowed while the list is closed, so Space opens it and types no blank into
        // the combo's text. With the list already open the key goes on to its normal handling.
        for (TExpandComboBox* c : {ui.ECmbSz, ui.ECmbSt, ui.EcmbMx, ui.ECmbFzSz, ui.ECmbFzst, ui.ECmbFzMx})
            if (watched == c && !c->view()->isVisible()) {
                c->showPopup();
                return true;
            }
    }
    // Everything below is about Enter; other keys go to the widget untouched.
    if (!enter)
        return QWidget::eventFilter(watched, e);
    if (watched == ui.MEdtJzrq) {
        (firstVisitActive() ? static_cast<QWidget*>(ui.REdtZs) : ui.REdtBqbh)->setFocus();
        return true;
    }
    // Each chain is the order Enter follows within one group of inputs. From UEdtXl, at index 1,
    // the focus goes to UEdtHx at index 2. The first and third chains end in a vital that is
    // handled after the loop, the second and fourth in a rich text section.
    const QList<QWidget*> chains[] = {
        {ui.UEdtWd, ui.UEdtXl, ui.UEdtHx, ui.UEdtSsy, ui.UEdtSzy},
        {ui.ECmbSz, ui.ECmbSt, ui.EcmbMx, ui.REdtTgjc},
        {ui.UEdtFzWd, ui.UEdtFzXl, ui.UEdtFzHx, ui.UEdtFzSsy, ui.UEdtFzSzy},
        {ui.ECmbFzSz, ui.ECmbFzst, ui.ECmbFzMx, ui.REdtFztgjc},
    };
    for (const QList<QWidget*>& chain : chains) {
        const qsizetype at = chain.indexOf(qobject_cast<QWidget*>(watched));
        if (at < 0 || at + 1 > chain.size())
            continue;
        // The last member of a chain has no successor and falls through. For REdtTgjc and
        // REdtFztgjc that is needed: Enter must reach the editor to start a new paragraph.
        if (at + 1 < chain.size()) {
            chain.at(at + 1)->setFocus();
            return true;
        }
    }
    // The last vital leads on to the tongue and pulse combos only while their panel can be seen.
    // isVisible() is also false when a parent is hidden, so the focus never goes to a combo that
    // isn't shown; in that case Enter gets the edit's own handling.
    if (watched == ui.UEdtSzy && ui.PnlSxmx->isVisible()) {
        ui.ECmbSz->setFocus();
        return true;
    }
    // The follow-up sheet has its own panel, so whether the first-visit one is shown has no effect
    // here.
    if (watched == ui.UEdtFzSzy && ui.PnlFzSxmx->isVisible()) {
        ui.ECmbFzSz->setFocus();
        return true;
    }
    // The base filter returns false, so keys not used above still reach the widget they were meant
    // for.
    return QWidget::eventFilter(watched, e);
}
