#pragma once
#include "common/WsParamsTable.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <type_traits>

// The workstation parameters: one process-wide global per key of the hospital's system
// and per-user parameter tables, filled when the main window shows and read everywhere
// else. A reader writes WsParams.YS_CRBDJSFCYXGS: the name is checked by the compiler,
// the access costs nothing. The keys, their kinds, defaults and rules are the table of
// WsParamsTable.h; the members, the loaders and the name look-up all follow from it.

// How a stored text becomes the value of a global. The kind also fixes the type.
enum class WsKind {
    // texts
    Text,          // trimmed
    TextRaw,       // as stored
    Upper,         // trimmed, upper case
    UpperRaw,      // as stored, upper case
    Wide,          // trimmed (readers hand it on as UTF-16)
    WideUpper,     // trimmed, upper case
    Delim,         // "," + trimmed + ",": a list that readers search for ",item,"
    DelimUnlessN,  // the same, except that "N" leaves the global as it is
    Short,         // trimmed, cut to 30 characters (lookup settings)
    TextSpaces,    // trimmed of blanks and of every other space (no-break, ideographic)
    DelimSpaces,   // "," + the value so trimmed + ","
    // a text where "N" stands for none (an address, a program, a limit): OptionalText
    TextUnlessN,  // trimmed; "N" is none
    // yes/no read from a text as the text was always compared: a bool from the moment
    // they are read
    TextYN,          // yes when the trimmed value is "Y"
    TextYNRaw,       // yes when the value as stored is "Y"
    TextYNUpper,     // yes when the trimmed upper-case value is "Y"
    TextNY,          // yes unless the trimmed value is "N"
    TextNYUpper,     // yes unless the trimmed upper-case value is "N"
    TextNYUpperRaw,  // yes unless the upper-case value as stored is "N"
    TextNYSpaces,    // yes unless the value trimmed of blanks and of every other space
                     // (no-break, ideographic) is "N"
    TextYNSpaces,    // yes when the value so trimmed is "Y"
    TextNot0,        // yes unless the trimmed value is "0"
    Text1,           // yes when the trimmed value is "1"
    Text1Raw,        // yes when the value as stored is "1"
    // a few letters: the enum class of the default (Yn, YesNoM); a value that is not one
    // letter is none of them
    Letter,        // the trimmed value when it is one character
    LetterUpper,   // the trimmed upper-case value when it is one character
    LetterSpaces,  // the value trimmed of blanks and of every other space, when it is one
                   // character
    LetterRaw,     // the value as stored when it is one character
    CustomText,    // only the key's rule writes it
    // one character; the type is the default's: char, or an enum class of letters
    Char,          // first of the trimmed upper-case value
    CharRawUpper,  // first of the upper-case value as stored
    CharRaw,       // first of the value as stored
    CharKeepCase,  // first of the trimmed value
    // yes/no flags: a bool from the moment they are read
    FlagYN,  // yes when the trimmed upper-case value starts with 'Y'
    FlagNY,  // yes unless the trimmed upper-case value starts with 'N'
    // more states: the enum class of the default
    FlagYM,      // 'Y' and 'M' kept, anything else 'N'
    FlagYMDEFG,  // 'Y', 'M', 'D', 'E', 'F' and 'G' kept, anything else 'N'
    FlagNM,      // 'N' and 'M' kept, anything else 'Y'
    CustomChar,  // only the key's rule writes it
    // Booleans
    BoolIsN,  // the trimmed upper-case value is "N"
    BoolIsY,  // the trimmed upper-case value is "Y"
    Bool,     // written by a rule or look-up
    // numbers; a value that is no number leaves the global as it is
    IntRaw,   // the value as stored
    IntTrim,  // the trimmed value
    Digit,    // the first character as a decimal digit; 0 when it is none
    Int,      // written by a rule or look-up
    RealRaw,  // the value as stored
    // 30 slots; slot 0 is never used
    List,
    // codes written by a rule or look-up: a value list that statements bind as one array
    // value ("LBBH00 <> ALL(?)", "YPDLBH = ANY(?)"), never SQL text
    Codes,
};

// A setting whose stored "N" says there is none (no address, no program, no limit): the
// trimmed text, or none. Readers ask whether there is one, then take its text; nothing
// compares it with "N" again. Set from a stored text (tests, rules) as the load sets it.
class OptionalText {
public:
    OptionalText() = default;
    OptionalText(const QString& stored) { *this = stored; }
    OptionalText(const char* stored) : OptionalText(QString::fromUtf8(stored)) {}
    OptionalText& operator=(const QString& stored)
    {
        m_text = stored.trimmed();
        m_none = m_text == u"N";
        if (m_none)
            m_text.clear();
        return *this;
    }
    // Whether the setting names something (an empty stored text does: it is not "N").
    explicit operator bool() const { return !m_none; }
    // The text; empty when there is none.
    const QString& text() const { return m_text; }
    // The text as stored: "N" when there is none.
    QString stored() const { return m_none ? QStringLiteral("N") : m_text; }
    bool operator==(const OptionalText&) const = default;

private:
    QString m_text;
    bool m_none = true;
};

// Slots 1 to 29 hold the pieces of a comma-separated setting.
using WsList = std::array<QString, 30>;

namespace wsparams_detail {

enum class Storage { Text, Char, Bool, Flag, Int, Real, List, Codes, Optional };

constexpr Storage StorageOf(WsKind k)
{
    switch (k) {
    case WsKind::Char:
    case WsKind::CharRawUpper:
    case WsKind::CharRaw:
    case WsKind::CharKeepCase:
    case WsKind::FlagYM:
    case WsKind::FlagYMDEFG:
    case WsKind::FlagNM:
    case WsKind::CustomChar:
    case WsKind::Letter:
    case WsKind::LetterUpper:
    case WsKind::LetterSpaces:
    case WsKind::LetterRaw:
        return Storage::Char;
    case WsKind::BoolIsN:
    case WsKind::BoolIsY:
    case WsKind::Bool:
        return Storage::Bool;
    case WsKind::FlagYN:
    case WsKind::FlagNY:
    case WsKind::TextYN:
    case WsKind::TextYNRaw:
    case WsKind::TextYNUpper:
    case WsKind::TextNY:
    case WsKind::TextNYUpper:
    case WsKind::TextNYUpperRaw:
    case WsKind::TextNYSpaces:
    case WsKind::Text1:
    case WsKind::Text1Raw:
    case WsKind::TextYNSpaces:
    case WsKind::TextNot0:
        return Storage::Flag;
    case WsKind::IntRaw:
    case WsKind::IntTrim:
    case WsKind::Digit:
    case WsKind::Int:
        return Storage::Int;
    case WsKind::RealRaw:
        return Storage::Real;
    case WsKind::List:
        return Storage::List;
    case WsKind::Codes:
        return Storage::Codes;
    case WsKind::TextUnlessN:
        return Storage::Optional;
    default:
        return Storage::Text;
    }
}

template <Storage S> struct StorageType;
template <> struct StorageType<Storage::Text> {
    using type = QString;
};
template <> struct StorageType<Storage::Char> {
    using type = char;
};
template <> struct StorageType<Storage::Bool> {
    using type = bool;
};
// A yes/no setting: a bool that refuses characters and texts, so that neither a stored
// letter ('N' converted to bool is true) nor a compare with one ("== 'Y'") can creep back.
struct Flag {
    bool v = false;
    Flag() = default;
    Flag(bool b) : v(b) {}
    template <class T> Flag(T) = delete;
    operator bool() const { return v; }
    operator bool&() { return v; }  // for routines that set a flag in place
    operator char() const = delete;
    bool operator==(bool b) const { return v == b; }
    template <class T> bool operator==(T) const = delete;
};
template <> struct StorageType<Storage::Flag> {
    using type = Flag;
};
template <> struct StorageType<Storage::Int> {
    using type = int;
};
template <> struct StorageType<Storage::Real> {
    using type = double;
};
template <> struct StorageType<Storage::List> {
    using type = WsList;
};
template <> struct StorageType<Storage::Codes> {
    using type = QStringList;
};
template <> struct StorageType<Storage::Optional> {
    using type = OptionalText;
};

// The slots of a comma-separated text: pieces trimmed into slots 1, 2, 3 …
WsList ListFromText(const QString& text);

// A yes/no kind read from a text: the flag a stored text gives.
bool FlagOfText(WsKind k, const QString& text);

// The type of a global: by its kind, except that a character takes the enum class of its
// default ('N' stays a char, Yn::No makes the global a Yn).
template <WsKind K, class D>
using Type =
    std::conditional_t<StorageOf(K) == Storage::Char && std::is_enum_v<D>, D, typename StorageType<StorageOf(K)>::type>;

// A yes/no kind read from a text names its default as the text it stands for ("Y").
template <WsKind K, class D> Type<K, D> Default(D value)
{
    if constexpr (StorageOf(K) == Storage::Text || StorageOf(K) == Storage::Optional)
        return QString::fromUtf8(value);
    else if constexpr (StorageOf(K) == Storage::List)
        return ListFromText(QString::fromUtf8(value));
    else if constexpr (StorageOf(K) == Storage::Codes)
        return QString::fromUtf8(value).split(u',', Qt::SkipEmptyParts);
    else if constexpr (StorageOf(K) == Storage::Flag && std::is_convertible_v<D, const char*>)
        return FlagOfText(K, QString::fromUtf8(value));
    else
        return static_cast<Type<K, D>>(value);
}

}  // namespace wsparams_detail

#define MZYS_WS_DECLARE(name, kind, def, rule)                                                                         \
    wsparams_detail::Type<WsKind::kind, decltype(def)> name = wsparams_detail::Default<WsKind::kind>(def);
#define MZYS_WS_DECLARED_ELSEWHERE(member, key, kind, rule)
#define MZYS_SETTING_DECLARE(member, key, kind, def)                                                                   \
    wsparams_detail::Type<WsKind::kind, decltype(def)> member = wsparams_detail::Default<WsKind::kind>(def);

// The slice of the prescription folder: the keys its rules read, in the table's
// …_PRESCRIPTION groups. The rules are handed it (as they are handed the visit) instead
// of reaching the process's set; WsParams is one.
struct PrescriptionParams {
    MZYS_WSPARAMS_CACHE_PRESCRIPTION(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_PRESCRIPTION(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_DERIVED_PRESCRIPTION(MZYS_WS_DECLARE)
    MZYS_SETTINGS_PRESCRIPTION(MZYS_SETTING_DECLARE)
};

// The slice of the requests folder: the keys of the table's …_REQUESTS groups, handed to
// its rules (the other-items rules) as the visit is.
struct RequestsParams {
    MZYS_WSPARAMS_CACHE_REQUESTS(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_REQUESTS(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_SETTINGS_REQUESTS(MZYS_SETTING_DECLARE)
};

// The slice of the registration folder (…_REGISTRATION groups), handed to its rules (the
// transfer of a registration) as the visit is.
struct RegistrationParams {
    MZYS_WSPARAMS_CACHE_REGISTRATION(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_REGISTRATION(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_SETTINGS_REGISTRATION(MZYS_SETTING_DECLARE)
};

// The slice of the record folder (…_RECORD groups), handed to its rules (the diagnosis
// lists) as the visit is.
struct RecordParams {
    MZYS_WSPARAMS_CACHE_RECORD(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_RECORD(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_SETTINGS_RECORD(MZYS_SETTING_DECLARE)
};

// Every key of the table: the folders' slices and the groups of the rest.
struct WorkstationParams : PrescriptionParams, RequestsParams, RegistrationParams, RecordParams {
    MZYS_WSPARAMS_CACHE_COMMON(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_SHARED(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_COMMON(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_APP(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_ENCOUNTER(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_HISTORY(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_DEPT_REQUESTS(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_MEDTECH(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_PUBLIC_HEALTH(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_REPORTS(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_DICTIONARIES(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_SYSTEM_NONE(MZYS_WS_DECLARE, MZYS_WS_DECLARED_ELSEWHERE)
    MZYS_WSPARAMS_DERIVED_COMMON(MZYS_WS_DECLARE)
    MZYS_WSPARAMS_USER(MZYS_WS_DECLARE)
    MZYS_WSPARAMS_USER_DERIVED(MZYS_WS_DECLARE)
    MZYS_SETTINGS_SHARED(MZYS_SETTING_DECLARE)
    MZYS_SETTINGS_APP(MZYS_SETTING_DECLARE)
    MZYS_SETTINGS_COMMON(MZYS_SETTING_DECLARE)
    MZYS_SETTINGS_DEPT_REQUESTS(MZYS_SETTING_DECLARE)
    MZYS_SETTINGS_ENCOUNTER(MZYS_SETTING_DECLARE)
    MZYS_SETTINGS_HISTORY(MZYS_SETTING_DECLARE)
    MZYS_SETTINGS_MEDTECH(MZYS_SETTING_DECLARE)
    MZYS_SETTINGS_PRINT(MZYS_SETTING_DECLARE)
    MZYS_SETTINGS_PUBLIC_HEALTH(MZYS_SETTING_DECLARE)
    MZYS_SETTINGS_REPORTS(MZYS_SETTING_DECLARE)
    MZYS_SETTINGS_TEMPLATES(MZYS_SETTING_DECLARE)
};

#undef MZYS_WS_DECLARE
#undef MZYS_WS_DECLARED_ELSEWHERE
#undef MZYS_SETTING_DECLARE

// The one set of the process.
extern WorkstationParams WsParams;

namespace wsparams_detail {
char OnlyLetter(const QString& stored);
}

// The value of a setting of letters (the Letter kind: an enum class of its letters) as the
// load reads a stored text: the trimmed text's one letter, which compares equal to none of
// the enumerators when it names none or the text is not one letter. For the windows that
// write such a setting back and for tests that set it from a stored text.
template <class E> E LetterOf(const QString& stored)
{
    static_assert(std::is_enum_v<E>);
    return static_cast<E>(wsparams_detail::OnlyLetter(stored));
}
// The letter stored for such a value; empty for none.
template <class E> QString StoredLetter(E value)
{
    static_assert(std::is_enum_v<E>);
    const char c = static_cast<char>(value);
    return c == '\0' ? QString() : QString(QChar::fromLatin1(c));
}

// The system parameters and then the per-user ones; the main window's show handler runs
// it after the login, before any business window opens.
void LoadWorkstationParams();

// Every system parameter global: defaults first, then the parameter cache (SysParameter),
// the dictionary look-ups, one statement on XT_XTCS00 and what follows from it, on
// frmDB->DBHis. A database error ends the load and reaches the caller.
void LoadSystemParams();

// The per-user globals of the logged-in employee (CurEmpNo) in the login department
// (CurDeptNo), and the employee's registration categories. Run again after a user switch:
// the globals of the previous user never carry over.
void LoadUserParams();

// Every global back to its default.
void ResetWsParams();

class Tparameter;
// The settings of MZYS_SETTINGS from the login's parameter cache: each from its stored key
// as Tparameter::GetCS answers it, converted by its kind; every one at its default without
// a cache. The login runs it once the cache is read; LoadSystemParams runs it again.
void LoadCachedSettings(const Tparameter* cache);
// The stored key of a setting of MZYS_SETTINGS by its member's name; nothing for another.
std::optional<QString> SettingStoredKey(const QString& member);

// The names of every global in table order, and the value of one as text (a character as
// itself, "true"/"false", numbers in decimal, a list as its slots 1… joined by "|" up to
// the last filled one, codes joined by ","); nothing for a name that is not in the table. For settings views
// and checks that go by name.
QStringList WsParamNames();
std::optional<QString> WsParamText(const WorkstationParams& params, const QString& name);

// The one statement of the system parameters: it names no key; the key list (every key of
// MZYS_WSPARAMS_SYSTEM once, spelled as the statement asks for it) is bound as one array.
QString SystemParamsStatement();
QStringList SystemParamsStatementKeys();
