/*
 * Moves the employee's settings between WsParams, the UserSettings struct and the table XT_YHCS00.
 * CurrentUserSettings copies WsParams into the struct, StoreUserSettings writes the struct to the
 * database, and ApplyUserSettings copies it back into WsParams. Storing and applying are separate
 * calls, so a caller should apply only after the store has returned without throwing.
 * StoreUserPrinters does both steps itself. The remaining functions supply the captions and codes
 * that the settings dialog offers and checks against.
 */
#include "dictionaries/UserSettings.h"

#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/LoginIni.h"
#include "db/UnitOfWork.h"

namespace {

// Deleting first makes the insert work whether or not a row existed, and leaves one row even where
// the key had several. Nothing is committed here: the caller has to hold a UnitOfWork, or a
// failure between the two statements could lose the old value.
void storeUserRow(DbSession& db, int empNo, const QString& key, const QString& value, const QString& remark)
{
    db.exec({QStringLiteral("delete from XT_YHCS00 where YGBH00=? and NAME00=?"), {empNo, key}});
    db.exec({QStringLiteral("insert into XT_YHCS00(YGBH00,NAME00,VALUE0,BZ0000) values(?,?,?,?)"),
             {empNo, key, value, remark}});
}

// Reads the first character only, so "21" gives '2', and an empty text gives '0', no common list.
// The digit is not checked for range here.
char scopeDigit(const QString& s)
{
    return s.isEmpty() ? '0' : s.at(0).toLatin1();
}

// The stored form of a yes/no setting, and the flag a stored text reads as.
QString YesNoText(bool yes)
{
    return yes ? QStringLiteral("Y") : QStringLiteral("N");
}

// Yes is the default: "", "Y" and even "n" read as true, while "N" and " N " read as false.
bool YesUnlessN(const QString& stored)
{
    return stored.trimmed() != u"N";
}

}  // namespace

// The caption itself is what gets stored, and the settings dialog accepts no text outside this
// list, so rewording an entry would make values already stored fail that check.
QStringList SearchFieldNames()
{
    return {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("拼音码"), QStringLiteral("五笔码"),
            QStringLiteral("所有")};
}

// These captions are repeated in MatchDirectionCode and MatchDirectionCaption. Changing one here
// alone would make its choice fall through to "X".
QStringList MatchDirectionNames()
{
    return {QStringLiteral("向后模糊匹配"), QStringLiteral("前后模糊匹配"), QStringLiteral("完全模糊匹配")};
}

QString MatchDirectionCode(const QString& caption)
{
    if (caption == QLatin1String("向后模糊匹配"))
        return QStringLiteral("Y");
    if (caption == QLatin1String("前后模糊匹配"))
        return QStringLiteral("N");
    return QStringLiteral("X");
}

// Undoes MatchDirectionCode for the three known codes. An unknown code such as "Q" shows as 完全模糊匹配
// and therefore turns into "X" when the dialog is saved.
QString MatchDirectionCaption(const QString& code)
{
    if (code == QLatin1String("Y"))
        return QStringLiteral("向后模糊匹配");
    if (code == QLatin1String("N"))
        return QStringLiteral("前后模糊匹配");
    return QStringLiteral("完全模糊匹配");
}

// New entries belong at the end; one inserted earlier would change the meaning of digits already
// stored.
QStringList ScopeNames()
{
    return {QStringLiteral("不使用常用字典"), QStringLiteral("科室常用字典"), QStringLiteral("个人常用字典")};
}

QStringList InstalledInputMethods()
{
    const QString listed = ReadLoginIniString(QStringLiteral("输入法"), QStringLiteral("已安装"));
    QStringList names;
    // Empty parts are dropped by the split and blank ones by the trim: "A, ,,B " gives A and B.
    // Repeated names are kept.
    for (const QString& n : listed.split(u',', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    // The list is thus never empty, which matters because the settings dialog refuses an input
    // method that is not on it.
    if (names.isEmpty())
        names << QStringLiteral("王码五笔型");
    return names;
}

UserSettings CurrentUserSettings()
{
    UserSettings s;
    s.inputMethod = WsParams.HZSRF0;
    s.searchField = WsParams.FZSRF0;
    s.rowCount = WsParams.RTNRUM;
    s.matchDirection = StoredLetter(WsParams.IPTDRT);
    s.directCode = WsParams.YS_INPUTBMDIRECT ? QStringLiteral("Y") : QStringLiteral("N");
    s.dictionaryDefaults = YesNoText(WsParams.YS_YPMRSZ);
    s.drugManual = YesNoText(WsParams.YS_XSYPSC);
    s.tcmRecord = YesNoText(WsParams.YS_ZYGSBL);
    s.readOnlyColour = WsParams.YS_READONLYCOLOR;
    // Each scope is a single character in WsParams and becomes a text of one character, '2' giving
    // "2"; scopeDigit turns it back.
    s.westernScope = QString(QChar::fromLatin1(WsParams.YS_XCYCYZD));
    s.herbalScope = QString(QChar::fromLatin1(WsParams.YS_ZYCYZD));
    s.labScope = QString(QChar::fromLatin1(WsParams.YS_JYCYZD));
    s.examScope = QString(QChar::fromLatin1(WsParams.YS_JCCYZD));
    s.diagnosisScope = QString(QChar::fromLatin1(WsParams.YS_ZDCYZD));
    // Whether the box is shown and what it holds come from two different WsParams fields; the same
    // goes for the classification below.
    s.simpleModeShown = WsParams.YS_SFXSJJMS;
    s.simpleMode = YesNoText(WsParams.YH_YS_JJMS);
    s.classificationShown = WsParams.YS_JCSSZLLRFL;
    s.classification = YesNoText(WsParams.YH_YS_JCZLFL);
    s.autoCall = WsParams.YS_zdjz00;
    return s;
}

// The query finds a row only when the stored value is '0', so an employee with a '1' row or with
// no row gives false.
bool AutoCallSwitchedOff(DbSession& db, int empNo)
{
    return db
        .scalar({QStringLiteral("select 1 from XT_YHCS00 where NAME00 = 'YS_zdjz00' and value0 = '0' and YGBH00 = ?"),
                 {empNo}})
        .isValid();
}

void StoreUserSettings(DbSession& db, int empNo, const UserSettings& s)
{
    UnitOfWork uow(db);
    // A setting whose box was not shown is skipped entirely, so a row stored for it earlier stays
    // untouched.
    if (s.simpleModeShown)
        storeUserRow(db, empNo, QStringLiteral("YH_YS_JJMS"), s.simpleMode, QStringLiteral("医生是否使用简洁模式"));
    if (s.classificationShown)
        storeUserRow(db, empNo, QStringLiteral("YH_YS_JCZLFL"), s.classification,
                     QStringLiteral("检查手术治疗是否分类"));
    storeUserRow(db, empNo, QStringLiteral("YS_YPMRSZ"), s.dictionaryDefaults, QStringLiteral("是否取药典默认值"));
    storeUserRow(db, empNo, QStringLiteral("YS_XSYPSC"), s.drugManual, QStringLiteral("录处方时是否显示药物手册"));
    storeUserRow(db, empNo, QStringLiteral("YS_ZYGSBL"), s.tcmRecord, QStringLiteral("是否使用中医格式病历"));
    // The colour is written as a decimal number: red 255 with green 128 is 255 + 128 * 256, stored
    // as "33023".
    storeUserRow(db, empNo, QStringLiteral("YS_READONLYCOLOR"), QString::number(s.readOnlyColour),
                 QStringLiteral("只读背景色"));
    storeUserRow(db, empNo, QStringLiteral("YS_INPUTBMDIRECT"), s.directCode,
                 QStringLiteral("辅助输入法直接输入编码，不弹出下拉框"));
    storeUserRow(db, empNo, QStringLiteral("YS_XCYCYZD"), s.westernScope, QStringLiteral("西成药常用字典"));
    storeUserRow(db, empNo, QStringLiteral("YS_ZYCYZD"), s.herbalScope, QStringLiteral("中药常用字典"));
    storeUserRow(db, empNo, QStringLiteral("YS_JYCYZD"), s.labScope, QStringLiteral("检验项目常用字典"));
    storeUserRow(db, empNo, QStringLiteral("YS_JCCYZD"), s.examScope, QStringLiteral("检查等常用字典"));
    storeUserRow(db, empNo, QStringLiteral("YS_ZDCYZD"), s.diagnosisScope, QStringLiteral("诊断常用字典"));
    storeUserRow(db, empNo, QStringLiteral("YS_zdjz00"), s.autoCall ? QStringLiteral("1") : QStringLiteral("0"),
                 QStringLiteral("自动叫诊设置"));
    // The four input settings are passed on here and get no storeUserRow above. The call runs
    // before the commit, so it belongs to the same unit of work as the rows.
    db.execWrite({QStringLiteral("select SP_BQ_YHCS00(?, ?, ?, ?, ?)"),
                  {empNo, s.inputMethod, s.searchField, s.rowCount, s.matchDirection}});
    uow.commit();
}

// Touches memory only. Conversions mirror those of CurrentUserSettings, so a new setting has to be
// added to both as well as to StoreUserSettings.
void ApplyUserSettings(const UserSettings& s)
{
    WsParams.HZSRF0 = s.inputMethod;
    WsParams.HZSRF0_FULL = s.inputMethod;
    WsParams.FZSRF0 = s.searchField;
    WsParams.IPTDRT = LetterOf<LookupMatch>(s.matchDirection);
    WsParams.RTNRUM = s.rowCount;
    // Unlike the flags that follow, this one is on only for an exact "Y"; an empty text means off.
    WsParams.YS_INPUTBMDIRECT = s.directCode == u"Y";
    WsParams.YS_YPMRSZ = YesUnlessN(s.dictionaryDefaults);
    WsParams.YS_XSYPSC = YesUnlessN(s.drugManual);
    WsParams.YS_ZYGSBL = YesUnlessN(s.tcmRecord);
    WsParams.YS_XCYCYZD = scopeDigit(s.westernScope);
    WsParams.YS_ZYCYZD = scopeDigit(s.herbalScope);
    WsParams.YS_JYCYZD = scopeDigit(s.labScope);
    WsParams.YS_JCCYZD = scopeDigit(s.examScope);
    WsParams.YS_ZDCYZD = scopeDigit(s.diagnosisScope);
    WsParams.YS_READONLYCOLOR = s.readOnlyColour;
    // The same conditions as in StoreUserSettings, so a value that was not stored does not reach
    // the running program either.
    if (s.simpleModeShown)
        WsParams.YH_YS_JJMS = YesUnlessN(s.simpleMode);
    if (s.classificationShown)
        WsParams.YH_YS_JCZLFL = YesUnlessN(s.classification);
    WsParams.YS_zdjz00 = s.autoCall;
}

void StoreUserPrinters(DbSession& db, int empNo, const QString& recordPrinter, const QString& prescriptionPrinter)
{
    UnitOfWork uow(db);
    // Both rows go in one statement, whatever is inserted afterwards. This is what removes an
    // earlier prescription printer when the new name is blank.
    db.exec({QStringLiteral("delete from XT_YHCS00 where YGBH00 = ? and NAME00 in ('YS_CFPrinter', 'YS_BLPrinter')"),
             {empNo}});
    db.exec(
        {QStringLiteral("insert into XT_YHCS00(YGBH00,NAME00,VALUE0,BZ0000) values(?,'YS_BLPrinter',?,'病历打印机')"),
         {empNo, recordPrinter}});
    // Only the test is trimmed; the name is stored and later applied exactly as passed in.
    if (!prescriptionPrinter.trimmed().isEmpty())
        db.exec({QStringLiteral(
                     "insert into XT_YHCS00(YGBH00,NAME00,VALUE0,BZ0000) values(?,'YS_CFPrinter',?,'处方打印机')"),
                 {empNo, prescriptionPrinter}});
    uow.commit();
    // Only what is stored: a failed store leaves the program on the printers it had.
    WsParams.YS_CFPrinter = prescriptionPrinter;
    WsParams.YS_BLPrinter = recordPrinter;
}
