/*
 * Saves existing order lines as a template, either under a new header or added to a chosen
 * template. The read methods supply the categories, the templates of a category and the lines of a
 * template for display. Save then checks the choice and, in one UnitOfWork, inserts the header if
 * needed and runs SP_YS_SAVEMB with the source and the target id.
 */
#include "templates/OrderTemplateSaveAs.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

// Save sets the inputs by these names, so a renamed parameter has to change in both places.
TStoredProc NewSP_YS_SAVEMB()
{
    using P = TStoredProc;
    return TStoredProc(QStringLiteral("SP_YS_SAVEMB"), "SP_YS_SAVEMB", false,
                       {{"PCFLSH0", P::In, P::Text},
                        {"PCFBZ00", P::In, P::Text},
                        {"PMBID00", P::In, P::Number},
                        {"PCZY000", P::In, P::Number},
                        {"PZXJG00", P::Out, P::Text},
                        {"PZXBZ00", P::Out, P::Number},
                        {"PCOMMIT", P::In, P::Text}});
}

// The procedure object is built once and reused by each Save, which therefore sets all five inputs
// every time.
TemplateSaveAs::TemplateSaveAs(DbSession& db, bool departmentRight, bool hospitalRight, const QString& caption)
    : m_db(db), m_scopes(db, departmentRight, hospitalRight, caption), m_caption(caption), m_proc(NewSP_YS_SAVEMB())
{
}

void TemplateSaveAs::EnsureRoots()
{
    m_scopes.EnsureRoots();
}

DbResult TemplateSaveAs::CategoryRows()
{
    // TreeSql supplies the statement together with its bound values, so it has to run before the
    // read is put together.
    QVariantList values;
    const QString sql = m_scopes.TreeSql(values);
    return m_db.read({sql, values});
}

// A category is visible when it belongs to the current employee (symbys), to the current
// department (symbks) or to neither, both being 0. The insert in Save repeats this condition, so
// the two should change together.
DbResult TemplateSaveAs::TemplatesOf(const QString& categoryCode)
{
    return m_db.read({QStringLiteral("Select * from vw_xt_yzmb00 where mblbid in (select mblbid from xt_yzmblb "
                                     "where mblbbh=? and ((symbys=?) or (symbks=?) or (symbys=0 and symbks=0)))"
                                     " order by mbmc00"),
                      {categoryCode, Login().CurEmpNo, Login().CurDeptNo}});
}

// ZSL000 turns the stored YPZSL0 into the line's unit ZLDW00 by dividing by that unit's factor:
// 500 with a factor of 250 gives 2. The inpatient unit is tested first, then the outpatient unit,
// and any other unit takes K2J000. A factor of 0 gives null instead of a division error. Lines
// without a frequency or usage are kept by the left joins, while a line whose drug is not in the
// view drops out.
DbResult TemplateSaveAs::WesternLines(const QString& templateId)
{
    return m_db.read(
        {QStringLiteral("select m.MXID00, m.ZB0000, m.YPMC00, y.YPGG00, m.JL0000, y.JLDW00, f.YPYFMC, p.PCMC00, "
                        "m.YYSJ00, m.YYSJDW, round(m.YPZSL0/NULLIF(CASE WHEN m.ZLDW00=y.ZYFYDW THEN y.Z2J000 "
                        "WHEN m.ZLDW00=y.MZFYDW THEN y.M2J000 ELSE y.K2J000 END,0),4) ZSL000, m.ZLDW00, m.YYZF00"
                        " from xt_ypmbmx m join vw_zs_yd0000_all y on y.YPNM00=m.YPNM00"
                        " left join bm_pc0000 p on p.PCID00=m.PCID00"
                        " left join bm_ypyf00 f on trim(f.YFID00)=trim(m.YFID00)"
                        " where m.MBID00=? and m.YPLB00='0' order by m.ZBBH00, m.ZNXH00, m.MXID00"),
         {NumberOrNull(templateId)}});
}

// MXID00 breaks ties, so lines with the same xsxh00 keep a steady order.
DbResult TemplateSaveAs::ItemLines(const QString& templateId)
{
    return m_db.read(
        {QStringLiteral("select * from xt_zlmbmx where MBID00=? order by xsxh00, mxid00"), {NumberOrNull(templateId)}});
}

// Reads the same table as WesternLines, told apart by YPLB00 '1' instead of '0'. The alias keeps
// the field name YFID00 for the trimmed value.
DbResult TemplateSaveAs::HerbalLines(const QString& templateId)
{
    return m_db.read({QStringLiteral("select m.MXID00, m.YPNM00, m.YPMC00, m.JL0000, y.JLDW00, m.XMYFMC, m.TS0000, "
                                     "m.YYZF00, trim(m.YFID00) YFID00 from xt_ypmbmx m"
                                     " join vw_zs_yd0000_all y on y.YPNM00=m.YPNM00"
                                     " where m.MBID00=? and m.YPLB00='1' order by m.ZBBH00, m.ZNXH00, m.MXID00"),
                      {NumberOrNull(templateId)}});
}

// Appending ignores the header, and a new template ignores targetId. On false, m_savedId is empty,
// and refused differs from None only when the header check failed.
bool TemplateSaveAs::Save(int kind, const QString& source, const QString& categoryCode, bool append,
                          const QString& targetId, TemplateHeader& header, HeaderField& refused)
{
    refused = HeaderField::None;
    m_savedId.clear();
    if (categoryCode.isEmpty()) {
        ShowWarning(QStringLiteral("没有选中医嘱模板类别，不能保存"));
        return false;
    }
    // An id of "0" counts as no template chosen, just like a blank one.
    if (append && (targetId.trimmed().isEmpty() || targetId.trimmed() == QLatin1String("0"))) {
        ShowWarning(QStringLiteral("未选中模板，不能追加！"));
        return false;
    }
    if (!append) {
        refused = CheckTemplateHeader(header);
        if (refused != HeaderField::None)
            return false;
    }
    try {
        // Declared inside the try so that an exception destroys it before the catch block runs.
        UnitOfWork work(m_db);
        QString target = targetId.trimmed();
        if (!append) {
            target = NewTemplateId(m_db);
            // The category's mblbid comes from the select, so the row count shows whether the code
            // matched. CurEmpNo is bound twice: once as the new row's CZY000 and once in the
            // ownership test.
            const DbResult r =
                m_db.exec({QStringLiteral(
                               "insert into XT_yzmb00 (MBID00, MBLBID, MBMC00, CZY000, PYSM00, WBSM00, YXBZ00, BZ0000) "
                               "select ?, mblbid, ?, ?, ?, ?, ?, ? from xt_yzmblb where mblbbh=? and "
                               "((symbys=?) or (symbks=?) or (symbys=0 and symbks=0))"),
                           {NumberOrNull(target), header.name.trimmed(), Login().CurEmpNo, header.pinyin.trimmed(),
                            header.wubi.trimmed(), header.valid.trimmed(), header.remark.trimmed(), categoryCode,
                            Login().CurEmpNo, Login().CurDeptNo}});
            // One category only: a code that names none (removed meanwhile) or several
            // must not make a template nowhere or twice.
            if (r.numRowsAffected() != 1)
                throw DbError(QStringLiteral("医嘱模板类别不存在，请刷新后再试！"));
        }
        m_proc.setParam(QStringLiteral("PCFLSH0"), source);
        // Western and herbal saves pass "1", every other kind "0".
        m_proc.setParam(QStringLiteral("PCFBZ00"),
                        kind == SaveWestern || kind == SaveHerbal ? QStringLiteral("1") : QStringLiteral("0"));
        m_proc.setParam(QStringLiteral("PMBID00"), NumberOrNull(target));
        m_proc.setParam(QStringLiteral("PCZY000"), Login().CurEmpNo);
        // Goes with work.commit() below, which is meant to end the header insert and the
        // procedure's work together.
        m_proc.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
        m_proc.ExecProc(m_db);
        work.commit();
        // Set only after the commit, so a failed save never leaves an id behind.
        m_savedId = target;
        return true;
    } catch (const DbError& e) {
        // The unit has rolled back already: nothing stays locked while the boxes show.
        if (e.sqlState() == QLatin1String("23505"))
            ShowDetailMessage(m_caption, QStringLiteral("模板序号必须唯一，不能重复！"), e.text(), false);
        else if (e.sqlState() == QLatin1String("23502"))
            ShowDetailMessage(m_caption, QStringLiteral("模板名称、五笔首码、拼音首码、有效标志不能为空！"), e.text(),
                              false);
        else
            ShowDBError(m_caption, e.text() + QStringLiteral("\n") + QStringLiteral(" 可能是模版名称太长"));
        return false;
    }
}
