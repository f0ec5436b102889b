/*
 * Carries one lab request to the laboratory objects as a chain of calls: set the key fields, find
 * or create the record, write its fields, add or remove tests, save. JYDataInterface logs the call
 * and picks one of four step functions by the operation code. Each of them stops at its first
 * failing step and returns that step's message, so whatever went before stays done in the
 * laboratory objects. FindRecord and AddLab take no arguments, so the key set just before them is
 * what they work with, and the order of calls matters. The other functions look up laboratory
 * codes, save, read the report status and parse the sheet size.
 */
#include "requests/LisRequests.h"
#include "db/SqlRoutines.h"

#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/SmallRoutines.h"
#include "outside/LisInterface.h"

namespace {

// An empty text must give an empty list: split would return one empty entry, and the loops over
// tests would then call DelRTest or TryToInPut once with an empty code.
QStringList lisSplit(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(u',');
}

QString lisDate(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The record fields that adding and modifying write after Recipeid and Id, in their order.
void writeLisRecordFields(ILisObjects& lis, const LisRequestArgs& a)
{
    lis.SetField(QStringLiteral("Operator"), QStringLiteral("T"), a.operatorCard);
    // Date and time are both taken from sentAt, so the two fields agree however long the calls
    // take.
    lis.SetField(QStringLiteral("SendDate"), QStringLiteral("D"), lisDate(a.sentAt.date()));
    lis.SetField(QStringLiteral("SendTime"), QStringLiteral("DT"),
                 a.sentAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    lis.SetField(QStringLiteral("DoctorCard"), QStringLiteral("T"), a.doctorCard);
    lis.SetField(QStringLiteral("DoctorName"), QStringLiteral("T"), a.doctorName);
    lis.SetField(QStringLiteral("PatientName"), QStringLiteral("T"), a.patientName);
    // A text that contains 男 is sent as M; every other text, an empty one included, is sent as F.
    lis.SetField(QStringLiteral("Sex"), QStringLiteral("T"),
                 a.patientSex.contains(u'男') ? QStringLiteral("M") : QStringLiteral("F"));
    lis.SetField(QStringLiteral("PatientInfo"), QStringLiteral("T"), a.patientInfo);
    lis.SetField(QStringLiteral("SpecimenId"), QStringLiteral("T"), a.specimenId);
    lis.SetField(QStringLiteral("Diagnosis"), QStringLiteral("T"), a.diagnosis);
    // The arguments hold no age: Age and AgeUnit carry the same constants for each request, and
    // the patient's own value is BirthDate.
    lis.SetField(QStringLiteral("Age"), QStringLiteral("I"), QStringLiteral("-1"));
    lis.SetField(QStringLiteral("BirthDate"), QStringLiteral("D"), lisDate(a.birthDate));
    lis.SetField(QStringLiteral("AgeUnit"), QStringLiteral("I"), QStringLiteral("0"));
    lis.SetField(QStringLiteral("PatientKind"), QStringLiteral("T"), QStringLiteral("O"));
    lis.SetField(QStringLiteral("DeptCode"), QStringLiteral("T"), a.deptCode);
    lis.SetField(QStringLiteral("DeptName"), QStringLiteral("T"), a.deptName);
    lis.SetField(QStringLiteral("CardNo"), QStringLiteral("T"), a.cardNo);
    lis.SetField(QStringLiteral("Priority"), QStringLiteral("T"), a.urgent ? QStringLiteral("S") : QStringLiteral("T"));
}

// Has to run before FindRecord or AddLab, and again when another group is meant, as lisModify does
// when a request moves to a new group.
void setLisKey(ILisObjects& lis, const QString& recipeId, const QString& id)
{
    lis.SetField(QStringLiteral("Recipeid"), QStringLiteral("T"), recipeId);
    lis.SetField(QStringLiteral("Id"), QStringLiteral("T"), id);
}

LisAnswer lisFailed(const QString& message)
{
    return {false, message};
}

// Operation "4". The record is looked up under the old group; one that is not found is a failure
// here, whereas lisAdd would create it.
LisAnswer lisRemoveRecord(ILisObjects& lis, const LisRequestArgs& a)
{
    if (!lis.InitDLL())
        return lisFailed(QStringLiteral("检验系统初始化时(InitDLL)发生错误"));
    setLisKey(lis, a.oldGroup.trimmed(), a.id.trimmed());
    if (!lis.FindRecord())
        return lisFailed(QStringLiteral("检验系统搜索纪录时(FindRecord)发生错误Recipeid=") + a.oldGroup +
                         QStringLiteral(",Id=") + a.id);
    if (!lis.DelRecord())
        return lisFailed(QStringLiteral("检验系统删除纪录时(DelRecord)发生错误"));
    // With saveAtEnd false the deletion stays unsaved in the laboratory objects, and the caller
    // has to finish with LisSave once its last operation is through.
    if (a.saveAtEnd && !lis.Save())
        return lisFailed(QStringLiteral("检验系统删除纪录时(Save)发生错误"));
    return {true, {}};
}

LisAnswer lisRemoveTests(ILisObjects& lis, const LisRequestArgs& a)
{
    if (!lis.InitDLL())
        return lisFailed(QStringLiteral("检验系统初始化时(InitDLL)发生错误"));
    setLisKey(lis, a.oldGroup, a.id);
    if (!lis.FindRecord())
        return lisFailed(QStringLiteral("检验系统检索数据时(FindRecord)发生错误Recipeid=") + a.oldGroup +
                         QStringLiteral(",Id=") + a.id);
    if (!lis.editTest())
        return lisFailed(QStringLiteral("检验系统初始化时(editTest)发生错误"));
    // The tests go one by one. If "A,B,C" fails at B, A is already removed, C is not tried and
    // Save is not reached.
    for (const QString& test : lisSplit(a.removedTests))
        if (!lis.DelRTest(test))
            return lisFailed(QStringLiteral("检验系统删除检验单时(DelRTest)发生错误！"));
    if (a.saveAtEnd && !lis.Save())
        return lisFailed(QStringLiteral("检验系统保存时(Save)发生错误"));
    return {true, {}};
}

LisAnswer lisAdd(ILisObjects& lis, const LisRequestArgs& a)
{
    if (!lis.InitDLL())
        return lisFailed(QStringLiteral("检验系统初始化时(InitDLL)发生错误"));
    const QString group = a.newGroup.trimmed();
    setLisKey(lis, group, a.id.trimmed());
    // Looks for the record before creating one, so sending the same request a second time reuses
    // the record instead of adding another. AddLab runs just when FindRecord fails, and the step
    // fails when both do.
    if (!lis.FindRecord() && !lis.AddLab())
        return lisFailed(QStringLiteral("调用检验系统(AddLab)时发生错误"));
    writeLisRecordFields(lis, a);
    for (const QString& test : lisSplit(a.tests)) {
        if (!lis.TryToInPut(test, a.itemCode))
            return lisFailed(QStringLiteral("检验系统增加明细项目时[TryToInPut(") + test + u',' + a.itemCode +
                             QStringLiteral(")]发生错误"));
        // Setbilled answers with a text, and nothing but this exact wording counts as success. It
        // runs after its test was added, and is skipped altogether without markCharged.
        if (a.markCharged && lis.Setbilled(a.cardNo, group, test) != QStringLiteral("收费成功！"))
            return lisFailed(QStringLiteral("检验系统修改收费标志时[Setbilled(") + a.cardNo + u',' + group + u',' +
                             test + QStringLiteral(")]发生错误"));
    }
    if (a.saveAtEnd && !lis.Save())
        return lisFailed(QStringLiteral("检验系统保存时(Save)发生错误"));
    return {true, {}};
}

LisAnswer lisModify(ILisObjects& lis, const LisRequestArgs& a)
{
    if (!lis.InitDLL())
        return lisFailed(QStringLiteral("检验系统初始化时(InitDLL)发生错误"));
    if (!lis.editTest())
        return lisFailed(QStringLiteral("检验系统初始化时(editTest)发生错误"));
    setLisKey(lis, a.oldGroup, a.id);
    if (!lis.FindRecord())
        return lisFailed(QStringLiteral("检验系统初始化时(FindRecord)发生错误Recipeid=") + a.oldGroup +
                         QStringLiteral(",Id=") + a.id);
    for (const QString& test : lisSplit(a.removedTests))
        if (!lis.DelRTest(test))
            return lisFailed(QStringLiteral("检验系统删除检验单时(DelRTest)发生错误！"));
    // When the group changed, the removed tests were taken off the old group's record above, and
    // the key now moves to the new group. With old group 100 and new group 105, DelRTest works on
    // 100, while the fields and tests below go to 105. The record of 100 is not deleted here.
    if (a.oldGroup != a.newGroup) {
        setLisKey(lis, a.newGroup, a.id);
        if (!lis.FindRecord() && !lis.AddLab())
            return lisFailed(QStringLiteral("调用检验系统(AddLab)时发生错误"));
    }
    setLisKey(lis, a.newGroup, a.id);
    writeLisRecordFields(lis, a);
    for (const QString& test : lisSplit(a.tests))
        if (!lis.TryToInPut(test, a.itemCode))
            return lisFailed(QStringLiteral("检验系统增加明细项目时(TryToInPutTryToInPut(") + test + u',' + a.itemCode +
                             QStringLiteral(")发生错误"));
    if (a.saveAtEnd && !lis.Save())
        return lisFailed(QStringLiteral("检验系统保存时(Save)发生错误"));
    return {true, {}};
}

}  // namespace

// Writes the twenty text arguments in the order of LisRequestArgs; the two dates and the three
// flags are left out. Each value is preceded by the quote that closes the one before it, which is
// why the line ends by closing the last.
QString LisLogLine(const LisRequestArgs& a, const QDateTime& at)
{
    QString line = at.toString(QStringLiteral("MM.dd HH:mm:ss")) + QStringLiteral(" : JYDataInterface('") +
                   a.removedTests + QStringLiteral("','") + a.operation + QStringLiteral("',流水号Id='") + a.id +
                   QStringLiteral("','") + a.requestNumber + QStringLiteral("','") + a.oldGroup +
                   QStringLiteral("',NewRecipeid='") + a.newGroup;
    for (const QString* v :
         {&a.doctorId, &a.patientName, &a.patientSex, &a.deptCode, &a.cardNo, &a.itemCode, &a.tests, &a.patientInfo,
          &a.specimenId, &a.diagnosis, &a.deptName, &a.doctorCard, &a.doctorName, &a.operatorCard})
        line += QStringLiteral("','") + *v;
    return line + QStringLiteral("')");
}

LisAnswer JYDataInterface(ILisObjects& lis, const LisRequestArgs& a)
{
    // Logged before the first laboratory call, so a request that fails midway has left its line.
    WriteLisLog(LisLogLine(a, ServerNow()));
    if (a.operation == u"4")
        return lisRemoveRecord(lis, a);
    if (a.operation == u"3")
        return lisRemoveTests(lis, a);
    if (a.operation == u"2")
        return lisAdd(lis, a);
    if (a.operation == u"1")
        return lisModify(lis, a);
    // An unknown operation code fails with an empty message and touches no laboratory object, so a
    // caller that shows the message needs a text of its own.
    return {false, {}};
}

LisItemCodes GetLisItemCodes(DbSession& db, const QStringList& detailIds, const QString& itemId)
{
    LisItemCodes codes;
    // Sorting by FLAG00 puts the item's own row ahead of its details, and the details follow by
    // ZLXMID, not in the order of detailIds. An item that is also listed among its details comes
    // back twice, once in each role.
    auto q =
        db.exec({QStringLiteral("select ZLXMID,JKBH01,ZLXMJC,0 FLAG00 from BM_ZLZD00 where ZLXMID=?::numeric "
                                "union all "
                                "select ZLXMID,JKBH01,ZLXMJC,1 FLAG00 from BM_ZLZD00 where ZLXMID = ANY(?::numeric[]) "
                                "order by FLAG00, ZLXMID"),
                 {itemId.trimmed(), detailIds}});
    QStringList details;
    while (q.next()) {
        const QString code = q.value(1).toString().trimmed();
        if (q.value(3).toInt() == 0) {
            codes.itemCode = code;
            continue;
        }
        // One detail item without a code fails the whole lookup, and ok stays false. An empty code
        // of the item itself is not refused here.
        if (code.isEmpty()) {
            codes.message =
                u'"' + q.value(2).toString() + QStringLiteral("\"项目没有对应的检验系统编号,传送检验申请单失败");
            return codes;
        }
        details << code;
    }
    // Details with codes 11 and 12 give "11,12". With no details and item code 10 the list is
    // "10", so lisAdd still has one test to add.
    codes.detailCodes = details.isEmpty() ? codes.itemCode : details.join(u',');
    codes.ok = true;
    return codes;
}

LisAnswer LisSave(ILisObjects& lis)
{
    if (!lis.Save())
        return {false, QStringLiteral("检验系统保存时(Save)发生错误")};
    return {true, {}};
}

bool LisGroupHasReport(ILisObjects& lis, const QString& group)
{
    const int status = lis.ReportStatus(QStringLiteral("1"), group, 0);
    return status != 1 && status != 3;
}

void OpenLisResultSearch(ILisObjects& lis, const QString& group, const QDate& today)
{
    // The fixed user of this workstation in the laboratory installation.
    lis.ShowSearch(lisDate(today.addDays(-30)), lisDate(today), QStringLiteral("MZYS"), group, QStringLiteral("CFH"), 1,
                   2052, true, false);
}

// Each of the six parts overwrites its default just when it reads as a number. "100,x,2,,12,8"
// gives length 100, width still 150, top 2, bottom still 5, left 12 and right 8. The sixth part is
// all the rest of the text, so a seventh value makes it unreadable and right stays 10.
LabSheetSize ParseLabSheetSize(const QString& value)
{
    LabSheetSize size;
    double* fields[] = {&size.length, &size.width, &size.top, &size.bottom, &size.left, &size.right};
    QString rest = value;
    for (int i = 0; i < 6; ++i) {
        QString part;
        if (i < 5) {
            const int comma = rest.indexOf(u',');
            part = comma < 0 ? QString() : rest.left(comma);
            if (comma >= 0)
                rest.remove(0, comma + 1);
        } else {
            part = rest;
        }
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (ok)
            *fields[i] = v;
    }
    return size;
}

// A missing parameter row, or one with an empty value, gives the default sheet.
LabSheetSize ReadLabSheetSize(DbSession& db)
{
    auto q = db.exec(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00='YJ_JCDZZGD'"));
    return q.next() ? ParseLabSheetSize(q.value(0).toString()) : LabSheetSize{};
}
