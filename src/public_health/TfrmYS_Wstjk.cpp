#include "public_health/TfrmYS_Wstjk.h"

#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "core/ProgramFolder.h"
#include "db/SqlRoutines.h"
#include "public_health/HealthAuthorityExport.h"

#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmYS_Wstjk::TfrmYS_Wstjk(QWidget* parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("frmYS_Wstjk"));
    setWindowTitle(QStringLiteral("Velmor省卫生厅门诊接口"));
    setWindowFlag(Qt::Dialog);

    auto* heading = new QLabel(QStringLiteral("Velmor省卫生厅门诊接口文件导出"), this);
    heading->setObjectName(QStringLiteral("Panel1"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: blue"));
    heading->setAlignment(Qt::AlignCenter);

    edCZRQ00 = new QDateEdit(this);
    edCZRQ00->setObjectName(QStringLiteral("edCZRQ00"));
    edCZRQ00_End = new QDateEdit(this);
    edCZRQ00_End->setObjectName(QStringLiteral("edCZRQ00_End"));
    for (QDateEdit* d : {edCZRQ00, edCZRQ00_End}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    Edit1 = new QLineEdit(QStringLiteral("wstjksj.dbf"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    BtnConfirm = new QPushButton(QStringLiteral("导出(&E)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnCancel = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("开诊日期："), this), 0, 0);
    grid->addWidget(edCZRQ00, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), 0, 2);
    grid->addWidget(edCZRQ00_End, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("导出文件："), this), 1, 0);
    grid->addWidget(Edit1, 1, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    const QDate today = ServerNow().date();
    edCZRQ00->setDate(today.addDays(-2));
    edCZRQ00_End->setDate(today.addDays(-1));

    connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmYS_Wstjk::BtnConfirmClick()
{
    // The file lies in the program's folder under the fixed name the edit shows; nothing
    // typed reaches the path or the statement.
    const QString path = QDir(ProgramFolder()).filePath(Edit1->text());
    switch (ExportHealthAuthorityFile(frmDB->DBHis, edCZRQ00->date(), edCZRQ00_End->date(), path)) {
    case TExportResult::MissingFile:
        ShowInfo(QStringLiteral("指定的文件不存在,请重新选择！"));
        break;
    case TExportResult::NoRows:
        ShowWarning(QStringLiteral("没有数据可以导出！"));
        break;
    case TExportResult::Failed:
        ShowWarning(QStringLiteral("导出数据失败！"));
        break;
    case TExportResult::Done:
        ShowWarning(QStringLiteral("导出数据完成！"));
        break;
    }
}
