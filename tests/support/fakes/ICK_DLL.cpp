// Fake of ICK_DLL.dll (card readers and electronic wallet).
//
// Besides the common steering of FakeLibrary.h, the card entries can be scripted through
// a file named by MZYS_FAKE_ICK: one answer per line,
//     <entry>|<result>|<text 1>|<text 2>
// for ICK_DKH (result code, card number, inner number), CK_DKH (result code, decoded
// number), ICK_DLL_BBH (version) and ICK_ErrorString (the message as <result>). A call
// takes the first line of its entry and removes it from the file (the library is
// unloaded after every call, so the file is the script's memory); a line whose entry
// starts with "*" answers every call and stays. Blank lines and lines starting with "#"
// are skipped. A card number "-" leaves the output buffer as the caller filled it. An
// entry without a line in the file, or with no MZYS_FAKE_ICK set, answers as before:
// MZYS_FAKE_REPLY or the built-in values.
//
// The electronic wallet is one card. Its built-in values are the demo's wallet card (the
// social-security card of the demo patient with the identity number 350102199001011234:
// 123.45 yuan, account WALLET-9, card CARD-5). With MZYS_FAKE_WALLET naming a file the
// card lives in that file instead, one "key=value" per line (balance in fen, account,
// idno, cardno, counter, info): a purchase takes its amount from the balance, counts the
// transaction and writes the file back, and an amount above the balance is refused with
// code 3. A script line "SBK_YKT_ICGETINFO|<code>|<balance>" or
// "SBK_YKT_ICPURCHASE|<code>" answers one call with that code (a purchase answered so
// takes nothing). Every call logs the amount it was given; the purchase logs before it
// waits for MZYS_FAKE_BLOCK.
#include "FakeLibrary.h"

#include <string>
#include <vector>

namespace {

struct IckAnswer {
    bool found = false;
    std::string result, text1, text2;
};

std::vector<std::string> splitBar(const std::string& line)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : line) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// The scripted answer of an entry, consumed from the file unless it is a "*" line.
IckAnswer ickAnswer(const char* entry)
{
    IckAnswer a;
    const char* path = std::getenv("MZYS_FAKE_ICK");
    if (!path || !*path)
        return a;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return a;
    std::vector<std::string> lines;
    std::string cur;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += char(c);
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    std::fclose(f);

    size_t hit = lines.size();
    bool sticky = false;
    for (size_t i = 0; i < lines.size() && hit == lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty() || l[0] == '#')
            continue;
        const std::vector<std::string> p = splitBar(l);
        std::string name = p[0];
        const bool star = !name.empty() && name[0] == '*';
        if (star)
            name.erase(0, 1);
        if (name != entry)
            continue;
        hit = i;
        sticky = star;
        a.found = true;
        a.result = p.size() > 1 ? p[1] : std::string();
        a.text1 = p.size() > 2 ? p[2] : std::string();
        a.text2 = p.size() > 3 ? p[3] : std::string();
    }
    if (a.found && !sticky) {
        lines.erase(lines.begin() + long(hit));
        if (FILE* w = std::fopen(path, "wb")) {
            for (const std::string& l : lines)
                std::fprintf(w, "%s\n", l.c_str());
            std::fclose(w);
        }
    }
    return a;
}

void ickOut(char* buf, int capacity, const std::string& text)
{
    if (text != "-")
        fakeOut(buf, capacity, text.c_str());
}

// The wallet card of MZYS_FAKE_WALLET.
struct Wallet {
    long long balance = 12345;
    long long counter = 17;
    std::string account = "WALLET-9";
    std::string idno = "350102199001011234";
    std::string cardno = "CARD-5";
    std::string info = "社保卡";

    static const char* path()
    {
        const char* p = std::getenv("MZYS_FAKE_WALLET");
        return p && *p ? p : nullptr;
    }
    bool load()
    {
        const char* p = path();
        if (!p)
            return false;
        FILE* f = std::fopen(p, "rb");
        if (!f)
            return false;
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            std::string l(line);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
                l.pop_back();
            const size_t eq = l.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = l.substr(0, eq), value = l.substr(eq + 1);
            if (key == "balance")
                balance = std::atoll(value.c_str());
            else if (key == "counter")
                counter = std::atoll(value.c_str());
            else if (key == "account")
                account = value;
            else if (key == "idno")
                idno = value;
            else if (key == "cardno")
                cardno = value;
            else if (key == "info")
                info = value;
        }
        std::fclose(f);
        return true;
    }
    bool save() const
    {
        FILE* f = std::fopen(path(), "wb");
        if (!f)
            return false;
        std::fprintf(f, "balance=%lld\ncounter=%lld\naccount=%s\nidno=%s\ncardno=%s\ninfo=%s\n", balance, counter,
                     account.c_str(), idno.c_str(), cardno.c_str(), info.c_str());
        return std::fclose(f) == 0;
    }
};

}  // namespace

extern "C" {

int ICK_DKH(const char* mode, int port, const char* readerModel, const char* cardType, char* cardNo, char* innerNo,
            int capacity)
{
    FakeLine("ICK_DKH").s(mode).i(port).s(readerModel).s(cardType).i(long(std::strlen(cardNo))).s(cardNo).s(innerNo).i(capacity);
    fakeMaybeThrow("ICK_DKH");
    const IckAnswer a = ickAnswer("ICK_DKH");
    if (a.found) {
        ickOut(cardNo, capacity, a.text1);
        ickOut(innerNo, capacity, a.text2);
        return std::atoi(a.result.c_str());
    }
    fakeOut(cardNo, capacity, "A1234567890");
    fakeOut(innerNo, capacity, "B0987654321");
    return fakeReplyInt(0);
}

int CK_DKH(const char* mode, const char* cardType, const char* swiped, char* decoded, int capacity)
{
    FakeLine("CK_DKH").s(mode).s(cardType).s(swiped).i(capacity);
    fakeMaybeThrow("CK_DKH");
    const IckAnswer a = ickAnswer("CK_DKH");
    if (a.found) {
        ickOut(decoded, capacity, a.text1);
        return std::atoi(a.result.c_str());
    }
    char out[512];
    std::snprintf(out, sizeof out, "D:%s", swiped);
    fakeOut(decoded, capacity, out);
    return fakeReplyInt(0);
}

void ICK_ErrorString(char* message, int code, const char* readerModel, const char* cardType, int capacity)
{
    FakeLine("ICK_ErrorString").i(code).s(readerModel).s(cardType).i(capacity);
    fakeMaybeThrow("ICK_ErrorString");
    const IckAnswer a = ickAnswer("ICK_ErrorString");
    if (a.found) {
        fakeOut(message, capacity, a.result.c_str());
        return;
    }
    char out[256];
    std::snprintf(out, sizeof out, "读卡错误%d", code);
    fakeOut(message, capacity, out);
}

int ICK_DLL_BBH(void)
{
    FakeLine("ICK_DLL_BBH");
    fakeMaybeThrow("ICK_DLL_BBH");
    const IckAnswer a = ickAnswer("ICK_DLL_BBH");
    if (a.found)
        return std::atoi(a.result.c_str());
    return fakeReplyInt(7);
}

int SBK_YKT_ICGETINFO(const char* hospitalId, int mode, char* cardInfo, int* balance, int capacity)
{
    FakeLine("SBK_YKT_ICGETINFO").s(hospitalId).i(mode).i(*balance).i(capacity);
    fakeMaybeThrow("SBK_YKT_ICGETINFO");
    const IckAnswer a = ickAnswer("SBK_YKT_ICGETINFO");
    if (a.found) {
        if (!a.text1.empty())
            *balance = std::atoi(a.text1.c_str());
        return std::atoi(a.result.c_str());
    }
    Wallet w;
    if (w.load()) {
        fakeOut(cardInfo, capacity, w.info.c_str());
        *balance = int(w.balance);
        return 0;
    }
    char out[256];
    std::snprintf(out, sizeof out, "卡信息-%s", hospitalId);
    fakeOut(cardInfo, capacity, out);
    *balance = 12345;
    return fakeReplyInt(0);
}

int SBK_YKT_ICPURCHASE(const char* hospitalId, int amountFen, const char* timeStamp, char* transaction,
                       char* counter, int* balanceAfter, char* unused, char* account, char* idNo, char* cardNo,
                       char* verification, int capacity)
{
    { FakeLine("SBK_YKT_ICPURCHASE").s(hospitalId).i(amountFen).s(timeStamp).i(capacity); }
    // The holder entering the PIN: MZYS_FAKE_BLOCK "SBK_YKT_ICPURCHASE" holds the purchase
    // (logged already) until the test releases it.
    fakeMaybeBlock("SBK_YKT_ICPURCHASE");
    fakeMaybeThrow("SBK_YKT_ICPURCHASE");
    const IckAnswer a = ickAnswer("SBK_YKT_ICPURCHASE");
    if (a.found && std::atoi(a.result.c_str()) != 0)
        return std::atoi(a.result.c_str());
    Wallet w;
    if (w.load()) {
        if (amountFen <= 0 || amountFen > w.balance)
            return 3;
        w.balance -= amountFen;
        ++w.counter;
        if (!w.save())
            return 9;
        char out[64];
        std::snprintf(out, sizeof out, "TX-%lld", w.counter);
        fakeOut(transaction, capacity, out);
        std::snprintf(out, sizeof out, "%lld", w.counter);
        fakeOut(counter, capacity, out);
        *balanceAfter = int(w.balance);
        fakeOut(unused, capacity, "U");
        fakeOut(account, capacity, w.account.c_str());
        fakeOut(idNo, capacity, w.idno.c_str());
        fakeOut(cardNo, capacity, w.cardno.c_str());
        char verify[128];
        std::snprintf(verify, sizeof verify, "VERIFY-01234567890123456789012T%011lld-%s", w.counter, timeStamp);
        fakeOut(verification, capacity, verify);
        return 0;
    }
    fakeOut(transaction, capacity, "TX-1");
    fakeOut(counter, capacity, "17");
    *balanceAfter = 12345 - amountFen;
    fakeOut(unused, capacity, "U");
    fakeOut(account, capacity, "WALLET-9");
    fakeOut(idNo, capacity, "350102199001011234");
    fakeOut(cardNo, capacity, "CARD-5");
    fakeOut(verification, capacity, "VERIFY-0123456789012345678901234567890123456789");
    return fakeReplyInt(0);
}

}  // extern "C"

MZYS_FAKE_CHECK(ICK_DKH, ICK_DKH_Fn);
MZYS_FAKE_CHECK(CK_DKH, CK_DKH_Fn);
MZYS_FAKE_CHECK(ICK_ErrorString, ICK_ErrorString_Fn);
MZYS_FAKE_CHECK(ICK_DLL_BBH, ICK_DLL_BBH_Fn);
MZYS_FAKE_CHECK(SBK_YKT_ICGETINFO, SBK_YKT_ICGETINFO_Fn);
MZYS_FAKE_CHECK(SBK_YKT_ICPURCHASE, SBK_YKT_ICPURCHASE_Fn);
