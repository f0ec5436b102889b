/*
 * Builds a patient record from one result row, field by field, through two small readers: rowText
 * tolerates a column the row lacks, and rowTrimmed strips surrounding whitespace on top of that.
 * Queries with different column lists can therefore share the function, but a misspelt column name
 * gives an empty field and no error.
 */
#include "common/VisitRecords.h"
#include "db/DbResult.h"

namespace {

// The field's column as the server wrote it (NULL and a missing column read as empty).
QString rowText(const DbResult& row, const char* name)
{
    const QString column = QString::fromLatin1(name);
    return row.indexOf(column) < 0 ? QString() : row.text(column);
}

QString rowTrimmed(const DbResult& row, const char* name)
{
    return rowText(row, name).trimmed();
}

}  // namespace

t_Brxx t_Brxx::fromRow(const DbResult& row)
{
    t_Brxx p;
    p.BRID00 = DbId::fromText(rowTrimmed(row, "BRID00"));
    p.BRXM00 = rowTrimmed(row, "BRXM00");
    p.BRXB00 = rowTrimmed(row, "BRXB00");
    p.BRCSRQ = rowTrimmed(row, "BRCSRQ");
    p.BRNL00 = rowTrimmed(row, "BRNL00");
    p.BRZY00 = rowTrimmed(row, "BRZY00");
    p.BRBLH0 = rowTrimmed(row, "BRBLH0");
    p.FBBH00 = rowTrimmed(row, "FBBH00");
    p.FBMC00 = rowTrimmed(row, "FBMC00");
    p.YBLB00 = rowTrimmed(row, "YBLB00");
    p.ybzxlb = rowTrimmed(row, "ybzxlb");
    p.YBBRLB = rowTrimmed(row, "YBBRLB");
    p.YBMC00 = rowTrimmed(row, "YBMC00");
    // No account row: no balance at all, which the checks tell from a balance of 0.
    p.ZYE000 = Money::parse(rowTrimmed(row, "ZYE000"));
    p.ZYE001 = Money::parse(rowTrimmed(row, "ZYE001"));
    p.KYJE00 = Money::parse(rowTrimmed(row, "KYJE00"));
    p.BRLX00 = rowTrimmed(row, "BRLX00");
    p.ICKH00 = rowTrimmed(row, "ICKH00");
    p.KMH000 = rowTrimmed(row, "KMH000");
    p.BRXX00 = rowTrimmed(row, "BRXX00");
    p.BRJTDZ = rowTrimmed(row, "BRJTDZ");
    p.BRDH00 = rowTrimmed(row, "BRDH00");
    p.BRLXXM = rowTrimmed(row, "BRLXXM");
    p.SFYDY0 = rowTrimmed(row, "SFYDY0");
    p.BRSZSF = rowTrimmed(row, "BRSZSF");
    p.BRSZS0 = rowTrimmed(row, "BRSZS0");
    p.BRSZZ0 = rowTrimmed(row, "BRSZZ0");
    p.BRSZC0 = rowTrimmed(row, "BRSZC0");
    p.BRSZQY = rowTrimmed(row, "BRSZQY");
    p.BRTZ00 = rowTrimmed(row, "BRTZ00");
    // toInt gives 0 for an empty or non-numeric text, so an unknown age reads the same as an age
    // of 0.
    p.BRSS00 = rowTrimmed(row, "BRSS00").toInt();
    // These two bypass rowTrimmed, so a comparison with them has to allow for stored padding.
    p.SFXNH0 = rowText(row, "SFXNH0");
    p.BRZTQK = rowText(row, "BRZTQK");
    p.BRMZ00 = rowTrimmed(row, "BRMZ00");
    p.BRZJBH = rowTrimmed(row, "BRZJBH");
    return p;
}
