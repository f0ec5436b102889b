#include "db/DbError.h"

#include <QRegularExpression>

namespace {

// The severity word that begins the server's text, in English or as a Chinese server
// writes it.
const QRegularExpression& dbeSeverityPrefix()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(ERROR|FATAL|PANIC|错误|致命错误|严重错误)\s*[:：]\s*)"));
    return re;
}

// The form libpq writes, the word, a colon and two blanks, at the start of a text or after
// a caller's words ("保存失败ERROR:  …"): a program's own "错误：…" is never taken for it.
const QRegularExpression& dbeEmbeddedSeverity()
{
    static const QRegularExpression re(QStringLiteral(R"((ERROR|FATAL|PANIC|错误|致命错误|严重错误):  )"));
    return re;
}

// The lines the server appends after the message, and those DbErrorText adds.
const QRegularExpression& dbeTrailerLine()
{
    static const QRegularExpression re(QStringLiteral(
        R"(\n\s*(DETAIL|HINT|CONTEXT|QUERY|STATEMENT|WHERE|LINE \d+|详细信息|描述|提示|上下文|语句|在位置|第\d+行|服务器原文)\s*[:：])"));
    return re;
}

struct DbeClassSentence {
    const char* state;  // a whole SQLSTATE, or its two-character class
    const char* sentence;
};

// Whole states first, then classes; the first that matches speaks.
const DbeClassSentence kDbeSentences[] = {
    {"08001", "数据库服务器暂时无法连接，请稍后再试。"},
    {"08", "与数据库服务器的连接已中断，未提交的操作已撤销；下一步操作时将重新连接。"},
    {"57P01", "数据库服务器结束了本工作站的连接（服务器关闭、重新启动或被管理员中止），未提交的操作已撤销；下一步操作时"
              "将重新连接。"},
    {"57P02", "数据库服务器异常重新启动，未提交的操作已撤销；下一步操作时将重新连接。"},
    {"57P03", "数据库服务器正在启动或维护，暂时不能连接，请稍后再试。"},
    {"57014", "这一步数据库操作用时过长，已被取消，请稍后再试。"},
    {"57", "数据库服务器中止了这一步操作，请稍后再试。"},
    {"55P03", ""},  // the lock-wait sentence, with the time waited
    {"55", "要操作的数据正被其他工作站使用，请稍后再试。"},
    {"40P01", "与其他工作站的操作互相等待，这一步操作已撤销，请重新操作。"},
    {"40001", "数据已被其他工作站同时修改，这一步操作已撤销，请重新操作。"},
    {"40", "数据库撤销了这一步操作，请重新操作。"},
    {"42501", "您没有使用这些数据的权限，请与系统管理员联系。"},
    {"42", "程序的数据库语句与数据库不符（表、字段或过程不存在或写法有误），请与系统管理员联系。"},
    {"23505", "要保存的数据与已有的数据重复，不能保存。"},
    {"23502", "要保存的数据缺少必须填写的内容，不能保存。"},
    {"23503", "要保存或删除的数据与其他数据相关联，不能保存或删除。"},
    {"23514", "要保存的数据不符合数据库的规则，不能保存。"},
    {"23", "要保存的数据不符合数据库的规则，不能保存。"},
    {"22001", "输入的内容超过了数据库允许的长度。"},
    {"22003", "输入的数值超出了数据库允许的范围。"},
    {"22007", "日期或时间的格式不正确。"},
    {"22008", "日期或时间超出了允许的范围。"},
    {"22012", "计算中出现了除以零。"},
    {"22P02", "输入的内容格式不正确（例如应填数字处填了文字）。"},
    {"22", "数据的格式或取值不符合要求。"},
    {"25006", "这里只能查询数据，不能修改。"},
    {"25", "数据库事务状态不正确，这一步操作已撤销，请重新操作。"},
    {"53", "数据库服务器资源不足（磁盘、内存或连接数），请与系统管理员联系。"},
    {"54", "语句超出了数据库的限制，请与系统管理员联系。"},
    {"28", "数据库用户或密码不正确，请与系统管理员联系。"},
    {"3D", "要使用的数据库不存在，请与系统管理员联系。"},
    {"0A", "数据库不支持这项操作，请与系统管理员联系。"},
    {"P0001", nullptr},  // a routine's refusal: its own message
    {"P0", "数据库过程执行出错，请与系统管理员联系。"},
    {"58", "数据库服务器内部出错，请与系统管理员联系。"},
    {"XX", "数据库服务器内部出错，请与系统管理员联系。"},
};

const char* const kDbeOtherSentence = "数据库操作失败，请与系统管理员联系。";

}  // namespace

QString DbErrorSentence(const QString& sqlState, int lockWaitMs)
{
    if (sqlState.isEmpty())
        return {};
    for (const DbeClassSentence& s : kDbeSentences) {
        const QString key = QString::fromLatin1(s.state);
        if (key.size() == 5 ? sqlState != key : !sqlState.startsWith(key))
            continue;
        if (!s.sentence)
            return {};
        if (key == QLatin1String("55P03"))
            return QStringLiteral("要修改的数据正被其他工作站使用，等待%1秒后仍未释放，请稍后再试。")
                .arg(lockWaitMs / 1000.0, 0, 'g', 3);
        return QString::fromUtf8(s.sentence);
    }
    return QString::fromUtf8(kDbeOtherSentence);
}

QString DbErrorText(const QString& sentence, const QString& serverText, const QString& statement)
{
    QString t = QStringLiteral("ERROR:  ") + sentence;
    if (!serverText.trimmed().isEmpty())
        t += QStringLiteral("\n服务器原文：") + serverText.trimmed();
    if (!statement.trimmed().isEmpty())
        t += QStringLiteral("\n语句：") + statement.trimmed();
    return t;
}

bool IsDbServerText(const QString& text)
{
    return dbeSeverityPrefix().match(text).hasMatch();
}

QString DbServerMessage(const QString& text)
{
    QString t = text;
    const auto m = dbeSeverityPrefix().match(t);
    if (m.hasMatch())
        t = t.mid(m.capturedEnd());
    const auto tail = dbeTrailerLine().match(t);
    if (tail.hasMatch())
        t = t.left(tail.capturedStart());
    // The driver may add the state in brackets at the end: "(P0001)".
    static const QRegularExpression state(QStringLiteral(R"(\s*\([0-9A-Z]{5}\)\s*$)"));
    t.remove(state);
    return t.trimmed();
}

QString DbTextForBox(const QString& text)
{
    const auto m = dbeEmbeddedSeverity().match(text);
    if (!m.hasMatch())
        return text;
    return text.left(m.capturedStart()) + DbServerMessage(text.mid(m.capturedStart()));
}
