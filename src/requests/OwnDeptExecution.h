#pragma once
#include "requests/RequestRecords.h"

#include <QString>
#include <vector>

class DbSession;
struct RequestsParams;

// The doctor records at once the execution of requests that the login department carries
// out itself, without the department's work list. The pages hand over their rows as plain
// values; the rules check, ask, execute each request in a unit of work of its own and show
// their messages. The page then does the closing steps it owns (balance, reload, locate)
// when OwnExecOutcome::closing() says so.

// One request row as a page shows it.
struct OwnExecRow {
    QString YJDJH0;
    QString XMZT00;
    QString YJKSBH;
    QString ZLXMJC;
    QString SL0000;
    QString ZJE000;
};

// Which grid a single execution comes from: what state it accepts and whether the rule of
// the amount 0 applies.
enum class OwnExecGrid {
    OtherClosed,  // the closed list of the other-items page: charged only, no amount rule
    Exam,         // the exam pages: charged, or priced when the registration's class is "1"
    OtherOpen,    // the open grid of the other-items page: as the exam page, with the amount rule
};

// What the execution needs of the visit and the login, and the requests settings its
// rules read (the process's WsParams in the program).
struct OwnExecContext {
    RequestVisit visit;              // GHH000, LBBH00 (the registration's class), BRID00, deptId
    QString userCode;                // LoginUserCode, the staff card number in upper case
    QString caption;                 // the window's caption, for the detail box of a failure
    const RequestsParams& settings;  // the card check, the amount rule, the closing notice
};

struct OwnExecOutcome {
    int executed = 0;      // requests the procedure executed
    QString last;          // the last of them
    bool stopped = false;  // a failure ended the action (rolled back, shown)
    // The closing steps ("执行完毕", balance, reload) run only after a walk that was not
    // stopped and executed something.
    bool closing() const { return !stopped && executed > 0; }
};

// The card check, first step of every execution: with "YS_XMZXSFDK" "Y", a card not last
// read as a magnetic card and a registration not of class "0", a patient whose valid card
// is an IC card must present it ("无卡不能执行！"). False refuses (the warning shown).
bool OwnExecCardPresented(DbSession& db, const OwnExecContext& ctx);

// Why a row chosen on a grid may not be executed, or empty. With prefixed true the texts
// are those of a multiple choice (the item name first, "的金额为0不能执行").
QString OwnExecRefusal(const OwnExecRow& row, OwnExecGrid grid, const OwnExecContext& ctx, bool prefixed);

// Whether the whole-page execution takes a row: its state below "3", executed by the login
// department and, with the amount rule (YS_JCSSZLDBCHSFZDTCGJCK "Y"), an amount other than 0.
bool OwnExecTakesRow(const OwnExecRow& row, const OwnExecContext& ctx);

// SP_YJ_YWZX00 for the whole quantity of one request in a unit of work of its own,
// committed. Throws DbError (the work rolled back, nothing charged).
void ExecuteOwnDeptRequest(DbSession& db, const OwnExecRow& row, const OwnExecContext& ctx);

// "执行诊疗申请": the chosen rows of one grid (the current row, or the selected rows of the
// other-items page's open grid). One row: checks, "是否执行项目:…?", execution, "执行完毕";
// several rows: the prefixed refusals, one question per row, "执行完毕" after the last. The
// execution sheet follows each execution on the other-items page's open grid. A failure
// rolls back, shows the detail box and ends the action.
OwnExecOutcome ExecuteChosenRequests(DbSession& db, const OwnExecContext& ctx, const std::vector<OwnExecRow>& rows,
                                     OwnExecGrid grid);

// Whether the walk over every row of a page closes with "执行完毕": not at the one site
// named by the system parameter "YS_ZXWBBTSYY" (compared with the login hospital's full
// name); everywhere when it names none.
bool OwnExecClosingShown(const QString& hospitalName, const QString& quietSite);

// "执行本科室项目" over every row of a page (ExecuteOwnDepartmentItems and its twins): off
// with WsParams.YS_BCWZLXMSFZX "N"; "是否执行本科室项目?"; the card check; each row the
// page takes executed with its execution sheet; "执行完毕" after the last when something
// was executed (unless OwnExecClosingShown says no). A failure rolls back, shows the detail box and ends the walk
// (requests executed before it stay executed).
OwnExecOutcome ExecuteOwnDepartmentRows(DbSession& db, const OwnExecContext& ctx, const std::vector<OwnExecRow>& rows);
