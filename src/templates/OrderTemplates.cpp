/*
 * Holds the rules for stored template headers and the checks made around saving them. For a new
 * template the caller takes an id from NewTemplateId, puts it into the header, has
 * CheckTemplateHeader accept it and passes it to WriteTemplateHeader. That writer opens no unit of
 * work, so the caller decides what is committed with it, whereas DeleteTemplates and
 * RefreshTemplateItemNames commit their own.
 */
#include "templates/OrderTemplates.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "widgets/InputControls.h"

QStringList ValidFlagNames()
{
    return {QStringLiteral("有效"), QStringLiteral("无效")};
}

// Matches ValidFlagNames by position, so both lists must be changed together.
QStringList ValidFlagCodes()
{
    return {QStringLiteral("1"), QStringLiteral("0")};
}

// Anything but "1" reads as invalid, a blank code included, although CheckTemplateHeader turns a
// blank into "1" before saving.
QString ValidFlagName(const QString& code)
{
    return code.trimmed() == QStringLiteral("1") ? QStringLiteral("有效") : QStringLiteral("无效");
}

// Stops at the first empty field, warns and returns that field, so later ones are not reported
// yet. The header is changed only when all three texts are present.
HeaderField CheckTemplateHeader(TemplateHeader& header)
{
    if (header.name.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("模板名称必须填写！"));
        return HeaderField::Name;
    }
    if (header.pinyin.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("拼音首码必须填写！"));
        return HeaderField::Pinyin;
    }
    if (header.wubi.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("五笔首码必须填写！"));
        return HeaderField::Wubi;
    }
    if (header.valid.trimmed().isEmpty())
        header.valid = QStringLiteral("1");
    return HeaderField::None;
}

void TemplateNameCodes(DbSession& db, const QString& name, QString& pinyin, QString& wubi)
{
    if (name.isEmpty()) {
        pinyin.clear();
        wubi.clear();
        return;
    }
    // The wubi code is column 0 and the pinyin code column 1, the reverse of the parameter order.
    // Every path sets both outputs, so codes of an earlier name cannot remain.
    DbResult q = db.exec({QStringLiteral("Select sf_yj_GetWbsm(?) wbsm00,sf_yj_Getpysm(?) pysm00"), {name, name}});
    if (!q.next()) {
        pinyin.clear();
        wubi.clear();
        return;
    }
    wubi = q.text(0);
    pinyin = q.text(1);
}

QString NewTemplateId(DbSession& db)
{
    return db.scalar(QStringLiteral("select nextval('SQ_XT_YZMB00_MBID00')")).toString();
}

void WriteTemplateHeader(DbSession& db, OrderScope scope, bool adding, const TemplateHeader& header,
                         const QString& categoryCode)
{
    const QVariant id = header.id.trimmed();
    const QString name = header.name.trimmed();
    const QString pinyin = header.pinyin.trimmed();
    const QString wubi = header.wubi.trimmed();
    const QString valid = header.valid.trimmed();
    const QString remark = header.remark.trimmed();
    // An update leaves the category and creator as they are; scope and categoryCode are not used.
    if (!adding) {
        DbResult r = db.exec({QStringLiteral("update xt_yzmb00 set MBMC00 =?,PYSM00 =?,WBSM00 =?,YXBZ00 =?,BZ0000 =? "
                                             "Where  MBID00 = ?"),
                              {name, pinyin, wubi, valid, remark, id}});
        if (r.numRowsAffected() < 1)
            throw DbError(QStringLiteral("该医嘱模板已被删除，请刷新后再试！"));
        return;
    }
    QString sql;
    // The order follows the placeholders: id, six header values, then the category code in the
    // where clause. Personal and department scope append their owner as a ninth value; the
    // hospital-wide statement has no placeholder for one.
    QVariantList values{id, name, Login().CurEmpNo, pinyin, wubi, valid, remark, categoryCode};
    switch (scope) {
    case OrderScope::Personal:
        sql = QStringLiteral("insert into XT_yzmb00 (MBID00, MBLBID, MBMC00, CZY000, PYSM00, WBSM00, YXBZ00,BZ0000,"
                             "cjrq00,cjsj00) select ?,mblbid,?,?,?,?,?,?,to_char(localtimestamp,'YYYYMMDD'),"
                             "to_char(localtimestamp,'HH24:MI:SS') from xt_yzmblb where mblbbh=? and mbgs00='0' "
                             "and symbys=?");
        values << Login().CurEmpNo;
        break;
    case OrderScope::Department:
        sql = QStringLiteral("insert into XT_yzmb00 (MBID00, MBLBID, MBMC00, CZY000, PYSM00, WBSM00, YXBZ00,BZ0000) "
                             "select ?,mblbid,?,?,?,?,?,? from xt_yzmblb where mblbbh=? and mbgs00='1' and symbks=?");
        values << Login().CurDeptNo;
        break;
    case OrderScope::Hospital:
        sql = QStringLiteral("insert into XT_yzmb00 (MBID00, MBLBID, MBMC00, CZY000, PYSM00, WBSM00, YXBZ00,BZ0000) "
                             "select ?,mblbid,?,?,?,?,?,? from xt_yzmblb where mblbbh=? and mbgs00='2' "
                             "and symbys=0 and symbks=0");
        break;
    }
    DbResult r = db.exec({sql, values});
    // The category may have been deleted on another workstation: no row would be written
    // and the lines would have no header.
    if (r.numRowsAffected() < 1)
        throw DbError(QStringLiteral("该医嘱模板类别已不存在，请刷新后再试！"));
}

void DeleteTemplates(DbSession& db, const QStringList& ids)
{
    UnitOfWork uow(db);
    // The explicit QVariant makes the list one array value for the single placeholder, not one
    // value per id.
    db.exec({QStringLiteral("Delete from XT_yzmb00 Where mbid00 = ANY(CAST(? AS numeric[]))"), {QVariant(ids)}});
    uow.commit();
}

// Counts the unblocked stock rows of these drugs in each pharmacy and returns the highest count,
// or 0 when no pharmacy has any.
int BestPharmacyCoverage(DbSession& db, const QStringList& drugIds)
{
    if (drugIds.isEmpty())
        return 0;
    DbResult q = db.exec({QStringLiteral("select * from (\n"
                                         "select YFBMBH,count(*) cou from YF_YPKCXX a where ZTBZ00='0' and YPNM00 = "
                                         "ANY(CAST(? AS numeric[])) and exists(select 1 from bm_bmbm00 where "
                                         "bmbh00=a.yfbmbh and bmxz00='2') group by yfbmbh \n"
                                         ") t order by cou desc LIMIT 1"),
                          {QVariant(drugIds)}});
    return q.next() ? q.value(1).toInt() : 0;
}

// Western and herbal drugs are checked separately, so each group may come from a different
// pharmacy. An empty group is skipped.
bool CheckSinglePharmacy(DbSession& db, const QStringList& westernDrugs, const QStringList& herbalDrugs)
{
    for (const QStringList* drugs : {&westernDrugs, &herbalDrugs}) {
        QStringList distinct;
        for (const QString& d : *drugs) {
            const QString id = d.trimmed();
            // A repeated drug would raise the required number without adding stock rows, so each
            // id counts once.
            if (!id.isEmpty() && !distinct.contains(id))
                distinct << id;
        }
        if (distinct.isEmpty())
            continue;
        // With three distinct drugs and a best count of 2, no single pharmacy covers the group and
        // the save is refused.
        if (BestPharmacyCoverage(db, distinct) < distinct.size()) {
            ShowWarning(QStringLiteral("对不起,西成药模板中的药品涉及多个药房,不能保存！"));
            return false;
        }
    }
    return true;
}

// Items and Values are filled in step, so an item's index finds its code. Pharmacies of the login
// department's hospital sort first and one of them is preselected; without any pharmacy, index 0
// is the entry for all, with code "0".
void FillPharmacyCombos(DbSession& db, TExpandComboBox* box)
{
    box->clear();
    box->Values.clear();
    DbResult q =
        db.exec({QStringLiteral("select BMBH00,BMMC00,case when trim(YYID00)=? then 0 else 1 end from BM_BMBM00 "
                                "where BMXZ00='2' and FLAG00='1' and CZBZ00<>'2' order by case when "
                                "trim(YYID00)=? then 0 else 1 end,PXXH00 "),
                 {Login().DeptHospitalID.trimmed(), Login().DeptHospitalID.trimmed()}});
    while (q.next()) {
        box->addItem(q.text(1));
        box->Values << q.text(0).trimmed();
    }
    box->addItem(QStringLiteral("全部"));
    box->Values << QStringLiteral("0");
    box->setCurrentIndex(0);
}

void RefreshTemplateItemNames(DbSession& db)
{
    UnitOfWork uow(db);
    // The exists test limits the update to items found in the dictionary; without it, the subquery
    // would set the name of every other item to null.
    db.exec(QStringLiteral("Update XT_ZLMBMX a set ZLXMJC=(select b.ZLXMJC from bm_zlzd00 b where a.zlxmid=b.zlxmid) "
                           "where exists (select 1 from bm_zlzd00 c where a.zlxmid=c.zlxmid) and a.ZLXMID<>0"));
    uow.commit();
}
