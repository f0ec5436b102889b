/*
 * Selects the notices and messages meant for a department and hands them to the list window or the
 * pop-up. The queries share the kind and department conditions, and values are bound by position,
 * so each value must join the list in the order its placeholder stands in the text. At login
 * CheckSystemMessages() counts the current rows and opens the list if there are some. After that
 * the timer runs PollUserMessages(), which loads what has no read entry yet; WriteMessageRead()
 * adds that entry. The font and colour readers turn setting texts into Qt values and fall back
 * when a text does not fit.
 */
#include "app/SystemMessages.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "app/AppShared.h"
#include "app/MainWindow.h"
#include "app/TFrmUserMessage.h"
#include "app/TFrmXT_Message.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core/TickSource.h"
#include "core_ui/ModalDialogs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

namespace {

// The department as the lists match it: with commas on both sides.
QString deptPattern(int deptNo)
{
    // The commas make the search match whole numbers: ",12," is found in ",7,12," but not in
    // ",112,".
    return u',' + QString::number(deptNo) + u',';
}

// The kind line of the statements, with its values appended to v.
QString kindClause(MessageKinds kinds, const QString& systemCode, QVariantList& v)
{
    // Notices and All append one value, Messages none. The call must therefore come after the
    // values of earlier placeholders are in v and before those of later ones. Messages are not
    // tied to a system here.
    switch (kinds) {
    case MessageKinds::Notices:
        v << systemCode;
        return QStringLiteral(" and XXXZ00='1' and (XTDM00='-1' or XTDM00=?)");
    case MessageKinds::Messages:
        return QStringLiteral(" and XXXZ00='0' ");
    case MessageKinds::All:
        v << systemCode;
        return QStringLiteral(" and ((XXXZ00='1' and (XTDM00='-1' or XTDM00=?)) or XXXZ00='0') ");
    }
    return {};
}

// Year first and always eight digits, so comparing it with YXQ000 as text follows the calendar.
QString serverToday()
{
    return ServerNow().toString(QStringLiteral("yyyyMMdd"));
}

// The timer has a parent that may delete it first; the QPointer then turns null and
// StopMessageTimer() deletes nothing twice.
QPointer<TickSource> g_messageTimer;

}  // namespace

MessageKinds LoginCheckKinds(bool platformMessagesShown)
{
    return platformMessagesShown ? MessageKinds::All : MessageKinds::Notices;
}

int CountCurrentMessages(DbSession& db, const QString& systemCode, int deptNo, const QString& today, MessageKinds kinds)
{
    QVariantList v{today, deptPattern(deptNo)};
    const QString sql = QStringLiteral("select count(*) from vw_ht_xttsxx where YXQ000>=? "
                                       " and (JSKSBH is null or strpos(','||JSKSBH||',', ?)>0 )") +
                        kindClause(kinds, systemCode, v);
    return db.scalar({sql, v}).toInt();
}

void CheckSystemMessages(DbSession& db, const QString& systemCode)
{
    // A failure while counting or showing the list is logged and ends here, so the login carries
    // on without it.
    try {
        const MessageKinds kinds = LoginCheckKinds(WsParams.PlatformMessagesShown);
        if (CountCurrentMessages(db, systemCode, Login().CurDeptNo, serverToday(), kinds) > 0)
            ShowSystemMessageList(db);
    } catch (const std::exception& e) {
        qWarning().noquote() << "system messages:" << e.what();
    }
}

void ShowSystemMessageList(DbSession& db)
{
    // The window deletes itself on closing, so w must not be used after RunModal(). The login
    // check runs before the main window is created, and the parent can then be null.
    auto* w = new TFrmXT_Message(db, frmMain);
    w->setAttribute(Qt::WA_DeleteOnClose);
    RunModal(w);
}

QList<PublishingDept> LoadPublishingDepts(DbSession& db, const QString& systemCode, int deptNo, MessageKinds kinds)
{
    // YXQ000 is not tested, so a department whose messages have all expired is listed too.
    QVariantList v{deptPattern(deptNo)};
    const QString sql = QStringLiteral("select distinct a.CZYKS0,b.BMMC00 from vw_bm_SystemMessage a,BM_BMBM00 b "
                                       "where a.CZYKS0=b.BMBH00 "
                                       " and (JSKSBH is null or strpos(','||JSKSBH||',', ?)>0 )") +
                        kindClause(kinds, systemCode, v) + QStringLiteral(" order by a.CZYKS0");
    QList<PublishingDept> depts;
    auto q = db.exec({sql, v});
    while (q.next())
        depts.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return depts;
}

QList<SystemMessage> LoadMessages(DbSession& db, const QString& systemCode, int deptNo, const QString& today,
                                  const MessageFilter& filter)
{
    // The system code is bound here for every kind, so plain messages are limited to this system
    // as well, unlike in CountCurrentMessages(). For Notices and All, kindClause() binds it a
    // second time.
    QVariantList v{systemCode, today};
    QString sql = QStringLiteral("select XH0000,TITLE0,XXNR00,FOOTER,CZYBM0,CZRQ00,XXNR01 from vw_bm_SystemMessage "
                                 "where (XTDM00='-1' or XTDM00=?) and YXQ000") +
                  (filter.expired ? QStringLiteral("<?") : QStringLiteral(">=?"));
    sql += kindClause(filter.kinds, systemCode, v);
    const QString publisher = filter.publisher.trimmed();
    // A blank publisher or "0" stands for all departments and adds no condition.
    if (!publisher.isEmpty() && publisher != QLatin1String("0")) {
        sql += QStringLiteral(" and CZYKS0 = ?");
        v << NumberOrNull(publisher);
    }
    if (filter.byDate) {
        sql += QStringLiteral(" and CZRQ00 between ? and ?");
        v << filter.from.toString(QStringLiteral("yyyyMMdd")) << filter.to.toString(QStringLiteral("yyyyMMdd"));
    }
    sql += QStringLiteral(" and (JSKSBH is null or strpos(','||JSKSBH||',', ?)>0 )");
    // Bound last because its placeholder follows the optional publisher and date conditions.
    v << deptPattern(deptNo);
    sql += filter.newestFirst ? QStringLiteral(" order by XH0000 desc") : QStringLiteral(" order by XH0000 ");
    QList<SystemMessage> rows;
    auto q = db.exec({sql, v});
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toString(), q.value(6).toByteArray()});
    return rows;
}

bool MessagesNewestFirst(DbSession& db)
{
    // A missing row, or a value other than a capital "Y", means oldest first.
    auto q = db.exec(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'XTXXSFJXPX'"));
    return q.next() && q.value(0).toString().trimmed() == QLatin1String("Y");
}

// Reads "family,size with unit,style" on top of the start font: "Arial,12pt,Bold" gives Arial, 12
// points, bold. Parts that are missing or do not fit leave the start font's value as it is.
QFont ApplyFontSetting(const QFont& start, const QString& setting)
{
    QFont font = start;
    if (setting.isEmpty())
        return font;
    // Without a comma the text names no font: all of it is the size and style ("16pt").
    const int firstComma = setting.indexOf(u',');
    if (firstComma >= 0)
        font.setFamilies({setting.left(firstComma)});
    const QString rest = setting.mid(firstComma + 1);
    const int secondComma = rest.indexOf(u',');
    const QString sizeWithUnit = secondComma < 0 ? rest : rest.left(secondComma);
    // The last two characters are cut as the unit without looking at them: "12pt" leaves "12". A
    // text as short as "9" leaves nothing, fails the digit test and keeps the size.
    const QString size = sizeWithUnit.left(qMax(0, sizeWithUnit.size() - 2));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (digits.match(size).hasMatch())
        font.setPointSize(size.toInt());
    if (secondComma < 0)
        return font;
    // Only the first two commas separate fields, so "Bold, Italic" arrives here whole. The
    // comparison is exact, and styles are only switched on, never off.
    const QString style = rest.mid(secondComma + 1);
    if (style == QLatin1String("Bold")) {
        font.setBold(true);
    } else if (style == QLatin1String("Italic")) {
        font.setItalic(true);
    } else if (style == QLatin1String("Underline")) {
        font.setUnderline(true);
    } else if (style == QLatin1String("Strikeout")) {
        font.setStrikeOut(true);
    } else if (style == QLatin1String("Bold, Italic")) {
        font.setBold(true);
        font.setItalic(true);
    }
    return font;
}

QColor ColorByName(const QString& nameIn)
{
    const QString name = nameIn.trimmed();
    static const struct {
        const char* name;
        QRgb rgb;
    } named[] = {
        {"clBlack", 0x000000},      {"clMaroon", 0x800000},  {"clGreen", 0x008000}, {"clOlive", 0x808000},
        {"clNavy", 0x000080},       {"clPurple", 0x800080},  {"clTeal", 0x008080},  {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},     {"clRed", 0xFF0000},     {"clLime", 0x00FF00},  {"clYellow", 0xFFFF00},
        {"clBlue", 0x0000FF},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},  {"clWhite", 0xFFFFFF},
        {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0}, {"clMedGray", 0xA0A0A4},
    };
    for (const auto& n : named)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(n.rgb);
    // "$00BBGGRR": the blue, green and red bytes of the old colour value.
    static const QRegularExpression hex(
        QStringLiteral("^\\$([0-9A-Fa-f]{2})?([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})$"));
    const auto m = hex.match(name);
    // The groups run blue, green, red, while QColor takes red first: "$00FF8000" gives red 0,
    // green 128, blue 255. The leading pair is optional and ignored.
    if (m.hasMatch())
        return QColor(m.captured(4).toInt(nullptr, 16), m.captured(3).toInt(nullptr, 16),
                      m.captured(2).toInt(nullptr, 16));
    // An empty or unknown text ends here as black.
    return QColor(Qt::black);
}

MessageFontSetting LoadMessageFontSetting(DbSession& db)
{
    auto q = db.exec(QStringLiteral("select BZ0000,MC0000 from BM_TYZD00 where ZDMC00='消息系统字体颜色配置'"));
    // Without a row the font text is empty, which ApplyFontSetting() answers with the start font
    // unchanged.
    if (!q.next())
        return {QString(), QStringLiteral("clBlack")};
    return {q.value(0).toString(), q.value(1).toString()};
}

QList<UserMessage> LoadUnreadMessages(DbSession& journal, const QString& systemCode, int deptNo, int empNo,
                                      bool platformMessagesShown)
{
    // Starts empty because the expiry test uses the database's own clock and binds nothing; the
    // value from kindClause(), if there is one, comes first.
    QVariantList v;
    QString sql = QStringLiteral("SELECT XH0000,XTDM00,CZYKSM,CZRQ00,XXNR00,XXNR01 FROM vw_ht_xttsxx a "
                                 "where yxq000 >= to_char(localtimestamp,'YYYYMMDD')");
    // The poll's kinds are the other way round from the login check's, as the hospital's
    // other programs have them: with the switch on, only the messages.
    sql += kindClause(!platformMessagesShown ? MessageKinds::All : MessageKinds::Messages, systemCode, v);
    // A message counts as read only for the same employee in the same department, so someone who
    // changes department can get it again.
    sql += QStringLiteral(" and (JSKSBH IS NULL OR strpos(','||jsksbh||',', ?) > 0)"
                          " AND NOT EXISTS (SELECT 1 FROM xt_yhxxrz b WHERE b.xh0000 = a.xh0000 AND JSYGBH = ?"
                          " AND b.JSKSBH = ?) order by XH0000");
    v << deptPattern(deptNo) << empNo << QString::number(deptNo);
    QList<UserMessage> rows;
    auto q = journal.exec({sql, v});
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toByteArray()});
    return rows;
}

// The department is stored as a bare number without commas, the form the NOT EXISTS test in
// LoadUnreadMessages() compares with.
void WriteMessageRead(DbSession& journal, const UserMessage& message, int deptNo, int empNo)
{
    journal.exec({QStringLiteral("INSERT INTO XT_YHXXRZ(ID0000,XH0000,XTDM00,JSKSBH,JSYGBH,JSRQ00,JSSJ00) "
                                 "VALUES(nextval('SQ_XT_YHXXRZ_ID0000'),?,?,?,?,to_char(localtimestamp,'YYYYMMDD'),"
                                 "to_char(localtimestamp,'HH24:MI:SS'))"),
                  {NumberOrNull(message.XH0000), message.XTDM00.trimmed(), QString::number(deptNo), empNo}});
}

int MessagePollInterval(DbSession& db)
{
    try {
        auto s = db.exec(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 IN('HT_SFQYXTXXTSGN')"));
        const QString on = s.next() ? s.value(0).toString().trimmed() : QStringLiteral("N");
        if (on != QLatin1String("Y"))
            return 0;
        auto i = db.exec(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 IN('HT_XTXXTSSJJG')"));
        // No row at all means the default of 10000, whereas a row with an unusable value switches
        // the poll off below.
        if (!i.next())
            return 10000;
        bool ok = false;
        const int interval = i.value(0).toString().trimmed().toInt(&ok);
        // An interval of 0 or below would poll without pause: such a setting switches the
        // poll off, as one that is no number does.
        return ok && interval > 0 ? interval : 0;
    } catch (const DbError&) {
        // A failing statement counts as switched off, so StartMessageTimer() sets up no timer.
        return 0;
    }
}

void StartMessageTimer(DbSession& journal)
{
    // Stopping first keeps a repeated start from leaving two timers, and ends the old poll even
    // when one of the checks below returns early.
    StopMessageTimer();
    if (!journal.isOpen())
        return;
    const int interval = MessagePollInterval(journal);
    if (interval <= 0)
        return;
    QObject* owner = frmMain ? static_cast<QObject*>(frmMain.data()) : static_cast<QObject*>(qApp);
    g_messageTimer = NewTickSource(owner);
    g_messageTimer->setObjectName(QStringLiteral("MessageTimer"));
    // The session is captured by reference: it must outlive the timer, or StopMessageTimer() must
    // run before it goes. With the timer as context, the connection ends together with it.
    QObject::connect(g_messageTimer, &TickSource::tick, g_messageTimer, [&journal] { PollUserMessages(journal); });
    g_messageTimer->start(interval);
}

void StopMessageTimer()
{
    delete g_messageTimer.data();
    g_messageTimer = nullptr;
}

// Null while no poll is running.
TickSource* MessageTimer()
{
    return g_messageTimer;
}

void PollUserMessages(DbSession& journal)
{
    // Only this tick is skipped; the timer keeps running, and polling resumes once the session is
    // open again.
    if (!journal.isOpen())
        return;
    try {
        TFrmUserMessage* pop = TFrmUserMessage::Instance(journal);
        // The result is handed over even when it is empty.
        pop->SetMessages(LoadUnreadMessages(journal, Program().SystemCode, Login().CurDeptNo, Login().CurEmpNo,
                                            WsParams.PlatformMessagesShown));
    } catch (const std::exception& e) {
        // A failed poll is only logged, and the next tick tries again.
        qWarning().noquote() << "message poll:" << e.what();
    }
}
