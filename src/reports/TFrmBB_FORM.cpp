/*
 * Shows the reports loaded for the logged-in employee as a tree of groups, builds entry controls
 * for the chosen report's parameters, then runs and displays it. Choosing a report fills m_def
 * with its definition and m_report with its layout. The confirm button checks the required
 * entries, reads the controls into m_def's parameters, fetches the rows by statement or by
 * procedure and hands them to the engine. Controls are tied to parameters by object name
 * throughout. Enter reaches the tree and the controls through FormKeyDown, and leaving a lookup is
 * caught in eventFilter.
 */
#include "reports/TFrmBB_FORM.h"

#include "common/DbErrorText.h"
#include "common/TextColumns.h"
#include "login/MessageBoxes.h"
#include "login/ReportConnection.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "print/TemplateDataset.h"
#include "print/TemplateSql.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <vector>

namespace {

const QString kRequiredText = QStringLiteral("请输入正确的值!");

// The blanks paramCaption puts in front line captions up only in a font where a Chinese character
// is exactly two blanks wide, as in 宋体.
QFont paramFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    return f;
}

// A parameter's caption right-aligned in ten columns: blanks in front of a short one, a long one cut.
QString paramCaption(const QString& caption)
{
    // With a Chinese character counted as two columns, a caption of two characters takes 4 and
    // gets 6 blanks, while one of seven is cut to five and gets none.
    const QString cut = LeftColumns(caption, 10);
    return QString(std::max(0, 10 - TextColumns(cut)), u' ') + cut;
}

QStyle::StandardPixmap stateIcon(int state)
{
    switch (state) {
    case TFrmBB_FORM::nsClosed:
        return QStyle::SP_DirClosedIcon;
    case TFrmBB_FORM::nsOpen:
        return QStyle::SP_DirOpenIcon;
    case TFrmBB_FORM::nsChosen:
        return QStyle::SP_DialogApplyButton;
    default:
        return QStyle::SP_FileIcon;
    }
}

// The control a focused widget belongs to (a date edit's or list's own line edit).
QWidget* paramOwner(QWidget* w, const QWidget* box)
{
    // Focus often sits in an unnamed inner editor, so the parents are climbed until a name
    // starting with "param" turns up. Focus outside the box, or no focus, gives null.
    for (QWidget* p = w; p && p != box; p = p->parentWidget())
        if (p->objectName().startsWith(QLatin1String("param")))
            return p;
    return nullptr;
}

}  // namespace

// StatSessions holds references, so both sessions must outlive the window.
TFrmBB_FORM::TFrmBB_FORM(StatSessions db, QWidget* parent)
    : TfrmOperateModel(parent), his_ADOConnect(QStringLiteral("his_ADOConnect")), m_db(db),
      m_report(std::make_unique<ReportEngine>())
{
    setObjectName(QStringLiteral("FrmBB_FORM"));
    setWindowTitle(QStringLiteral("集成报表"));

    Treereport = new QTreeWidget(this);
    Treereport->setObjectName(QStringLiteral("Treereport"));
    Treereport->setHeaderHidden(true);
    Treereport->setMinimumWidth(240);

    GroupBox1 = new QGroupBox(QStringLiteral("报表参数"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setMinimumSize(340, 200);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(44);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setEnabled(false);
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), Panel2);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->resize(100, 28);
    // The two buttons are in no layout; the filter sees the panel's resizes and lets Panel2Resize
    // place them.
    Panel2->installEventFilter(this);

    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox1, 1);
    right->addWidget(Panel2);
    auto* main = new QHBoxLayout(this);
    main->addWidget(Treereport);
    main->addLayout(right, 1);

    connect(Treereport, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { TreereportClick(node); });
    connect(Treereport, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { SetState(node, nsOpen); });
    connect(Treereport, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) { SetState(node, nsClosed); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmBB_FORM::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmBB_FORM::BitBtn2Click);
}

TFrmBB_FORM::~TFrmBB_FORM() = default;

void TFrmBB_FORM::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Spontaneous shows come from the window system, as after minimising, and must not rebuild the
    // tree and lose the choice. The flag is set before FormShow, so a show event during the load
    // cannot start a second one.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFrmBB_FORM::FormShow()
{
    try {
        BuildReportTree();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    m_reportId = QStringLiteral("0");
    Panel2Resize();
}

void TFrmBB_FORM::BuildReportTree()
{
    Treereport->clear();
    // clear() deletes the nodes, so a kept pointer would dangle and ResetChosenNode would write
    // through it.
    m_chosen = nullptr;
    QTreeWidgetItem* group = nullptr;
    QString groupCode;
    for (const ReportTreeRow& r : LoadReportTree(m_db.report, Login().CurEmpNo)) {
        // A new group starts whenever the code differs from the row before, so the rows must
        // arrive sorted by group: codes A, A, B give two groups, but A, B, A would give three.
        if (!group || r.Group != groupCode) {
            group = new QTreeWidgetItem(Treereport, {r.GroupName});
            group->setData(0, IdRole, QStringLiteral("0"));
            SetState(group, nsClosed);
            groupCode = r.Group;
        }
        auto* node = new QTreeWidgetItem(group, {r.Name});
        node->setData(0, IdRole, r.Id);
        SetState(node, nsReport);
    }
}

void TFrmBB_FORM::SetState(QTreeWidgetItem* node, int state)
{
    if (!node)
        return;
    // A report node keeps its own states; the expansion speaks only for groups.
    const bool isGroup = node->parent() == nullptr;
    // Groups take nsClosed and nsOpen, reports the other states; a mismatch is dropped silently. A
    // group offered nsChosen compares true with false and returns. The test relies on the parent,
    // so a node must hang in the tree before its first state.
    if (isGroup != (state == nsClosed || state == nsOpen))
        return;
    node->setData(0, StateRole, state);
    node->setIcon(0, style()->standardIcon(stateIcon(state)));
}

void TFrmBB_FORM::ResetChosenNode()
{
    if (m_chosen)
        SetState(m_chosen, nsReport);
    m_chosen = nullptr;
}

void TFrmBB_FORM::TreereportClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    ResetChosenNode();
    ClearParamControls();
    // A group has nothing to run, so the button goes off. m_reportId and m_def still hold the
    // report chosen before.
    if (!node->parent()) {
        SetState(node, node->isExpanded() ? nsOpen : nsClosed);
        BitBtn1->setEnabled(false);
        return;
    }
    BitBtn1->setEnabled(true);
    // LoadReport takes the id from the member, so this comes first.
    m_reportId = node->data(0, IdRole).toString();
    LoadReport();
    m_chosen = node;
    SetState(node, nsChosen);
}

void TFrmBB_FORM::TreereportKeyPress(QTreeWidgetItem* node)
{
    if (node && !node->parent()) {
        // Enter on a group folds or unfolds it, and the icon follows through the itemExpanded and
        // itemCollapsed signals. A null node falls through to TreereportClick, which ignores it.
        node->setExpanded(!node->isExpanded());
        ResetChosenNode();
        ClearParamControls();
        BitBtn1->setEnabled(false);
        return;
    }
    TreereportClick(node);
}

void TFrmBB_FORM::ClearParamControls()
{
    for (const QPointer<QWidget>& w : m_paramWidgets)
        if (w) {
            // Hidden at once but deleted from the event loop, since an event of the same widget
            // may still be under way.
            w->hide();
            w->deleteLater();
        }
    m_paramWidgets.clear();
    GroupBox1->setTitle(QStringLiteral("报表参数"));
}

QWidget* TFrmBB_FORM::ParamControl(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // Searches this list and not the children of GroupBox1, where a control awaiting deletion may
    // still carry the same name as its successor.
    for (const QPointer<QWidget>& w : m_paramWidgets)
        if (w && w->objectName() == name)
            return w;
    return nullptr;
}

void TFrmBB_FORM::LoadReport()
{
    try {
        if (!LoadReportDefinition(m_db.report, m_reportId, m_def)) {
            ShowMsgBox(QStringLiteral("自定义报表不存在!"), IMessageBoxes::Plain);
            return;
        }
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (!m_report->LoadFromStream(m_def.Layout, m_def.Name)) {
        ShowError(QStringLiteral("报表格式不能识别：") + m_report->LastError());
        // An empty definition has an empty Id, which makes BitBtn1Click return at once.
        m_def = ReportDefinition{};
        return;
    }
    GroupBox1->setTitle(m_def.Name);

    const QFont font = paramFont();
    int y = 30;
    QWidget* first = nullptr;
    for (const UnitBB_FORM::TSqlParam& p : m_def.Params) {
        // Parameters the user does not enter take no line, so y stays where it is.
        if (!p.isUserParam())
            continue;
        auto* label = new QLabel(paramCaption(p.Caption), GroupBox1);
        label->setFont(font);
        label->move(50, y);
        // A widget added to a parent already on screen stays hidden until it is shown.
        label->show();
        m_paramWidgets.emplace_back(label);
        QWidget* control = nullptr;
        switch (p.EditKind) {
        case 1:
        case 2:
            control = new QLineEdit(GroupBox1);
            break;
        case 3: {
            auto* date = new QDateEdit(GroupBox1);
            date->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
            date->setCalendarPopup(true);
            date->setDate(ServerNow().date());
            control = date;
            break;
        }
        case 4: {
            auto* box = new TExpandComboBox(GroupBox1);
            const QString sql = p.ListSql.trimmed();
            try {
                // The list's statement comes from the report definition, so one that does not
                // merely read is reported and not run; the box then stays empty.
                if (!IsReadingStatement(sql)) {
                    ShowInvalidStatement(windowTitle(), sql);
                } else {
                    DbResult q = m_db.report.read(sql);
                    while (q.next()) {
                        // The first column is the code and the second the text. Both lists grow
                        // together, so an item's position finds its code.
                        box->Values << q.value(0).toString().trimmed();
                        box->addItem(q.value(1).toString().trimmed());
                    }
                }
            } catch (const DbError& e) {
                ShowInvalidStatement(windowTitle(), sql, &e);
            }
            // Adding the first item makes it current. Without this a required list would count as
            // filled though the user chose nothing.
            box->setCurrentIndex(-1);
            control = box;
            break;
        }
        case 5: {
            auto* edit = new TInputEditBDE(GroupBox1);
            edit->setFrame(false);
            edit->DataBaseName = QStringLiteral("His_DB");
            SetupLookup(edit, p.ListSql);
            edit->installEventFilter(this);
            control = edit;
            break;
        }
        default:
            break;
        }
        if (control) {
            // The name is the key by which ParamControl, MyKeyPress and the checks find the
            // control again, and its "param" beginning is what paramOwner looks for.
            control->setObjectName(p.ControlName);
            control->setProperty("tag", p.Order);
            control->setFont(font);
            QPalette pal = control->palette();
            pal.setColor(QPalette::Text, Qt::black);
            control->setPalette(pal);
            // Lines are 30 apart, and the control starts 5 above its label so that the texts sit
            // level: the second parameter has its label at 60 and its control from 55 to 77.
            control->setGeometry(125, y - 5, 161, 22);
            control->show();
            m_paramWidgets.emplace_back(control);
            if (!first)
                first = control;
        }
        y += 30;
    }
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

void TFrmBB_FORM::SetupLookup(TInputEditBDE* edit, const QString& sql)
{
    static const QRegularExpression fromWord(QStringLiteral("\\bfrom\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression whereWord(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption);
    // The first whole word of each kind cuts the statement. "select mc,bm from t1 where zt=1"
    // gives table "t1" and filter "zt=1"; without a where, "from t1 order by bm" gives table "t1"
    // and filter "order by bm".
    const auto from = fromWord.match(sql);
    const auto where = whereWord.match(sql);
    TQueryOption o;
    if (from.hasMatch()) {
        if (!where.hasMatch()) {
            const QString rest = sql.mid(from.capturedEnd()).trimmed();
            const qsizetype blank = rest.indexOf(QRegularExpression(QStringLiteral("\\s")));
            o.TableName = blank < 0 ? rest : rest.left(blank);
            o.FilterStr = blank < 0 ? QString() : rest.mid(blank).trimmed();
        } else {
            o.TableName = sql.mid(from.capturedEnd(), where.capturedStart() - from.capturedEnd()).trimmed();
            o.FilterStr = sql.mid(where.capturedEnd()).trimmed();
        }
    }
    // The columns of the statement name the lookup's fields: name, code, pinyin, wubi.
    QStringList columns;
    if (!from.hasMatch() || !IsReadingStatement(sql)) {
        ShowInvalidStatement(QStringLiteral("辅助框编辑"), sql);
        return;
    }
    try {
        // The condition is never true, so the server returns the column names and no rows.
        // Wrapping the statement leaves its own where untouched.
        DbResult q =
            m_db.report.read(QStringLiteral("select * from (") + sql + QStringLiteral(") lookup_columns where 1=3"));
        for (int c = 0; c < q.columnCount(); ++c)
            columns << q.columnName(c);
    } catch (const DbError& e) {
        ShowInvalidStatement(QStringLiteral("辅助框编辑"), sql, &e);
        return;
    }
    static const QStringList captions = {QStringLiteral("名称"), QStringLiteral("编码"), QStringLiteral("拼音"),
                                         QStringLiteral("五笔")};
    // Four entries go in for a column: field, caption, "50" and "是". Two columns thus make eight
    // entries, and a fifth column is captioned with its own name.
    for (int c = 0; c < columns.size(); ++c)
        o.FieldList << columns[c] << (c < captions.size() ? captions[c] : columns[c]) << QStringLiteral("50")
                    << QStringLiteral("是");
    o.FieldNumber = int(columns.size());
    // The place in the select list decides the role, not the column's name. value() gives an empty
    // string past the end, so a statement of two columns leaves pinyin and wubi unset.
    o.InputFieldMC = columns.value(0);
    o.InputFieldBM = columns.value(1);
    o.InputFieldPYM = columns.value(2);
    o.InputFieldWBM = columns.value(3);
    edit->setQueryOption(o);
}

bool TFrmBB_FORM::FormKeyDown(QKeyEvent* e)
{
    QWidget* focus = QApplication::focusWidget();
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (focus == Treereport) {
        if (enter) {
            TreereportKeyPress(Treereport->currentItem());
            return true;
        }
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
            ResetChosenNode();
            ClearParamControls();
        }
        // Keys not handled here are answered with false, so the tree still gets its arrows.
        return false;
    }
    if (enter) {
        if (QWidget* control = paramOwner(focus, GroupBox1)) {
            MyKeyPress(control);
            return true;
        }
    }
    return false;
}

void TFrmBB_FORM::MyKeyPress(QWidget* control)
{
    const auto& params = m_def.Params;
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].ControlName != control->objectName())
            continue;
        // Just the parameter directly after this one is tried; if it has no control, or this was
        // the last, the confirm button gets the focus. The Tab reason makes a line edit select its
        // text, ready to be overtyped.
        QWidget* next = i + 1 < params.size() ? ParamControl(params[i + 1].ControlName) : nullptr;
        (next ? next : static_cast<QWidget*>(BitBtn1))->setFocus(Qt::TabFocusReason);
        return;
    }
}

bool TFrmBB_FORM::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Panel2 && e->type() == QEvent::Resize)
        Panel2Resize();
    if (e->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<TInputEditBDE*>(watched);
        auto* f = static_cast<QFocusEvent*>(e);
        // A popup, such as the context menu, or the lookup's own open list takes the focus only
        // for a while, so neither counts as leaving the field.
        if (edit && f->reason() != Qt::PopupFocusReason && !(edit->hintWindow()->isVisible()))
            myexit(edit);
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

void TFrmBB_FORM::myexit(TInputEditBDE* edit)
{
    QWidget* now = QApplication::focusWidget();
    // Cancelling, choosing another report or closing the window must stay possible with a required
    // field still empty.
    if (now == BitBtn2 || now == Treereport || !isVisible())
        return;
    // Four values or more mean that a row was picked; typed text alone does not fill them.
    // CheckRequired uses the same measure.
    if (edit->SelectedValues.size() >= 4)
        return;
    for (const UnitBB_FORM::TSqlParam& p : m_def.Params)
        if (p.ControlName == edit->objectName() && p.Required == QLatin1String("Y")) {
            ShowMsgBox(kRequiredText, IMessageBoxes::Plain);
            QPointer<TInputEditBDE> back(edit);
            // Queued because the focus change that led here is still in progress and would
            // override a focus set now. The QPointer covers a lookup deleted before the call runs.
            QMetaObject::invokeMethod(
                this,
                [back] {
                    if (back)
                        back->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
            return;
        }
}

void TFrmBB_FORM::Panel2Resize()
{
    // The buttons are 100 wide, so a panel of 400 has them at 170 to 270 and 280 to 380: a gap of
    // 10 and a margin of 20.
    BitBtn1->move(Panel2->width() - 230, 8);
    BitBtn2->move(Panel2->width() - 120, 8);
}

bool TFrmBB_FORM::CheckRequired()
{
    if (BitBtn2->hasFocus())
        return true;
    for (const UnitBB_FORM::TSqlParam& p : m_def.Params) {
        QWidget* w = ParamControl(p.ControlName);
        if (!w || p.Required != QLatin1String("Y"))
            continue;
        bool empty = false;
        // The lookup is tested first, since it is judged by its picked row and not by its text. A
        // date edit has no branch, as it holds a date at all times.
        if (auto* lookup = qobject_cast<TInputEditBDE*>(w))
            empty = lookup->SelectedValues.size() < 4;
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            empty = edit->text().trimmed().isEmpty();
        else if (auto* box = qobject_cast<QComboBox*>(w))
            empty = box->currentText().trimmed().isEmpty();
        if (empty) {
            ShowMsgBox(kRequiredText, IMessageBoxes::Plain);
            w->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

// SqlValue is the form for the statement and Text the one for reading: 5 March 2024 gives
// "20240305" and "2024.03.05", a lookup its second column (code) and its first (name). With no
// control the casts all give null and the reading stays empty.
UnitBB_FORM::Tresult TFrmBB_FORM::ReadParamControl(const UnitBB_FORM::TSqlParam& p) const
{
    UnitBB_FORM::Tresult r;
    QWidget* w = ParamControl(p.ControlName);
    if (auto* lookup = qobject_cast<TInputEditBDE*>(w)) {
        if (lookup->SelectedValues.size() >= 2) {
            r.SqlValue = lookup->SelectedValues.value(1);
            r.Text = lookup->SelectedValues.value(0);
        }
    } else if (auto* box = qobject_cast<TExpandComboBox*>(w)) {
        if (!box->currentText().isEmpty()) {
            r.SqlValue = box->currentValue();
            r.Text = box->currentText();
        }
    } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
        r.SqlValue = date->date().toString(QStringLiteral("yyyyMMdd"));
        r.Text = date->date().toString(QStringLiteral("yyyy.MM.dd"));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        r.SqlValue = edit->text();
        r.Text = edit->text();
    }
    return r;
}

QString TFrmBB_FORM::GetSystemValue(const QString& name) const
{
    // The leading colons reach the free function; without them the method would call itself.
    return ::GetSystemValue(name);
}

bool TFrmBB_FORM::RunStatementReport(std::shared_ptr<TemplateDataset>& data)
{
    DbSession& db = m_db.work;
    const QString sql = LoadReportSql(m_db.report, m_def.Id);
    // What the report has to say is said once its work has ended (committed or undone):
    // no box waits for the user while the pre-process's rows are held.
    std::vector<std::function<void()>> told;
    const auto tell = [&told] {
        for (const auto& box : told)
            box();
    };
    bool ok = false;
    try {
        // The inner function bounds the life of the unit of work: whichever return is taken, the
        // unit has ended before tell() shows a box.
        ok = [&] {
            // What the pre-process writes is the report's work: it stays when the report
            // has read its data, and is undone when the report cannot run.
            UnitOfWork work(db);
            PreProcessResult pre;
            if (!m_def.PreProcess.trimmed().isEmpty()) {
                pre = RunPreProcess(db, m_def);
                // A failed pre-process does not stop the report; the failure is noted for later
                // and the statement is still tried.
                if (!pre.Ran)
                    told.push_back([error = pre.Error] {
                        ShowDetailMessage(QStringLiteral("预处理过程执行失败"), DBErrorMessage(error), error);
                    });
                // Must precede the binding, which takes its values from these parameters.
                ApplyPreProcessOutput(m_def.Params, pre);
            }
            const ReportStatement st = BindReportSql(sql, m_def.Params, pre);
            if (!st.Refusal.isEmpty()) {
                told.push_back([refusal = st.Refusal] { ShowWarning(refusal); });
                return false;
            }
            if (!IsReadingStatement(sql)) {
                told.push_back([shown = st.ShownSql] { ShowInvalidStatement(QStringLiteral("sql语句出错"), shown); });
                return false;
            }
            data = std::make_shared<TemplateDataset>();
            try {
                // A report reads on the report session; one whose pre-process wrote its
                // work rows reads them in that work.
                data->open(m_def.PreProcess.trimmed().isEmpty() ? m_db.report : db, st.sql, st.values);
            } catch (const DbError& e) {
                // Text and error are copied into the closure, because st and e no longer exist
                // when tell() runs.
                told.push_back(
                    [shown = st.ShownSql, e] { ShowInvalidStatement(QStringLiteral("sql语句出错"), shown, &e); });
                return false;
            }
            work.commit();
            return true;
        }();
    } catch (...) {
        // Messages gathered before the failure would otherwise be lost. The unit has already been
        // undone by the unwinding, and BitBtn1Click reports a DbError passed on.
        tell();
        throw;
    }
    tell();
    return ok;
}

bool TFrmBB_FORM::RunProcedureReport(std::shared_ptr<TemplateDataset>& data)
{
    if (!ConnectReportADO(his_ADOConnect)) {
        ShowWarning(QStringLiteral("ADO连接不成功"));
        return false;
    }
    const ReportStatement call = BuildProcedureCall(m_def);
    bool ok = false;
    if (!call.Refusal.isEmpty()) {
        ShowError(call.Refusal);
    } else {
        data = std::make_shared<TemplateDataset>();
        try {
            data->openProcedure(his_ADOConnect, call.sql, call.values);
            ok = true;
        } catch (const DbError& e) {
            // Said once the connection has ended its work.
            his_ADOConnect.close();
            ShowInvalidStatement(QStringLiteral("sql语句出错"), call.ShownSql, &e);
        }
    }
    // Closed before the report is shown, so the dataset cannot count on fetching further rows
    // later. After a failed call this repeats the close above.
    his_ADOConnect.close();
    return ok;
}

void TFrmBB_FORM::BitBtn1Click()
{
    // "0" is what FormShow sets before a report is chosen; an empty Id means no definition is
    // loaded.
    if (m_reportId == QLatin1String("0") || m_def.Id.isEmpty())
        return;
    if (!CheckRequired())
        return;
    std::vector<UnitBB_FORM::Tresult> readings;
    // Parameters without a control get an empty reading, which keeps both lists in step: three
    // parameters with the second uncontrolled give read, empty, read.
    for (const UnitBB_FORM::TSqlParam& p : m_def.Params)
        readings.push_back(p.hasControl() ? ReadParamControl(p) : UnitBB_FORM::Tresult{});
    ResolveParams(m_def.Params, readings);
    std::shared_ptr<TemplateDataset> data;
    try {
        const bool sqlReport = m_def.isSqlReport();
        // On false the reason has already been shown by the routine itself.
        if (!(sqlReport ? RunStatementReport(data) : RunProcedureReport(data)))
            return;
        m_report->SetDataset(ReportEngine::MainDatasetName(), data);
        m_report->SetDataset(ReportEngine::TitleDatasetName(), BuildTitleDataset(m_def.Params, sqlReport));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    m_report->ShowReport(this);
    // The engine lives as long as the window and would otherwise keep the rows of this run until
    // the next.
    m_report->SetDataset(ReportEngine::MainDatasetName(), nullptr);
    m_report->SetDataset(ReportEngine::TitleDatasetName(), nullptr);
}

void TFrmBB_FORM::BitBtn2Click()
{
    close();
}
