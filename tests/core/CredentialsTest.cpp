/*
 * Checks how passwords and account names are enciphered, hashed and stored, from the DES routines
 * at the bottom up to the bootstrap account file. The layers build on one another:
 * EncodeCredential enciphers under the key that CredentialKey finds in the program folder, and
 * GetPasswordHash is the MD5 of such an encoded pair. A FirstLogin.INI written by a test therefore
 * changes the result of later calls in that same test. The older reversible form is checked apart
 * from this chain.
 */
#include "login/Credentials.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Every test here runs with a program folder of its own, so that no FirstLogin.INI of
// the build folder changes the key.
using CredentialsTest = TestEnvironment;

// True if the owner can read and write and neither group nor others have any right. The mask names
// group and other bits alone, because QFile::permissions also reports the rights of the current
// user, which would otherwise count against the file.
bool ownerOnly(const QString& path)
{
    const auto p = QFile::permissions(path);
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                        QFile::ExeOther;
    return (p & QFile::ReadOwner) && (p & QFile::WriteOwner) && !(p & others);
}

// Published known-answer vectors of DES: FIPS 81 appendix B (ECB, "Now is the time for
// all ") and NBS special publication 500-20 (initial permutation, key permutation,
// substitution tables).
struct DesVector {
    const char* key;
    const char* plain;
    const char* cipher;
};
const DesVector kDesVectors[] = {
    {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
    {"0123456789abcdef", "4e6f77206973207468652074696d6520666f7220616c6c20",
     "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
    {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    {"0101010101010101", "4000000000000000", "dd7f121ca5015619"},
    {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
    {"1046913489980131", "0000000000000000", "88d55e54f54c97b4"},
    {"7ca110454a1a6e57", "01a1d6d039776742", "690f5b0d9a26939b"},
};

TEST_F(CredentialsTest, DesMatchesPublishedVectors)
{
    for (const DesVector& v : kDesVectors) {
        SCOPED_TRACE(v.cipher);
        const QByteArray key = QByteArray::fromHex(v.key);
        const QByteArray plain = QByteArray::fromHex(v.plain);
        QByteArray back;
        EXPECT_EQ(DesDecryptHex(key, QString::fromLatin1(v.cipher), back), QString());
        // Deciphering cannot tell NUL filling from NUL bytes of the text, so the expected text
        // loses its trailing NULs too: 8000000000000000 comes back as the single byte 80, and an
        // all-zero block as an empty text.
        QByteArray stripped = plain;
        while (stripped.endsWith('\0'))
            stripped.chop(1);
        EXPECT_EQ(back.toHex(), stripped.toHex()) << "deciphering removes the NUL filling only";
        // DesEncryptHex refuses a text that ends in NUL, so such vectors are checked by
        // deciphering alone.
        if (!plain.endsWith('\0')) {
            QString hex;
            EXPECT_EQ(DesEncryptHex(key, plain, hex), QString());
            EXPECT_EQ(hex.toStdString(), v.cipher);
        }
    }
}

TEST_F(CredentialsTest, DesFillsShortKeysAndBlocksAndRefusesBadInput)
{
    QString hex, hex2;
    // A key shorter than 8 bytes is filled with NUL bytes.
    EXPECT_EQ(DesEncryptHex("ab", "x", hex), QString());
    // The length is given because a QByteArray made from a plain C string would end at the first
    // NUL and be the two-byte key again.
    EXPECT_EQ(DesEncryptHex(QByteArray("ab\0\0\0\0\0\0", 8), "x", hex2), QString());
    EXPECT_EQ(hex, hex2);
    // Only the first 8 bytes of the key count; a 9-byte text takes two blocks.
    EXPECT_EQ(DesEncryptHex("abcdefghXYZ", "123456789", hex), QString());
    EXPECT_EQ(DesEncryptHex("abcdefgh", "123456789", hex2), QString());
    EXPECT_EQ(hex, hex2);
    // 9 bytes are filled up to two blocks of 8, and 16 bytes make 32 hex digits.
    EXPECT_EQ(hex.size(), 32);
    EXPECT_EQ(hex, hex.toLower());
    QByteArray back;
    EXPECT_EQ(DesDecryptHex("abcdefgh", hex.toUpper(), back), QString()) << "upper-case digits are read too";
    EXPECT_EQ(back, QByteArray("123456789"));

    // Such a text could not be read back: its last NUL would be stripped as filling.
    EXPECT_EQ(DesEncryptHex("k", QByteArray("ab\0", 3), hex), QString::fromLatin1(DesErrorTrailingNul));
    EXPECT_EQ(DesDecryptHex("k", "3fa40e8a984d481g", back), QString::fromLatin1(DesErrorNotHex));
    EXPECT_EQ(DesDecryptHex("k", "3fa40e8a", back), QString::fromLatin1(DesErrorNotHex)) << "half a block";
}

TEST_F(CredentialsTest, EncodedCredentialHasTheFixedShapeAndDecodes)
{
    // At most one block for the first part and three for the second, 16 digits each; either part
    // may be empty, but both marks have to be there.
    static const QRegularExpression shape(QStringLiteral("^([0-9A-F]{16})?====([0-9A-F]{16}){0,3}\\+\\+\\+\\+$"));
    // One character more than the 24 bytes that three blocks hold, so that the cut shows.
    const QString long25 = QStringLiteral("abcdefghijklmnopqrstuvwxY");
    struct Case {
        QString first, second;
        int firstDigits, secondDigits;
        QString decodedSecond;
    };
    const Case cases[] = {
        {"12345678", "pw", 16, 16, "pw"},
        {"", "secret", 0, 16, "secret"},
        {"NAME", "", 16, 0, ""},
        {"", "", 0, 0, ""},
        {"1", "12345678", 16, 16, "12345678"},
        {"1", "123456789", 16, 32, "123456789"},
        {"1", "1234567890123456", 16, 32, "1234567890123456"},
        {"1", "12345678901234567", 16, 48, "12345678901234567"},
        {"1", long25, 16, 48, long25.left(24)},
        {"医", "中文密码", 16, 32, "中文密码"},  // 12 bytes
        // 9 Chinese characters are 27 bytes: the cut keeps 8 whole characters (24 bytes).
        {"1", "一二三四五六七八九", 16, 48, "一二三四五六七八"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toStdString() + " / " + c.second.toStdString());
        const QString enc = EncodeCredential(c.first, c.second);
        EXPECT_TRUE(shape.match(enc).hasMatch()) << enc.toStdString();
        // The first part starts at position 0, so the place of the first mark is also its number
        // of digits.
        EXPECT_EQ(enc.indexOf(QStringLiteral("====")), c.firstDigits);
        // The 8 are the two marks of four characters. For "12345678" and "pw" the whole is 16 + 4
        // + 16 + 4 = 40, which leaves 40 - 16 - 8 = 16 digits for the second part.
        EXPECT_EQ(enc.size() - c.firstDigits - 8, c.secondDigits);
        QString first, second;
        EXPECT_TRUE(DecodeCredential(enc, first, second));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.decodedSecond);
    }
    // The first part is refused when too long, whereas the second is cut: 9 bytes do not fit the
    // single block.
    EXPECT_EQ(EncodeCredential("123456789", "pw"), QString()) << "a first part over 8 bytes";
    EXPECT_EQ(EncodeCredential("a", long25), EncodeCredential("a", long25.left(24)));
    EXPECT_NE(EncodeCredential("1", "pw"), EncodeCredential("2", "pw")) << "the first part keys the second";
}

TEST_F(CredentialsTest, DecodeRefusesWhatIsNoEncodedCredential)
{
    // Filled beforehand, so that the first refusal has to clear both.
    QString first = "x", second = "y";
    for (const char* bad : {"", "plain password", "====", "ABCD====++++", "0123456789ABCDEF====0123++++",
                            "0123456789ABCDEF====0123456789ABCDEG++++", "0123456789ABCDEF++++===="}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DecodeCredential(QString::fromLatin1(bad), first, second));
        EXPECT_TRUE(first.isEmpty());
        EXPECT_TRUE(second.isEmpty());
    }
}

TEST_F(CredentialsTest, KeyComesFromFirstLoginIniElseTheBuiltInKey)
{
    // Taken while the folder has no FirstLogin.INI; the comparisons below are against this value.
    const QString builtIn = EncodeCredential("NAME", "mzys_boot");
    EXPECT_EQ(CredentialKey(), BuiltInCredentialKey());
    EXPECT_EQ(builtIn, EncodeCredentialWithKey(BuiltInCredentialKey(), "NAME", "mzys_boot"));

    IniFile ini;
    ini.writeString("MAIN", "CredentialKey", "our hospital's own key");
    ASSERT_TRUE(ini.save(ProgramFile(FirstLoginIniName)));
    // The file was saved after the first calls, so this also shows that the key is read again and
    // not kept from before.
    EXPECT_EQ(CredentialKey(), QString("our hospital's own key"));
    const QString own = EncodeCredential("NAME", "mzys_boot");
    EXPECT_NE(own, builtIn);
    QString first, second;
    EXPECT_TRUE(DecodeCredential(own, first, second));
    EXPECT_EQ(second, QString("mzys_boot"));
    EXPECT_NE(GetPasswordHash(1001, "1234"), QString());

    ini.writeString("MAIN", "CredentialKey", "");
    ASSERT_TRUE(ini.save(ProgramFile(FirstLoginIniName)));
    EXPECT_EQ(EncodeCredential("NAME", "mzys_boot"), builtIn) << "an empty key counts as none";
}

TEST_F(CredentialsTest, PasswordHashRules)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-F]{32}$"));
    const QString h = GetPasswordHash(1001, "1234");
    EXPECT_TRUE(hex32.match(h).hasMatch()) << h.toStdString();
    // The hash is taken over the encoded pair, marks included, with the employee number in plain
    // decimal as the first part and without leading zeros.
    EXPECT_EQ(h, QString::fromLatin1(QCryptographicHash::hash(EncodeCredential("1001", "1234").toUtf8(),
                                                              QCryptographicHash::Md5)
                                         .toHex()
                                         .toUpper()));

    // The first part holds 8 bytes, so a longer number is reduced: 112345678 modulo 100000000 is
    // 12345678.
    EXPECT_EQ(GetPasswordHash(12345678, "pw"), GetPasswordHash(112345678, "pw")) << "numbers equal modulo 1e8";
    // 300000007 gives 7, the same as the short number; its last eight digits taken as text would
    // be "00000007" and hash differently.
    EXPECT_EQ(GetPasswordHash(7, "pw"), GetPasswordHash(300000007, "pw"));
    EXPECT_NE(GetPasswordHash(1001, "1234"), GetPasswordHash(1002, "1234")) << "same password, other employee";
    EXPECT_NE(GetPasswordHash(1001, "1234"), GetPasswordHash(1001, "1235"));

    const QString p30 = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    // Characters after the 24th do not count; the next check shows that the 24th still does.
    EXPECT_EQ(GetPasswordHash(5, p30), GetPasswordHash(5, p30.left(24)));
    EXPECT_NE(GetPasswordHash(5, p30.left(23)), GetPasswordHash(5, p30.left(24)));

    // An empty password has a proper hash that depends on the employee, so it differs from having
    // no hash stored.
    const QString empty1 = GetPasswordHash(1001, "");
    EXPECT_TRUE(hex32.match(empty1).hasMatch());
    EXPECT_NE(empty1, GetPasswordHash(1002, ""));
}

TEST_F(CredentialsTest, OlderFormRoundTripsAndKnowsTheEmptyPassword)
{
    // The last one is a null string; QString compares it equal to an empty one, so the round trip
    // holds for it.
    for (const QString& pw : {QString("1234"), QString("a longer password 口令"), QString()}) {
        const QString stored = EncodeOldCredential(pw);
        EXPECT_NE(stored, pw);
        bool ok = false;
        EXPECT_EQ(DecodeOldCredential(stored, &ok), pw);
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(EncodeOldCredential(""), QString::fromLatin1(OldEmptyCredential));
    // Two characters give four: were the position left out, both halves would be the same.
    EXPECT_NE(EncodeOldCredential("aa").left(2), EncodeOldCredential("aa").mid(2)) << "each position scrambles apart";
    // The empty text is refused as well, because the empty password has a stored form of its own,
    // OldEmptyCredential.
    for (const char* bad : {"", "ABC", "XYZW", "**"}) {
        bool ok = true;
        EXPECT_EQ(DecodeOldCredential(QString::fromLatin1(bad), &ok), QString()) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST_F(CredentialsTest, BootstrapAccountFileIsOwnerOnlyAndKeepsOtherKeys)
{
    const QString path = ProgramFile(FirstLoginIniName);
    {
        IniFile ini;
        ini.writeString("MAIN", "CredentialKey", "k2");
        ini.writeString("OTHER", "X", "1");
        ASSERT_TRUE(ini.save(path));
        // Opened to group and others on purpose, so that the check below proves that writing the
        // account narrows the rights of an existing file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    ASSERT_TRUE(WriteBootstrapAccount(path, "mzys_boot", "s3cret pw"));
    EXPECT_TRUE(ownerOnly(path));

    QString user, pw;
    ASSERT_TRUE(ReadBootstrapAccount(path, user, pw));
    EXPECT_EQ(user, QString("mzys_boot"));
    EXPECT_EQ(pw, QString("s3cret pw"));
    const IniFile ini(path);
    EXPECT_EQ(ini.readString("OTHER", "X"), QString("1"));
    EXPECT_FALSE(ini.readString("MAIN", "FirstPass").contains("s3cret"));
    QString first, second;
    EXPECT_TRUE(DecodeCredentialWithKey("k2", ini.readString("MAIN", "FirstPass"), first, second));
    EXPECT_EQ(second, QString("s3cret pw")) << "written under the file's own key";

    // 25 bytes are one over the limit of the second part. EncodeCredential would cut it silently;
    // here it has to fail, and before a file is made.
    EXPECT_FALSE(WriteBootstrapAccount(ProgramFile("long.INI"), "u", QString(25, u'p'))) << "would be stored cut";
    EXPECT_FALSE(QFile::exists(ProgramFile("long.INI")));

    const QString fresh = ProgramFile("fresh.INI");
    ASSERT_TRUE(WriteBootstrapAccount(fresh, "u", "p"));
    EXPECT_TRUE(ownerOnly(fresh));

    IniFile half;
    half.writeString("MAIN", "FirstName", EncodeCredential("NAME", "u"));
    ASSERT_TRUE(half.save(ProgramFile("half.INI")));
    EXPECT_FALSE(ReadBootstrapAccount(ProgramFile("half.INI"), user, pw)) << "FirstPass missing";
    EXPECT_FALSE(ReadBootstrapAccount(ProgramFile("none.INI"), user, pw)) << "no file";
}

}  // namespace
