/*
 * Keeps the rules that attach an extra item to a drug usage or a skin test. DictModeWindow gets
 * the table, the query, the columns, the new-row defaults and the checks from the overrides here.
 * The two item names are not typed: MemberKeyDown calls OpenLookup, which lays one of four hidden
 * lookups over the cell, and eventFilter ends it through LeaveLookup, which writes name and id
 * into the row. m_open and m_lookupRow say which lookup is open and for which row. Changing a kind
 * empties the item chosen under it.
 */
#include "dictionaries/TfrmBQ_Fjxmgzdy.h"

#include "db/DbError.h"
#include "dictionaries/DictionaryControls.h"
#include "login/MessageBoxes.h"
#include "widgets/DictGrid.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputEditBDE.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {

// The value of a field in the chosen row of a lookup (its select order).
QString chosenValue(const TInputEditBDE* edit, const QString& field)
{
    // SelectedValues runs parallel to the query's field names, so the field's position finds its
    // value: sfxmid is the sixth pair of InpEdtSfxm and is read at index 5. An unknown field gives
    // position -1, and value() then returns an empty text.
    return edit->SelectedValues.value(int(edit->QueryOption().fieldNames().indexOf(field))).trimmed();
}

}  // namespace

TfrmBQ_Fjxmgzdy::TfrmBQ_Fjxmgzdy(DbSession& db, QWidget* parent) : DictModeWindow(db, parent)
{
    setObjectName(QStringLiteral("frmBQ_Fjxmgzdy"));
    setWindowTitle(QStringLiteral("附加项目规则定义"));
    InpEdtYpyf = NewLookup("InpEdtYpyf", QStringLiteral("bm_ypyf00"),
                           {QStringLiteral("ypyfmc"), QStringLiteral("药品用法名称"), QStringLiteral("yfid00"),
                            QStringLiteral("编号"), QStringLiteral("pysm00"), QStringLiteral("拼音码"),
                            QStringLiteral("wbsm00"), QStringLiteral("五笔码")});
    InpEdtps = NewLookup("InpEdtps", QStringLiteral("bm_ps0000"),
                         {QStringLiteral("psmc00"), QStringLiteral("皮试名称"), QStringLiteral("psid00"),
                          QStringLiteral("编号"), QStringLiteral("pysm00"), QStringLiteral("拼音码"),
                          QStringLiteral("wbsm00"), QStringLiteral("五笔码")});
    // The number the user sees, bh0000, is not what a rule stores. DCXMID takes sfxmid, which is
    // fetched without a caption.
    InpEdtSfxm = NewLookup("InpEdtSfxm", QStringLiteral("vw_bm_yysfxm"),
                           {QStringLiteral("xmmc00"), QStringLiteral("项目名称"), QStringLiteral("bh0000"),
                            QStringLiteral("项目编号"), QStringLiteral("pysm00"), QStringLiteral("拼音码"),
                            QStringLiteral("wbsm00"), QStringLiteral("五笔码"), QStringLiteral("sfje00"),
                            QStringLiteral("收费金额"), QStringLiteral("sfxmid"), QString()});
    InpEdtZlxm = NewLookup("InpEdtZlxm", QStringLiteral("vw_bm_zlzd00"),
                           {QStringLiteral("zlxmjc"), QStringLiteral("项目简称"), QStringLiteral("zlxmbh"),
                            QStringLiteral("项目编号"), QStringLiteral("pysm00"), QStringLiteral("拼音码"),
                            QStringLiteral("wbsm00"), QStringLiteral("五笔码"), QStringLiteral("zlxmid"), QString()});
    // Runs here because virtual calls made in the base class's constructor would not reach Columns
    // and the other overrides of this class.
    SetUpGrid();
}

// Expects pairs with the name field first and the code field second, since InputFieldMC takes
// fields[0] and InputFieldBM takes fields[2]; pysm00 and wbsm00 are set by name and must be among
// the fields.
TInputEditBDE* TfrmBQ_Fjxmgzdy::NewLookup(const char* name, const QString& table, const QStringList& fields)
{
    auto* e = new TInputEditBDE(DBGridEh1->viewport());
    e->setObjectName(QString::fromLatin1(name));
    e->DataBaseName = QStringLiteral("His_DB");
    e->InputFieldIndex = svBM;
    TQueryOption o;
    o.TableName = table;
    o.RecordNumber = 30;
    // Pairs of field and caption; a field without caption is fetched, not shown.
    for (int i = 0; i + 1 < fields.size(); i += 2)
        o.FieldList << fields[i] << (fields[i + 1].isEmpty() ? fields[i] : fields[i + 1]) << QStringLiteral("80")
                    << (fields[i + 1].isEmpty() ? QStringLiteral("否") : QStringLiteral("是"));
    // A pair has become four entries in FieldList, so sfxmid without a caption gives sfxmid,
    // sfxmid, 80, 否. FieldNumber counts the pairs: 12 strings make 6.
    o.FieldNumber = int(fields.size() / 2);
    o.InputFieldMC = fields[0];
    o.InputFieldBM = fields[2];
    o.InputFieldPYM = QStringLiteral("pysm00");
    o.InputFieldWBM = QStringLiteral("wbsm00");
    e->setQueryOption(o);
    e->hide();
    e->installEventFilter(this);
    return e;
}

DictTable TfrmBQ_Fjxmgzdy::Table() const
{
    // LYXMMC and DCXMMC are left out because they are names joined in by SelectSql; a rule stores
    // the ids.
    return {"MZ_DCXMGZ",
            "ID0000",
            "SQ_MZ_DCXMGZ_ID0000",
            {"LYXMID", "CSLY00", "DCXMID", "XMLB00", "CJFS00", "SL0000", "BZ0000"},
            true};
}

// Two subqueries find the names, both joined back by the rule's ID0000. M reads the extra item
// from BM_YYSFXM when XMLB00 is 0 and from BM_ZLZD00 when it is 1; L reads the source from
// BM_YPYF00 for CSLY00 '0' and from BM_PS0000 for '1'. The source codes are trimmed on both sides,
// as padding could otherwise keep equal codes apart.
QString TfrmBQ_Fjxmgzdy::SelectSql() const
{
    // A rule is listed only while its source and its extra item are both in their
    // dictionaries.
    return QStringLiteral(
        "SELECT D.ID0000,D.LYXMID,D.CSLY00,D.DCXMID,M.DCXMMC,L.LYXMMC,D.BZ0000,D.XMLB00,D.CJFS00,D.SL0000 "
        "FROM MZ_DCXMGZ D,"
        " (SELECT C.ID0000, S.XMMC00 AS DCXMMC FROM MZ_DCXMGZ C, BM_YYSFXM S WHERE C.XMLB00=0 AND C.DCXMID=S.SFXMID"
        "  UNION ALL SELECT X.ID0000, Z.ZLXMJC FROM MZ_DCXMGZ X, BM_ZLZD00 Z WHERE X.XMLB00=1 AND X.DCXMID=Z.ZLXMID) M,"
        " (SELECT O.ID0000, Y.YPYFMC AS LYXMMC FROM MZ_DCXMGZ O, BM_YPYF00 Y WHERE O.CSLY00='0' AND "
        "trim(O.LYXMID)=trim(Y.YFID00)"
        "  UNION ALL SELECT U.ID0000, P.PSMC00 FROM MZ_DCXMGZ U, BM_PS0000 P WHERE U.CSLY00='1' AND "
        "trim(U.LYXMID)=trim(P.PSID00)) L "
        "WHERE D.ID0000=M.ID0000 AND D.ID0000=L.ID0000 ORDER BY D.LYXMID, D.ID0000");
}

// The order must match the Col enum in the header, by which the other methods address cells. The
// two name columns lack edited() because the lookups fill them. XMLB00 offers just "1", while
// stored rules with 0 are still listed by SelectSql.
QList<CachedRowsModel::Column> TfrmBQ_Fjxmgzdy::Columns() const
{
    return {DictColumn("CSLY00", QStringLiteral("起因类别"),
                       DictColumnLook().edited().picks({QStringLiteral("0"), QStringLiteral("1")},
                                                       {QStringLiteral("用药"), QStringLiteral("皮试")})),
            DictColumn("LYXMMC", QStringLiteral("起因项目名称")),
            DictColumn("XMLB00", QStringLiteral("附加项目类别"),
                       DictColumnLook().edited().picks({QStringLiteral("1")}, {QStringLiteral("诊疗项目")})),
            DictColumn("DCXMMC", QStringLiteral("附加项目名称")),
            DictColumn("CJFS00", QStringLiteral("采集方式"),
                       DictColumnLook().edited().picks({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                                        QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
                                                       {QStringLiteral("每组一次"), QStringLiteral("每个一次"),
                                                        QStringLiteral("加药每药品一次"), QStringLiteral("加药一次"),
                                                        QStringLiteral("每方每疗程一次"),
                                                        QStringLiteral("第二组起每组一次")})),
            DictColumn("SL0000", QStringLiteral("倍数"), DictColumnLook().edited()),
            DictColumn("BZ0000", QStringLiteral("备注"), DictColumnLook().edited())};
}

QStringList TfrmBQ_Fjxmgzdy::OptionalFields() const
{
    // The rules' own checks (CheckRowFormats) speak for every column.
    QStringList all;
    for (const CachedRowsModel::Column& c : Columns())
        all << c.field;
    return all;
}

void TfrmBQ_Fjxmgzdy::NewRecord(int row)
{
    // CJFS00 gets no default, so CheckRowFormats makes the user choose it.
    Model()->setInitial(row, QStringLiteral("XMLB00"), QStringLiteral("1"));
    Model()->setInitial(row, QStringLiteral("SL0000"), QStringLiteral("1"));
    Model()->setInitial(row, QStringLiteral("CSLY00"), QStringLiteral("0"));
}

void TfrmBQ_Fjxmgzdy::FieldTyped(int row, const QString& field)
{
    // Another kind makes the chosen item meaningless.
    if (field.compare(QLatin1String("CSLY00"), Qt::CaseInsensitive) == 0) {
        // Ids of the two kinds belong to different tables: a usage id kept after CSLY00 changes
        // from 0 to 1 would be looked up in BM_PS0000 and could name an unrelated skin test.
        Model()->setValue(row, QStringLiteral("LYXMID"), QString());
        Model()->setValue(row, QStringLiteral("LYXMMC"), QString());
    } else if (field.compare(QLatin1String("XMLB00"), Qt::CaseInsensitive) == 0) {
        Model()->setValue(row, QStringLiteral("DCXMID"), QVariant());
        Model()->setValue(row, QStringLiteral("DCXMMC"), QString());
    }
}

// Goes from the last row up, so a deletion shifts just rows already looked at. The blank that
// OpenLookup writes counts as empty, so a rule whose extra item lookup was left without a choice
// is dropped too.
void TfrmBQ_Fjxmgzdy::PrepareSave()
{
    // A rule without an extra item is no rule.
    for (int r = Model()->rowCount() - 1; r >= 0; --r)
        if (Model()->text(r, QStringLiteral("DCXMMC")).trimmed().isEmpty())
            Model()->deleteRow(r);
}

// Stops at the first empty field and puts the cursor there. DCXMMC is not in the list because
// PrepareSave has its own rule for it.
bool TfrmBQ_Fjxmgzdy::CheckRowFormats(int row)
{
    const struct {
        const char* field;
        int column;
        const char* message;
    } checks[] = {{"CSLY00", ColCsly, "起因类别必须填写！"},
                  {"LYXMMC", ColLyxmmc, "起因项目名称必须填写！"},
                  {"XMLB00", ColXmlb, "项目类别必须填写！"},
                  {"CJFS00", ColCjfs, "采集方式必须填写！"},
                  {"SL0000", ColSl, "倍数必须填写！"}};
    for (const auto& c : checks) {
        if (Model()->text(row, QString::fromLatin1(c.field)).trimmed().isEmpty()) {
            ShowWarning(QString::fromUtf8(c.message));
            DBGridEh1->GoTo(row, c.column);
            DBGridEh1->setFocus();
            return false;
        }
    }
    return true;
}

void TfrmBQ_Fjxmgzdy::SaveFailed(const DbError& error)
{
    // Rolled back whole; the window stays in its editing state.
    ShowDetailMessage(windowTitle(), error.text(), {}, false);
}

bool TfrmBQ_Fjxmgzdy::MemberKeyDown(QKeyEvent* e)
{
    if (FOperMode == 0 || !OpensNameLookup(e, false))
        return false;
    const int row = CurrentRow();
    const int column = CurrentColumn();
    if (row < 0 || (column != ColLyxmmc && column != ColDcxmmc))
        return false;
    OpenLookup(row, column);
    return true;
}

void TfrmBQ_Fjxmgzdy::OpenLookup(int row, int column)
{
    // A list still open on another cell of the row gives its value first.
    DBGridEh1->PostEditor();
    TInputEditBDE* edit = nullptr;
    if (column == ColLyxmmc) {
        const QString kind = Model()->text(row, QStringLiteral("CSLY00")).trimmed();
        edit = kind == QLatin1String("0") ? InpEdtYpyf : kind == QLatin1String("1") ? InpEdtps : nullptr;
    } else {
        const QString kind = Model()->text(row, QStringLiteral("XMLB00")).trimmed();
        // An empty XMLB00 is taken as 0 here, whereas an empty CSLY00 opens nothing.
        edit = kind.isEmpty() || kind == QLatin1String("0") ? InpEdtSfxm
               : kind == QLatin1String("1")                 ? InpEdtZlxm
                                                            : nullptr;
    }
    if (!edit)
        return;  // a kind of neither value: nothing to choose from
    // The old name is blanked as soon as the lookup opens. If nothing is chosen, a source name
    // left this way is refused by CheckRowFormats.
    Model()->setValue(row, column == ColLyxmmc ? QStringLiteral("LYXMMC") : QStringLiteral("DCXMMC"),
                      QStringLiteral(" "));
    m_open = edit;
    m_lookupRow = row;
    edit->SelectedValues.clear();
    ShowLookupOverCell(edit, QString());
}

void TfrmBQ_Fjxmgzdy::LeaveLookup(TInputEditBDE* edit, bool toNextColumn)
{
    if (!edit->isVisible())
        return;
    const int row = m_lookupRow;
    // Both members are reset before the lookup is hidden: hiding it takes its focus away, and with
    // m_open empty the filter no longer calls back in here.
    m_lookupRow = -1;
    m_open = nullptr;
    const bool source = edit == InpEdtYpyf || edit == InpEdtps;
    // Without a choice nothing is written. The row is checked again because rows may have gone
    // since the lookup opened.
    if (!edit->SelectedValues.isEmpty() && row >= 0 && row < Model()->rowCount()) {
        if (edit == InpEdtYpyf) {
            Model()->setValue(row, QStringLiteral("LYXMMC"), chosenValue(edit, QStringLiteral("ypyfmc")));
            Model()->setValue(row, QStringLiteral("LYXMID"), chosenValue(edit, QStringLiteral("yfid00")));
        } else if (edit == InpEdtps) {
            Model()->setValue(row, QStringLiteral("LYXMMC"), chosenValue(edit, QStringLiteral("psmc00")));
            Model()->setValue(row, QStringLiteral("LYXMID"), chosenValue(edit, QStringLiteral("psid00")));
        } else if (edit == InpEdtSfxm) {
            Model()->setValue(row, QStringLiteral("DCXMMC"), chosenValue(edit, QStringLiteral("xmmc00")));
            // The id goes in as a number, unlike LYXMID, which is text; toLongLong gives 0 for a
            // text that is no number.
            Model()->setValue(row, QStringLiteral("DCXMID"), chosenValue(edit, QStringLiteral("sfxmid")).toLongLong());
        } else {
            Model()->setValue(row, QStringLiteral("DCXMMC"), chosenValue(edit, QStringLiteral("zlxmjc")));
            Model()->setValue(row, QStringLiteral("DCXMID"), chosenValue(edit, QStringLiteral("zlxmid")).toLongLong());
        }
    }
    edit->clear();
    edit->SelectedValues.clear();
    edit->hide();
    // Return goes on to the next field to fill, column 2 after a source and column 4 after an
    // extra item. Loss of focus leaves the cursor alone.
    if (toNextColumn && row >= 0 && row < Model()->rowCount())
        DBGridEh1->GoTo(row, source ? ColXmlb : ColCjfs);
    DBGridEh1->setFocus();
}

bool TfrmBQ_Fjxmgzdy::eventFilter(QObject* watched, QEvent* e)
{
    auto* edit = qobject_cast<TInputEditBDE*>(watched);
    if (edit && edit == m_open) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !edit->SelectedValues.isEmpty()) {
                LeaveLookup(edit, true);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto* f = static_cast<QFocusEvent*>(e);
            // Focus that goes to the lookup's own list is no departure; closing then would take
            // the lookup away before a row could be picked.
            if (f->reason() != Qt::PopupFocusReason && !edit->hintWindow()->isVisible())
                LeaveLookup(edit, false);
        }
    }
    return DictModeWindow::eventFilter(watched, e);
}
