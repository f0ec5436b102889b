/*
 * Prepares calls of outside libraries from the workstation parameters, the login and the database.
 * ShowExamResult turns the kind into a category, gathers the vendor settings and the department's
 * code, looks up at most one request row and returns the answer of ShowExamResultLibrary. A kind
 * without a category ends before the database is touched.
 */
#include "common/OutsideCalls.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "outside/OutsideLibraries.h"

#include <QStringList>
#include <QVariantList>

bool ChronicRegister(const QString& text)
{
    if (WsParams.YS_MXBDJ == ChronicRegistration::None)
        return true;
    return ChronicRegisterLibrary(text);
}

bool ShowExamResult(DbSession& db, const QString& ZYGHID, const QString& MZZYBZ, const QString& YZCFID,
                    const QString& YJDJH0, const QString& kind, const QString& BRID00)
{
    const QString category = ExamResultCategory(kind);
    if (category.isEmpty())
        return false;

    ExamResultCall call;
    call.kind = kind;
    call.lisVendor = WsParams.XT_LISCJDM;
    call.pacsVendor = WsParams.XT_PACSCJDM;
    call.lisReportAddress = WsParams.YS_LISBGWZ;
    call.pacsReportAddress = WsParams.YS_PACSTWBGWZ;
    call.pacsImageAddress = WsParams.YS_PACSTXLLWZ;
    call.deptNo = QString::number(Login().CurDeptNo);
    call.empNo = QString::number(Login().CurEmpNo);
    call.cardNo = Login().CurCardNo;

    const QVariant code =
        db.scalar({QStringLiteral("select JKBH01 from BM_BMBM00 where BMBH00=?"), {Login().CurDeptNo}});
    // A null code is passed on as an empty text, so the viewer call goes ahead without it.
    call.deptInterfaceCode = code.isNull() ? QString() : code.toString().trimmed();

    const QString visit = ZYGHID.trimmed(), order = YZCFID.trimmed(), request = YJDJH0.trimmed(),
                  patient = BRID00.trimmed();
    // With all four ids blank the lookup is skipped: the category alone would narrow it, and the
    // limit of one row would pick some unrelated patient's request.
    if (!visit.isEmpty() || !order.isEmpty() || !request.isEmpty() || !patient.isEmpty()) {
        QString sql = QStringLiteral("select YJDJH0,BRID00,MZZYBZ,ZYHGHH,ZYGHID,KDKSBH,KDKS01,YJKSBH,ZXKS01,LBBH00,"
                                     "KDYS00,JKBH01,KDRQ00,XMZT00,YZCFID,SL0000,JCLBMC,JCLBWZ,ZLXMID "
                                     "from VW_YS_JCJYD0 where LBBH00=?");
        // Values are bound by position, so each condition appends its text and its values
        // together. With only order A and patient 7 given, the list is category, A, 7, MZZYBZ.
        QVariantList values{category};
        if (!visit.isEmpty()) {
            sql += QStringLiteral(" and ZYGHID=?::numeric and MZZYBZ=?");
            values << visit << MZZYBZ;
        }
        if (!order.isEmpty()) {
            sql += QStringLiteral(" and YZCFID=?");
            values << order;
        }
        if (!request.isEmpty()) {
            sql += QStringLiteral(" and YJDJH0=?");  // the request number as the request pages keep it
            values << request;
        }
        // This condition has to stay the last one because it carries the order by; an "and" added
        // after it would break the statement. Without a patient no order is set, and which of
        // several matching rows comes first is up to the database.
        if (!patient.isEmpty()) {
            sql += QStringLiteral(" and BRID00=?::numeric and MZZYBZ=? order by ZYGHID desc");
            values << patient << MZZYBZ;
        }
        sql += QStringLiteral(" limit 1");
        auto q = db.exec({sql, values});
        if (q.next()) {
            ExamResultRow& r = call.row;
            r.YJDJH0 = q.text(QStringLiteral("YJDJH0")).trimmed();
            r.BRID00 = q.text(QStringLiteral("BRID00")).trimmed();
            r.MZZYBZ = q.text(QStringLiteral("MZZYBZ")).trimmed();
            r.ZYHGHH = q.text(QStringLiteral("ZYHGHH")).trimmed();
            r.ZYGHID = q.text(QStringLiteral("ZYGHID")).trimmed();
            r.YJKSBH = q.text(QStringLiteral("YJKSBH")).trimmed();
            r.ZXKS01 = q.text(QStringLiteral("ZXKS01")).trimmed();
            r.JKBH01 = q.text(QStringLiteral("JKBH01")).trimmed();
            r.JCLBMC = q.text(QStringLiteral("JCLBMC")).trimmed();
            r.JCLBWZ = q.text(QStringLiteral("JCLBWZ")).trimmed();
        }
    }
    return ShowExamResultLibrary(call);
}
