/*
 * Talks to the insurance programs through files: a request is written into a program's folder, the
 * wait polls until a reply stands there without the request, and the reply's lines are then
 * checked and decoded for the operation asked. DetectInsurancePrograms has to run first, because
 * its two running flags decide who is asked. The busy flag, the last reply and the window finder
 * are shared state without locks. The wait runs a local event loop in which timers still fire, so
 * the busy flag turns away a nested exchange.
 */
#include "outside/InsuranceCardExchange.h"
#include "login/ProgramSettings.h"

#include "outside/CardReading.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "core/SmallRoutines.h"
#include "core/StateResets.h"
#include "core/TickSource.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <memory>

// Whether the insurance programs run is the workstation's: a fresh start knows of none.
void RegisterOutsideStateResets()
{
    // The lambda captures nothing and fetches the state when the reset runs, so registering it
    // early holds no reference.
    RegisterStateReset([] {
        CardReaderState().InsProgramRunning = QStringLiteral("N");
        CardReaderState().Ins2ProgramRunning = QStringLiteral("N");
    });
}

namespace {

const QString kRequest = QStringLiteral("Request.txt");
const QString kReply = QStringLiteral("reply.txt");
const QString kSuccess = QStringLiteral("success=TRUE");

InsuranceWindowFinder& windowFinder()
{
    static InsuranceWindowFinder f;
    return f;
}

bool& exchangeBusy()
{
    // A plain flag, not a lock: the second call would come from a timer inside the first one's
    // event loop, on the same thread, and waiting there would never end.
    static bool busy = false;
    return busy;
}

QStringList& lastReply()
{
    static QStringList lines;
    return lines;
}

// The file name of an EXE setting, which may be a Windows path.
QString exeFileName(const QString& exe)
{
    // Both separators are searched, since a Windows path keeps its "\" on Linux.
    // "C:\YB\YYSFJK.EXE" gives "YYSFJK.EXE"; with no separator cut is -1 and the whole text is
    // kept.
    const qsizetype cut = std::max(exe.lastIndexOf(u'/'), exe.lastIndexOf(u'\\'));
    return exe.mid(cut + 1).trimmed();
}

QString inFolder(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// Waits for one tick of Source started with the interval. The local loop takes no user
// input: the window stays blocked while the insurance program answers, so nothing typed
// meanwhile reaches a half-finished exchange.
void waitTick(TickSource* source, int intervalMs)
{
    QEventLoop loop;
    // Connected before the start, so that the first tick cannot be missed.
    const auto c = QObject::connect(source, &TickSource::tick, &loop, &QEventLoop::quit);
    source->start(intervalMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    source->stop();
    QObject::disconnect(c);
}

void pause(int ms)
{
    std::unique_ptr<TickSource> source(NewTickSource(nullptr));
    waitTick(source.get(), ms);
}

// A folder has answered: its reply is there and its request has been taken away.
bool answered(const QString& dir)
{
    if (dir.isEmpty())
        return false;
    // A reply next to a request still lying there does not count: the program has not yet taken
    // that request away.
    const QString folder = InsuranceExchangeFolder(dir);
    return QFileInfo::exists(inFolder(folder, kReply)) && !QFileInfo::exists(inFolder(folder, kRequest));
}

bool readLines(const QString& path, QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(f.readAll());
    lines = text.split(u'\n');
    // Lines ending in CR LF and in LF alone both come out bare, so the exact comparisons of the
    // callers hold.
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // The line break at the end of the file would otherwise count as one more, empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

// Reads the reply of a folder, trying again after each pause while it cannot be read.
bool readReply(const QString& folder, QStringList& lines, std::initializer_list<int> pauses)
{
    // There is one attempt more than there are pauses: {400, 800} reads at once, after 400 ms and
    // after a further 800 ms. The last reply is replaced only by a successful read.
    auto next = pauses.begin();
    for (;;) {
        if (readLines(inFolder(folder, kReply), lines)) {
            lastReply() = lines;
            return true;
        }
        if (next == pauses.end())
            return false;
        pause(*next++);
    }
}

// Line n (1-based) of a reply, without surrounding blanks.
QString line(const QStringList& lines, int n)
{
    // A line beyond the end comes back empty, so a short reply fails the checks instead of reading
    // out of range.
    return lines.value(n - 1).trimmed();
}

// The value of a key=value line (all of it when there is no "=").
QString valueOf(const QString& l)
{
    // Cuts at the first "=", so "cardno=12=3" gives "12=3"; without one, indexOf gives -1 and the
    // text is taken from position 0.
    return l.mid(l.indexOf(u'=') + 1);
}

bool writeRequest(const QString& folder, const QString& text)
{
    if (WriteTextFile(text, inFolder(folder, kRequest)))
        return true;
    qWarning().noquote() << "insurance request not written in" << folder;
    return false;
}

}  // namespace

InsuranceWindowFinder SetInsuranceWindowFinder(InsuranceWindowFinder finder)
{
    // The moved-from finder is in an unspecified state until the next line assigns it.
    InsuranceWindowFinder previous = std::move(windowFinder());
    windowFinder() = std::move(finder);
    return previous;
}

QString InsuranceExchangeFolder(const QString& dir)
{
    // Trimmed before the test for empty, so a setting of blanks also means the program folder.
    QString d = dir.trimmed();
    d.replace(u'\\', u'/');
    return d.isEmpty() ? ProgramFolder() : d;
}

bool InsuranceExchangeBusy()
{
    return exchangeBusy();
}

QStringList LastInsuranceReply()
{
    return lastReply();
}

bool DetectInsurancePrograms(const QString& windowClass)
{
    // Cleared first, so a program closed since the last detection does not keep its "Y".
    CardReaderState().InsProgramRunning = QStringLiteral("N");
    CardReaderState().Ins2ProgramRunning = QStringLiteral("N");
    QString cls = windowClass.trimmed();
    if (cls.isEmpty())
        cls = QString::fromLatin1(DefaultInsuranceWindowClass);
    const InsuranceWindowFinder& finder = windowFinder();
    if ((finder && finder(cls)) || IsProcessRunning(exeFileName(Program().YbjkSettings.EXE)))
        CardReaderState().InsProgramRunning = QStringLiteral("Y");
    if (IsProcessRunning(exeFileName(Program().TljkSettings.EXE)))
        CardReaderState().Ins2ProgramRunning = QStringLiteral("Y");
    return CardReaderState().InsProgramRunning == QLatin1String("Y") ||
           CardReaderState().Ins2ProgramRunning == QLatin1String("Y");
}

bool WaitInsuranceReply()
{
    // The checks fall at 600, 800, ... 20400 ms; with no reply the whole wait lasts 600 + 100 *
    // 200 = 20600 ms.
    std::unique_ptr<TickSource> source(NewTickSource(nullptr));
    waitTick(source.get(), 600);
    for (int i = 0; i < 100; ++i) {
        if (answered(Program().YbjkSettings.DIR) || answered(Program().TljkSettings.DIR))
            return true;
        waitTick(source.get(), 200);
    }
    return false;
}

bool DecodeInsuranceCpuCard(const QString& value, QString& number)
{
    number.clear();
    if (value.size() < 4)
        return false;
    // The header takes 4 characters plus 2 for each bit set in the kind digit: "5" is binary 101,
    // so 4 + 2 * 2 = 8.
    int header = 0;
    switch (value[2].unicode()) {
    case u'0':
        header = 4;
        break;
    case u'1':
    case u'2':
    case u'4':
        header = 6;
        break;
    case u'3':
    case u'5':
    case u'6':
        header = 8;
        break;
    case u'7':
        header = 10;
        break;
    default:
        return false;
    }
    const QChar l = value[3].toUpper();
    int half = 0;
    if (l >= u'7' && l <= u'9')
        half = l.unicode() - u'0';
    else if (l >= u'A' && l <= u'F')
        half = l.unicode() - u'A' + 10;
    else
        return false;
    // With "0059" in front, the header is 8 and the length 2 * 9 = 18: characters 9 to 26 are the
    // number and 6 zeros follow to make 24. From "C" (24) up to "F" (30) nothing is added.
    const int length = 2 * half;
    number = value.mid(header, length).trimmed();
    if (length < 24)
        number += QString(24 - length, u'0');
    return true;
}

namespace {

// The release (op "0"): every program asked must answer success; one that never answered
// counts as released.
bool readReleaseReplies(const QString& yb, const QString& tl, bool toYb, bool toTl)
{
    QStringList lines;
    if (toYb) {
        if (!readReply(yb, lines, {200})) {
            // The unanswered request is taken back, so the program does not find it later.
            QFile::remove(inFolder(yb, kRequest));
            Program().IckSettings.COMIN = QStringLiteral("0");
            return true;
        }
        // A refusal leaves IckSettings.COMIN as it was; it becomes "0" only when the release
        // counts as done.
        if (line(lines, 3) != kSuccess)
            return false;
    }
    if (toTl) {
        if (!readReply(tl, lines, {200})) {
            Program().IckSettings.COMIN = QStringLiteral("0");
            return true;
        }
        if (line(lines, 3) != kSuccess)
            return false;
    }
    Program().IckSettings.COMIN = QStringLiteral("0");
    return true;
}

// The reset (op "1"): the card number decoded from the CPU card's value.
bool readCpuCardReply(const QString& yb, QString& out1)
{
    QStringList lines;
    const QString failed = QStringLiteral("医保读卡失败,");
    if (!readReply(yb, lines, {300})) {
        ShowWarning(QStringLiteral("医保读卡失败,请重试"));
        return false;
    }
    // Read before the success check because it serves both ways: the program's message after a
    // failure, the card's value after a success.
    const QString l4 = line(lines, 4);
    if (line(lines, 3) != kSuccess) {
        ShowWarning(failed + l4);
        return false;
    }
    QString number;
    // 50 characters are enough for the longest case, a header of 10 and a number of 30.
    if (!DecodeInsuranceCpuCard(valueOf(l4).left(50), number)) {
        ShowWarning(QStringLiteral("医保读卡失败,非法卡类型！") + l4);
        return false;
    }
    // Set only once the number is decoded, so a failed read leaves the setting alone.
    Program().IckSettings.COMIN = QStringLiteral("1");
    out1 = number;
    return true;
}

bool readSwipeReply(const QString& yb, bool identity, QString& out1, QString& out2)
{
    QStringList lines;
    const QString failed = QStringLiteral("医保读卡失败,");
    if (!readReply(yb, lines, {400, 800})) {
        ShowWarning(QStringLiteral("医保读卡失败,请重试"));
        return false;
    }
    const QString l4 = line(lines, 4);
    if (identity)
        out1 = lines.value(3);
    if (line(lines, 3) != kSuccess || line(lines, 2) != QLatin1String("reply=TRUE") ||
        !l4.startsWith(QLatin1String("cardno="))) {
        ShowWarning(failed + l4);
        return false;
    }
    const QString cardNumber = valueOf(l4).left(30).trimmed();
    if (!identity) {
        out1 = cardNumber;
        return true;
    }
    out2 = cardNumber;
    const QString l5 = line(lines, 5);
    if (!l5.startsWith(QLatin1String("id0000="))) {
        ShowWarning(failed + l5);
        // The card number was already stored; it is taken back so that a failed read gives none.
        out2.clear();
        return false;
    }
    // One leading character that is not a digit is dropped before the length is judged: a letter
    // and 18 digits become 18 and stay whole. Other lengths above 15 are cut to 15, so 17
    // characters become 15, while shorter ones are kept.
    QString id = valueOf(l5).left(30).trimmed();
    if (!id.isEmpty() && !id[0].isDigit())
        id.remove(0, 1);
    if (id.size() > 15 && id.size() != 18)
        id.truncate(15);
    out1 = id;
    return true;
}

}  // namespace

bool ExchangeInsuranceRequest(const QString& op)
{
    // For callers that need only the success; the numbers read are dropped.
    QString out1, out2;
    return ExchangeInsuranceRequest(op, out1, out2);
}

bool ExchangeInsuranceRequest(const QString& op, QString& out1, QString& out2)
{
    out1.clear();
    out2.clear();
    // One exchange at a time: a timer that fires while this one waits gets no answer.
    if (exchangeBusy())
        return false;
    exchangeBusy() = true;
    // Clears the busy flag on every way out, exceptions included; a flag left set would refuse all
    // later exchanges.
    const struct Done {
        ~Done() { exchangeBusy() = false; }
    } done;
    lastReply().clear();
    const bool release = op == QLatin1String("0");
    const bool first = CardReaderState().InsProgramRunning == QLatin1String("Y");
    const bool second = CardReaderState().Ins2ProgramRunning == QLatin1String("Y");
    const QString yb = InsuranceExchangeFolder(Program().YbjkSettings.DIR);
    const QString tl = InsuranceExchangeFolder(Program().TljkSettings.DIR);

    // 1. Old replies go.
    if (first)
        QFile::remove(inFolder(yb, kReply));
    // An old reply without a request is just what answered() takes for an answer, so it must go
    // before the new request is written. The second program is asked only for a release.
    if (release && second)
        QFile::remove(inFolder(tl, kReply));

    // 2. The request.
    QString request;
    if (release)
        request = QStringLiteral("[control]\r\nRequest=true");
    else if (op == QLatin1String("1"))
        request = QStringLiteral("[reset]\r\nrequest=true");
    else
        request = QStringLiteral("[mzghsk]\r\nrequest=true");
    bool toYb = false, toTl = false;
    // A release goes only to a program whose own COMIN is "1"; the other operations go to the
    // first program whenever it runs.
    if (first && (!release || Program().YbjkSettings.COMIN == QLatin1String("1")))
        toYb = writeRequest(yb, request);
    if (release && second && Program().TljkSettings.COMIN == QLatin1String("1"))
        toTl = writeRequest(tl, request);

    // 3. Nobody to ask.
    if (!toYb && !toTl) {
        // The result is true with both outputs empty, so true alone does not tell the caller that
        // a card was read.
        Program().IckSettings.COMIN = QStringLiteral("0");
        return true;
    }

    // 4. The wait never fails; a reply that never came is unreadable below.
    WaitInsuranceReply();

    // toYb and toTl are passed on so that only the programs really asked are expected to have
    // replied.
    if (release)
        return readReleaseReplies(yb, tl, toYb, toTl);
    if (op == QLatin1String("1"))
        return readCpuCardReply(yb, out1);
    // "2" registration swipe, "3" identity card.
    return readSwipeReply(yb, op == QLatin1String("3"), out1, out2);
}

void ResetInsuranceExchange()
{
    CardReaderState().InsProgramRunning = QStringLiteral("N");
    CardReaderState().Ins2ProgramRunning = QStringLiteral("N");
    lastReply().clear();
    windowFinder() = {};
}
