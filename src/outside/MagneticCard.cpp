/*
 * Turns what a keyboard-like card reader typed into an edit into a looked-up card. Keys other than
 * Enter only stamp the start of the entry in the shared CardReaderState; Enter measures the time
 * since that stamp, decodes the text through the reader library and looks up the holder's row.
 * Card type and hand-entry setting are queried again at Enter, so a change in the database counts
 * at once. Stamp and measurement must use the same clock, so a clock should not be exchanged in
 * the middle of an entry.
 */
#include "outside/MagneticCard.h"

#include "outside/CardReading.h"
#include "outside/OutsideLibraries.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVariant>

namespace {

CardClock& cardClock()
{
    static CardClock c;
    return c;
}

qint64 monotonicMs()
{
    // Starts at the first call, so the values count from there and only differences between them
    // mean something. A change of the system time does not disturb them.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// The first magnetic card type of IC_KLDM00, empty when there is none.
QString magneticType()
{
    DbResult q =
        CardSession().exec(QStringLiteral("select KLDH00 from IC_KLDM00 where KLDH00 in ('CK','JMCK') LIMIT 1"));
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// XT_SGLRKH: "N" when the row is missing.
QString handEntrySetting()
{
    DbResult q = CardSession().exec(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00='XT_SGLRKH' LIMIT 1"));
    return q.next() ? q.value(0).toString().trimmed() : QStringLiteral("N");
}

}  // namespace

CardClock SetCardClock(CardClock c)
{
    CardClock previous = std::move(cardClock());
    cardClock() = std::move(c);
    return previous;
}

qint64 CardClockNow()
{
    // An empty std::function tests false, which is how installing an empty clock brings the
    // monotonic one back.
    return cardClock() ? cardClock()() : monotonicMs();
}

int GetMagCardMode()
{
    const QString type = magneticType();
    if (type == QLatin1String("JMCK"))
        return 1;
    if (type == QLatin1String("CK"))
        return handEntrySetting() != QLatin1String("N") ? 2 : 3;
    return 0;
}

std::optional<TMagneticCard> ReadMagneticCard(const QString& state, const QString& returnKind, QObject* edit,
                                              QChar& key)
{
    auto* lineEdit = qobject_cast<QLineEdit*>(edit);
    if (!lineEdit)
        return std::nullopt;
    const QString text = lineEdit->text().trimmed();
    if (key != QChar(CardEnterKey)) {
        // A length of 0 or 1 marks the start of an entry whether or not the edit already shows the
        // new key. Keys that find a longer text leave the stamp alone.
        if (text.size() <= 1)
            CardReaderState().LastCardKeyTime = CardClockNow();
        return std::nullopt;
    }

    // Taken before the queries below, whose time would otherwise count as typing: a swipe of 240
    // ms plus a query of 20 ms would come to 260 and miss the limit of 250.
    const qint64 elapsed = CardClockNow() - CardReaderState().LastCardKeyTime;
    const QString type = magneticType();
    if (type.isEmpty()) {
        ShowWarning(QStringLiteral("在数据库中不存在磁卡类型，请联系管理员！"));
        return std::nullopt;
    }
    // The text was copied above. Emptying the edit here means a refused entry leaves nothing
    // behind and the next one starts again at its first character.
    lineEdit->clear();
    QString handEntry = handEntrySetting();
    // This type is accepted by swipe only, whatever the setting says.
    if (type == QLatin1String("JMCK"))
        handEntry = QStringLiteral("N");
    // With the setting at "N", 249 ms passes and 250 ms is refused without a message; with another
    // setting the time does not matter.
    if (!(elapsed < MagneticSwipeLimitMs || handEntry != QLatin1String("N"))) {
        return std::nullopt;
    }

    QString decoded;
    int code = -1;
    try {
        // The code starts at -1, so an exception ends in the same box as a card the library
        // refuses.
        code = CK_DKH(QStringLiteral("1"), type, text, decoded);
    } catch (const std::exception& e) {
        qWarning().noquote() << "CK_DKH failed:" << e.what();
    }
    if (code != 0) {
        ShowWarning(QStringLiteral("该卡为非法卡！"));
        return std::nullopt;
    }

    // The decoded number has to match both number columns, and the card has to be in the state
    // asked for.
    DbResult q = CardSession().exec({QStringLiteral("select ICKH00,YGBH00,BRID00,KMH000,ZT0000 from IC_YHXX00"
                                                    " where ICKH00 = ? and ICKNBH = ? and ZT0000 = ?"),
                                     {decoded, decoded, state}});
    if (!q.next()) {
        ShowWarning(state == QLatin1String("0") ? QStringLiteral("该卡为非法卡或不是空白卡！")
                                                : QStringLiteral("该卡为非法卡或不是有效卡！"));
        return std::nullopt;
    }
    TMagneticCard card;
    card.number = q.value(0).toString();
    card.patientId = PatientIdText(q.value(2));
    card.faceNo = q.value(3).toString();

    if (returnKind == QLatin1String("0")) {
        lineEdit->setText(card.faceNo);
    } else if (returnKind == QLatin1String("1")) {
        lineEdit->setText(card.number);
    } else {
        // Only this branch fills recordNo. When the patient is missing the edit stays empty, as it
        // was cleared above.
        DbResult r =
            CardSession().exec({QStringLiteral("select BRBLH0 from BM_BRXXB0 where BRID00 = ?"), {card.patientId}});
        if (!r.next()) {
            ShowWarning(QStringLiteral("该病人不存在！"));
            return std::nullopt;
        }
        card.recordNo = r.value(0).toString().trimmed();
        lineEdit->setText(card.recordNo);
    }
    return card;
}
