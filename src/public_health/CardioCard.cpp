/*
 * Reads and stores one table row per card through statements with bound values, and supplies the
 * column lists those statements are built from. The two read functions query a view, while a save
 * goes to the table itself. Saving runs in two layers: an outer function translates one kind of
 * database error, and an inner one does the delete, insert and update inside a single unit of
 * work. An id that is blank or "0" means "no card yet" throughout, and one helper decides that for
 * reading and saving alike.
 */
#include "public_health/CardioCard.h"

#include "db/DbSession.h"
#include "db/UnitOfWork.h"

namespace {

// Blanks around the id are ignored, so "", "  " and " 0 " all count as no card, while "00" would
// count as an id.
bool cardioNoCard(const QString& id)
{
    return id.trimmed().isEmpty() || id.trimmed() == QLatin1String("0");
}

}  // namespace

DbResult ReadCardioRow(DbSession& db, const QString& visitId, const QString& cardId)
{
    QString sql = QStringLiteral("select * from VW_YS_XXGBRDJ  where  GHID00=?::numeric");
    QVariantList values{visitId.trimmed()};
    // Without a card id the visit alone selects the row. With one, both conditions must hold, so a
    // card belonging to another visit gives no row.
    if (!cardioNoCard(cardId)) {
        sql += QStringLiteral("\n and DJID00=?::numeric");
        values << cardId.trimmed();
    }
    return db.exec({sql, values});
}

DbResult ReadCardioVisits(DbSession& db, const QString& first, const QString& last, const QString& registered,
                          const QString& visitNo)
{
    QString sql = QStringLiteral("select * from VW_YS_XXGBRDJ a where 1=1  and GHRQ00 between ? and ?");
    QVariantList values{first, last};
    // A text other than these two adds no condition, which is how all visits are listed. The
    // coalesce makes a null DJID00 count as 0, so a visit without a card is found whichever of the
    // two the view gives.
    if (registered == QStringLiteral("已登记"))
        sql += QStringLiteral(" and coalesce(DJID00,0)>0 ");
    else if (registered == QStringLiteral("未登记"))
        sql += QStringLiteral(" and coalesce(DJID00,0)=0 ");
    if (!visitNo.trimmed().isEmpty()) {
        // The condition and its value are appended together after the two days, since values are
        // matched to the question marks by position.
        sql += QStringLiteral(" and trim(MZH000)=?");
        values << visitNo.trimmed();
    }
    return db.exec({sql, values});
}

// The names are joined into the SQL text unbound, so they must stay fixed column names. A name
// added here is also looked up in the caller's values, unless the store routine sets it itself as
// it does DJID00 and MZZYBZ.
const QStringList& CardioInsertColumns()
{
    static const QStringList columns{
        QStringLiteral("DJID00"), QStringLiteral("KPH000"), QStringLiteral("JBBM00"), QStringLiteral("MZZYBZ"),
        QStringLiteral("ZYGHID"), QStringLiteral("ZYH000"), QStringLiteral("MZH000"), QStringLiteral("HZXM00"),
        QStringLiteral("BRXB00"), QStringLiteral("BRCSRQ"), QStringLiteral("SFZH00"), QStringLiteral("BRHYZK"),
        QStringLiteral("BRLXDH"), QStringLiteral("DZSF00"), QStringLiteral("DZDJS0"), QStringLiteral("DZXQ00"),
        QStringLiteral("DZXZJD"), QStringLiteral("BRZY00"), QStringLiteral("BRWHCD"), QStringLiteral("BRID00")};
    return columns;
}

// These columns are filled by the second statement of a save. DJID00 is left out because that
// statement uses it to find the row.
const QStringList& CardioUpdateColumns()
{
    static const QStringList columns{
        QStringLiteral("JXXJGS"), QStringLiteral("XXCS00"), QStringLiteral("ZWMXCX"), QStringLiteral("NCX000"),
        QStringLiteral("NXSXC0"), QStringLiteral("SS0000"), QStringLiteral("LCZZ00"), QStringLiteral("XDT000"),
        QStringLiteral("XQM000"), QStringLiteral("XGZY00"), QStringLiteral("NDT000"), QStringLiteral("NJY000"),
        QStringLiteral("CT0000"), QStringLiteral("CGZ000"), QStringLiteral("MXQXZB"), QStringLiteral("GXY000"),
        QStringLiteral("TNB000"), QStringLiteral("GZXZ00"), QStringLiteral("SY0000"), QStringLiteral("SJ0000"),
        QStringLiteral("FBRQ00"), QStringLiteral("QZRQ00"), QStringLiteral("SFSCFB"), QStringLiteral("TKDW00"),
        QStringLiteral("TKYS00"), QStringLiteral("TKRQ00"), QStringLiteral("BSZY00")};
    return columns;
}

namespace {

// Deletes a stored card, inserts its first group of columns and then updates the same row with the
// rest. Because the old row is gone, a column in neither list does not keep its former value.
QString cardioStore(DbSession& db, const QString& loadedId, const QMap<QString, QString>& values)
{
    // Must be opened before the delete: leaving by an exception skips the commit, and the old card
    // is then still there.
    UnitOfWork work(db);
    QString id;
    if (!cardioNoCard(loadedId)) {
        id = loadedId.trimmed();
        db.exec({QStringLiteral("delete from YS_XXGBDJ where DJID00=?::numeric"), {id}});
    } else {
        // A sequence number is not given back on rollback, so a failed save leaves a gap in the
        // ids.
        id = db.scalar(QStringLiteral("select nextval('SQ_YS_XXGBDJ_DJID00')")).toString();
    }
    QVariantList insert;
    QStringList marks;
    for (const QString& c : CardioInsertColumns()) {
        if (c == QLatin1String("DJID00"))
            insert << id;
        else if (c == QLatin1String("MZZYBZ"))
            insert << QStringLiteral("0");
        else
            insert << values.value(c);
        // These three go in as numbers, the others as plain bound texts. Marks and values grow in
        // the same pass, which keeps the two lists equal in length and order.
        const bool number =
            c == QLatin1String("DJID00") || c == QLatin1String("ZYGHID") || c == QLatin1String("BRID00");
        marks << (number ? QStringLiteral("?::numeric") : QStringLiteral("?"));
    }
    db.exec({QStringLiteral("insert into YS_XXGBDJ (") + CardioInsertColumns().join(u',') +
                 QStringLiteral(") values (") + marks.join(u',') + u')',
             insert});
    QStringList sets;
    QVariantList update;
    for (const QString& c : CardioUpdateColumns()) {
        sets << c + QStringLiteral("=?");
        update << values.value(c);
    }
    // The id comes last because its question mark stands in the where clause, behind all the
    // assignments.
    update << id;
    db.exec({QStringLiteral("update YS_XXGBDJ set ") + sets.join(u',') + QStringLiteral(" where DJID00=?::numeric"),
             update});
    work.commit();
    return id;
}

}  // namespace

QString SaveCardioCard(DbSession& db, const QString& loadedId, const QMap<QString, QString>& values)
{
    // The unit of work lives inside the called function, so it has already ended when a handler
    // below runs.
    try {
        return cardioStore(db, loadedId, values);
    } catch (const DbError& e) {
        // A visit has one card: another workstation (or the encounter's offer) stored it
        // while this one was being filled in. Nothing of this save is kept.
        if (e.sqlState() == QStringLiteral("23505") && cardioNoCard(loadedId))
            throw DbError(QStringLiteral("该病人本次就诊已经登记了心脑血管疾病报告卡,不能重复登记!"), e.sqlState(),
                          e.statement());
        // Other errors pass on unchanged. That includes a unique violation (23505) while rewriting
        // a stored card, where the message about a second registration would not fit.
        throw;
    }
}

// Entries carry no codes, so a caller can tell them apart only by text or position.
const QStringList& CardioOccupations()
{
    static const QStringList list{
        QStringLiteral("幼托儿童"),       QStringLiteral("散居儿童"),     QStringLiteral("学生"),
        QStringLiteral("教师"),           QStringLiteral("保育员及保姆"), QStringLiteral("餐饮食品业"),
        QStringLiteral("公共场所服务员"), QStringLiteral("商业服务"),     QStringLiteral("医务人员"),
        QStringLiteral("工人"),           QStringLiteral("民工"),         QStringLiteral("农民"),
        QStringLiteral("牧民"),           QStringLiteral("渔(船)民"),     QStringLiteral("海员及长途驾驶员"),
        QStringLiteral("干部职员"),       QStringLiteral("离退人员"),     QStringLiteral("家务及待业"),
        QStringLiteral("不详"),           QStringLiteral("其他")};
    return list;
}

const QStringList& CardioEducations()
{
    static const QStringList list{
        QStringLiteral("博士"),       QStringLiteral("硕士"),        QStringLiteral("本科"), QStringLiteral("大专"),
        QStringLiteral("中专和中技"), QStringLiteral("技工学校"),    QStringLiteral("高中"), QStringLiteral("初中"),
        QStringLiteral("小学"),       QStringLiteral("文盲与半文盲")};
    return list;
}
