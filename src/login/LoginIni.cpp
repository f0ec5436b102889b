/*
 * Turns Login.INI into the program's settings in one pass at start, and answers later questions
 * about single keys by opening the file again. ReadLoginIni fills Program() and Login() from the
 * file, then may let a handed-over command line replace the department and the automatic login,
 * and settles the test-build flag last. Program().SystemCode has to be set before that call,
 * because it decides whether the command line is looked at. A refused command line is undone by
 * reading the affected keys from the file a second time.
 */
#include "login/LoginIni.h"
#include "login/ProgramSettings.h"
#include "core/IniFile.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void ResetLoginIniGlobals()
{
    // The cast narrows the assignment to the LoginIniSettings part, so the other members of
    // Program(), such as TestBuildFlag, keep their values.
    static_cast<LoginIniSettings&>(Program()) = LoginIniSettings{};
}

namespace {

// Files copied from a Windows workstation keep whatever case they had there; Windows
// never cared, so neither do we. The exact name wins when both exist.
QString fileAnyCase(const QDir& dir, const QString& name)
{
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    // With no match the exact path comes back although nothing is there: a reader then works with
    // its defaults, and applyTestBuildMarker gets the name under which to create its file.
    return exact;
}

QString programFileAnyCase(const QString& name)
{
    return fileAnyCase(QDir(ProgramFolder()), name);
}

// The automatic-login keys, read again when a handed-over command line is refused so
// that nothing a half-parsed line wrote survives.
void readAutoLoginKeys(const IniFile& ini)
{
    // Only a capital "Y" switches automatic login on, blanks around it aside; "y" or "1" leaves it
    // off.
    Login().AutoLogin =
        ini.readString(QStringLiteral("LOGIN"), QStringLiteral("AUTOLOGIN"), QStringLiteral("N")).trimmed() ==
        QLatin1String("Y");
    Login().AutoLoginUser = ini.readString(QStringLiteral("LOGIN"), QStringLiteral("AUTOUSER")).trimmed();
    Login().AutoLoginPassword = ini.readString(QStringLiteral("LOGIN"), QStringLiteral("AUTOPASS")).trimmed();
}

void readDeptOnly(const IniFile& ini)
{
    // Kept apart from readDeptOnly's caller because it runs twice: ParseCommandLine stores the
    // department before it checks the badge field, so a refusal there needs this value restored.
    Login().LoginDeptOnly = ini.readString(QStringLiteral("OTHER"), QStringLiteral("DeptOnly"), QStringLiteral("0"));
}

QString atLeastTwoSeconds(const QString& value)
{
    // Text in, text out: "5" stays "5", while "1", "abc" and an empty text become "2".
    bool ok = false;
    const int seconds = value.toInt(&ok);
    return ok && seconds >= 2 ? value : QStringLiteral("2");
}

// The test-build flag counts only at the first start after CSBB was set to "Y": that
// start leaves the marker behind, and a marker present turns the flag off. The marker
// lies in the current folder (the shortcut's start-in folder, where the hospital's
// installations keep it), not beside the program.
void applyTestBuildMarker()
{
    const QString marker = fileAnyCase(QDir::current(), QStringLiteral("csbb.ini"));
    if (QFileInfo::exists(marker))
        Program().TestBuildFlag = QStringLiteral("N");
    if (Program().TestBuildFlag != QLatin1String("Y"))
        return;
    // QSaveFile puts the file under its final name only at commit, so a failed write leaves no
    // half-written marker that would turn the flag off at the next start.
    QSaveFile f(marker);
    const QByteArray text = QString::fromUtf8(TestBuildMarkerLine1).toUtf8() + "\r\n" +
                            QString::fromUtf8(TestBuildMarkerLine2).toUtf8() + "\r\n";
    // Failing to leave the marker only means the flag counts again at the next start;
    // that is no reason to refuse to start the workstation.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        qWarning().noquote() << "csbb.ini 无法写入:" << marker << f.errorString();
}

}  // namespace

QString LoginIniPath()
{
    return programFileAnyCase(QStringLiteral("Login.INI"));
}

bool LoginIniExposesAutoPassword()
{
    const QString path = LoginIniPath();
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Either bit is enough to count as exposed. The password key is looked up only after this
    // test, so a file closed to others gives false without being opened here.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!(info.permissions() & others))
        return false;
    return !IniFile(path).readString(QStringLiteral("LOGIN"), QStringLiteral("AUTOPASS")).trimmed().isEmpty();
}

QString ReadLoginIniString(const QString& section, const QString& key, const QString& def)
{
    // The path is resolved and the file opened anew on each call, independent of what ReadLoginIni
    // stored.
    return IniFile(LoginIniPath()).readString(section, key, def);
}

void ReadLoginIni()
{
    ReadLoginIni(QCoreApplication::arguments());
}

void ReadLoginIni(const QStringList& arguments)
{
    const IniFile ini(LoginIniPath());
    auto read = [&ini](const char* section, const char* key, const QString& def = {}) {
        return ini.readString(QString::fromLatin1(section), QString::fromLatin1(key), def);
    };
    const QString N = QStringLiteral("N");
    const QString zero = QStringLiteral("0");
    const QString sle4442 = QStringLiteral("SLE4442");

    Program().DBServerName = read("MAIN", "SERVERNAME", QString::fromLatin1(DefaultServerName));
    Program().DBUserName = read("MAIN", "USERNAME", QString::fromLatin1(DefaultSchemaOwner));
    Program().ProdDBServerName = read("MAIN", "ZSKSERVERNAME", N);
    Program().QueryDBServerName = read("MAIN", "CXKSERVERNAME", N);
    bool lockWaitOk = false;
    Program().DbLockWaitSeconds = read("MAIN", "LOCKWAIT", QStringLiteral("5")).trimmed().toInt(&lockWaitOk);
    // "abc" and "-1" both end as 5 seconds; "0" is a valid number and stands.
    if (!lockWaitOk || Program().DbLockWaitSeconds < 0)
        Program().DbLockWaitSeconds = 5;
    Login().LoginMode = read("MAIN", "LoginType", zero);

    readAutoLoginKeys(ini);

    // COM, ICKJ and BRKL are stored with a semicolon appended, so COM "1" is kept as "1;"; the
    // other keys of this section are kept without one.
    Program().IckSettings.COM = read("ICK", "COM", QStringLiteral("1")) + u';';
    Program().IckSettings.ICKJ = read("ICK", "ICKJ", QStringLiteral("MW-RD-QV")) + u';';
    Program().IckSettings.BRKL = read("ICK", "BRKL", sle4442) + u';';
    Program().IckSettings.YGKL = read("ICK", "YGKL", sle4442);
    Program().IckSettings.YGKL2 = read("ICK", "YGKL2");
    Program().IckSettings.YBKL = read("ICK", "YBKL", sle4442);
    Program().IckSettings.COMIN = read("ICK", "COMIN", zero);
    Program().IckSettings.AUTOC = read("ICK", "AUTOC", zero);
    Program().IckSettings.AUTOO = read("ICK", "AUTOO", zero);
    Program().IckSettings.CWXSFS = read("ICK", "CWXSFS", zero);
    Program().IckSettings.CWXSSJ = atLeastTwoSeconds(read("ICK", "CWXSSJ", QStringLiteral("2")));

    Program().YbjkSettings.DIR = read("YBJK", "DIR");
    Program().YbjkSettings.EXE = read("YBJK", "EXE", QStringLiteral("YYSFJK.EXE"));
    // The ICK value serves as default here and for TLJK below, so IckSettings.COMIN must be read
    // before both.
    Program().YbjkSettings.COMIN = read("YBJK", "COMIN", Program().IckSettings.COMIN);
    Program().TljkSettings.DIR = read("TLJK", "DIR");
    Program().TljkSettings.EXE = read("TLJK", "EXE", QStringLiteral("MTYYJK.EXE"));
    Program().TljkSettings.COMIN = read("TLJK", "COMIN", Program().IckSettings.COMIN);

    Program().VoiceShowEnabled = read("VoiceShow", "VoiceShow", N);

    Program().AllowSeveralCopies = read("OTHER", "SFDXTYX", N);
    Login().LoginDeptFixed = read("OTHER", "XZDLBM");
    readDeptOnly(ini);
    Login().LoginHospitalFilter = read("OTHER", "YYID00");
    Login().DefaultRoomNo = read("OTHER", "MRCKBH", zero);
    Login().RoomStopOnLeave = read("OTHER", "CKTCXG", zero) == QLatin1String("Y");
    Program().TestBuildFlag = read("OTHER", "CSBB", N);
    Program().CommandLineLoginEnabled = read("OTHER", "JHERMJK", zero);
    Program().CardNoFileFolder = read("OTHER", "YNDKWJML");
    Program().PrescriptionPrintHSZT = read("OTHER", "HSZT", N);

    // Cleared first so that a repeated call does not keep the mark of an earlier command line.
    Login().CommandLineLaunch = false;
    if (Program().CommandLineLoginEnabled == QLatin1String("1") &&
        (Program().SystemCode == QLatin1String("8") || Program().SystemCode == QLatin1String("Z"))) {
        // An accepted line switches automatic login on whatever AUTOLOGIN says, since the badge
        // number it brought is now in AutoLoginUser.
        if (ParseCommandLine(arguments)) {
            Login().CommandLineLaunch = true;
            Login().AutoLogin = true;
        } else {
            readAutoLoginKeys(ini);
            readDeptOnly(ini);
        }
    }

    // Has to follow the reading of CSBB, because it may change the flag just read to "N".
    applyTestBuildMarker();
}

bool ParseCommandLine(const QStringList& arguments)
{
    // Element 0 is the program itself; a start without arguments is an ordinary one and is refused
    // without a box.
    if (arguments.size() < 2)
        return false;
    // Fields past the ninth are not read; fields four to nine ("zyh000=", "BYCS05=" to
    // "BYCS09=") are accepted but carry nothing this workstation uses.
    const QStringList fields = arguments.at(1).split(QStringLiteral("<>")).mid(0, 9);
    // Each of the three prefixes compared below is seven characters long, so "bmbh00=12" yields
    // "12". A prefix with nothing behind it is accepted and yields an empty text.
    constexpr int keyLength = 7;
    // value() gives an empty text for a field that is not there, so a short line fails the prefix
    // test instead of reaching past the list.
    const QString dept = fields.value(0);
    if (!dept.startsWith(QLatin1String("bmbh00="))) {
        ShowMsgBox(QStringLiteral("bmbh00 参数没有传送,接口启用失败"), IMessageBoxes::Plain);
        return false;
    }
    Login().LoginDeptOnly = dept.mid(keyLength);
    const QString badge = fields.value(1);
    if (!badge.startsWith(QLatin1String("xkh000="))) {
        ShowMsgBox(QStringLiteral("xkh000 参数没有传送,接口启用失败"), IMessageBoxes::Plain);
        return false;
    }
    Login().AutoLoginUser = badge.mid(keyLength);
    const QString password = fields.value(2);
    // The password is optional: a third field with another prefix, or none, is passed over and the
    // line still counts as accepted.
    if (password.startsWith(QLatin1String("yhkl00=")))
        Login().AutoLoginPassword = password.mid(keyLength);
    return true;
}
