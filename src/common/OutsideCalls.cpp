#include "common/OutsideCalls.h"
#include "common/WsParams.h"
#include "core/DbSession.h"
#include "core/Session.h"
#include "outside/OutsideLibraries.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace {

// A column as the viewers get it: trimmed text, whole numbers without a fraction, NULL empty.
QString columnText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return v.toString().trimmed();
}

}  // namespace

bool ChronicRegister(const QString& text)
{
    if (WsParams.YS_MXBDJ == QLatin1String("0"))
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
    call.deptNo = QString::number(CurDeptNo);
    call.empNo = QString::number(CurEmpNo);
    call.cardNo = CurCardNo;

    const QVariant code = db.scalar(QStringLiteral("select JKBH01 from BM_BMBM00 where BMBH00=?"), {CurDeptNo});
    call.deptInterfaceCode = code.isNull() ? QString() : code.toString().trimmed();

    const QString visit = ZYGHID.trimmed(), order = YZCFID.trimmed(), request = YJDJH0.trimmed(),
                  patient = BRID00.trimmed();
    if (!visit.isEmpty() || !order.isEmpty() || !request.isEmpty() || !patient.isEmpty()) {
        QString sql = QStringLiteral("select YJDJH0,BRID00,MZZYBZ,ZYHGHH,ZYGHID,KDKSBH,KDKS01,YJKSBH,ZXKS01,LBBH00,"
                                     "KDYS00,JKBH01,KDRQ00,XMZT00,YZCFID,SL0000,JCLBMC,JCLBWZ,ZLXMID "
                                     "from VW_YS_JCJYD0 where LBBH00=?");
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
            sql += QStringLiteral(" and YJDJH0=?::numeric");
            values << request;
        }
        if (!patient.isEmpty()) {
            sql += QStringLiteral(" and BRID00=?::numeric and MZZYBZ=? order by ZYGHID desc");
            values << patient << MZZYBZ;
        }
        sql += QStringLiteral(" limit 1");
        auto q = db.exec(sql, values);
        if (q.next()) {
            ExamResultRow& r = call.row;
            r.YJDJH0 = columnText(q.value("YJDJH0"));
            r.BRID00 = columnText(q.value("BRID00"));
            r.MZZYBZ = columnText(q.value("MZZYBZ"));
            r.ZYHGHH = columnText(q.value("ZYHGHH"));
            r.ZYGHID = columnText(q.value("ZYGHID"));
            r.YJKSBH = columnText(q.value("YJKSBH"));
            r.ZXKS01 = columnText(q.value("ZXKS01"));
            r.JKBH01 = columnText(q.value("JKBH01"));
            r.JCLBMC = columnText(q.value("JCLBMC"));
            r.JCLBWZ = columnText(q.value("JCLBWZ"));
        }
    }
    return ShowExamResultLibrary(call);
}
