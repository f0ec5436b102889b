/*
 * Moves the workstation to the other database server by rewriting the login settings and ending
 * the program, behind a dialog with one button per target. Both buttons call SwitchDatabase, whose
 * early returns leave the session and the settings as they were. After them the order is fixed:
 * dialog closed, session ended, application told to end, settings written, restart noted. The
 * dialog keeps only the address of the session it was handed, so that session must outlive it.
 */
#include "core_ui/DatabaseSwitch.h"
#include "login/ProgramSettings.h"
#include "core_ui/MainFrame.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/ProgramRestart.h"
#include "core/ApplicationEnd.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "login/SessionJournal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

bool SwitchDatabase(DbSession& db, DatabaseSwitchTarget target, QDialog* window)
{
    const bool production = target == DatabaseSwitchTarget::Production;
    const QString server = production ? Program().ProdDBServerName : Program().QueryDBServerName;
    if (server.trimmed().isEmpty() || server == QLatin1String("N")) {
        ShowWarning(production ? QStringLiteral("您没有定义正式库，无法切换!")
                               : QStringLiteral("您没有定义查询库，无法切换!"));
        return false;
    }
    // Compared exactly, case included, with the server name the program settings hold for the
    // running session.
    if (Program().DBServerName == server) {
        ShowWarning(production ? QStringLiteral("您当前使用的已经是正式库，无需切换!")
                               : QStringLiteral("您当前使用的已经是查询库，无需切换!"));
        return false;
    }
    // The open windows are asked first: a window whose work is not given up keeps the
    // program running on the database it uses.
    if (IMainFrame* frame = MainFrame(); frame && !frame->CloseChildWindows())
        return false;
    // Tells the handler below whether the dialog got closed: an error before that leaves the
    // program running, one after it must still end the application.
    bool closed = false;
    try {
        if (window)
            window->accept();
        closed = true;
        EndSession();
        EndApplication();
        IniFile ini(LoginIniPath());
        ini.writeString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), server);
        // A failed save is reported by the return value; throwing sends it down the same path as
        // the errors of the calls above, and the restart is then not noted.
        if (!ini.save(LoginIniPath()))
            throw std::runtime_error(("无法写入" + LoginIniPath()).toStdString());
        ScheduleProgramRestart();
    } catch (const std::exception& e) {
        if (db.isOpen())
            RollbackQuietly(db);
        // From here db names the caught error and hides the session, so the rollback has to stand
        // above this line. A DbError brings its own text; what() of the others is read as UTF-8,
        // the encoding toStdString() wrote above.
        const auto* db = dynamic_cast<const DbError*>(&e);
        ShowDetailMessage(QStringLiteral("错误"), db ? db->text() : QString::fromUtf8(e.what()));
        if (closed)
            EndApplication();
    }
    return true;
}

TFrmZSKYCXKQH::TFrmZSKYCXKQH(DbSession& db, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmZSKYCXKQH"));
    setWindowTitle(QStringLiteral("正式库与查询库切换"));
    BitBtn1 = new QPushButton(QStringLiteral("切换正式库"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("切换查询库"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(BitBtn1);
    layout->addWidget(BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this, s = &db] { SwitchDatabase(*s, DatabaseSwitchTarget::Production, this); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this, s = &db] { SwitchDatabase(*s, DatabaseSwitchTarget::Query, this); });
}

void ShowDatabaseSwitch(DbSession& db)
{
    // Made on the heap because RunModal sees WA_DeleteOnClose and frees the window after its loop;
    // w is dangling once that call returns.
    auto* w = new TFrmZSKYCXKQH(db, QApplication::activeWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    RunModal(w);
}
