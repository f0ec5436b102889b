/*
 * Fills the global WsParams from the cached system parameters, the parameter tables, some
 * dictionary tables and the workstation's Login.INI. Key lists kept as macros are expanded here
 * several times: into resets, into conversions by kind followed by the key's own rule, and into
 * tables that give a setting back as text. Cached keys are worked through in list order, while
 * database rows find their handler by name in whatever order they arrive. All stages write to the
 * same global, so the reset must come first and the values derived from other settings last.
 */
#include "common/WsParams.h"
#include "login/ProgramSettings.h"
#include "common/SharedRoutines.h"
#include "common/StartupPaths.h"
#include "db/DataModule.h"
#include "login/LoginIni.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <cstring>
#include <limits>

WorkstationParams WsParams;

namespace {

using wsparams_detail::Storage;
using wsparams_detail::StorageOf;

// The handlers are plain function pointers and can capture nothing, so the session reaches the
// rules through this.
struct LoadContext {
    DbSession& db;
};

QString Trim(const QString& s)
{
    return TrimBlanks(s);
}

QString Upper(const QString& s)
{
    return UpperLatin(s);
}

// The first character as one 8-bit code. An empty text gives '\0' and a character beyond
// Latin-1 '?': readers compare with letters and digits only, so both mean "none of them".
char FirstChar(const QString& s)
{
    if (s.isEmpty())
        return '\0';
    const char16_t c = s.at(0).unicode();
    return c <= 0xFF ? static_cast<char>(c) : '?';
}

// A whole number in decimal with an optional sign and nothing else, not even blanks.
bool ParseInt(const QString& s, int& out)
{
    // On failure out is left as it was. The IntRaw and IntTrim conversions rely on this to keep a
    // member's default when the stored text is no number.
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    // An empty text and a sign alone both end here.
    if (i == s.size())
        return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        // One more than the largest int is let through because the sign is applied later:
        // "-2147483648" is valid, and "2147483648" is refused by the range check below. Stopping
        // here also keeps v from overflowing on a long run of digits.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    out = static_cast<int>(v);
    return true;
}

bool IsInt(const QString& s)
{
    int ignored = 0;
    return ParseInt(s, ignored);
}

// A number with "." as the decimal separator; no group separators, nothing infinite.
bool ParseReal(const QString& s, double& out)
{
    // The C locale makes the result independent of the workstation's regional settings. As with
    // ParseInt, out keeps its value when the text is refused.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(s, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool IsReal(const QString& s)
{
    double ignored = 0;
    return ParseReal(s, ignored);
}

// Puts the pieces of a comma-separated text into slots 1, 2, 3 …, each trimmed. The rest
// after each comma is cut to 100 characters before it is split further, as the stored
// settings were always read; pieces beyond slot 29 have no slot.
void FillList(WsList& list, const QString& text)
{
    // "a, b,,c" fills slot 1 with "a", 2 with "b", 3 with an empty text and 4 with "c". Slot 0 is
    // not written, and slots past the last piece keep what they held, so a caller that fills a
    // list again must reset it first.
    QString rest = text;
    int slot = 1;
    for (;;) {
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0)
            break;
        if (slot < int(list.size()))
            list[slot] = Trim(rest.left(comma));
        ++slot;
        // The cut takes effect at the first comma, as what remains after later ones is already
        // shorter: all pieces from the second on share 100 characters.
        rest = rest.mid(comma + 1, 100);
    }
    if (slot < int(list.size()))
        list[slot] = Trim(rest);
}

// A whole number from the database as text ("5", not "5.0").
QString NumberText(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Below 1e15 a double holds every whole number exactly and the cast cannot overflow. Fractions
    // and larger values fall through to the variant's own text.
    if (ok && std::floor(d) == d && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return v.toString();
}

// Rounds halves away from zero, so 2.5 gives 3. A null or a value that is no number gives 0.
int NumberInt(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? static_cast<int>(std::llround(d)) : 0;
}

// ----- conversions by kind -------------------------------------------------------------

// A character, or the letter of an enum class of letters.
template <class T> void SetChar(T& m, char c)
{
    // The enums of letters have char as their underlying type, so the cast may store a letter that
    // no enumerator names. The stored letter is kept, and it simply equals none of them.
    m = static_cast<T>(c);
}

// Trimmed of blanks and then of every other space (no-break, ideographic): the settings
// whose readers always trimmed them once more.
QString TrimSpaces(const QString& s)
{
    return Trim(s).trimmed();
}

// The one letter of a text; '\0' for a text that is not one character long.
char OnlyChar(const QString& s)
{
    // "Y" gives 'Y' but "YES" gives '\0', where FirstChar would give 'Y' for both.
    return s.size() == 1 ? FirstChar(s) : '\0';
}

// The kinds differ in what an unexpected or empty value means: the YN kinds are on only for "Y",
// the NY kinds are on for everything but "N". An empty text is therefore false under TextYN and
// true under TextNY. The Text kinds compare the whole text and the Flag kinds the first letter, so
// "Yes" is false under TextYN and true under FlagYN.
bool FlagOf(WsKind k, const QString& raw)
{
    switch (k) {
    case WsKind::TextYN:
        return Trim(raw) == u"Y";
    case WsKind::TextYNRaw:
        return raw == u"Y";
    case WsKind::TextYNUpper:
        return Upper(Trim(raw)) == u"Y";
    case WsKind::TextNY:
        return Trim(raw) != u"N";
    case WsKind::TextNYUpper:
        return Upper(Trim(raw)) != u"N";
    case WsKind::TextNYUpperRaw:
        return Upper(raw) != u"N";
    case WsKind::TextNYSpaces:
        return TrimSpaces(raw) != u"N";
    case WsKind::TextYNSpaces:
        return TrimSpaces(raw) == u"Y";
    case WsKind::TextNot0:
        return Trim(raw) != u"0";
    case WsKind::Text1:
        return Trim(raw) == u"1";
    case WsKind::Text1Raw:
        return raw == u"1";
    case WsKind::FlagYN:
        return FirstChar(Upper(Trim(raw))) == 'Y';
    case WsKind::FlagNY:
        return FirstChar(Upper(Trim(raw))) != 'N';
    default:
        return false;
    }
}

// K is fixed at compile time, so only the branch that fits the member's type is instantiated. Some
// branches may leave m untouched (a refused number, "N" under DelimUnlessN, the Custom kinds), so
// m must already hold its default when this runs.
template <WsKind K, class T> void Convert(T& m, const QString& raw)
{
    if constexpr (K == WsKind::Text || K == WsKind::Wide)
        m = Trim(raw);
    else if constexpr (K == WsKind::TextRaw)
        m = raw;
    else if constexpr (K == WsKind::Upper || K == WsKind::WideUpper)
        m = Upper(Trim(raw));
    else if constexpr (K == WsKind::UpperRaw)
        m = Upper(raw);
    else if constexpr (K == WsKind::Delim)
        m = u',' + Trim(raw) + u',';
    else if constexpr (K == WsKind::DelimUnlessN) {
        // The commas at both ends let a reader search for one whole code: "12,3" becomes ",12,3,",
        // in which ",3," is found and ",2," is not. For "N" the member keeps its earlier value.
        const QString v = Trim(raw);
        if (v != u"N")
            m = u',' + v + u',';
    } else if constexpr (K == WsKind::Short)
        m = Trim(raw).left(30);
    else if constexpr (K == WsKind::TextSpaces)
        m = TrimSpaces(raw);
    else if constexpr (K == WsKind::TextUnlessN)
        m = raw;
    else if constexpr (K == WsKind::DelimSpaces)
        m = u',' + TrimSpaces(raw) + u',';
    else if constexpr (StorageOf(K) == Storage::Flag)
        m = FlagOf(K, raw);
    else if constexpr (K == WsKind::Letter)
        SetChar(m, OnlyChar(Trim(raw)));
    else if constexpr (K == WsKind::LetterUpper)
        SetChar(m, OnlyChar(Upper(Trim(raw))));
    else if constexpr (K == WsKind::LetterSpaces)
        SetChar(m, OnlyChar(TrimSpaces(raw)));
    else if constexpr (K == WsKind::LetterRaw)
        SetChar(m, OnlyChar(raw));
    else if constexpr (K == WsKind::Char)
        SetChar(m, FirstChar(Upper(Trim(raw))));
    else if constexpr (K == WsKind::CharRawUpper)
        SetChar(m, FirstChar(Upper(raw)));
    else if constexpr (K == WsKind::CharRaw)
        SetChar(m, FirstChar(raw));
    else if constexpr (K == WsKind::CharKeepCase)
        SetChar(m, FirstChar(Trim(raw)));
    else if constexpr (K == WsKind::FlagYM) {
        // An unknown letter falls back to 'N' here and under FlagYMDEFG, but to 'Y' under FlagNM.
        const char c = FirstChar(Upper(Trim(raw)));
        SetChar(m, (c == 'Y' || c == 'M') ? c : 'N');
    } else if constexpr (K == WsKind::FlagYMDEFG) {
        const char c = FirstChar(Upper(Trim(raw)));
        // strchr also finds the terminating '\0' of its string, so without the first test an empty
        // setting would be stored as '\0' instead of 'N'.
        SetChar(m, (c != '\0' && std::strchr("YMDEFG", c)) ? c : 'N');
    } else if constexpr (K == WsKind::FlagNM) {
        const char c = FirstChar(Upper(Trim(raw)));
        SetChar(m, (c == 'N' || c == 'M') ? c : 'Y');
    } else if constexpr (K == WsKind::BoolIsN)
        m = Upper(Trim(raw)) == u"N";
    else if constexpr (K == WsKind::BoolIsY)
        m = Upper(Trim(raw)) == u"Y";
    else if constexpr (K == WsKind::Digit)
        m = !raw.isEmpty() && raw.at(0).unicode() >= u'0' && raw.at(0).unicode() <= u'9' ? raw.at(0).unicode() - u'0'
                                                                                         : 0;
    else if constexpr (K == WsKind::IntRaw)
        ParseInt(raw, m);
    else if constexpr (K == WsKind::IntTrim)
        ParseInt(Trim(raw), m);
    else if constexpr (K == WsKind::RealRaw)
        ParseReal(raw, m);
    else if constexpr (K == WsKind::CustomText || K == WsKind::CustomChar)
        ;  // the key's rule does it all
    else
        static_assert(K == WsKind::CustomText, "this kind is never read from a table row");
}

// ----- rules of single keys ------------------------------------------------------------
// Each runs after its key's conversion with the global, the stored value and the session.

template <class T> void NoRule(T&, const QString&, LoadContext&) {}

// Tests one pair of name and value, so a key stored in several rows can be asked about each value
// separately. The value is compared as stored, without trimming.
bool ParameterRowExists(LoadContext& ctx, const QString& name, const QString& value)
{
    return ctx.db.exec({QStringLiteral("select 1 from xt_xtcs00 where NAME00 = ? and value0 = ?"), {name, value}})
        .next();
}

// An empty value becomes "Y" too.
void NotNBecomesY(QString& m, const QString&, LoadContext&)
{
    if (m != u"N")
        m = QStringLiteral("Y");
}

// A:B:N. The number is the one part that must be right; anything else gives 1.
void SplitXzcxtsbmyf(QString& m, const QString&, LoadContext&)
{
    const qsizetype first = m.indexOf(u':');
    if (first < 0) {
        WsParams.YS_XZCXTSBMYF_1.clear();
        WsParams.YS_XZCXTSBMYF_2.clear();
        WsParams.YS_XZCXTSBMYF_3 = QStringLiteral("1");
        return;
    }
    WsParams.YS_XZCXTSBMYF_1 = m.left(first);
    const QString rest = m.mid(first + 1);
    // With a single colon the rest is taken as the number: "A:7" gives "A", an empty second part
    // and "7", while "A:B:7" gives "A", "B" and "7". "A:B:x" ends with "1".
    const qsizetype second = rest.indexOf(u':');
    WsParams.YS_XZCXTSBMYF_2 = second < 0 ? QString() : rest.left(second);
    const QString third = second < 0 ? rest : rest.mid(second + 1);
    WsParams.YS_XZCXTSBMYF_3 = IsInt(third) ? third : QStringLiteral("1");
}

// The switch before the first ";" turns the appointment on at the end of the encounter;
// the whole value "N" hides the appointment's menu and pages.
void OszjyyurlSwitch(QString& m, const QString&, LoadContext&)
{
    // The two switches can differ: "N;x" turns the first off but leaves the menu and pages shown,
    // because the whole value is not "N".
    WsParams.YS_OSZJYYURL_ON = m.section(u';', 0, 0) != u"N";
    WsParams.InClinicAppointmentOn = m != u"N";
}

// The maternal and child health interface is called through its library: the address
// only says whether the workstation has one.
void FyjkurlSwitch(QString& m, const QString&, LoadContext&)
{
    WsParams.MaternalChildOn = m != u"N";
}

// "N;list": the list is what follows the first ";", as long as the value less two.
void KzdzjcsqksList(QString& m, const QString&, LoadContext&)
{
    if (m.startsWith(u'Y')) {
        WsParams.YS_KZDZJCSQKS_LIST.clear();
        return;
    }
    const qsizetype start = m.indexOf(u';') + 1;
    // For "N;12,13" the length is 7, so five characters are taken from position 2: "12,13". For
    // "N" alone the length less two is negative, and the lower bound of 0 gives an empty list.
    WsParams.YS_KZDZJCSQKS_LIST = m.mid(start, std::max<qsizetype>(0, m.size() - 2));
}

void EightCharDateOnly(QString& m, const QString&, LoadContext&)
{
    if (m.size() != 8)
        m.clear();
}

void ThenReadCkpcpd1(QString&, const QString&, LoadContext& ctx)
{
    WsParams.MZYS_CKPCPD_1 = ParameterRowExists(ctx, QStringLiteral("MZYS_CKPCPD"), QStringLiteral("1"));
}

// "-3", "2.5" and an empty text all become "0". A valid value keeps its own spelling, so "007" is
// not shortened.
void NonNegativeIntegerOrZero(QString& m, const QString&, LoadContext&)
{
    int v = 0;
    if (!ParseInt(m, v) || v < 0)
        m = QStringLiteral("0");
}

// Needed because a refused number leaves m at its default. The test reads the raw text, which
// ParseInt does not trim, so " 5" gives 16 whatever the conversion made of it.
void NotIntegerGives16(int& m, const QString& raw, LoadContext&)
{
    if (!IsInt(raw))
        m = 16;
}

void NotIntegerGives15(int& m, const QString& raw, LoadContext&)
{
    if (!IsInt(raw))
        m = 15;
}

// ParseReal leaves m alone when it refuses a text, so the fallback has to be set here.
void NotNumberGives182(double& m, const QString& raw, LoadContext&)
{
    if (!IsReal(raw))
        m = 182;
}

void NotNumberGives257(double& m, const QString& raw, LoadContext&)
{
    if (!IsReal(raw))
        m = 257;
}

// The second laboratory interface, once chosen by XT_MZJYJK, stays chosen whichever of
// the two rows comes first.
void FirstCharUnlessSecondLab(LabInterface& m, const QString& raw, LoadContext&)
{
    // This works only with a kind whose conversion leaves m alone, since any other would overwrite
    // the choice before this test. Once set, Second stays until the member is reset.
    if (m != LabInterface::Second)
        SetChar(m, FirstChar(Trim(raw)));
}

void YesSelectsSecondLab(QString& m, const QString&, LoadContext&)
{
    // Only the first character counts. Any other value leaves the interface as the other key set
    // it.
    if (m.startsWith(u'Y'))
        WsParams.XT_GZYJJYXTJK = LabInterface::Second;
}

void PatentDrugsOnWesternRx(QString& m, const QString&, LoadContext&)
{
    // With "Y" both lists hold the classes 0, 1 and 3, the western one led by "0" and the patent
    // one by "1". Otherwise "1" is missing from the western list and "0" from the patent list,
    // while "3" is in both.
    const bool together = m.startsWith(u'Y');
    WsParams.WesternRxDrugClasses = together
                                        ? QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3")}
                                        : QStringList{QStringLiteral("0"), QStringLiteral("3")};
    WsParams.PatentRxDrugClasses = together ? QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("3")}
                                            : QStringList{QStringLiteral("1"), QStringLiteral("3")};
}

// A value with anything but digits leaves m as the conversion left it.
void DigitsOnlyOrKeep(QString& m, const QString& raw, LoadContext&)
{
    if (IsAllDigits(raw))
        m = Trim(raw);
}

// For "M" the flag goes off and the companion value keeps what the reset gave it. Any other text,
// a lower-case "m" included, goes into the companion value and leaves the flag as converted.
void MTurnsOffElseValue(Yn& m, const QString& raw, LoadContext&)
{
    const QString v = Trim(raw);
    if (v == u"M")
        m = Yn::No;
    else
        WsParams.YS_SFBXYZDCNBCGH_VALUE = v;
}

void MBecomesYKeepMode(Yn& m, const QString& raw, LoadContext&)
{
    // "M" gives the flag Yes and the mode 'M', so readers that test only for Yes treat it as on
    // while the mode still tells the two apart. Any other letter is stored in both.
    const char c = FirstChar(Upper(Trim(raw)));
    SetChar(m, c == 'M' ? 'Y' : c);
    SetChar(WsParams.MZYS_ZLDSFXSSM_MODE, c);
}

// "limit,flag"; the pieces are trimmed so that "5, N" means what it says.
void LimitAndFlag(QString& m, const QString& raw, LoadContext&)
{
    // "5, N" gives the limit "5" and the flag off. "5" without a comma and "5," with nothing after
    // it both leave the flag on.
    const QString v = Trim(raw);
    const qsizetype comma = v.indexOf(u',');
    if (comma < 0) {
        m = v;
        WsParams.YS_YZCFXZSL_FLAG = true;
        return;
    }
    m = Upper(Trim(v.left(comma)));
    const QString flag = Upper(Trim(v.mid(comma + 1)));
    WsParams.YS_YZCFXZSL_FLAG = flag.isEmpty() || flag == u"Y";
}

// Three pieces separated by ";" and the rest; a missing ";" leaves its piece empty.
void SplitJkxxdzNew(QString& m, const QString&, LoadContext&)
{
    WsParams.HealthNetOn = m != u"N";
    if (!WsParams.HealthNetOn)
        return;
    // "a;b" puts "a" in the first piece. No semicolon is left then, so the second and third are
    // cleared and "b" ends in the fourth. For "N" the early return leaves all four pieces at their
    // reset values.
    QString rest = m;
    QString* pieces[] = {&WsParams.YS_JKXXDZ_NEW_1, &WsParams.YS_JKXXDZ_NEW_2, &WsParams.YS_JKXXDZ_NEW_3};
    for (QString* piece : pieces) {
        const qsizetype semicolon = rest.indexOf(u';');
        if (semicolon < 0) {
            piece->clear();
            continue;
        }
        *piece = rest.left(semicolon);
        rest = rest.mid(semicolon + 1);
    }
    WsParams.YS_JKXXDZ_NEW_4 = rest;
}

// A workstation may opt out of the diagnosis requirement in Login.INI.
void ZeroWhenDiagnosisOptional(char& m, const QString&, LoadContext&)
{
    // The file is read only when there is a requirement to lift. A missing entry counts as "N", so
    // the stored requirement stands unless the workstation says otherwise.
    if (m != '0' && ReadLoginIniString(QStringLiteral("OTHER"), QStringLiteral("YXBTZD"), QStringLiteral("N")) == u"Y")
        m = '0';
}

void ThenReadJzbrmfh(char& m, const QString&, LoadContext&)
{
    if (m == 'Y')
        WsParams.JZBRMFH = ReadLoginIniString(QStringLiteral("OTHER"), QStringLiteral("JZBRMFH"));
}

void ZjwsftsjzModeAndList(char& m, const QString& raw, LoadContext&)
{
    // "d:12,13" gives the mode 'D' and the list "12,13". The list is upper-cased along with the
    // letter, and it is taken only for 'D'. An empty value or any other first letter becomes 'N'.
    QString v = Upper(Trim(raw));
    const char first = FirstChar(v);
    if (first != 'Y' && first != 'M' && first != 'D')
        v = QStringLiteral("N");
    const qsizetype colon = v.indexOf(u':');
    if (v.startsWith(u'D') && colon >= 0)
        WsParams.YS_ZJWSFTSJZ_LIST = v.mid(colon + 1);
    m = FirstChar(v);
}

void ThenReadSelfPayCategory(QString& m, const QString&, LoadContext& ctx)
{
    // "-1" stands for no category. A name that the table does not know is turned into "-1" below,
    // so readers need to test only one value.
    if (m == u"-1")
        return;
    DbResult q = ctx.db.exec({QStringLiteral("select ybzxlb, ybbrlb, fbbh00 from bm_ybbrlb where BRLBMC = ?"), {m}});
    if (q.next()) {
        // No branch sets this back to false, so a reload depends on the reset before it.
        WsParams.SelfPayCategoryFound = true;
        WsParams.SelfPayYbzxlb = q.value(0).toString();
        WsParams.SelfPayYbbrlb = q.value(1).toString();
        WsParams.SelfPayFbbh00 = q.value(2).toString();
    } else {
        m = QStringLiteral("-1");
    }
}

// "Y" only hands the decision to the workstation: the Login.INI entry replaces it, and a missing
// entry gives "N". Other stored values stand as they are.
void YesTakesTcqbdjgjck(QString& m, const QString&, LoadContext&)
{
    if (m == u"Y")
        m = ReadLoginIniString(QStringLiteral("OTHER"), QStringLiteral("TCQBDJGJCK"), QStringLiteral("N"));
}

// A print template is printed automatically only where this workstation asks for it.
void NoAutoPrintKeepsN(QString& m, const QString&, LoadContext&)
{
    if (m == u"N")
        return;
    // A missing entry counts as "N", so the stored value survives only on a workstation whose
    // entry holds something else.
    if (ReadLoginIniString(QStringLiteral("打印参数"), QStringLiteral("本科室执行后自动打印"), QStringLiteral("N")) ==
        u"N")
        m = QStringLiteral("N");
}

// Keeps the whole trimmed text beside the global, whatever the key's kind made of that one.
void KeepFullInputMethodName(QString&, const QString& raw, LoadContext&)
{
    WsParams.HZSRF0_FULL = Trim(raw);
}

// ----- dispatch by name ----------------------------------------------------------------

using Handler = void (*)(const QString& raw, LoadContext& ctx);

// Handlers are filed under the key as the lists spell it, while keys holds the spelling sent to
// the database. The two differ for one key, so keys must not be used to look up a handler.
struct Dispatch {
    QHash<QString, Handler> byName;
    QStringList keys;  // as the statement asks for them
};

// The one key that the statement asks for in another spelling; its rows match without
// regard to case.
const QString kOtherSpellingKey = QStringLiteral("YS_JCDXZ0");
const QString kOtherSpelling = QStringLiteral("YS_jcdxz0");

void Add(Dispatch& d, const QString& key, Handler h)
{
    // Inserting a key twice would silently replace its first handler. The assertion catches this
    // only in builds that keep assertions.
    Q_ASSERT_X(!d.byName.contains(key), "WsParams", "a key is dispatched twice");
    d.byName.insert(key, h);
    d.keys << (key == kOtherSpellingKey ? kOtherSpelling : key);
}

// The conversion comes before the rule because rules read the converted member, and get the raw
// text as well for what the conversion dropped. The lambda captures nothing, which lets it become
// a plain function pointer.
#define MZYS_WS_DISPATCH(name, kind, def, rule)                                                                        \
    Add(d, QStringLiteral(#name), [](const QString& raw, LoadContext& ctx) {                                           \
        Convert<WsKind::kind>(WsParams.name, raw);                                                                     \
        rule(WsParams.name, raw, ctx);                                                                                 \
    });
// For a member whose name differs from the key it is stored under.
#define MZYS_WS_DISPATCH_AS(member, key, kind, rule)                                                                   \
    Add(d, QStringLiteral(key), [](const QString& raw, LoadContext& ctx) {                                             \
        Convert<WsKind::kind>(WsParams.member, raw);                                                                   \
        rule(WsParams.member, raw, ctx);                                                                               \
    });

// Built once, at the first call, and shared from then on, so the keys asked for and the handlers
// that receive the rows come from the same table.
const Dispatch& SystemDispatch()
{
    static const Dispatch dispatch = [] {
        Dispatch d;
        MZYS_WSPARAMS_SYSTEM(MZYS_WS_DISPATCH, MZYS_WS_DISPATCH_AS)
        return d;
    }();
    return dispatch;
}

const Dispatch& UserDispatch()
{
    static const Dispatch dispatch = [] {
        Dispatch d;
        MZYS_WSPARAMS_USER(MZYS_WS_DISPATCH)
        return d;
    }();
    return dispatch;
}

#undef MZYS_WS_DISPATCH
#undef MZYS_WS_DISPATCH_AS

Handler HandlerFor(const Dispatch& d, const QString& storedName)
{
    // Blanks around the stored name do not prevent a match. Case does, except for the one key
    // tried again below.
    const QString name = Trim(storedName);
    if (Handler h = d.byName.value(name))
        return h;
    if (name.compare(kOtherSpellingKey, Qt::CaseInsensitive) == 0)
        return d.byName.value(kOtherSpellingKey);
    return nullptr;
}

// The statements have no ordering, so a rule must not count on another key having been handled
// before it. If a name has several rows, each is applied in turn. A row whose value is null still
// runs its handler with an empty text, which differs from having no row: under TextYN it gives
// false even where the default is true.
void Walk(DbResult& q, const Dispatch& d, LoadContext& ctx)
{
    while (q.next())
        if (Handler h = HandlerFor(d, q.value(0).toString()))
            h(q.value(1).toString(), ctx);
}

// Resets member by member instead of assigning a whole new object, so that loading one group of
// settings leaves the others standing.
#define MZYS_WS_RESET(name, kind, def, rule) WsParams.name = defaults.name;
#define MZYS_WS_NOTHING(member, key, kind, rule)

// ----- the stages of the system parameters ---------------------------------------------

// The text a default of a cached key stands for: a text as it is, a letter as itself.
QString StoredText(const char* def)
{
    return QString::fromUtf8(def);
}
template <class E, class = std::enable_if_t<std::is_enum_v<E>>> QString StoredText(E letter)
{
    // The step through uchar keeps a code above 127 from being extended as a negative number.
    return QString(QChar(static_cast<uchar>(static_cast<char>(letter))));
}

// A text global takes the cached text as it is; any other is converted from it. The cache
// is given a default as the text it stands for.
template <WsKind K, class T> void FromCache(T& m, const QString& cached)
{
    // For kinds stored as text the conversion is skipped altogether, so any trimming or
    // upper-casing that the kind stands for is not applied to a cached value.
    if constexpr (StorageOf(K) == Storage::Text)
        m = cached;
    else
        Convert<K>(m, cached);
}

// Each key's rule runs here even when the cache has no value or does not exist, because the
// default is put through as if it had been stored. This differs from the dispatched keys, where no
// row means no rule.
void LoadCachedKeys(LoadContext& ctx, const WorkstationParams& defaults)
{
    const Tparameter* cache = SysParameter.get();
    auto cs = [cache](const char* key, const QString& def) {
        return cache ? cache->GetCS(QString::fromLatin1(key), def) : def;
    };
#define MZYS_WS_CACHED(name, kind, def, rule)                                                                          \
    {                                                                                                                  \
        const QString raw = cs(#name, StoredText(def));                                                                \
        FromCache<WsKind::kind>(WsParams.name, raw);                                                                   \
        rule(WsParams.name, raw, ctx);                                                                                 \
    }
#define MZYS_WS_CACHED_AS(member, key, kind, rule)                                                                     \
    {                                                                                                                  \
        static_assert(StorageOf(WsKind::kind) == Storage::Text, "the cache holds texts");                              \
        WsParams.member = cs(key, defaults.member);                                                                    \
        const QString raw = WsParams.member;                                                                           \
        rule(WsParams.member, raw, ctx);                                                                               \
    }
    // Expanded in the order of the list, so a rule that sets another cached member is overwritten
    // if that member comes later.
    MZYS_WSPARAMS_CACHE(MZYS_WS_CACHED, MZYS_WS_CACHED_AS)
#undef MZYS_WS_CACHED
#undef MZYS_WS_CACHED_AS
}

// One setting of MZYS_SETTINGS: the default when the cache has no value for its key
// (GetCS hands the default back for a missing or empty row), else the cached text by kind.
template <WsKind K, class T> void SettingFromCache(T& m, const T& def, const Tparameter* cache, const char* key)
{
    // The default is set before the conversion because a number that cannot be parsed leaves m
    // untouched. A bad value then counts like a missing one.
    m = def;
    const QString raw = cache ? cache->GetCS(QString::fromLatin1(key), QString()) : QString();
    if (!raw.isEmpty())
        Convert<K>(m, raw);
}

// The codes of a setting that names one code ("4") or, as hospitals have always written
// it, several with the quotes between them ("4','5"): each code without its quotes and
// blanks. The setting is data: it never becomes part of a statement.
QStringList CodesOfSetting(const QString& value)
{
    QStringList codes;
    // Splitting "4','5" at the comma gives "4'" and "'5", which become "4" and "5" once the quotes
    // are removed. Empty pieces are dropped, so an empty setting gives an empty list.
    for (QString code : value.split(u',')) {
        code.remove(u'\'');
        code = code.trimmed();
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

// Reads values that need a query of their own. Where no row is found, the member keeps what the
// reset gave it.
void LoadDictionaryValues(LoadContext& ctx)
{
    DbResult skinTest = ctx.db.exec(
        {QStringLiteral("select PSID00 from BM_PS0000 where PSMC00 = ? and YXBZ00 = '1'"), {QStringLiteral("皮试")}});
    if (skinTest.next())
        WsParams.SkinTestPSID = skinTest.value(0).toString();

    WsParams.HospitalIdCopy = Program().DBHospitalID;

    WsParams.MZYS_CKPCPD_3 = ParameterRowExists(ctx, QStringLiteral("MZYS_CKPCPD"), QStringLiteral("3"));

    auto q = ctx.db.exec({QStringLiteral("select NAME00, VALUE0 from XT_XTCS00 where NAME00 in (?, ?)"),
                          {QStringLiteral("YS_JCYPCZLXMLB"), QStringLiteral("YS_ZLDCYPYYID")}});
    while (q.next()) {
        const QString name = Trim(q.value(0).toString());
        const QString value = Trim(q.value(1).toString());
        if (name == u"YS_JCYPCZLXMLB")
            WsParams.YS_JCYPCZLXMLB = CodesOfSetting(value);
        else if (name == u"YS_ZLDCYPYYID")
            WsParams.YS_ZLDCYPYYID = value;
    }
}

// Reads all dispatched keys with one statement. A key without a row keeps its default and its rule
// does not run.
void LoadDispatchedKeys(LoadContext& ctx)
{
    const Dispatch& d = SystemDispatch();
    DbResult q = ctx.db.exec({SystemParamsStatement(), {SqlArrayValue(d.keys)}});
    Walk(q, d, ctx);
}

QString DiagnosisList(LoadContext& ctx, const QString& listName)
{
    // Two names A and B give "<<A>>B>>", and no rows give "<<" alone.
    QString list = QStringLiteral("<<");
    DbResult q =
        ctx.db.exec({QStringLiteral("select MC0000 from BM_TYZD00 where ZDMC00 = ? and YXBZ00 = '1'"), {listName}});
    while (q.next())
        list += q.value(0).toString() + QStringLiteral(">>");
    return list;
}

// Must run after the dispatched keys, since it tests and splits settings that the earlier stages
// have stored.
void LoadAfterStatement(LoadContext& ctx, const WorkstationParams& defaults)
{
    if (WsParams.HealthRecordAddress)
        GetIEPath(WsParams.IEPath);

    // Only "1" loads the directory here; under "2" the wallet is used after asking, and nothing is
    // loaded at this point.
    if (WsParams.YS_SFQYDZQB == CardWallet::On)
        LoadEWalletDir();

    // FillList leaves the slots past the last piece alone, so without this reset a shorter text
    // would keep pieces of the previous load.
    WsParams.YF_TDGSW7DCS_ITEMS = defaults.YF_TDGSW7DCS_ITEMS;
    FillList(WsParams.YF_TDGSW7DCS_ITEMS, WsParams.YF_TDGSW7DCS);

    WsParams.ESYJJK =
        ReadLoginIniString(QStringLiteral("OTHER"), QStringLiteral("ESYJJK"), QStringLiteral("N")) == u"Y";
    WsParams.PACSEXELJ = ReadLoginIniString(QStringLiteral("OTHER"), QStringLiteral("PACSEXELJ"), QStringLiteral("N"));

    WsParams.YF_CFDYGSCS_ITEMS = defaults.YF_CFDYGSCS_ITEMS;
    // The added comma makes the second setting go on in the slot after the first: "a,b" and "c"
    // fill slots 1 to 3. If the first is empty, slot 1 stays empty and the second starts at slot
    // 2.
    FillList(WsParams.YF_CFDYGSCS_ITEMS, WsParams.YF_CFDYGSCS + u',' + WsParams.YF_CFDYGSCS2);

    WsParams.LiverFunctionDiagnoses = DiagnosisList(ctx, QStringLiteral("肝功对应的诊断"));
    WsParams.KidneyFunctionDiagnoses = DiagnosisList(ctx, QStringLiteral("肾功对应的诊断"));

    DbResult interval =
        ctx.db.exec({QStringLiteral("select BZ0000 from BM_TYZD00 where ZDMC00 = ? and YXBZ00 = '1' and MC0000 = ?"),
                     {QStringLiteral("智方危机值配置"), QStringLiteral("刷新间隔")}});
    if (interval.next())
        WsParams.CriticalValueInterval = interval.value(0).toString();

    DbResult url = ctx.db.exec(QStringLiteral("select JMURL0 from bm_jclb00 limit 1"));
    if (url.next())
        WsParams.ExamAppointmentUrl = Trim(url.value(0).toString());

    DbResult prompt = ctx.db.exec(
        {QStringLiteral("select MC0000, BZ0000 from BM_TYZD00 where ZDMC00 = ? and YXBZ00 = '1' order by XSXH00"),
         {QStringLiteral("居民健康档案提示的相关参数")}});
    QString prompts;
    // Names and values are joined with nothing between them, so the text depends on the order the
    // query asks for.
    while (prompt.next())
        prompts += Trim(prompt.value(0).toString()) + Trim(prompt.value(1).toString());
    WsParams.HealthRecordPromptParams = prompts;
}

// ----- the value of a global as text ---------------------------------------------------

QString TextOf(const OptionalText& v)
{
    return v.stored();
}

QString TextOf(const QString& v)
{
    return v;
}
QString TextOf(char c)
{
    // A letter that was never set shows as an empty text, not as a text holding a null character.
    return c == '\0' ? QString() : QString(QChar(static_cast<uchar>(c)));
}
QString TextOf(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
QString TextOf(int i)
{
    return QString::number(i);
}
QString TextOf(double d)
{
    // Fifteen significant digits hide the binary rounding of a double: 0.1 shows as "0.1" and 182
    // as "182".
    return QString::number(d, 'g', 15);
}
QString TextOf(const QStringList& codes)
{
    return codes.join(u',');
}
template <class E, class = std::enable_if_t<std::is_enum_v<E>>> QString TextOf(E letter)
{
    return TextOf(static_cast<char>(letter));
}
QString TextOf(const WsList& list)
{
    // Empty slots at the end are dropped and those in between are kept, so "a", an empty slot and
    // "c" show as "a||c". The search stops at slot 0, which is not shown, and a list with nothing
    // in it gives an empty text.
    int last = int(list.size()) - 1;
    while (last > 0 && list[last].isEmpty())
        --last;
    QStringList pieces;
    for (int i = 1; i <= last; ++i)
        pieces << list[i];
    return pieces.join(u'|');
}

// A yes/no flag shows as the letter it is stored as, a 0/1 flag as its digit.
template <WsKind K, class T> QString KindText(const T& v)
{
    // The text shows the state, not what was stored: "2" under TextNot0 is shown as "1".
    if constexpr (K == WsKind::Text1 || K == WsKind::Text1Raw || K == WsKind::TextNot0)
        return v ? QStringLiteral("1") : QStringLiteral("0");
    else if constexpr (StorageOf(K) == Storage::Flag)
        return v ? QStringLiteral("Y") : QStringLiteral("N");
    else
        return TextOf(v);
}

using Getter = QString (*)(const WorkstationParams&);

struct Names {
    QStringList order;
    QHash<QString, Getter> getters;
    QHash<QString, QString> storedKeys;  // of the settings read by name
};

// Built once from the same lists that load the settings, so an entry added there can be shown
// without a change here. The settings read by name follow the others in the order, and only they
// have a stored key.
const Names& AllNames()
{
    static const Names names = [] {
        Names n;
#define MZYS_WS_NAME(name, kind, def, rule)                                                                            \
    n.order << QStringLiteral(#name);                                                                                  \
    n.getters.insert(QStringLiteral(#name), [](const WorkstationParams& p) { return KindText<WsKind::kind>(p.name); });
        MZYS_WSPARAMS(MZYS_WS_NAME, MZYS_WS_NOTHING)
#undef MZYS_WS_NAME
#define MZYS_SETTING_NAME(member, key, kind, def)                                                                      \
    n.order << QStringLiteral(#member);                                                                                \
    n.storedKeys.insert(QStringLiteral(#member), QStringLiteral(key));                                                 \
    n.getters.insert(QStringLiteral(#member),                                                                          \
                     [](const WorkstationParams& p) { return KindText<WsKind::kind>(p.member); });
        MZYS_SETTINGS(MZYS_SETTING_NAME)
#undef MZYS_SETTING_NAME
        return n;
    }();
    return names;
}

}  // namespace

namespace wsparams_detail {

WsList ListFromText(const QString& text)
{
    // Starts from a new list, so no earlier pieces can remain in the later slots.
    WsList list;
    FillList(list, text);
    return list;
}

bool FlagOfText(WsKind k, const QString& text)
{
    return FlagOf(k, text);
}

// Blanks are removed but case is kept: " Y " gives 'Y', "y" stays 'y' and "YES" gives '\0'.
char OnlyLetter(const QString& stored)
{
    return OnlyChar(Trim(stored));
}

}  // namespace wsparams_detail

// Unlike the resets inside the loaders, this returns every member to its default, the system's and
// the user's alike.
void ResetWsParams()
{
    WsParams = WorkstationParams{};
}

// Needs no reset beforehand, since each setting starts from its default. A null cache therefore
// leaves all of these settings at their defaults.
void LoadCachedSettings(const Tparameter* cache)
{
    const WorkstationParams defaults;
#define MZYS_SETTING_LOAD(member, key, kind, def)                                                                      \
    SettingFromCache<WsKind::kind>(WsParams.member, defaults.member, cache, key);
    MZYS_SETTINGS(MZYS_SETTING_LOAD)
#undef MZYS_SETTING_LOAD
}

// Gives nothing for members that are loaded in another way, even where WsParamText knows their
// name.
std::optional<QString> SettingStoredKey(const QString& member)
{
    const auto it = AllNames().storedKeys.constFind(member);
    if (it == AllNames().storedKeys.constEnd())
        return std::nullopt;
    return *it;
}

QString SystemParamsStatement()
{
    // The keys travel as one bound array, so the statement stays the same however many there are.
    // The comparison is case-sensitive, so a key stored in another spelling has to be asked for in
    // that spelling.
    return QStringLiteral("select NAME00, VALUE0 from XT_XTCS00 where NAME00 = ANY(CAST(? AS varchar[]))");
}

QStringList SystemParamsStatementKeys()
{
    return SystemDispatch().keys;
}

// Can be run again at any time while the database module exists. The resets matter then: a key
// whose row has gone runs no handler, and some rules only ever switch a member on. The user's own
// settings are left alone.
void LoadSystemParams()
{
    LoadContext ctx{frmDB->DBHis};
    const WorkstationParams defaults;
    MZYS_WSPARAMS_CACHE(MZYS_WS_RESET, MZYS_WS_NOTHING)
    MZYS_WSPARAMS_SYSTEM(MZYS_WS_RESET, MZYS_WS_NOTHING)
    MZYS_WSPARAMS_DERIVED(MZYS_WS_RESET)

    LoadCachedSettings(SysParameter.get());
    LoadCachedKeys(ctx, defaults);
    LoadDictionaryValues(ctx);
    LoadDispatchedKeys(ctx);
    LoadAfterStatement(ctx, defaults);
}

// The login must be complete, because the employee number and department select the rows. Later
// queries refine earlier ones, so their order decides which default category stands.
void LoadUserParams()
{
    LoadContext ctx{frmDB->DBHis};
    DbSession& db = ctx.db;
    const WorkstationParams defaults;
    MZYS_WSPARAMS_USER(MZYS_WS_RESET)
    MZYS_WSPARAMS_USER_DERIVED(MZYS_WS_RESET)

    const Dispatch& d = UserDispatch();
    DbResult q = db.exec(
        {QStringLiteral("select NAME00, VALUE0 from XT_YHCS00 where NAME00 = ANY(CAST(? AS varchar[])) and YGBH00 = ?"),
         {SqlArrayValue(d.keys), Login().CurEmpNo}});
    // A user without a row for a key keeps the default just set.
    Walk(q, d, ctx);

    // MRGHLB is a text; a value that is not a whole number names no category.
    DbResult category = db.exec(
        {QStringLiteral("select LBBH00, GHDJ00, LBMC00 from bm_ghlbb0 where lbbh00 = "
                        "(select case when trim(MRGHLB) ~ '^-{0,1}[0-9]+$' then CAST(trim(MRGHLB) AS numeric) end "
                        "from bm_ygbm00 where YGBH00 = ?)"),
         {Login().CurEmpNo}});
    if (category.next()) {
        // Kept as the database returned it, so the emergency query below compares with the exact
        // level and not with the rounded one.
        const QVariant level = category.value(1);
        WsParams.DefaultGhdj = NumberInt(level);
        WsParams.DefaultGhlbBh = NumberInt(category.value(0));
        WsParams.DefaultGhlbMc = category.value(2).toString();
        // Looks for a category in use, of the same level, whose name contains the character for
        // emergency. Without one the default stays.
        DbResult emergency = db.exec(
            {QStringLiteral("select LBBH00 from bm_ghlbb0 where ghdj00 = ? and lbmc00 like '%急%' and SFYX00 = 'Y'"),
             {level}});
        if (emergency.next())
            WsParams.DefaultEmergencyGhlbBh = NumberInt(emergency.value(0));
    }

    // Day and time come from the server, so a wrong workstation clock does not matter. The times
    // are compared as text, which works because they have a fixed width: "08:00:00" sorts before
    // "09:30:00".
    DbResult schedule =
        db.exec({QStringLiteral("select GHLBBH, GHLBMC from SF_YSGHHB where GHKSBH = ? and GHYSBH = ? "
                                "and GHMZSJ = to_char(localtimestamp, 'yyyymmdd')::bpchar "
                                "and GHQSSJ <= to_char(localtimestamp, 'hh24:mi:ss')::bpchar "
                                "and GHJSSJ >= to_char(localtimestamp, 'hh24:mi:ss')::bpchar and PBLX00 = '0'"),
                 {Login().CurDeptNo, Login().CurEmpNo}});
    // A schedule in force now takes precedence over the category number from the employee's own
    // record.
    if (schedule.next())
        WsParams.DefaultGhlbBh = NumberInt(schedule.value(0));

    WsParams.DeptGhlbList.clear();
    DbResult dept = db.exec({QStringLiteral("select lbbh00 from BM_KSGHDY where bmbh00 = ?"), {Login().CurDeptNo}});
    QStringList categories;
    // NumberText keeps a numeric column from showing decimals, so the joined list reads "5,12" and
    // not "5.0,12.0".
    while (dept.next())
        categories << NumberText(dept.value(0));
    WsParams.DeptGhlbList = categories.join(u',');
}

// Each stage resets only its own members, so the second does not undo the first.
void LoadWorkstationParams()
{
    LoadSystemParams();
    LoadUserParams();
}

QStringList WsParamNames()
{
    return AllNames().order;
}

// An unknown name gives no value at all, which a caller can tell from the empty text of a known
// but empty setting. The settings are passed in, so a set other than the global can be shown too.
std::optional<QString> WsParamText(const WorkstationParams& params, const QString& name)
{
    const Getter g = AllNames().getters.value(name);
    if (!g)
        return std::nullopt;
    return g(params);
}
