#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class DbSession;

// The rules of the login window TfrmLogin: the password check, the staff-card poll, the
// department list and the OK step that leaves the session behind. The window only shows
// what LoginLogic decides (status line, field states, focus, poll interval) and feeds
// it the texts typed; tests run the same rules without the screen.

// The all-rights user code: no login may use it (it is refused at the password check)
// and the rights check lets it through; the command-line and log-out paths use it too.
inline constexpr const char* AllRightsUserCode = "qvsys";

// The login finds the server texts the About window shows (Program().DBHostName, DBInstanceName).

// The staff-card reader the poll asks. The program's reader builds the reader settings of
// Login.INI [ICK] and reads a staff card through the card library; tests install a fake.
class StaffCardReader {
public:
    virtual ~StaffCardReader() = default;
    // The run-time card settings from Login.INI [ICK], once the session is open.
    virtual void BuildSettings() = 0;
    // Reads a staff card: true with the holder's employee number, false when no valid
    // card was read (the reader has said why).
    virtual bool ReadStaffCard(int& empNo) = 0;
};
// The reader in force: an installed one, else the program's card reader.
StaffCardReader& CurrentStaffCardReader();
// Installs a reader (null restores the program's) and returns the one before.
StaffCardReader* SetStaffCardReader(StaffCardReader* reader);
// The program's reader (defined beside the card reading).
std::unique_ptr<StaffCardReader> NewDeviceStaffCardReader();

// Whether a department filter of Login.INI is a department number. Anything else would
// have become part of a statement; such a filter offers no department at all.
bool IsDeptNumber(const QString& text);

struct LoginDept {
    QString BMBH00;
    QString BMMC00;
};

// The departments the employee with badge USER (upper case) may log in to, in display
// order: through VW_XT_YHBMQX when deptKinds holds kinds, else the employee's own
// department; narrowed by LoginDeptFixed, LoginDeptOnly (not "0") and LoginHospitalFilter.
std::vector<LoginDept> LoadLoginDepts(DbSession& db, const QString& user, const QString& code, const QString& deptKinds,
                                      const QString& deptFixed, const QString& deptOnly, const QString& hospitalFilter);

// The texts of the window.
inline constexpr const char* LoginTitle = "门诊医生工作站分系统";
inline constexpr const char* QueryDbWarning = "请注意：您当前登录的是查询库!";
inline constexpr const char* TooManyAttemptsText = "五次登录不成功,退出系统!";
inline constexpr const char* ExitQuestionText = "真得要退出该系统吗?";
inline constexpr const char* ExitQuestionCaption = "退出系统";
inline constexpr const char* ExitButtonQuestion = "    要退出该系统吗?   ";
inline constexpr const char* ExitButtonCaption = "确认";

class LoginLogic {
public:
    enum Focus { FocusNone, FocusUser, FocusPassword, FocusDept };
    virtual ~LoginLogic() = default;

    // What the window shows after each step.
    QString Status;        // Label8
    QString QueryWarning;  // Label7
    bool UserReadOnly = false;
    bool OkEnabled = true;
    Focus FocusTo = FocusNone;
    bool SelectAll = false;
    int PollInterval = 0;  // the staff-card poll: 0 off, else its interval in ms
    QString UserText;      // set when the card poll changes the user field
    bool UserTextChanged = false;
    QStringList DeptNames;  // cmbDept
    int DeptIndex = -1;
    bool SendEnter = false;  // the window presses Enter for the user (one department, automatic login)
    bool CloseWindow = false;

    // State of the window.
    bool FConnected = false;
    bool FPasswordChecked = false;
    int FAttempts = 0;
    QStringList FDeptCodes;
    QString FDeptKinds;
    // The user field was filled from a staff card (the employee check then knows it).
    bool UserFromCard = false;

    // OnShow: the query-database warning, the poll in mode "1", the host name; true when
    // the automatic login of Login.INI is to run (the window then fills both fields and
    // runs the password check).
    bool Show();
    // The user field was left: the connection and the check belong to another user now.
    void UserLeft();
    // The password check (leaving the password field).
    void CheckPassword(const QString& user, const QString& password);
    // One tick of the staff-card poll (the window has stopped the timer first).
    void PollCard();
    // The OK button; true when the employee is logged in and the window closes.
    bool Ok(const QString& user, const QString& password, const QString& deptText);

protected:
    void beginStep();
    bool ended();
    bool InitAfterConnect();
    bool CheckVersions();
    void FillDepartments(const QString& user);
    void ApplyDoctorSession(const QString& user);
    // The two switches of the session step: XT_MZYSPBDL (a doctor logs in only during a
    // session of the schedule) and YS_PBSJZDLPBKS (within it, only to its department).
    struct ShiftSwitches {
        QString byShift = QStringLiteral("N");
        QString deptOnly = QStringLiteral("N");
    };
    // The login reads them from XT_XTCS00 as it finds them now.
    virtual ShiftSwitches ReadShiftSwitches();
    bool CheckDeptChoice(const QString& deptText) const;
    bool CheckLoginRights(const QString& user);
    void SetSessionFromLogin(const QString& deptText);
    void setUserEditable(bool editable);

    QString m_checkedUser;
    QString m_checkedPassword;
};

// The login's connection names and staff-card reader back to their start (tests).
void ResetLoginState();
