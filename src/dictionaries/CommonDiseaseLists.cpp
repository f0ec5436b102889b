/*
 * Maintains a list of common diseases that belongs either to the logged-in doctor or to the
 * department, both kept in one table. MemberKeyDown decides whether a key moves through the grid,
 * appends a row, is typed into the name cell or opens the disease lookup over it. The lookup
 * remembers its row in m_lookupRow, and leaving it writes name and codes there. Where doctors may
 * type names freely, ColExit derives the search codes instead, and CheckRowFormats demands all
 * four texts in either case.
 */
#include "dictionaries/CommonDiseaseLists.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "dictionaries/DictionaryControls.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "widgets/DictGrid.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

// Positions in the list returned by Columns, which must keep this order: cursor moves, the
// read-only switch and the error positions all go by these numbers.
enum DiseaseColumn { ColOwner = 0, ColName = 1, ColCode = 2, ColPinyin = 3, ColWubi = 4 };

}  // namespace

CommonDiseaseWindow::CommonDiseaseWindow(DbSession& db, Owner owner, bool fromIcd, QWidget* parent)
    : DictModeWindow(db, parent), m_owner(owner), m_fromIcd(fromIcd)
{
    // The window takes one of three object names, since fromIcd makes a difference for the
    // doctor's list alone. The lookup's table below follows fromIcd for both owners.
    const bool doctor = owner == Doctor;
    setObjectName(doctor ? (fromIcd ? QStringLiteral("frmYs_YSCYJBWH") : QStringLiteral("frmBQ_YSCYJBWH"))
                         : QStringLiteral("frmBQ_KSCYJBWH"));
    setWindowTitle(doctor ? QStringLiteral("医师常用疾病维护") : QStringLiteral("科室常用疾病维护"));
    ToolButtonAdd = TBtnAdd;
    ToolButtonDelete = TBtnDelete;
    ToolButtonUpdate = TBtnEdit;
    ToolButtonSave = TBtnSave;
    ToolButtonCancel = TBtnCancel;
    ToolButtonExit = TBtnExit;
    DBNav->setObjectName(QStringLiteral("DBNavigator1"));
    // These lists have no Refresh: the window reads its list when it opens.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == TBtnRefresh)
            a->setVisible(false);

    // A child of the viewport, so that it shares the coordinates of the cells it is laid over and
    // is destroyed with the grid.
    IEditJBMC = new TInputEditBDE(DBGridEh1->viewport());
    IEditJBMC->setObjectName(QStringLiteral("IEditJBMC"));
    IEditJBMC->DataBaseName = QStringLiteral("His_DB");
    IEditJBMC->InputFieldIndex = svPYM;
    IEditJBMC->PPFX = pvXHPP;
    TQueryOption o;
    o.TableName = fromIcd ? QStringLiteral("XT_ICD900") : QStringLiteral("vw_ys_cyjbzd");
    o.RecordNumber = 30;
    // IEditJBMCExit takes the chosen values by this order: name 0, diagnosis code 1, pinyin 2,
    // wubi 3. Four strings describe each field, hence 16 strings for a FieldNumber of 4.
    o.FieldList =
        QStringList{QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
                    QStringLiteral("ICD900"), QStringLiteral("诊断码"),   QStringLiteral("80"),  QStringLiteral("是"),
                    QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"),  QStringLiteral("是"),
                    QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"),  QStringLiteral("是")};
    o.FieldNumber = 4;
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    IEditJBMC->setQueryOption(o);
    IEditJBMC->hide();
    // Enter and loss of focus in the lookup are handled in eventFilter, which sees them before the
    // edit does.
    IEditJBMC->installEventFilter(this);
    SetUpGrid();
}

DictTable CommonDiseaseWindow::Table() const
{
    // KSBMMC is absent because it is the owner's name, shown from the view and not a field of the
    // table.
    return {"XT_CYJBBM",
            "ID0000",
            "SQ_XT_CYJBBM_ID0000",
            {"KSBMBH", "SFKSCY", "ICD900", "JBBMMC", "PYSM00", "WBSM00"},
            true};
}

QString CommonDiseaseWindow::SelectSql() const
{
    return QStringLiteral("select * from VW_XT_CYJBBM where SFKSCY = ? and KSBMBH = ? order by ID0000");
}

QVariantList CommonDiseaseWindow::SelectValues() const
{
    // KSBMBH holds an employee number or a department number, so the flag must go with it:
    // employee 12 has N and 12, department 12 has Y and 12.
    if (m_owner == Doctor)
        return {QStringLiteral("N"), Login().CurEmpNo};
    return {QStringLiteral("Y"), Login().CurDeptNo};
}

QList<CachedRowsModel::Column> CommonDiseaseWindow::Columns() const
{
    return {DictColumn("KSBMMC", m_owner == Doctor ? QStringLiteral("医师姓名") : QStringLiteral("科室名称")),
            DictColumn("JBBMMC", QStringLiteral("疾病名称"), DictColumnLook().edited().width(30)),
            DictColumn("ICD900", QStringLiteral("诊断码"), DictColumnLook().width(10)),
            DictColumn("PYSM00", QStringLiteral("拼音首码"), DictColumnLook().width(10)),
            DictColumn("WBSM00", QStringLiteral("五笔首码"), DictColumnLook().width(10))};
}

QStringList CommonDiseaseWindow::OptionalFields() const
{
    // Every column is checked by CheckRowFormats, with the list's own messages.
    return {QStringLiteral("KSBMMC"), QStringLiteral("JBBMMC"), QStringLiteral("ICD900"), QStringLiteral("PYSM00"),
            QStringLiteral("WBSM00")};
}

bool CommonDiseaseWindow::CheckRowFormats(int row)
{
    const struct {
        const char* field;
        int column;
        const char* message;
    } checks[] = {{"JBBMMC", ColName, "疾病名称不能为空，请重新输入！"},
                  {"ICD900", ColCode, "ICD900不能为空，请重新输入！"},
                  {"PYSM00", ColPinyin, "拼音首码不能为空，请重新输入！"},
                  {"WBSM00", ColWubi, "五笔首码不能为空，请重新输入！"}};
    // Stops at the first empty field and puts the cursor on its cell, so the user fills one gap at
    // a time. Pinyin and wubi are required as well, whether they came from the lookup or from
    // ColExit.
    for (const auto& c : checks) {
        if (Model()->text(row, QString::fromLatin1(c.field)).trimmed().isEmpty()) {
            ShowError(QString::fromUtf8(c.message));
            DBGridEh1->GoTo(row, c.column);
            DBGridEh1->setFocus();
            return false;
        }
    }
    return true;
}

void CommonDiseaseWindow::NewRecord(int row)
{
    // Flag and owner must be the same pair SelectValues asks for, or the saved row would not
    // appear when the list is next read. The owner's name is set for display, and the cursor skips
    // it to start at the disease.
    const bool doctor = m_owner == Doctor;
    Model()->setInitial(row, QStringLiteral("SFKSCY"), doctor ? QStringLiteral("N") : QStringLiteral("Y"));
    Model()->setInitial(row, QStringLiteral("KSBMBH"), doctor ? Login().CurEmpNo : Login().CurDeptNo);
    Model()->setInitial(row, QStringLiteral("KSBMMC"), doctor ? Login().CurEmpName : Login().CurDeptName);
    DBGridEh1->GoTo(row, ColName);
}

bool CommonDiseaseWindow::ConfirmDelete(int row)
{
    return ShowYesNo(QStringLiteral("是否删除该") + Model()->text(row, QStringLiteral("KSBMMC")).trimmed() +
                         QStringLiteral("的常用疾病") + Model()->text(row, QStringLiteral("JBBMMC")).trimmed(),
                     windowTitle());
}

bool CommonDiseaseWindow::TypedNamesAllowed() const
{
    // The setting counts for a doctor's list that does not draw on the ICD table; elsewhere names
    // come from the lookup.
    return m_owner == Doctor && !m_fromIcd && WsParams.YS_YSCYZDWHSFYXSGSR;
}

void CommonDiseaseWindow::SetCodeWritable(bool on)
{
    // Applies to the whole column, not to one row. ColExit also reads this state to tell whether
    // the name was typed.
    Model()->setColumnReadOnly(ColCode, !on);
}

bool CommonDiseaseWindow::NameFilledOrTold(int row)
{
    if (!Model()->text(row, QStringLiteral("JBBMMC")).trimmed().isEmpty())
        return true;
    ShowError(QStringLiteral("疾病名称不能为空，请重新输入！"));
    DBGridEh1->GoTo(row, ColName);
    DBGridEh1->setFocus();
    return false;
}

bool CommonDiseaseWindow::MemberKeyDown(QKeyEvent* e)
{
    const int key = e->key();
    const int row = CurrentRow();
    const int column = CurrentColumn();
    // The owner's name is not to be erased, so these keys are swallowed here.
    if (column == ColOwner && (key == Qt::Key_Backspace || key == Qt::Key_Delete) && e->modifiers() == Qt::NoModifier)
        return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (row < 0)
            return true;
        if (column < ColWubi) {
            DBGridEh1->GoTo(row, column + 1);
        } else if (FOperMode != 0) {
            if (!NameFilledOrTold(row))
                return true;
            AppendRow();
        } else if (row + 1 < Model()->rowCount()) {
            DBGridEh1->GoTo(row + 1, ColName);
        }
        DBGridEh1->GoTo(CurrentRow(), ColName);
        DBGridEh1->setFocus();
        return true;
    }
    // Down on the last row adds another while editing, but not before the present row has a name,
    // which keeps empty rows from piling up.
    if (key == Qt::Key_Down && e->modifiers() == Qt::NoModifier && FOperMode != 0 && row == Model()->rowCount() - 1) {
        if (!NameFilledOrTold(row))
            return true;
        AppendRow();
        return true;
    }
    if (FOperMode != 0 && column == ColName && row >= 0 && OpensNameLookup(e)) {
        // Where typed names are allowed, a space still opens the lookup; any other character is
        // passed on to the grid's own editor by returning false.
        if (TypedNamesAllowed() && e->text() != QLatin1String(" ")) {
            // The character goes into the cell as typed; a typed name needs a typed code.
            SetCodeWritable(true);
            return false;
        }
        OpenLookup(e->text());
        return true;
    }
    return false;
}

void CommonDiseaseWindow::EnterNextColumn()
{
    // Enter that closes the name's editor goes on to the code.
    const int row = CurrentRow();
    if (row >= 0 && CurrentColumn() < ColWubi)
        DBGridEh1->GoTo(row, CurrentColumn() + 1);
}

void CommonDiseaseWindow::OpenLookup(const QString& text)
{
    // The row is noted because the current row may be a different one when the lookup is left. Old
    // values are cleared since an empty selection is what tells the other methods that nothing has
    // been chosen.
    m_lookupRow = CurrentRow();
    IEditJBMC->SelectedValues.clear();
    ShowLookupOverCell(IEditJBMC, text);
}

void CommonDiseaseWindow::IEditJBMCExit()
{
    // Once hidden, the edit has nothing left to hand over, so a repeated call ends here and cannot
    // write twice.
    if (!IEditJBMC->isVisible())
        return;
    const QStringList chosen = IEditJBMC->SelectedValues;
    const int row = m_lookupRow;
    m_lookupRow = -1;
    // The row is written if the edit still has text, a full set of four values was chosen and the
    // row still exists. Emptying the edit thus cancels a choice and leaves the cells as they were.
    if (!IEditJBMC->text().trimmed().isEmpty() && chosen.size() >= 4 && row >= 0 && row < Model()->rowCount()) {
        Model()->setValue(row, QStringLiteral("JBBMMC"), chosen.at(0).trimmed());
        Model()->setValue(row, QStringLiteral("ICD900"), chosen.at(1).trimmed());
        Model()->setValue(row, QStringLiteral("PYSM00"), chosen.at(2).trimmed());
        Model()->setValue(row, QStringLiteral("WBSM00"), chosen.at(3).trimmed());
        // The code now belongs to the chosen disease, so it is locked again, which also keeps
        // ColExit from replacing the search codes just written.
        if (TypedNamesAllowed())
            SetCodeWritable(false);
    }
    IEditJBMC->clear();
    IEditJBMC->SelectedValues.clear();
    IEditJBMC->hide();
}

bool CommonDiseaseWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == IEditJBMC) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (IEditJBMC->SelectedValues.isEmpty())
                    return false;  // the edit's own Enter lookup of a typed code
                // Copied first, because moving the focus to the grid sends the edit a focus-out,
                // which runs IEditJBMCExit and resets m_lookupRow to -1.
                const int row = m_lookupRow;
                DBGridEh1->setFocus();
                if (row >= 0)
                    DBGridEh1->GoTo(row, ColCode);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto* f = static_cast<QFocusEvent*>(e);
            // Focus lost to a popup, or while the list of suggestions is open, does not end the
            // entry; the user is still choosing.
            if (f->reason() != Qt::PopupFocusReason && !IEditJBMC->hintWindow()->isVisible())
                IEditJBMCExit();
        }
    }
    return DictModeWindow::eventFilter(watched, e);
}

void CommonDiseaseWindow::ColExit(int row, int column)
{
    if (column != ColName || !TypedNamesAllowed() || FOperMode == 0 || row < 0 || row >= Model()->rowCount())
        return;
    // An untouched row keeps its stored codes, and a read-only code column means the name was not
    // typed.
    if (Model()->state(row) == CachedRowsModel::Unchanged || Model()->columns().at(ColCode).readOnly)
        return;
    const QString name = Model()->text(row, QStringLiteral("JBBMMC")).trimmed();
    if (name.isEmpty())
        return;
    // A database error is shown and goes no further, so the cursor can still leave the cell; codes
    // left empty are then refused by CheckRowFormats.
    try {
        FillSearchCodes(db(), frmDB->SP_GetPYWB, *Model(), row, name);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}
