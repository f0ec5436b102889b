#pragma once
#include <QByteArray>
#include <QString>

// Stored forms of passwords and database credentials. Nothing here is kept in plain
// text: employees' login passwords are stored as GetPasswordHash, the database accounts
// (FirstLogin.INI, XT_DBMS00.SJKKL0) as EncodeCredential, and rows written by older
// programs may still hold the older scrambled form (DecodeOldCredential).
//
// The encoding key. Every stored form depends on one key text, which must be the same
// on every workstation of a hospital and in every tool that writes a stored form: it is
// the optional key "CredentialKey" in section MAIN of "FirstLogin.INI" in the program
// folder (the administrator hands that file out with the bootstrap account); when the
// file has no such key, or an empty one, the built-in key applies. Changing the key makes
// every stored password hash and encoded credential unreadable, so a hospital chooses it
// once, before the first employee password is stored.

// The key text in force (see above).
QString CredentialKey();
// The built-in key, used when FirstLogin.INI names none.
QString BuiltInCredentialKey();

// The encoded credential: 16 upper-case hex digits for the first part (none when it is
// empty), "====", 16 hex digits for each started group of 8 bytes of the second part
// (none when it is empty), "++++". The parts are UTF-8 text; the first holds at most 8
// bytes (a longer one gives an empty result), the second is cut to 24 bytes (never inside
// a character). Keyed with CredentialKey(); the second part's key depends on the first
// part as well, so the same second part encodes differently under different first parts.
QString EncodeCredential(const QString& first, const QString& second);
QString EncodeCredentialWithKey(const QString& key, const QString& first, const QString& second);
// The inverse, NUL padding removed. False (both parts empty) for a text that is not an
// encoded credential or does not decode under the key.
bool DecodeCredential(const QString& encoded, QString& first, QString& second);
bool DecodeCredentialWithKey(const QString& key, const QString& encoded, QString& first, QString& second);

// The stored form of a login password: 32 upper-case hex digits, the MD5 digest of
// EncodeCredential(EmpNo modulo 100000000 as decimal text, Password). Callers pass the
// password trimmed.
QString GetPasswordHash(qint64 empNo, const QString& password);

// Whether a password can be typed into the login window's password field, which takes
// the printable ASCII characters "!" to "~" except the double quote, the single quote
// and the backslash (no blank, no Chinese character). A password stored with any other
// character could never be typed again: every place that stores one refuses it.
bool IsTypablePassword(const QString& password);
// The same rule as a pattern for input validators.
inline constexpr const char* TypablePasswordPattern = "[!#-&(-\\[\\]-~]*";
// The first character of Password that the login window cannot take, as a description
// for the one who tried to store it ("空格", "“\"”" …); empty when IsTypablePassword.
QString UntypablePasswordCharacter(const QString& password);

// The older scrambled form, still found in BM_YGBM00.DLMM00, IC_YHXX00.ICKMM0 and
// XT_DBMS00.SJKMM0. The empty password is stored as the fixed text OldEmptyCredential.
// Any other password is written as two upper-case hex digits per UTF-8 byte, byte i
// XOR-ed with (0x5A + 17 * i) modulo 256. It hides a password from a casual look only.
inline constexpr const char* OldEmptyCredential = "*";
QString EncodeOldCredential(const QString& password);
// The plain password of an older-form value. A value that is not of the older form (an
// empty text included: no password was ever stored) sets ok to false and gives "".
QString DecodeOldCredential(const QString& stored, bool* ok = nullptr);

// DES (FIPS 46) in electronic-codebook mode as the encodings above use it. The key is the
// first 8 bytes of Key, filled with NUL bytes when shorter. Enciphering fills the last
// block with NUL bytes and writes two lower-case hex digits per byte; a text that ends
// with a NUL byte is refused. Deciphering reads two hex digits per byte and removes
// trailing NUL bytes. Each returns the refusal text, or an empty text on success.
QString DesEncryptHex(const QByteArray& key, const QByteArray& text, QString& hex);
QString DesDecryptHex(const QByteArray& key, const QString& hex, QByteArray& text);
inline constexpr const char* DesErrorTrailingNul = "Error: the last char is NULL char.";
inline constexpr const char* DesErrorNotHex = "Error: not a Hex String";

// "FirstLogin.INI": section MAIN, keys FirstName and FirstPass, each an encoded
// credential whose second part is the bootstrap account's user name or password.
inline constexpr const char* FirstLoginIniName = "FirstLogin.INI";
// Writes the bootstrap account into the file at path (created readable and writable by
// its owner only; other keys of an existing file, such as CredentialKey, are kept).
// False, and nothing written, for a user name or password over 24 bytes.
bool WriteBootstrapAccount(const QString& path, const QString& user, const QString& password);
// Reads the bootstrap account of the file. False when a key is missing or empty; a value
// that does not decode gives empty parts (a failed connection shows it).
bool ReadBootstrapAccount(const QString& path, QString& user, QString& password);
