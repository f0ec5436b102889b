/*
 * Maintains diagnosis aliases in BM_ZDZD00 through overrides and settings on top of
 * DictStateWindow. Table, SelectSql and Columns have to agree on field names, since they describe
 * the same rows for saving, reading and showing. Ownership rests on CJR000: OtherUsersRow decides
 * it, and the row colour, RowChanged and CanDeleteRow follow its answer. NewRecord enters the
 * logged-in employee there, so a fresh row belongs to whoever added it.
 */
#include "dictionaries/TfrmYs_Zdzdwh.h"

#include "db/DbSession.h"
#include "dictionaries/DictionaryControls.h"
#include "login/Session.h"
#include "login/MessageBoxes.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmYs_Zdzdwh::TfrmYs_Zdzdwh(DbSession& db, QWidget* parent) : DictStateWindow(db, parent)
{
    setObjectName(QStringLiteral("frmYs_Zdzdwh"));
    setWindowTitle(QStringLiteral("西医疾病诊断别名设置"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEhZdzd"));
    TInputEditBDE* e = SetUpLookup(QStringLiteral("InpEdtIcd10"), QStringLiteral("JBMC00"), QStringLiteral("ICD100"));
    TQueryOption o;
    o.TableName = QStringLiteral("XT_ICD900");
    // Limits the choices of the lookup only. SelectSql joins xt_icd900 without this condition, so
    // a row still shows the name of an entry that can no longer be picked.
    o.FilterStr = QStringLiteral("SFYX00='1'");
    o.RecordNumber = 30;
    // Four strings belong to each field, starting with its name and caption; a new field needs a
    // whole group.
    o.FieldList =
        QStringList{QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
                    QStringLiteral("ICD900"), QStringLiteral("编码"),     QStringLiteral("80"),  QStringLiteral("是"),
                    QStringLiteral("PYSM00"), QStringLiteral("拼音码"),   QStringLiteral("70"),  QStringLiteral("是"),
                    QStringLiteral("WBSM00"), QStringLiteral("五笔码"),   QStringLiteral("70"),  QStringLiteral("是")};
    o.FieldNumber = 4;
    // The code is called ICD900 in the lookup's table but ICD100 in the diagnosis row; SelectSql
    // joins on the same pair.
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    e->setQueryOption(o);
    SetUpGrid();
    UseGridTools({QStringLiteral("过滤(&F)"), QStringLiteral("打印(&P)"), true, true, true});
    Model()->rowColour = [this](int row) { return OtherUsersRow(row) ? QColor(Qt::blue) : QColor(); };

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Under another kind of layout the label would still exist, so FormShow could write to it, but
    // it would not be placed.
    if (auto* l = qobject_cast<QVBoxLayout*>(layout()))
        l->addWidget(StatusBar1);
}

// ZWXM00, JBMC00 and BMMC00 are left out of the field list because SelectSql takes them from other
// tables; they are there for display.
DictTable TfrmYs_Zdzdwh::Table() const
{
    DictTable t{"BM_ZDZD00",
                "ZDID00",
                "SQ_BM_ZDZD00_ZDID00",
                {"ZDMC00", "CJR000", "PYSM00", "WBSM00", "CJKS00", "YXFW00", "YXBZ00", "ICD100", "BZ0000"}};
    t.numericKey = true;
    return t;
}

// Left joins keep a row whose maker, department or ICD code finds no partner; the name is then
// null. Each joined key has to be unique in its table, or a diagnosis would be listed once per
// match. rtrim takes trailing blanks off ICD100 before the comparison. Rows whose sfbz00 is not
// 'N' are left out, and zdid00 settles the order among equal pysm00.
QString TfrmYs_Zdzdwh::SelectSql() const
{
    return QStringLiteral(
        "select a.ZDID00,a.ZDMC00,a.CJR000,a.CJKS00,a.YXFW00,a.YXBZ00,rtrim(a.ICD100) as ICD100,"
        "rtrim(a.PYSM00) as PYSM00,rtrim(a.WBSM00) as WBSM00,a.BZ0000,b.ZWXM00,c.JBMC00,d.BMMC00 "
        "from bm_zdzd00 a left join bm_ygbm00 b on b.ygbh00=a.cjr000 "
        "left join xt_icd900 c on c.icd900=rtrim(a.icd100) left join bm_bmbm00 d on d.bmbh00=a.cjks00 "
        "where a.sfbz00='N' order by a.pysm00, a.zdid00");
}

QList<CachedRowsModel::Column> TfrmYs_Zdzdwh::Columns() const
{
    CachedRowsModel::Column scope = DictColumn("YXFW00", QStringLiteral("有效范围"), DictColumnLook().edited());
    scope.pickCodes = QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    scope.pickNames = QStringList{QStringLiteral("个人"), QStringLiteral("科室"), QStringLiteral("全院")};
    CachedRowsModel::Column status = DictColumn("YXBZ00", QStringLiteral("状态"), DictColumnLook().edited());
    // Codes and names pair up by position, not by value: position 0 here is code "1", shown as 有效.
    // Both lists have to be changed together.
    status.pickCodes = QStringList{QStringLiteral("1"), QStringLiteral("0")};
    status.pickNames = QStringList{QStringLiteral("有效"), QStringLiteral("无效")};
    return {DictColumn("ZDMC00", QStringLiteral("诊断名称"), DictColumnLook().edited().width(100)),
            DictColumn("PYSM00", QStringLiteral("拼音码"), DictColumnLook().edited().width(10)),
            DictColumn("WBSM00", QStringLiteral("五笔码"), DictColumnLook().edited().width(10)),
            scope,
            DictColumn("JBMC00", QStringLiteral("ICD10码疾病名称")),
            status,
            DictColumn("ZWXM00", QStringLiteral("创建人")),
            DictColumn("BMMC00", QStringLiteral("创建科室")),
            DictColumn("BZ0000", QStringLiteral("备注"), DictColumnLook().edited().width(200))};
}

QList<DictStateWindow::RequiredColumn> TfrmYs_Zdzdwh::RequiredColumns() const
{
    return {{QStringLiteral("YXFW00"), QStringLiteral("有效范围必须填写！")},
            {QStringLiteral("YXBZ00"), QStringLiteral("有效标志必须填写！")}};
}

void TfrmYs_Zdzdwh::FormShow()
{
    DictStateWindow::FormShow();
    StatusBar1->setText(QStringLiteral("字体蓝色的记录表示他人创建，登录者不能修改和删除!   "
                                       "有效范围：'0'个人有效，'1'科室有效，'2'全院有效  状态：'1'有效，'0'无效"));
}

// Anything that names no maker counts as nobody's row and gives false: a row number out of range,
// a blank text, a text that is no number, or 0. With employee 1024 logged in, "1024" and "0" give
// false and "2048" gives true.
bool TfrmYs_Zdzdwh::OtherUsersRow(int row) const
{
    if (row < 0 || row >= Model()->rowCount())
        return false;
    const QString maker = Model()->text(row, QStringLiteral("CJR000")).trimmed();
    if (maker.isEmpty())
        return false;
    bool ok = false;
    const qlonglong m = maker.toLongLong(&ok);
    return ok && m != 0 && m != Login().CurEmpNo;
}

// The names ZWXM00 and BMMC00 are filled in beside their codes because the joins of SelectSql have
// not run for a new row. Scope "2" is 全院 and status "1" is 有效, so both required columns start
// filled.
void TfrmYs_Zdzdwh::NewRecord(int row)
{
    Model()->setInitial(row, QStringLiteral("YXFW00"), QStringLiteral("2"));
    Model()->setInitial(row, QStringLiteral("YXBZ00"), QStringLiteral("1"));
    Model()->setInitial(row, QStringLiteral("CJR000"), Login().CurEmpNo);
    Model()->setInitial(row, QStringLiteral("ZWXM00"), Login().CurEmpName);
    Model()->setInitial(row, QStringLiteral("CJKS00"), Login().CurDeptNo);
    Model()->setInitial(row, QStringLiteral("BMMC00"), Login().CurDeptName);
}

// setEditable takes no row, so the switch has to be set again on each change of row: moving from
// another maker's row to one's own turns typing back on. In mode 0 it is left alone.
void TfrmYs_Zdzdwh::RowChanged(int row)
{
    // While editing, another maker's row cannot be typed into.
    if (FOperMode != 0)
        Model()->setEditable(!OtherUsersRow(row));
}

// Uses the same test as the blue colour, so a row without a maker may be deleted by anyone. The
// warning is shown here, before the refusal is returned.
bool TfrmYs_Zdzdwh::CanDeleteRow(int row)
{
    if (!OtherUsersRow(row))
        return true;
    ShowWarning(QStringLiteral("删除失败，只有创建人才能删除！"));
    return false;
}

// The update is not limited to the rows just saved: it reaches each row of the table whose cjks00
// is 0. A null cjks00 does not equal 0 and stays null.
void TfrmYs_Zdzdwh::WriteAfterRows()
{
    // Rows still without a department take the department of whoever saves.
    db().exec({QStringLiteral("update bm_zdzd00 set cjks00=? where cjks00=0"), {Login().CurDeptNo}});
}
