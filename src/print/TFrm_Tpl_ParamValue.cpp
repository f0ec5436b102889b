/*
 * Builds a modal dialog from a list of template parameters and turns what the user enters back
 * into each parameter's display text and SQL value. ShowParamDialog creates the form,
 * BuildControls places the inputs by EditType, and m_controls keeps each one under the index of
 * its parameter, with null where there is none. ReadValues later casts each input by that same
 * EditType, so createParamControl and ReadValues have to agree on the widget of every kind.
 * BtnOkClick checks a copy of the parameters; the caller's own list is written only after the
 * dialog was accepted.
 */
#include "print/TFrm_Tpl_ParamValue.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "print/PrintHelpers.h"

#include "common/DbErrorText.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "print/TemplateDataset.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Sizes are in pixels. A column step of 240 less an edit width of 140 leaves 100 for the labels
// that stand to the left of the next column's inputs.
const int kEditWidth = 140;
const int kEditHeight = 21;
const int kColumnStep = 240;
const int kPanelHeight = 300;
const QString kFocusStyle = QStringLiteral(":focus { background-color: aqua; }");

using printing::his;

using printing::chineseDate;

QLabel* makeLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(9);
    l->setFont(f);
    l->setAttribute(Qt::WA_TranslucentBackground);
    // Gives the label its real size at once; labelLeft and the kind-0 input read its width or
    // height right afterwards to place it.
    l->adjustSize();
    return l;
}

// A label to the left of a control, centred on it vertically.
void labelLeft(QWidget* parent, const QString& text, int x, int y)
{
    QLabel* l = makeLabel(parent, text);
    // The label ends 3 pixels before x, so a longer text grows to the left. With a label 13 high,
    // the vertical offset is (21 - 13) / 2 = 4.
    l->move(x - 3 - l->width(), y + (kEditHeight - l->height()) / 2);
}

TCCAdvDatePicker* makeDatePicker(QWidget* parent, int tempId)
{
    auto* d = new TCCAdvDatePicker(parent);
    d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    d->setDate(TFrm_Tpl_ParamValue::DefaultDate(tempId));
    d->setStyleSheet(kFocusStyle);
    return d;
}

// error stays null when the statement was turned down before it ran; otherwise it carries what the
// database reported.
void invalidList(const QString& sql, const DbError* error = nullptr)
{
    ShowInvalidStatement(QStringLiteral("下拉框编辑"), sql, error);
}

// Fills a list from a query: its first column the codes, its second the names shown.
void fillFromQuery(TExpandComboBox* box, const QString& sql)
{
    // A statement that is not a reading one is reported and not run, and the list stays empty.
    if (!IsReadingStatement(sql)) {
        invalidList(sql);
        return;
    }
    try {
        auto q = his().read(sql);
        while (q.next()) {
            // Values and the shown items grow together: entry i of one is the code behind entry i
            // of the other.
            box->Values << q.text(0);
            box->addItem(q.text(1));
        }
    } catch (const DbError& e) {
        // The failure can come after some rows were added, so both lists are emptied and no
        // partial choice is offered.
        box->clear();
        box->Values.clear();
        invalidList(sql, &e);
    }
}

// Codes separated by "|", then "||", then the names shown separated by "|".
void fillFromList(TExpandComboBox* box, const QString& list)
{
    // "1|2||A|B" is cut at index 3: the codes are 1 and 2, the names A and B. Without "||" the
    // whole text counts as codes and no names are added.
    const qsizetype cut = list.indexOf(QStringLiteral("||"));
    const QString codes = cut < 0 ? list : list.left(cut);
    const QString names = cut < 0 ? QString() : list.mid(cut + 2);
    if (!codes.isEmpty())
        box->Values = codes.split(u'|');
    if (!names.isEmpty())
        box->addItems(names.split(u'|'));
}

// The lookup edit of a kind-6 parameter: its table and fields come from the query.
void configureLookup(TInputEditBDE* edit, const QString& sql)
{
    TemplateDataset ds;
    if (!IsReadingStatement(sql)) {
        invalidList(sql);
        return;
    }
    try {
        // Only the column names of the opened query are used below; its rows are not read here.
        ds.open(his(), sql, {}, 1);
    } catch (const DbError& e) {
        invalidList(sql, &e);
        // After either failure the edit gets no query option, but the caller still places it and
        // the parameter keeps its input.
        return;
    }
    TQueryOption o;
    // The table is the first word after "from", in either case: "select a, b FROM tab where c = 1"
    // gives "tab". Without a "from" the table name stays empty.
    const qsizetype from = sql.indexOf(QStringLiteral("from"), 0, Qt::CaseInsensitive);
    if (from >= 0) {
        const QString after = sql.mid(from + 4).trimmed();
        qsizetype end = 0;
        while (end < after.size() && !after[end].isSpace())
            ++end;
        o.TableName = after.left(end).trimmed();
    }
    const QStringList names = ds.fieldNames();
    // The columns count by position, not by name, so their order in the query matters. value()
    // gives an empty string for a column the query lacks.
    o.InputFieldMC = names.value(0);
    o.InputFieldBM = names.value(1);
    o.InputFieldPYM = names.value(2);
    o.InputFieldWBM = names.value(3);
    static const QStringList captions{QStringLiteral("名称"), QStringLiteral("编码"), QStringLiteral("拼音码"),
                                      QStringLiteral("五笔码")};
    // Four lines for every column, a caption included (empty beyond the fourth), so
    // that a query of more columns stays in step.
    for (int i = 0; i < names.size(); ++i) {
        // Four columns give 16 entries. A fifth adds its name, an empty caption, "80" and "否".
        o.FieldList << names[i] << captions.value(i) << (i == 0 ? QStringLiteral("180") : QStringLiteral("80"))
                    << (i == 4 ? QStringLiteral("否") : QStringLiteral("是"));
    }
    o.FieldNumber = int(names.size());
    edit->setQueryOption(o);
    edit->InputFieldIndex = svPYM;
}

// The date and time of one input side by side on a panel of their own.
QWidget* makeDateTimePanel(QWidget* parent, const QString& name, int x, int y, int TempId)
{
    auto* panel = new QWidget(parent);
    // The panel starts 98 to the left of x and its inputs stand at 98 inside it, so they line up
    // with the other inputs of the column. The space before them holds the label.
    panel->setGeometry(x - 98, y, 240, 57);
    TCCAdvDatePicker* d = makeDatePicker(panel, TempId);
    d->setObjectName(QStringLiteral("Date"));
    d->setGeometry(98, 0, kEditWidth, kEditHeight);
    auto* t = new QTimeEdit(panel);
    t->setObjectName(QStringLiteral("Time"));
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    t->setTime(QTime(0, 0, 0));
    t->setStyleSheet(kFocusStyle);
    t->setGeometry(98, 21, kEditWidth, kEditHeight);
    labelLeft(panel, name, 98, 0);
    return panel;
}

}  // namespace

TFrm_Tpl_ParamValue::TFrm_Tpl_ParamValue(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_Tpl_ParamValue"));
    setWindowTitle(QStringLiteral("自定义参数"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PnlCtrl = new QFrame(this);
    PnlCtrl->setObjectName(QStringLiteral("PnlCtrl"));
    PnlCtrl->setFrameShape(QFrame::Panel);
    PnlCtrl->setLineWidth(2);
    PnlCtrl->setMinimumSize(kColumnStep + 120, kPanelHeight);
    // BuildControls reads the panel's height before the dialog has been laid out, so the size is
    // set here and not only its minimum.
    PnlCtrl->resize(kColumnStep + 120, kPanelHeight);
    layout->addWidget(PnlCtrl, 1);
    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    EcmbOtherSQLs = new TExpandComboBox(bottom);
    EcmbOtherSQLs->setObjectName(QStringLiteral("EcmbOtherSQLs"));
    EcmbOtherSQLs->setMinimumWidth(160);
    EcmbOtherSQLs->setVisible(false);
    BtnOk = new QPushButton(QStringLiteral("确定(&O)"), bottom);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // With auto-default off on both buttons, Enter in an input does not press one of them and is
    // left to m_formKey.
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), bottom);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    row->addWidget(EcmbOtherSQLs);
    row->addStretch(1);
    row->addWidget(BtnOk);
    row->addWidget(BtnCancel);
    layout->addWidget(bottom);
    // OK goes through the number check, which calls accept itself; connecting the button to accept
    // directly would skip it.
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves to the next input, as everywhere in the workstation; OK is a click.
    m_formKey = new TFormKey(this);
    m_formKey->Options = TFormKey::moEnter;
    m_formKey->Active = true;
}

TFrm_Tpl_ParamValue::~TFrm_Tpl_ParamValue() = default;

QDate TFrm_Tpl_ParamValue::DefaultDate(int TempId)
{
    const QDate today = ServerNow().date();
    // The commas on both sides make the match exact: with system code "A", template 1 is looked up
    // as ",A1," and is not found in ",A12,".
    const QString me = u',' + Program().SystemCode + QString::number(TempId) + u',';
    return WsParams.ReportsDatedYesterday.contains(me) ? today.addDays(-1) : today;
}

QWidget* TFrm_Tpl_ParamValue::Control(int i) const
{
    return i >= 0 && size_t(i) < m_controls.size() ? m_controls[size_t(i)] : nullptr;
}

// The label is created along with the input but only the input is returned, as callers have no
// further use for the label. For kind 5 the returned widget is the panel that holds both the date
// and the time.
QWidget* TFrm_Tpl_ParamValue::createParamControl(const TSqlParam& p, int x, int y, int TempId)
{
    QWidget* control = nullptr;
    switch (p.EditType) {
    case 0: {
        auto* e = new QLineEdit(PnlCtrl);
        e->setGeometry(x, y, kEditWidth, kEditHeight);
        e->setStyleSheet(kFocusStyle);
        QLabel* l = makeLabel(PnlCtrl, p.Name);
        l->move(x, y - l->height() - 3);
        control = e;
        break;
    }
    case 1: {
        auto* e = new QLineEdit(PnlCtrl);
        e->setGeometry(x, y, kEditWidth, kEditHeight);
        e->setStyleSheet(kFocusStyle);
        // The pattern also lets through unfinished texts such as "-" or ".", because they occur
        // while typing. BtnOkClick therefore checks again.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?\\d*\\.?\\d*$")), e));
        labelLeft(PnlCtrl, p.Name, x, y);
        control = e;
        break;
    }
    case 2:
    case 3: {
        auto* c = new TExpandComboBox(PnlCtrl);
        c->setGeometry(x, y, kEditWidth, kEditHeight);
        if (p.EditType == 2)
            fillFromQuery(c, p.ComboStr);
        else
            fillFromList(c, p.ComboStr);
        // The first entry is chosen beforehand and the drop-down is made long enough for all
        // entries. An empty list keeps index -1, which ReadValues turns into empty texts.
        if (c->count() > 0) {
            c->setMaxVisibleItems(c->count());
            c->setCurrentIndex(0);
        }
        labelLeft(PnlCtrl, p.Name, x, y);
        control = c;
        break;
    }
    case 4: {
        TCCAdvDatePicker* d = makeDatePicker(PnlCtrl, TempId);
        d->setGeometry(x, y, kEditWidth, kEditHeight);
        labelLeft(PnlCtrl, p.Name, x, y);
        control = d;
        break;
    }
    case 5:
        control = makeDateTimePanel(PnlCtrl, p.Name, x, y, TempId);
        break;
    case 6: {
        QLabel* l = makeLabel(PnlCtrl, p.Name);
        l->setGeometry(x - 48, y + 3, 40, 21);
        auto* e = new TInputEditBDE(PnlCtrl);
        e->DataBaseName = QStringLiteral("His_DB");
        e->setGeometry(x, y, kEditWidth, kEditHeight);
        configureLookup(e, p.ComboStr);
        control = e;
        break;
    }
    // An unknown kind gets no input; BuildControls leaves its slot null and ReadValues leaves the
    // parameter as it was.
    default:
        break;
    }
    return control;
}

// Lays the inputs out from top to bottom, then column by column. Params is kept by address for the
// check in BtnOkClick, so the list has to outlive the dialog.
void TFrm_Tpl_ParamValue::BuildControls(std::vector<TSqlParamList>& Params, int HighIndex, int TempId)
{
    m_params = &Params;
    // An empty list gives -1: the loop does not run, and the max below keeps the size of
    // m_controls from going negative.
    m_high = std::min(HighIndex, int(Params.size()) - 1);
    m_controls.assign(size_t(std::max(0, m_high + 1)), nullptr);
    int x = 100;
    int y = 15;
    int right = 0;
    int lowest = 0;
    auto nextColumnWhen = [&](bool full) {
        if (full) {
            y = 15;
            x += kColumnStep;
        }
    };
    for (int i = 0; i <= m_high; ++i) {
        const TSqlParam& p = Params[size_t(i)].Param;
        // A skipped name takes no place in the layout, since x and y move on only after an input
        // was made.
        if (IsTemplateFieldName(p.Name))
            continue;
        QWidget* control = createParamControl(p, x, y, TempId);
        if (!control)
            continue;
        control->setObjectName(p.Name);
        control->show();
        m_controls[size_t(i)] = control;
        right = std::max(right, control->geometry().right());
        lowest = std::max(lowest, control->geometry().bottom());
        if (p.EditType == 5) {
            // A date-time panel is 57 high plus a gap of 15. The column ends when not even a
            // single input of 21 would fit below it.
            y += 57 + 15;
            nextColumnWhen(PnlCtrl->height() < y + 21);
        } else {
            y += 36;
            // With the panel 300 high, single inputs stand at 15, 51 and so on to 231. The next
            // would be at 267, and 267 + 57 exceeds 300, so the eighth starts a new column.
            nextColumnWhen(PnlCtrl->height() < y + 57);
        }
    }
    // The window grows to the columns the inputs took.
    PnlCtrl->setMinimumSize(std::max(PnlCtrl->minimumWidth(), right + 20), std::max(PnlCtrl->height(), lowest + 10));
    adjustSize();
}

// Works on any list with the same order and kinds as the one the inputs were built from, which
// lets BtnOkClick pass a copy. The upper bound is the smallest of the three sizes, so a shorter
// list is not overrun.
void TFrm_Tpl_ParamValue::ReadValues(std::vector<TSqlParamList>& Params, int HighIndex) const
{
    const int high = std::min({HighIndex, int(Params.size()) - 1, int(m_controls.size()) - 1});
    for (int i = 0; i <= high; ++i) {
        QWidget* c = m_controls[size_t(i)];
        if (!c)
            continue;
        TSqlParam& p = Params[size_t(i)].Param;
        switch (p.EditType) {
        case 0:
        case 1:
            p.DisplayText = p.SqlValue = static_cast<QLineEdit*>(c)->text();
            break;
        case 2:
        case 3: {
            auto* box = static_cast<TExpandComboBox*>(c);
            if (box->currentIndex() < 0) {
                p.DisplayText.clear();
                p.SqlValue.clear();
            } else {
                p.DisplayText = box->currentText();
                p.SqlValue = box->currentValue();
            }
            break;
        }
        case 4: {
            const QDate d = static_cast<TCCAdvDatePicker*>(c)->date();
            p.DisplayText = chineseDate(d);
            p.SqlValue = d.toString(QStringLiteral("yyyyMMdd"));
            break;
        }
        case 5: {
            // The two inputs are found by the object names that makeDateTimePanel gives them;
            // renaming one there would make this a null access.
            const QDate d = c->findChild<TCCAdvDatePicker*>(QStringLiteral("Date"))->date();
            const QString t =
                c->findChild<QTimeEdit*>(QStringLiteral("Time"))->time().toString(QStringLiteral("HH:mm:ss"));
            p.DisplayText = chineseDate(d) + u' ' + t;
            p.SqlValue = d.toString(QStringLiteral("yyyyMMdd")) + t;
            break;
        }
        case 6: {
            const QStringList chosen = static_cast<TInputEditBDE*>(c)->SelectedValues;
            // With nothing chosen the value is "0", not empty. Otherwise the first chosen entry is
            // shown and the second is the value.
            if (chosen.isEmpty()) {
                p.DisplayText.clear();
                p.SqlValue = QStringLiteral("0");
            } else {
                p.DisplayText = chosen.value(0);
                p.SqlValue = chosen.value(1);
            }
            break;
        }
        default:
            break;
        }
        // The value is bound to the statement as it stands: no quotes are added to it.
    }
}

void TFrm_Tpl_ParamValue::BtnOkClick()
{
    // A number parameter's value is bound as a number: a typed text that is none is sent
    // back to the user here rather than refused when the report runs.
    if (m_params) {
        // Reading into a copy keeps the caller's parameters unchanged when the OK is refused here.
        std::vector<TSqlParamList> values = *m_params;
        ReadValues(values, m_high);
        for (int i = 0; i <= m_high && i < int(values.size()); ++i) {
            const TSqlParam& p = values[size_t(i)].Param;
            // Parameters without an input, those not bound as numbers and blank ones pass. The
            // test goes by ValueType, so the code of a list entry is checked as well as a typed
            // text.
            if (!m_controls[size_t(i)] || p.ValueType != 1 || p.SqlValue.trimmed().isEmpty() ||
                IsDecimalText(p.SqlValue.trimmed()))
                continue;
            ShowWarning(QStringLiteral("参数“") + p.Name + QStringLiteral("”必须是数字！"));
            m_controls[size_t(i)]->setFocus();
            return;
        }
    }
    accept();
}

bool ShowParamDialog(const QString& TemplateName, std::vector<TSqlParamList>& Params, int HighIndex, int TempId,
                     QString& AltSql, const std::vector<SqlListRow>& SqlList)
{
    TFrm_Tpl_ParamValue form(QApplication::activeWindow());
    form.setWindowTitle(TemplateName + QStringLiteral("_参数"));
    form.BuildControls(Params, HighIndex, TempId);
    form.EcmbOtherSQLs->clear();
    form.EcmbOtherSQLs->Values.clear();
    if (!SqlList.empty()) {
        // The blank first entry stands for the template's own query, so index 0 means no
        // alternative was chosen.
        form.EcmbOtherSQLs->addItem(QString());
        form.EcmbOtherSQLs->Values << QString();
        for (const SqlListRow& r : SqlList) {
            form.EcmbOtherSQLs->addItem(r.Name);
            form.EcmbOtherSQLs->Values << r.Sql;
        }
        form.EcmbOtherSQLs->setCurrentIndex(0);
    }
    form.EcmbOtherSQLs->setVisible(!SqlList.empty());
    if (RunModal(&form) != QDialog::Accepted)
        return false;
    // First write to the caller's list; a cancel returned before it, leaving Params and AltSql as
    // they were.
    form.ReadValues(Params, HighIndex);
    AltSql =
        !SqlList.empty() && form.EcmbOtherSQLs->currentIndex() > 0 ? form.EcmbOtherSQLs->currentValue() : QString();
    return true;
}

bool ShowParamDialog(ParamDialogRequest& request)
{
    // Without a parameter list there is nothing to ask, and the caller gets the same answer as for
    // a cancel.
    if (!request.Params)
        return false;
    return ShowParamDialog(request.TemplateName, *request.Params, int(request.Params->size()) - 1, request.TempId,
                           request.AltSql, request.SqlList);
}
