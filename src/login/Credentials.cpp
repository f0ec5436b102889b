#include "login/Credentials.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <nettle/des.h>

namespace {

const char kFirstNamePart[] = "NAME";
const char kFirstPassPart[] = "PASS";

QByteArray md5(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// The two DES keys: the whole key text counts, not only its first 8 bytes, and the
// second part's key takes in the first part, so that two employees with one password
// never share a stored form.
QByteArray firstKey(const QString& key)
{
    return md5(QByteArrayLiteral("1") + key.toUtf8()).left(8);
}

QByteArray secondKey(const QString& key, const QByteArray& first)
{
    return md5(QByteArrayLiteral("2") + key.toUtf8() + QByteArray(1, '\0') + first).left(8);
}

// At most max bytes of the UTF-8 text, cut before a character that would not fit whole.
QByteArray utf8Cut(const QString& text, int max)
{
    QByteArray b = text.toUtf8();
    if (b.size() <= max)
        return b;
    int n = max;
    while (n > 0 && (static_cast<unsigned char>(b[n]) & 0xC0) == 0x80)
        --n;
    return b.left(n);
}

bool isHexText(const QString& text)
{
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// The byte mask of the masked column; applied twice it gives the bytes back.
QByteArray oldScramble(QByteArray b)
{
    for (int i = 0; i < b.size(); ++i)
        b[i] = static_cast<char>(static_cast<unsigned char>(b[i]) ^ ((0x5A + 17 * i) & 0xFF));
    return b;
}

void desKey(des_ctx* ctx, const QByteArray& key)
{
    QByteArray k = key.left(DES_KEY_SIZE);
    k.append(QByteArray(DES_KEY_SIZE - k.size(), '\0'));
    // A weak key is still a key: the stored forms are fixed by the key text alone.
    des_set_key(ctx, reinterpret_cast<const uint8_t*>(k.constData()));
}

}  // namespace

QString BuiltInCredentialKey()
{
    return QStringLiteral("MZYS-8#Credential");
}

namespace {
QString keyOf(const IniFile& ini)
{
    const QString k = ini.readString(QStringLiteral("MAIN"), QStringLiteral("CredentialKey"));
    return k.isEmpty() ? BuiltInCredentialKey() : k;
}
}  // namespace

QString CredentialKey()
{
    return keyOf(IniFile(ProgramFile(QString::fromLatin1(FirstLoginIniName))));
}

QString DesEncryptHex(const QByteArray& key, const QByteArray& text, QString& hex)
{
    hex.clear();
    if (text.endsWith('\0'))
        return QString::fromLatin1(DesErrorTrailingNul);
    QByteArray plain = text;
    if (plain.size() % DES_BLOCK_SIZE)
        plain.append(QByteArray(DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE, '\0'));
    QByteArray out(plain.size(), '\0');
    des_ctx ctx;
    desKey(&ctx, key);
    des_encrypt(&ctx, plain.size(), reinterpret_cast<uint8_t*>(out.data()),
                reinterpret_cast<const uint8_t*>(plain.constData()));
    hex = QString::fromLatin1(out.toHex());
    return {};
}

QString DesDecryptHex(const QByteArray& key, const QString& hex, QByteArray& text)
{
    text.clear();
    if (!isHexText(hex))
        return QString::fromLatin1(DesErrorNotHex);
    // Only whole blocks were ever written: a cut text is no enciphered text either.
    if (hex.size() % (2 * DES_BLOCK_SIZE))
        return QString::fromLatin1(DesErrorNotHex);
    const QByteArray cipher = QByteArray::fromHex(hex.toLatin1());
    QByteArray out(cipher.size(), '\0');
    des_ctx ctx;
    desKey(&ctx, key);
    des_decrypt(&ctx, cipher.size(), reinterpret_cast<uint8_t*>(out.data()),
                reinterpret_cast<const uint8_t*>(cipher.constData()));
    while (out.endsWith('\0'))
        out.chop(1);
    text = out;
    return {};
}

QString EncodeCredentialWithKey(const QString& key, const QString& first, const QString& second)
{
    const QByteArray f = first.toUtf8();
    if (f.size() > 8)
        return {};
    const QByteArray s = utf8Cut(second, 24);
    QString fh, sh;
    if (!DesEncryptHex(firstKey(key), f, fh).isEmpty())
        return {};
    if (!DesEncryptHex(secondKey(key, f), s, sh).isEmpty())
        return {};
    return fh.toUpper() + QStringLiteral("====") + sh.toUpper() + QStringLiteral("++++");
}

QString EncodeCredential(const QString& first, const QString& second)
{
    return EncodeCredentialWithKey(CredentialKey(), first, second);
}

bool DecodeCredentialWithKey(const QString& key, const QString& encoded, QString& first, QString& second)
{
    first.clear();
    second.clear();
    const QString t = encoded.trimmed();
    if (!t.endsWith(QStringLiteral("++++")))
        return false;
    const int sep = t.indexOf(QStringLiteral("===="));
    if (sep < 0)
        return false;
    const QString fh = t.left(sep);
    const QString sh = t.mid(sep + 4, t.size() - 4 - (sep + 4));
    if (fh.size() > 16 || sh.size() > 48)
        return false;
    QByteArray f, s;
    if (!DesDecryptHex(firstKey(key), fh, f).isEmpty())
        return false;
    if (!DesDecryptHex(secondKey(key, f), sh, s).isEmpty())
        return false;
    first = QString::fromUtf8(f);
    second = QString::fromUtf8(s);
    return true;
}

bool DecodeCredential(const QString& encoded, QString& first, QString& second)
{
    return DecodeCredentialWithKey(CredentialKey(), encoded, first, second);
}

QString GetPasswordHash(qint64 empNo, const QString& password)
{
    const QString encoded = EncodeCredential(QString::number(empNo % 100000000), password);
    return QString::fromLatin1(md5(encoded.toUtf8()).toHex()).toUpper();
}

QString EncodeOldCredential(const QString& password)
{
    if (password.isEmpty())
        return QString::fromLatin1(OldEmptyCredential);
    return QString::fromLatin1(oldScramble(password.toUtf8()).toHex()).toUpper();
}

QString DecodeOldCredential(const QString& stored, bool* ok)
{
    if (ok)
        *ok = false;
    const QString t = stored.trimmed();
    if (t == QLatin1String(OldEmptyCredential)) {
        if (ok)
            *ok = true;
        return {};
    }
    if (t.isEmpty() || t.size() % 2 || !isHexText(t))
        return {};
    if (ok)
        *ok = true;
    return QString::fromUtf8(oldScramble(QByteArray::fromHex(t.toLatin1())));
}

bool WriteBootstrapAccount(const QString& path, const QString& user, const QString& password)
{
    // An encoded credential keeps 24 bytes: a longer account would be stored cut and
    // could never log in.
    if (user.toUtf8().size() > 24 || password.toUtf8().size() > 24)
        return false;
    // The file must never exist readable by others, not even for a moment: it is created
    // empty with owner-only rights before anything is written into it.
    QFile f(path);
    if (!f.exists()) {
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.close();
    }
    if (!f.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    IniFile ini(path);
    // The key of the file being written counts, also when it is not the program folder's.
    const QString k = keyOf(ini);
    const QString name = EncodeCredentialWithKey(k, QString::fromLatin1(kFirstNamePart), user);
    const QString pass = EncodeCredentialWithKey(k, QString::fromLatin1(kFirstPassPart), password);
    if (name.isEmpty() || pass.isEmpty())
        return false;
    ini.writeString(QStringLiteral("MAIN"), QStringLiteral("FirstName"), name);
    ini.writeString(QStringLiteral("MAIN"), QStringLiteral("FirstPass"), pass);
    if (!ini.save(path))
        return false;
    // Saving replaces the file; the replacement gets the same owner-only rights.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

bool ReadBootstrapAccount(const QString& path, QString& user, QString& password)
{
    user.clear();
    password.clear();
    const IniFile ini(path);
    const QString name = ini.readString(QStringLiteral("MAIN"), QStringLiteral("FirstName"));
    const QString pass = ini.readString(QStringLiteral("MAIN"), QStringLiteral("FirstPass"));
    if (name.isEmpty() || pass.isEmpty())
        return false;
    const QString k = keyOf(ini);
    QString first;
    DecodeCredentialWithKey(k, name, first, user);
    DecodeCredentialWithKey(k, pass, first, password);
    return true;
}

bool IsTypablePassword(const QString& password)
{
    return UntypablePasswordCharacter(password).isEmpty();
}

QString UntypablePasswordCharacter(const QString& password)
{
    for (const QChar c : password) {
        const ushort u = c.unicode();
        if (u >= '!' && u <= '~' && u != '"' && u != '\'' && u != '\\')
            continue;
        if (c == u' ')
            return QStringLiteral("空格");
        if (u < 0x20 || u == 0x7F)
            return QStringLiteral("控制字符 0x%1").arg(u, 2, 16, QChar(u'0'));
        return QStringLiteral("“") + c + QStringLiteral("”");
    }
    return {};
}
