#include "app/TfrmAbout.h"
#include "login/ProgramSettings.h"
#include "app/Login.h"
#include "login/DbConnect.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于..."));
    setAttribute(Qt::WA_DeleteOnClose);

    lblSystem = valueLabel("lblSystem", this);
    lblVerSJXTBB = valueLabel("lblVerSJXTBB", this);
    lblVer = valueLabel("lblVer", this);
    lbHID = valueLabel("lbHID", this);
    lbHName = valueLabel("lbHName", this);
    Label3 = valueLabel("Label3", this);
    lbServerName = valueLabel("lbServerName", this);
    lbInstance = valueLabel("lbInstance", this);
    lblSJDBBB = valueLabel("lblSJDBBB", this);
    lblDBVer = valueLabel("lblDBVer", this);
    lblCompileTime = valueLabel("lblCompileTime", this);
    lblCXRBH0 = valueLabel("lblCXRBH0", this);
    Label12 = valueLabel("Label12", this);
    Label12->setStyleSheet(QStringLiteral("color: red;"));
    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout;
    int row = 0;
    auto line = [&](const QString& caption, QLabel* value, QLabel* second = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(value, row, 1);
        if (second)
            grid->addWidget(second, row, 2);
        ++row;
    };
    line(QStringLiteral("系 统名称："), lblSystem);
    line(QStringLiteral("软 件 版本："), lblVerSJXTBB, lblVer);
    line(QStringLiteral("医 院 编号："), lbHID);
    line(QStringLiteral("医 院 名称："), lbHName);
    grid->addWidget(Label3, row, 0);
    grid->addWidget(lbServerName, row++, 1);
    line(QStringLiteral("数据库实例："), lbInstance);
    line(QStringLiteral("数据库版本："), lblSJDBBB, lblDBVer);
    line(QStringLiteral("编 译 时间："), lblCompileTime);
    line(QStringLiteral("测试人编号："), lblCXRBH0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Label12);
    layout->addLayout(buttons);
}

void TfrmAbout::FormShow()
{
    const QString program = QString::fromLatin1(ProgramVersion);
    const QString database = QString::fromLatin1(DatabaseVersion);
    lbHID->setText(Login().DeptHospitalID);
    lbHName->setText(Login().HospitalName);
    lblSystem->setText(QStringLiteral("门诊医生工作站分系统"));
    lblVerSJXTBB->setText(QStringLiteral("【") + program + QStringLiteral("】"));
    lblVer->setText(Program().RequiredProgramVersion.trimmed() == program
                        ? QString()
                        : QStringLiteral("〖") + Program().RequiredProgramVersion + QStringLiteral("〗"));
    Label3->setText(QStringLiteral("服务器名称："));
    const QString actual = EvalFirstValue(QStringLiteral("SELECT DBBB00 FROM XT_DBMS00 LIMIT 1"));
    lblSJDBBB->setText(QStringLiteral("【") + database + QStringLiteral("】"));
    lblDBVer->setText(actual == database ? QString() : QStringLiteral("〖") + actual + QStringLiteral("〗"));
    lblCXRBH0->setText(QStringLiteral("2"));
    lblCompileTime->setText(QStringLiteral("2014-10-15  13:55:00"));
    if (Program().TestBuildFlag == QLatin1String("Y"))
        Label12->setText(QStringLiteral("测试版本，仅供测试！"));
    else if (Program().TestBuildFlag == QLatin1String("Z"))
        Label12->setText(QStringLiteral("非受控版本，尽快更新！"));
    else
        Label12->clear();
    lbServerName->setText(Program().DBHostName);
    lbInstance->setText(Program().DBInstanceName);
}

void ShowAbout(QWidget* parent)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* w = new TfrmAbout(parent ? parent : QApplication::activeWindow());
    w->FormShow();
    QApplication::restoreOverrideCursor();
    // Centred on the screen.
    if (QScreen* screen = w->screen()) {
        w->adjustSize();
        w->move(screen->availableGeometry().center() - w->rect().center());
    }
    RunModal(w);
}

void RegisterAppWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmAbout"), [](QWidget* parent) {
        auto* w = new TfrmAbout(parent);
        w->FormShow();
        return w;
    });
}
