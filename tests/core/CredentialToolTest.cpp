// The credential tool as an administrator runs it: a login password the login window
// cannot type is refused, with nothing written; the rest are stored as the login checks them.
#include "login/Credentials.h"
#include "support/BuildFolders.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// exitCode keeps -1 for a run that did not end normally, a value that meets neither of the two
// results the test expects, 0 and 1.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(BuildFolder() + QStringLiteral("/mzys-credential"), args);
    EXPECT_TRUE(p.waitForStarted());
    if (!input.isEmpty())
        p.write(input);
    // Closed even when nothing was written: a tool that reads its standard input to the end would
    // otherwise wait until the 20-second limit below.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(20000));
    ToolRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Trimmed because the expected hash has no line end; err stays as it came, since the test just
    // searches in it.
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

using CredentialToolTest = TestEnvironment;

TEST_F(CredentialToolTest, LoginPasswordsHoldOnlyWhatTheLoginWindowTakes)
{
    // refusedFor has two uses: it is the exact result of UntypablePasswordCharacter and a part of
    // the tool's error text. For a tab both must name 控制字符 0x09.
    const struct {
        const char* what;
        const char* password;
        const char* refusedFor;  // "" accepted
    } cases[] = {
        {"letters, digits and signs", "Ab1!#$%&()*+,-./:;<=>?@[]^_`{|}~", ""},
        {"a blank inside", "ab cd", "空格"},
        {"a leading blank", " abcd", "空格"},
        {"a single quote", "ab'cd", "“'”"},
        {"a double quote", "ab\"cd", "“\"”"},
        {"a backslash", "ab\\cd", "“\\”"},
        {"a Chinese character", "密码1", "“密”"},
        {"a tab", "ab\tcd", "控制字符 0x09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString password = QString::fromUtf8(c.password);
        EXPECT_EQ(UntypablePasswordCharacter(password).toStdString(), c.refusedFor);
        // On the command line and from standard input ("-") alike.
        for (const bool fromInput : {false, true}) {
            const QString arg = fromInput ? QStringLiteral("-") : password;
            // The line end is no part of the password: the values expected below are computed
            // without it, so the tool has to drop it before checking or hashing.
            const QByteArray input = fromInput ? password.toUtf8() + "\n" : QByteArray();
            const ToolRun hash = runTool({QStringLiteral("hash"), QStringLiteral("1001"), arg}, input);
            const ToolRun old = runTool({QStringLiteral("old"), arg}, input);
            // Tests the first character: NUL, hence false, for the one accepted password.
            if (*c.refusedFor) {
                EXPECT_EQ(hash.exitCode, 1);
                EXPECT_TRUE(hash.out.isEmpty()) << "nothing is written";
                EXPECT_TRUE(hash.err.contains(QString::fromUtf8(c.refusedFor))) << hash.err.toStdString();
                EXPECT_EQ(old.exitCode, 1);
                EXPECT_TRUE(old.out.isEmpty());
            } else {
                EXPECT_EQ(hash.exitCode, 0) << hash.err.toStdString();
                EXPECT_EQ(hash.out, GetPasswordHash(1001, password));
                EXPECT_EQ(old.exitCode, 0) << old.err.toStdString();
                EXPECT_EQ(old.out, EncodeOldCredential(password));
            }
        }
    }
}

}  // namespace
