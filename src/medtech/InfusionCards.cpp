/*
 * Reads the drug groups that one department executes and turns them into the text of their cards.
 * ReadInfusionGroups fills the groups in a first pass and their drugs in a second;
 * LayoutInfusionCards then walks them in that order, builds each card as 21 strings and joins up
 * to three cards side by side into a block. The numbering compares a group with the one before it,
 * so the groups must arrive sorted by patient and then by ZB0000, as the query returns them.
 */
#include "medtech/InfusionCards.h"
#include "common/SharedRoutines.h"
#include "db/DbResult.h"
#include "db/DbSession.h"

#include <array>

namespace {

constexpr int kCardLines = 21;
constexpr int kCardsAcross = 3;
constexpr int kDrugsPerCard = 8;

QString cardFit(const QString& text, int width)
{
    return FixWidthText(text, width, false);
}

// The lines of one card.
std::array<QString, kCardLines> infusionCard(const InfusionGroup& g, const std::vector<InfusionGroup::Drug>& drugs,
                                             const QString& footerInstruction, const QString& number, bool firstInBlock)
{
    std::array<QString, kCardLines> c;
    const QString blank(26, QLatin1Char(' '));
    c[0] = c[1] = c[2] = blank;
    // The opening card's title has four more leading spaces, so the caller must know the card's
    // place in the block before building it.
    c[3] =
        firstInBlock ? QStringLiteral("         加     药     单     ") : QStringLiteral("     加     药     单     ");
    c[4] = QStringLiteral("┏━━━━━━━━━━━┓");
    c[5] =
        QStringLiteral("┃挂号:") + cardFit(g.GHH000, 8) + QLatin1Char(' ') + cardFit(g.XM0000, 8) + QStringLiteral("┃");
    c[6] =
        QStringLiteral("┃") + cardFit(QStringLiteral("时间:") + InfusionTimeText(g.QSSJ00), 22) + QStringLiteral("┃");
    c[7] = QStringLiteral("┣━━━━━━━━━━━┫");
    c[8] = QStringLiteral("┃ 药 名                ┃");
    // Rows without a drug are filled with blanks, so a card keeps its height with fewer than eight
    // drugs.
    for (int i = 0; i < kDrugsPerCard; ++i)
        c[size_t(9 + i)] = QStringLiteral("┃") +
                           cardFit(i < int(drugs.size()) ? drugs[size_t(i)].YPMC00 : QString(), 22) +
                           QStringLiteral("┃");
    // The number goes in unpadded; five columns, as in "1.2.1", bring this line to 26.
    c[17] =
        QStringLiteral("┃嘱:") + cardFit(footerInstruction, 10) + QStringLiteral(" NO:") + number + QStringLiteral("┃");
    c[18] = QStringLiteral("┣━━━━━━━━━━━┫");
    c[19] = QStringLiteral("┃配药       注射       ┃");
    c[20] = QStringLiteral("┗━━━━━━━━━━━┛");
    return c;
}

// Tells which lines carry the "|" between two cards. The mark and the plain gap are both five
// columns wide, so the choice does not move the next card.
bool infusionCutMark(int line)
{
    return line == 3 || line == 5 || line == 7 || (line >= 9 && line <= 16) || line == 18 || line == 20;
}

}  // namespace

QString InfusionTimeText(const QString& qssj00)
{
    // No space parts date and hour in the stored text, so the hour starts at index 10:
    // "2026-12-1414:30:00" gives "2026-12-14  2PM". Hour 0 gives "0AM", and so does an hour that
    // is not a number.
    const int hour = qssj00.mid(10, 2).trimmed().toInt();
    const QString h =
        hour < 13 ? QString::number(hour) + QStringLiteral("AM") : QString::number(hour - 12) + QStringLiteral("PM");
    return qssj00.left(10) + QStringLiteral("  ") + h;
}

QStringList LayoutInfusionCards(const std::vector<InfusionGroup>& groups)
{
    QStringList out;
    std::array<QString, kCardLines> block;
    int across = 0;
    const auto flush = [&] {
        for (const QString& l : block)
            out << l;
        block = {};
        across = 0;
    };
    const auto place = [&](const std::array<QString, kCardLines>& card) {
        for (int i = 0; i < kCardLines; ++i) {
            if (across == 0)
                block[size_t(i)] = QStringLiteral("    ") + card[size_t(i)];
            else
                block[size_t(i)] +=
                    (infusionCutMark(i) ? QStringLiteral("  |  ") : QStringLiteral("     ")) + card[size_t(i)];
        }
        if (++across == kCardsAcross)
            flush();
    };
    QString patient, group;
    int groupNo = 0, rowNo = 0;
    for (const InfusionGroup& g : groups) {
        if (g.GHH000 != patient) {
            patient = g.GHH000;
            group.clear();
            groupNo = 0;
        }
        // Rows with the same ZB0000 but another start time count up the middle number: the second
        // such row of a patient's first group, used twice a day, gives "1.2.1" and "1.2.2".
        if (g.ZB0000 != group) {
            group = g.ZB0000;
            ++groupNo;
            rowNo = 0;
        }
        ++rowNo;
        // A count of zero still gives one card.
        for (int card = 1; card <= std::max(g.CS0000, 1); ++card) {
            const QString number = QStringLiteral("%1.%2.%3").arg(groupNo).arg(rowNo).arg(card);
            size_t from = 0;
            // The body runs once even for a group without drugs, which gives a card with blank
            // rows. Ten drugs are cut into 0 to 8 and 8 to 10, and both cards carry the same
            // number.
            do {
                const size_t to = std::min(g.drugs.size(), from + kDrugsPerCard);
                const std::vector<InfusionGroup::Drug> chunk(g.drugs.begin() + long(from), g.drugs.begin() + long(to));
                // A full card followed by another carries the instruction of the drug that
                // opens the next one; the last card that of its last drug.
                QString instruction;
                if (to < g.drugs.size())
                    instruction = g.drugs[to].YYZF00;
                else if (!g.drugs.empty())
                    instruction = g.drugs.back().YYZF00;
                place(infusionCard(g, chunk, instruction, number, across == 0));
                from = to;
            } while (from < g.drugs.size());
        }
    }
    // One or two cards left over still take a whole block of 21 lines.
    if (across > 0)
        flush();
    return out;
}

std::vector<InfusionGroup> ReadInfusionGroups(DbSession& db, const QStringList& numbers, int dept)
{
    std::vector<InfusionGroup> groups;
    // Rows that differ only in KDRQ00 stay separate groups, although that column is not selected.
    auto q = db.exec({QStringLiteral("SELECT ZB0000, MAX(DXSYSL) CS0000, GHH000, XM0000, QSSJ00 FROM VW_YJ_SYKP00 "
                                     "WHERE YJDJH0 = ANY(?) AND YJKSBH = ? "
                                     "GROUP BY ZB0000, KDRQ00, QSSJ00, GHH000, XM0000 ORDER BY GHH000, ZB0000, QSSJ00"),
                      {numbers, dept}});
    while (q.next()) {
        InfusionGroup g;
        g.ZB0000 = q.text(0).trimmed();
        g.CS0000 = int(q.value(1).toDouble());
        g.GHH000 = q.text(2).trimmed();
        g.XM0000 = q.text(3).trimmed();
        g.QSSJ00 = q.text(4);
        groups.push_back(g);
    }
    for (InfusionGroup& g : groups) {
        // The part before the first "-": "12345-2" gives "12345".
        const QString prescription = g.ZB0000.section(QLatin1Char('-'), 0, 0);
        // A line with a blank group is matched as group "0", as in "12345-0". The dose needs its
        // COALESCE because a null joined to text makes the whole text null. The order by CFID00
        // decides which drugs share a card when there are more than eight.
        auto d =
            db.exec({QStringLiteral(
                         "SELECT trim(YPMC00) || ' ' || COALESCE(trim_scale(CSL000)::text, '') || ' ' || trim(JLDW00), "
                         "YYZF00 FROM YS_CFMX00 WHERE trim(CFLSH0) || '-' || "
                         "COALESCE(NULLIF(trim(ZB0000), ''), '0') = ? AND CFLSH0 = trim(?)::bpchar ORDER BY CFID00"),
                     {g.ZB0000, prescription}});
        while (d.next())
            g.drugs.push_back({d.text(0), FixWidthText(d.text(1).trimmed(), 10, false).trimmed()});
    }
    return groups;
}
