/*
 * Reads a card number from the configured readers and matches it with the card holders in the
 * database. BuildCardSettings parses the settings into the shared CardReaderState, and must run
 * before ReadCardNo, which refuses to read when the reader count is below 1. ReadCardNo goes
 * through the readers and their queues of card types, asking the insurance exchange or ICK_DKH,
 * and then checks the number. ReadCardHolder looks that number up in IC_YHXX00, ReadICCard accepts
 * just the cards in state 1, and CheckCardOwner compares the card with the one a patient holds.
 */
#include "outside/CardReading.h"
#include "login/ProgramSettings.h"

#include "outside/InsuranceCardExchange.h"
#include "outside/MagneticCard.h"
#include "outside/OutsideLibraries.h"
#include "db/DataModule.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "core/SmallRoutines.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QVariant>
#include <cmath>

// One instance serves the whole program. It is made on the first call and handed out by reference,
// so the parsers and ReadCardNo change the same values.
CardReaderValues& CardReaderState()
{
    static CardReaderValues state;
    return state;
}

namespace {

// Closes a reader's list of card types; the loop in ReadCardNo stops at this mark as well as at
// the end of the list.
const QString kEnd = QString::fromLatin1(CardTypeListEnd);
const QString kSle4442 = QStringLiteral("SLE4442");

// Turns a missing data module into a DbError, so callers meet one kind of failure instead of a
// null pointer.
DbSession& his()
{
    if (!frmDB)
        throw DbError(QStringLiteral("card reading without the data module"));
    return frmDB->DBHis;
}

void cardMessage(const QString& text)
{
    ShowCardMessage(text, Program().IckSettings.CWXSFS);
}

bool hasRow(DbSession& db, const QString& sql, const QVariantList& values)
{
    DbResult q = db.exec({sql, values});
    return q.next();
}

}  // namespace

DbSession& CardSession()
{
    return his();
}

QString PatientIdText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Whole numbers are printed without exponent or fraction, so 12345678.0 gives "12345678".
        // The limit of 1e15 lies below 2^53 (about 9.007e15), up to which a double holds integers
        // exactly. Other values take the 'g' form: 12.5 gives "12.5".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(d, 'f', 0);
        return QString::number(d, 'g', 15);
    }
    return v.toString().trimmed();
}

namespace {

// Whether a patient id can stand for a BRID00: an id that is not a number has no rows
// (it is never handed to the numeric column, where it would be a database error).
bool isPatientId(const QString& id)
{
    bool ok = false;
    id.trimmed().toDouble(&ok);
    return ok;
}

// The ";"-terminated entries of a setting, at most four.
QStringList entries(const QString& text)
{
    QStringList out;
    qsizetype from = 0;
    // Text after the last ";" is no entry: "3;4" gives just "3", while "3;;4;" gives "3", an empty
    // entry and "4". The limit of four matches the size of the port array that ParsePortList
    // fills.
    while (out.size() < 4) {
        const qsizetype at = text.indexOf(u';', from);
        if (at < 0)
            break;
        out << text.mid(from, at - from);
        from = at + 1;
    }
    return out;
}

bool isGroupWord(const QString& w)
{
    return w == QLatin1String("ALL") || w == QLatin1String("YY-ALL") || w == QLatin1String("YB-ALL");
}

// The codes one word of BRKL stands for.
QStringList codesOfWord(const QString& word)
{
    DbSession& db = his();
    DbResult q;
    // A group word stands for a set of codes: ALL takes both kinds, YY-ALL those with KLLB00 '0'
    // and YB-ALL those with '1'. Both queries leave out the group words themselves, CK and JMCK,
    // so these do not reach a reader's list. The sort by SYBZ00 becomes the order in which
    // ReadCardNo tries the types. A single word that is not in the table gives an empty list.
    if (isGroupWord(word)) {
        QString sql = QStringLiteral("Select KLDH00,KLLB00,KHQZBH From IC_KLDM00 where SYBZ00 <> '0'"
                                     " and KLDH00 not in ('ALL','YY-ALL','YB-ALL','CK','JMCK')");
        if (word == QLatin1String("YY-ALL"))
            sql += QStringLiteral(" and KLLB00 = '0'");
        else if (word == QLatin1String("YB-ALL"))
            sql += QStringLiteral(" and KLLB00 = '1'");
        sql += QStringLiteral(" Order by SYBZ00");
        q = db.exec(sql);
    } else {
        q = db.exec({QStringLiteral("Select KLDH00,KLLB00,KHQZBH from IC_KLDM00 where SYBZ00 <> '0'"
                                    " and KLDH00 not in ('ALL','YY-ALL','YB-ALL','CK','JMCK')"
                                    " and KLDH00 = ?"),
                     {word}});
    }
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString().trimmed();
    return codes;
}

// Step 9 of ReadCardNo for a card of another hospital: the id must be listed.
bool otherHospitalListed(const QString& id)
{
    return hasRow(his(), QStringLiteral("Select YYID00 from IC_YYID00 where YYID00 = ?"), {id});
}

// The identity-card read through the insurance exchange (case 2 of step 5.3): the error
// code it leaves.
int readIdentityCard(const QString& prefix, ChipCardRead& read)
{
    // The two codes steer ReadCardNo differently: 24 lets it go on to the next type in the queue,
    // while 21 is below 23 and ends the attempts on this reader.
    if (!ExchangeInsuranceRequest(QStringLiteral("3"), read.number, read.innerNumber))
        return LastInsuranceReply().value(3).trimmed() == QLatin1String("valid0=FALSE") ? 21 : 24;
    DbSession& db = his();
    // The table holds the number with its prefix, but the values left in read stay without it,
    // because ReadCardNo puts the prefix on afterwards.
    auto holder = [&db, &prefix](const QString& n) {
        return hasRow(db, QStringLiteral("Select ICKNBH From IC_YHXX00 where ICKH00=?"), {prefix + n});
    };
    // The inner number is tried before the outer one. Whichever is found goes into both fields, so
    // the later look-up by ICKH00 and ICKNBH gets one and the same value.
    if (holder(read.innerNumber)) {
        read.number = read.innerNumber;
        return 0;
    }
    if (holder(read.number)) {
        read.innerNumber = read.number;
        return 0;
    }
    const QString asRead = read.number.trimmed();
    // A 15-character identity number may be registered in its 18-character form, so that form is
    // tried too. An empty conversion result is skipped.
    if (read.number.size() == 15) {
        const QString wide = ConvertIDNo15To18(read.number);
        if (!wide.isEmpty() && holder(wide)) {
            read.number = wide;
            read.innerNumber = wide;
            return 0;
        }
    }
    // The last attempt goes through the patient: YBID00 leads to BRID00, and that to a card in
    // state 0 or 1. From the card number found, mid(4, 18) drops the first four characters and
    // keeps up to 18 of the rest, so "ABCD123456" gives "123456".
    DbResult q = db.exec({QStringLiteral("Select ICKH00 from IC_YHXX00 where BRID00 in"
                                         " (select BRID00 from BM_BRXXB0 where YBID00=?)"
                                         " and ZT0000 in ('0','1') LIMIT 1"),
                          {asRead}});
    if (q.next()) {
        const QString n = q.value(0).toString().mid(4, 18);
        read.number = n;
        read.innerNumber = n;
        return 0;
    }
    cardMessage(asRead.size() == 15
                    ? QStringLiteral("请先在院内卡具上将该医保卡入库！如果入库不成功，那该卡可能是作废卡！")
                    : QStringLiteral("请先在院内卡具上将该医保卡入库！"));
    // Being below 23, this code keeps ReadCardNo from trying further types after the message
    // above.
    return 5;
}

}  // namespace

// Drops the parsed settings along with the state of the exchange, so BuildCardSettings has to run
// again before the next read.
void ResetCardGlobals()
{
    CardReaderState() = {};
    ResetInsuranceExchange();
}

// ---- parsing ----------------------------------------------------------------------------------

int ParsePortList(const QString& text, std::array<int, 4>& ports)
{
    ports = {};
    const QStringList e = entries(text);
    for (int i = 0; i < e.size(); ++i) {
        bool ok = false;
        const int port = e[i].trimmed().toInt(&ok);
        // An entry that is not a number counts as port 1: "3;x;" gives the ports 3, 1, 0, 0 and a
        // reader count of 2.
        ports[size_t(i)] = ok ? port : 1;
    }
    // The port setting alone decides how many readers ReadCardNo tries, however many entries the
    // reader and card type settings have.
    CardReaderState().CardReaderCount = int(e.size());
    return CardReaderState().CardReaderCount;
}

void ParseReaderTypes(const QString& text, taICKJ& readers)
{
    readers = {};
    const QStringList e = entries(text);
    for (int i = 0; i < e.size(); ++i)
        readers[size_t(i)] = e[i];
}

// Keeps the text of each reader unexpanded, beside the lists made by ParseCardTypeLists:
// "A,B;ALL;" gives "A,B" and "ALL". ReadCardNo compares this text as a whole with SLE4442.
void ParseCardTypes(const QString& text, taICKL& texts)
{
    texts = {};
    const QStringList e = entries(text);
    for (int i = 0; i < e.size(); ++i)
        texts[size_t(i)] = e[i];
}

void ParseCardTypeLists(const QString& text, taaICKL& lists)
{
    lists = {};
    int reader = 0;
    QString word;
    for (QChar c : text) {
        if (reader >= 4)
            break;
        // A word counts once a "," or ";" follows it, so letters after the last separator are
        // dropped. In "A,B;C;" the first reader gets the codes of A and B, the second those of C.
        if (c != u',' && c != u';') {
            word += c;
            continue;
        }
        QStringList& list = lists[size_t(reader)];
        for (const QString& code : codesOfWord(word)) {
            // The limit applies to the codes; the end mark is appended below without this check,
            // so a full list is still closed.
            if (list.size() >= MaxCardTypesPerReader) {
                qWarning().noquote() << "reader" << reader + 1 << "has more than" << MaxCardTypesPerReader
                                     << "card types; dropped:" << code;
                continue;
            }
            list << code;
        }
        word.clear();
        if (c == u';') {
            list << kEnd;
            ++reader;
        }
    }
    if (lists[0].isEmpty() && lists[1].isEmpty())
        ShowWarning(QStringLiteral("该ICKL卡类型在数据库中不存在"));
}

void BuildCardSettings()
{
    ParsePortList(Program().IckSettings.COM, CardReaderState().CardPorts);
    ParseReaderTypes(Program().IckSettings.ICKJ, CardReaderState().CardReaders);
    // Expanding the card types queries IC_KLDM00, so the data module must exist by now; without it
    // his() throws.
    ParseCardTypeLists(Program().IckSettings.BRKL, CardReaderState().CardTypeLists);
    ParseCardTypes(Program().IckSettings.BRKL, CardReaderState().CardTypeTexts);
    // The first reader is current until ReadCardNo sets these three values anew for each reader it
    // tries.
    CardReaderState().CurCardPort = CardReaderState().CardPorts[0];
    CardReaderState().CurCardReader = CardReaderState().CardReaders[0];
    CardReaderState().CardTypeQueue = CardReaderState().CardTypeLists[0];
}

// ---- number checks ------------------------------------------------------------------------------

bool IsRefusedCardNumber(const QString& number)
{
    // Two patterns mean that no usable number was read: "9D01" with ten zeros from position 14, or
    // a stretch of 15 characters that are all F or all 0. That stretch starts at position 14 in a
    // text longer than 30 characters and at the beginning otherwise. A buffer still holding the
    // 140 zeros that ReadCardNo put in is therefore refused.
    if (number.startsWith(QLatin1String("9D01")) && number.mid(14, 10) == QString(10, u'0'))
        return true;
    const QString part = number.size() > 30 ? number.mid(14, 15) : number.left(15);
    return part == QString(15, u'F') || part == QString(15, u'0');
}

// Returns the position counted from 0, or -1 when nothing is wrong, as for an empty text.
// Lower-case letters are refused: "12a4" gives 2.
int FirstIllegalCardChar(const QString& number)
{
    for (int i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'@';
        if (!ok)
            return i;
    }
    return -1;
}

// ---- the library version ----------------------------------------------------------------------------

bool CheckReaderLibraryVersion()
{
    const int version = ICK_DLL_BBH();
    // -1: the library could not be loaded and the missing-library box has said so; its
    // version is not recorded and no card can be read.
    if (version < 0)
        return false;
    if (!frmDB)
        return false;
    DbSession& journal = frmDB->Journal;
    DbResult q = journal.exec(QStringLiteral("select Value0 from XT_XTCS00 where NAME00 = 'IC_BBH'"));
    // With no version on record, the present one is stored and becomes the lowest accepted from
    // then on.
    if (!q.next()) {
        // The journal connection commits the row by itself; the work open on DBHis is not
        // touched. A failed insert changes nothing.
        try {
            journal.exec({QStringLiteral("insert into XT_XTCS00(NAME00,VALUE0) values('IC_BBH',?)"),
                          {QString::number(version)}});
        } catch (const DbError& e) {
            qWarning().noquote() << "IC_BBH not recorded:" << e.text();
        }
        return true;
    }
    bool ok = false;
    const int lowest = q.value(0).toString().trimmed().toInt(&ok);
    // With 15 recorded, version 14 is refused while 15 and 16 pass, and the record is not raised
    // to 16. A recorded value that is not a number blocks nothing.
    if (ok && version < lowest) {
        ShowWarning(QStringLiteral("ICK_DLL.dll动态连接库版本太低，请更新动态连接库ICK_DLL.dll"));
        return false;
    }
    return true;
}

// ---- reading ------------------------------------------------------------------------------------------

std::optional<ChipCardRead> ReadCardNo(const QString& mode)
{
    // The insurance exchange waits in a local event loop; a timer that reads cards (the
    // login window's staff-card poll) must not start a second read meanwhile: it finds
    // no card.
    static bool reading = false;
    if (reading || InsuranceExchangeBusy())
        return std::nullopt;
    reading = true;
    // The destructor clears the flag on every way out, exceptions included. If it stayed set,
    // later calls would find no card until the program restarts.
    const struct Done {
        ~Done() { reading = false; }
    } done;
    ChipCardRead read;
    // Stays a failure until a read succeeds, so a queue without any type also ends in the error
    // message below.
    int code = 24;
    QString exchanged = QStringLiteral("0");
    if (CardReaderState().CardReaderCount < 1) {
        cardMessage(QStringLiteral("login.ini中卡参数设置错误！"));
        return std::nullopt;
    }
    if (!CheckReaderLibraryVersion())
        return std::nullopt;

    DbSession& db = his();
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    // These assignments change the program-wide settings, so they outlast this read.
    if (Program().IckSettings.AUTOC == one)
        Program().IckSettings.COMIN = zero;
    if (Program().IckSettings.AUTOO == one) {
        Program().IckSettings.COMIN = zero;
        Program().YbjkSettings.COMIN = one;
    }
    QString windowClass;
    if (Program().IckSettings.COMIN == one) {
        DbResult q = db.exec(QStringLiteral("Select VALUE0 From XT_XTCS00 Where NAME00 = 'IC_YBYYJKLM' LIMIT 1"));
        if (q.next())
            windowClass = q.value(0).toString().trimmed();
    }
    // A false result switches COMIN off; inside the loop only a QV-NH-YKT reader switches it on
    // again.
    if (!DetectInsurancePrograms(windowClass))
        Program().IckSettings.COMIN = zero;

    const bool staff = mode == zero;
    const bool staffWithoutSecond = staff && Program().IckSettings.YGKL2.isEmpty();
    QString type, category, prefix;
    QString cardBuf, innerBuf;
    const int readers = qMin(CardReaderState().CardReaderCount, 4);
    // The insurance program would not let the reader's port go: nothing can be read from it.
    bool portHeld = false;
    // Readers are tried in turn until one gives a number or a port is held. Leaving the inner loop
    // with an error code therefore moves on to the next reader, if there is one.
    for (int j = 0; j < readers && code != 0 && !portHeld; ++j) {
        const bool lastReader = j == readers - 1;
        CardReaderState().CurCardPort = CardReaderState().CardPorts[size_t(j)];
        CardReaderState().CurCardReader = CardReaderState().CardReaders[size_t(j)].trimmed();
        if (CardReaderState().CurCardReader == QLatin1String("QV-NH-YKT"))
            Program().IckSettings.COMIN = one;
        // This reader is served by the exchange alone. The result returns at once, so neither the
        // checks nor the prefix step further down apply: "123" becomes "CPUK123" in both fields.
        if (Program().IckSettings.COMIN == one && CardReaderState().CardTypeTexts[size_t(j)] != kSle4442 &&
            CardReaderState().CurCardReader == QLatin1String("QV-NH-YKT")) {
            QString number, unused;
            if (!ExchangeInsuranceRequest(one, number, unused))
                return std::nullopt;
            read.number = QStringLiteral("CPUK") + number.trimmed();
            read.innerNumber = read.number;
            read.type = QStringLiteral("YB-CPUK");
            return read;
        }

        // Staff cards use the same one or two types on every reader, while patient cards use the
        // list parsed for the reader at hand.
        if (staff) {
            CardReaderState().CardTypeQueue = QStringList{Program().IckSettings.YGKL};
            if (!Program().IckSettings.YGKL2.isEmpty())
                CardReaderState().CardTypeQueue << Program().IckSettings.YGKL2;
            CardReaderState().CardTypeQueue << kEnd;
        } else {
            CardReaderState().CardTypeQueue = CardReaderState().CardTypeLists[size_t(j)];
        }
        const QStringList& queue = CardReaderState().CardTypeQueue;
        // The index moves only where the body says so, just before a continue; the other ways
        // through the body leave the loop.
        for (qsizetype k = 0; k < queue.size() && queue[k] != kEnd;) {
            type = queue[k];
            const bool hasNext = k + 1 < queue.size() && queue[k + 1] != kEnd;
            read.type = type;
            read.number.clear();
            read.innerNumber.clear();
            cardBuf = innerBuf = QString(140, u'0');
            exchanged = zero;

            DbResult t = db.exec({QStringLiteral("Select KLDH00,KLLB00,KHQZBH from IC_KLDM00 where SYBZ00 <> '0'"
                                                 " and KLDH00 not in ('ALL','YY-ALL','YB-ALL')"
                                                 " and KLDH00 = ?"
                                                 " and KLDH00 not in ('CK','JMCK')"),
                                  {type}});
            // A type missing from IC_KLDM00 is skipped while the queue has more. At the end of the
            // queue the next reader gets its turn, and on the last reader the read ends with a
            // message.
            if (!t.next()) {
                if (lastReader && !hasNext) {
                    cardMessage(QStringLiteral("卡类型不正确,不是此类病人的卡类型!"));
                    return std::nullopt;
                }
                if (!hasNext || staffWithoutSecond) {
                    code = 24;
                    break;
                }
                ++k;
                continue;
            }
            category = t.value(1).toString().trimmed();
            prefix = t.value(2).toString().trimmed();

            try {
                const bool ytkReader = CardReaderState().CurCardReader == QLatin1String("YKT-1B1") ||
                                       CardReaderState().CurCardReader == QLatin1String("YKT-1");
                const bool swipeType = type == QLatin1String("YB-FZYB") || type == QLatin1String("YB-FJYB") ||
                                       type == QLatin1String("YB-MTYB");
                // The source of the number is chosen in this order: request "2" to the exchange,
                // the identity card through the exchange, then ICK_DKH directly. For the first
                // two, exchanged becomes "1", which exempts the number from the refused-number and
                // character checks made on direct reads.
                if ((ytkReader && swipeType) ||
                    (type == QLatin1String("YB-LYYB") && CardReaderState().InsProgramRunning == QLatin1String("Y") &&
                     Program().IckSettings.AUTOO == zero)) {
                    exchanged = one;
                    if (ExchangeInsuranceRequest(QStringLiteral("2"), read.number, read.innerNumber)) {
                        code = 0;
                        read.innerNumber = read.number;
                        cardBuf = read.number;
                        innerBuf = read.innerNumber;
                        read.type = type;
                    } else {
                        code = 24;
                    }
                } else if ((type == QLatin1String("YB-SFZH") || type == QLatin1String("YB-NPYB")) &&
                           CardReaderState().InsProgramRunning == QLatin1String("Y") &&
                           Program().IckSettings.AUTOO == one && lastReader) {
                    exchanged = one;
                    code = readIdentityCard(prefix, read);
                } else if (Program().IckSettings.COMIN == one && !ExchangeInsuranceRequest(zero)) {
                    // A read on a port the program still holds gives no number: the
                    // read fails as the reader fails, with its message.
                    portHeld = true;
                    code = 24;
                } else {
                    code = ICK_DKH(one, CardReaderState().CurCardPort, CardReaderState().CurCardReader, type, cardBuf,
                                   innerBuf);
                }
            } catch (const std::exception& e) {
                qWarning().noquote() << "card read failed:" << e.what();
                if (lastReader)
                    cardMessage(QStringLiteral("读卡号失败"));
                return std::nullopt;
            }

            // A refused number is treated as a failed read, and 24 lets the next type in the queue
            // be tried.
            if (code == 0 && exchanged == zero && IsRefusedCardNumber(cardBuf))
                code = 24;
            if (code == 0 || portHeld)
                break;
            // Codes from 23 up go on to the next type on the same reader, lower ones leave this
            // reader. Staff reading with a single type leaves at once, having nothing else to try.
            if (code >= 23 && !staffWithoutSecond) {
                ++k;
                continue;
            }
            break;
        }
    }

    if (code != 0) {
        QString text;
        // A failure to fetch the error text must not swallow the message; it then appears with an
        // empty text, followed by reader, type and code.
        try {
            text = ICK_ErrorString(code, CardReaderState().CurCardReader, read.type);
        } catch (const std::exception& e) {
            qWarning().noquote() << "ICK_ErrorString failed:" << e.what();
        }
        cardMessage(text + u':' + CardReaderState().CurCardReader + u':' + read.type + u':' + QString::number(code));
        return std::nullopt;
    }

    if (Program().IckSettings.COMIN != one && exchanged == zero) {
        read.type = type;
        read.number = cardBuf;
        read.innerNumber = innerBuf;
        for (const QString* n : {&read.number, &read.innerNumber}) {
            const int bad = FirstIllegalCardChar(*n);
            if (bad >= 0) {
                cardMessage(QStringLiteral("读卡号失败，该卡不是合法卡片！:") + QString::number(bad));
                return std::nullopt;
            }
        }
    }

    // Final checks.
    if (read.type == kSle4442 && !read.number.isEmpty() && read.number[0].isDigit()) {
        // The six characters after the first digit are compared with the hospital id, so
        // "1123456789" gives "123456". The inner number must carry the same six, otherwise the
        // card is refused before the hospital is looked at.
        const QString id = read.number.mid(1, 6);
        if (id != read.innerNumber.trimmed().mid(1, 6)) {
            read.type.clear();
            cardMessage(QStringLiteral("该卡不是合法卡片！:") + read.number + u':' + read.innerNumber);
            read.number.clear();
            read.innerNumber.clear();
            return std::nullopt;
        }
        // A card with this hospital's own id passes without a query; an id from elsewhere must be
        // listed in IC_YYID00.
        if (id != Login().HospitalID && !read.number.startsWith(QLatin1String("OLD")) && !otherHospitalListed(id)) {
            read = {};
            // The parameter chooses just the wording, since the card is refused either way.
            // Without SysParameter the value is "N".
            const QString refuse = SysParameter
                                       ? SysParameter->GetCS(QStringLiteral("SF_BRWJKSFQYXTS"), QStringLiteral("N"))
                                       : QStringLiteral("N");
            if (refuse == QLatin1String("N"))
                cardMessage(QStringLiteral("该卡不是本院合法使用卡片！"));
            else
                ShowWarning(QStringLiteral("此卡为外院卡或在本院未登记,请到收费处建卡登记！"));
            return std::nullopt;
        }
    }
    // For category "1" the number gets the form in which IC_YHXX00 is searched: "MT123" becomes
    // "MTYB123", and with the prefix "ABCD" the number "123" becomes "ABCD123". This has to follow
    // the checks above, which look at the number as read from the card.
    if (category == one) {
        for (QString* n : {&read.number, &read.innerNumber}) {
            if (n->startsWith(QLatin1String("MT")))
                *n = QStringLiteral("MTYB") + n->mid(2);
            else
                *n = prefix + *n;
        }
    }
    if (read.type == kSle4442 && !Program().CardNoFileFolder.isEmpty() &&
        (Login().HospitalID == QLatin1String("618305") || Login().HospitalID == QLatin1String("613572"))) {
        // For these two hospital ids the number is also left in dk.txt, replacing its former
        // content. Backslashes are turned round because Qt paths use "/" on every platform. If the
        // file cannot be written, that is logged and the read still succeeds.
        QString folder = Program().CardNoFileFolder;
        folder.replace(u'\\', u'/');
        QFile f(QDir(folder).filePath(QStringLiteral("dk.txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(read.number.toUtf8());
        else
            qWarning().noquote() << "dk.txt not written in" << folder;
    }
    return read;
}

// Both numbers must match one row of IC_YHXX00. The output arguments are filled only when such a
// row is found and keep their former values otherwise.
bool ReadCardHolder(const QString& mode, QString& cardNo, int& empNo, QString& BRID00, QString& faceNo, int& state)
{
    const std::optional<ChipCardRead> read = ReadCardNo(mode);
    if (!read)
        return false;
    try {
        DbResult q = his().exec({QStringLiteral("select ICKH00,YGBH00,BRID00,KMH000,ZT0000 from IC_YHXX00"
                                                " where ICKH00 = ? and ICKNBH = ?"),
                                 {read->number, read->innerNumber}});
        if (q.next()) {
            cardNo = q.value(0).toString();
            empNo = q.value(1).toInt();
            BRID00 = PatientIdText(q.value(2));
            faceNo = q.value(3).toString();
            // An empty or non-numeric ZT0000 becomes 0, which CardStateText describes as a blank
            // card.
            state = q.value(4).toString().trimmed().toInt();
            return true;
        }
    } catch (const DbError& e) {
        qWarning().noquote() << "card holder look-up failed:" << e.text();
    }
    cardMessage(QStringLiteral("在数据库中不存在此IC卡,请入库登记！"));
    return false;
}

bool ReadICCard(const QString& mode, QString& cardNo, int& empNo, QString& BRID00, QString& faceNo)
{
    int state = -1;
    if (!ReadCardHolder(mode, cardNo, empNo, BRID00, faceNo, state))
        return false;
    // The outputs are already filled when a card in another state is turned down, so a caller has
    // to go by the return value and not by a non-empty cardNo.
    if (state == 1)
        return true;
    ShowCardStateMessage(state);
    return false;
}

QString CardStateText(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("此卡为空白卡");
    case 1:
        return QStringLiteral("此卡为有效卡");
    case 2:
        return QStringLiteral("此卡为暂停使用卡");
    case 3:
        return QStringLiteral("此卡为作废卡");
    case 4:
        return QStringLiteral("此卡为无效卡");
    // Catches values outside 0 to 3 and 4, such as the -1 that ReadICCard starts with.
    default:
        return QStringLiteral("请找管理员求助");
    }
}

void ShowCardStateMessage(int state)
{
    ShowWarning(CardStateText(state));
}

// Returns 1 when nothing stands against going on: the id is not a number, the patient has no card
// in state 1, or the card read is the patient's own. A failed read or a different card gives 0.
// The reader is used only after a registered card has been found, so patients without one are not
// asked for it.
int CheckCardOwner(const QString& mode, const QString& BRID00)
{
    if (!isPatientId(BRID00))
        return 1;
    DbResult q =
        his().exec({QStringLiteral("select ICKH00 from IC_YHXX00 where BRID00=? and ZT0000='1'"), {BRID00.trimmed()}});
    if (!q.next())
        return 1;
    const QString owned = q.value(0).toString();
    QString cardNo, brid, faceNo;
    int empNo = 0;
    if (!ReadICCard(mode, cardNo, empNo, brid, faceNo))
        return 0;
    if (cardNo != owned) {
        ShowWarning(QStringLiteral("此卡不是该病人的卡"));
        return 0;
    }
    return 1;
}

int GetPatientCardKind(const QString& BRID00)
{
    if (!isPatientId(BRID00))
        return 0;
    DbResult q =
        his().exec({QStringLiteral("select KLDH00 from IC_YHXX00 where BRID00=? and ZT0000='1'"), {BRID00.trimmed()}});
    if (!q.next())
        return 0;
    const QString kind = q.value(0).toString().trimmed();
    // 2 stands for the types CK and JMCK and 1 for other types; the returns above give 0 when
    // there is no card in state 1.
    return kind == QLatin1String("CK") || kind == QLatin1String("JMCK") ? 2 : 1;
}

bool PatientHasCard(const QString& BRID00)
{
    if (!isPatientId(BRID00))
        return false;
    // Only state 1 counts, so a patient whose single card is suspended (2) or void (3) has no card
    // here.
    return hasRow(his(), QStringLiteral("select 1 from IC_YHXX00 where BRID00=? and ZT0000='1'"), {BRID00.trimmed()});
}

// True as soon as one type other than CK, JMCK and the group words is listed. SYBZ00 is not looked
// at, unlike in codesOfWord.
bool HasPatientICCardTypes()
{
    return hasRow(his(),
                  QStringLiteral("select 1 from IC_KLDM00 where KLDH00 not in ('CK','JMCK','ALL','YY-ALL','YB-ALL')"
                                 " LIMIT 1"),
                  {});
}
