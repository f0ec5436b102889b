/*
 * Gives the DictModeWindow base its table, query and columns, and adds a disease lookup that
 * floats over the first cell. A key there goes through MemberKeyDown to OpenLookup, which
 * remembers the row in m_lookupRow. Enter or a loss of focus, both seen in eventFilter, leads to
 * EditZDMCExit, which writes the chosen code and name to the remembered row.
 */
#include "dictionaries/TfrmYS_JBBMZD.h"

#include "dictionaries/DictionaryControls.h"
#include "login/Session.h"
#include "widgets/DictGrid.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputEditBDE.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {

// Positions in the list that Columns() returns; a column moved there must be moved here too.
enum AliasColumn { AliasDisease = 0, AliasName = 1 };

}  // namespace

TfrmYS_JBBMZD::TfrmYS_JBBMZD(DbSession& db, QWidget* parent) : DictModeWindow(db, parent)
{
    setObjectName(QStringLiteral("frmYS_JBBMZD"));
    setWindowTitle(QStringLiteral("疾病别名设置"));
    EditZDMC = new TInputEditBDE(DBGridEh1->viewport());
    EditZDMC->setObjectName(QStringLiteral("EditZDMC"));
    EditZDMC->DataBaseName = QStringLiteral("His_DB");
    EditZDMC->InputFieldIndex = svBM;
    EditZDMC->PPFX = pvXHPP;
    TQueryOption o;
    o.TableName = QStringLiteral("XT_ICD900");
    o.RecordNumber = 30;
    // Four strings for each of the five fields. The order also matters to EditZDMCExit, which
    // takes the name from value 0 of the choice and the code from value 1.
    o.FieldList =
        QStringList{QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
                    QStringLiteral("ICD900"), QStringLiteral("诊断码"),   QStringLiteral("80"),  QStringLiteral("是"),
                    QStringLiteral("FZM000"), QStringLiteral("辅助码"),   QStringLiteral("70"),  QStringLiteral("是"),
                    QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"),  QStringLiteral("是"),
                    QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"),  QStringLiteral("是")};
    o.FieldNumber = 5;
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    EditZDMC->setQueryOption(o);
    EditZDMC->hide();
    EditZDMC->installEventFilter(this);
    SetUpGrid();
}

DictTable TfrmYS_JBBMZD::Table() const
{
    return {"BM_JBBMZD", "JBBMID", "SQ_BM_JBBMZD_JBBMID", {"ICD900", "JBBMMC", "PYSM00", "WBSM00", "ZYYS00"}};
}

QString TfrmYS_JBBMZD::SelectSql() const
{
    // The placeholder takes the single value of SelectValues.
    return QStringLiteral(
               "select a.JBBMID,a.ICD900,a.JBBMMC,a.PYSM00,a.WBSM00,b.JBMC00 as JBMC,a.ZYYS00 "
               "from BM_JBBMZD a, xt_icd900 b where rtrim(a.icd900)=b.icd900 and a.SFBZ00='N' and a.ZYYS00=? "
               "order by ") +
           NumericKeyOrder("JBBMID");
}

QVariantList TfrmYS_JBBMZD::SelectValues() const
{
    return {Login().CurEmpNo};
}

QList<CachedRowsModel::Column> TfrmYS_JBBMZD::Columns() const
{
    return {DictColumn("JBMC", QStringLiteral("疾病名称")),
            DictColumn("JBBMMC", QStringLiteral("疾病别名"), DictColumnLook().edited().width(30)),
            DictColumn("PYSM00", QStringLiteral("拼音首码"), DictColumnLook().edited().width(10)),
            DictColumn("WBSM00", QStringLiteral("五笔首码"), DictColumnLook().edited().width(10))};
}

void TfrmYS_JBBMZD::NewRecord(int row)
{
    // SelectSql filters on ZYYS00, so a row stored without the doctor's number would not be listed
    // again.
    Model()->setInitial(row, QStringLiteral("ZYYS00"), Login().CurEmpNo);
}

bool TfrmYS_JBBMZD::MemberKeyDown(QKeyEvent* e)
{
    if (FOperMode == 0 || CurrentColumn() != AliasDisease || CurrentRow() < 0 || !OpensNameLookup(e))
        return false;
    OpenLookup(e->text());
    return true;
}

void TfrmYS_JBBMZD::OpenLookup(const QString& text)
{
    m_lookupRow = CurrentRow();
    // Otherwise leaving the editor without a choice could write the values of an earlier one to
    // this row.
    EditZDMC->SelectedValues.clear();
    ShowLookupOverCell(EditZDMC, text);
}

void TfrmYS_JBBMZD::EditZDMCExit()
{
    // A focus loss that arrives once the editor is hidden ends here and moves nothing a second
    // time.
    if (!EditZDMC->isVisible())
        return;
    const QStringList chosen = EditZDMC->SelectedValues;
    const int row = m_lookupRow;
    m_lookupRow = -1;
    // Values 0 and 1 are both read, hence the size of at least two. An emptied text counts as no
    // choice, and the row must still exist.
    if (FOperMode != 0 && !EditZDMC->text().trimmed().isEmpty() && chosen.size() >= 2 && row >= 0 &&
        row < Model()->rowCount()) {
        Model()->setValue(row, QStringLiteral("ICD900"), chosen.at(1).trimmed());
        Model()->setValue(row, QStringLiteral("JBMC"), chosen.at(0).trimmed());
    }
    EditZDMC->clear();
    EditZDMC->SelectedValues.clear();
    EditZDMC->hide();
    if (row >= 0 && row < Model()->rowCount())
        DBGridEh1->GoTo(row, AliasName);
    DBGridEh1->setFocus();
}

bool TfrmYS_JBBMZD::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == EditZDMC) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !EditZDMC->SelectedValues.isEmpty()) {
                // Moving the focus is enough: the focus loss it causes runs EditZDMCExit.
                DBGridEh1->setFocus();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto* f = static_cast<QFocusEvent*>(e);
            // While the hint window is open or a popup has taken the focus, the user is still
            // choosing and the editor has to stay.
            if (f->reason() != Qt::PopupFocusReason && !EditZDMC->hintWindow()->isVisible())
                EditZDMCExit();
        }
    }
    return DictModeWindow::eventFilter(watched, e);
}
