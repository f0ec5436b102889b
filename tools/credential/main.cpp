// mzys-credential: the stored forms of credentials and passwords, for administrators and
// the demo script. Secrets given as "-" are read from the first line of standard input,
// so that they never show in the process list.
//
//   mzys-credential encode FIRST SECOND      EncodeCredential(FIRST, SECOND)
//   mzys-credential hash EMPNO PASSWORD      GetPasswordHash(EMPNO, PASSWORD)
//   mzys-credential old PASSWORD             the older scrambled form (BM_YGBM00.DLMM00)
//                                            (both refuse a password the login window
//                                            cannot type: IsTypablePassword)
//   mzys-credential firstlogin FILE USER PASSWORD
//                                            writes the bootstrap account into FILE
//                                            (FirstLogin.INI, readable by its owner only)
//
// The key is the one the workstation uses: "CredentialKey" of FirstLogin.INI beside this
// tool, else the built-in key (firstlogin: the key of FILE itself).
#include "login/Credentials.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

QString secret(const QString& arg)
{
    if (arg != u"-")
        return arg;
    QTextStream in(stdin);
    return in.readLine();
}

// A login password the login window could not type would lock its employee out.
bool refuseUntypable(const QString& password)
{
    const QString bad = UntypablePasswordCharacter(password);
    if (bad.isEmpty())
        return false;
    QTextStream(stderr) << "the password holds " << bad
                        << ", which the login window cannot type (printable ASCII only, without blank, quotes and "
                           "backslash); nothing was written\n";
    return true;
}

int usage()
{
    QTextStream(stderr) << "usage: mzys-credential encode FIRST SECOND | hash EMPNO PASSWORD | old PASSWORD |"
                           " firstlogin FILE USER PASSWORD   (\"-\" reads a secret from standard input)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream out(stdout);
    if (a.size() == 4 && a[1] == u"encode") {
        const QString second = secret(a[3]);
        // A database password is stored whole or not at all: a cut one never logs in.
        if (second.toUtf8().size() > 24) {
            QTextStream(stderr) << "the second part holds at most 24 bytes\n";
            return 1;
        }
        const QString r = EncodeCredential(a[2], second);
        if (r.isEmpty()) {
            QTextStream(stderr) << "the first part holds at most 8 bytes\n";
            return 1;
        }
        out << r << '\n';
        return 0;
    }
    if (a.size() == 4 && a[1] == u"hash") {
        bool ok = false;
        const qint64 no = a[2].toLongLong(&ok);
        if (!ok)
            return usage();
        const QString password = secret(a[3]);
        if (refuseUntypable(password))
            return 1;
        out << GetPasswordHash(no, password) << '\n';
        return 0;
    }
    if (a.size() == 3 && a[1] == u"old") {
        const QString password = secret(a[2]);
        if (refuseUntypable(password))
            return 1;
        out << EncodeOldCredential(password) << '\n';
        return 0;
    }
    if (a.size() == 5 && a[1] == u"firstlogin") {
        if (!WriteBootstrapAccount(a[2], a[3], secret(a[4]))) {
            QTextStream(stderr) << "cannot write " << a[2] << " (user and password hold at most 24 bytes)\n";
            return 1;
        }
        return 0;
    }
    return usage();
}
