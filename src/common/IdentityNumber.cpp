/*
 * Checks resident identity numbers of 15 or 18 characters. IsValidIdNumber settles length and
 * digits first, then the check character of the long form, then the birth date; a blank left in
 * the text makes it fail.
 */
#include "common/IdentityNumber.h"

namespace {

bool IdnAllDigits(QStringView text)
{
    // ASCII digits only: the check sum subtracts u'0' from each character, which other scripts'
    // digits would upset.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

}  // namespace

QString IdNumberMessage()
{
    return QStringLiteral("请输入正确的身份证号!");
}

QString RemoveIdNumberBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

QString IdNumberCheckCharacter(const QString& first17)
{
    if (first17.size() != 17 || !IdnAllDigits(first17))
        return {};
    static constexpr int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (first17[i].unicode() - u'0') * weights[i];
    // The remainder is the index: seventeen ones sum to 100, 100 % 11 is 1, and index 1 holds "0".
    static const char checks[] = "10X98765432";
    return QString(QChar::fromLatin1(checks[sum % 11]));
}

bool IsValidIdNumber(const QString& number, const QDate& today)
{
    QDate birth;
    if (number.size() == 15) {
        if (!IdnAllDigits(number))
            return false;
        birth = QDate::fromString(QStringLiteral("19") + number.mid(6, 6), QStringLiteral("yyyyMMdd"));
    } else if (number.size() == 18) {
        if (!IdnAllDigits(QStringView(number).left(17)))
            return false;
        // The digit test above keeps the computed text from being empty, which at(0) relies on.
        if (number.at(17).toUpper() != IdNumberCheckCharacter(number.left(17)).at(0))
            return false;
        birth = QDate::fromString(number.mid(6, 8), QStringLiteral("yyyyMMdd"));
    } else {
        return false;
    }
    // An invalid today switches off the comparison with the future.
    return birth.isValid() && birth.year() >= 1800 && (!today.isValid() || birth <= today);
}
