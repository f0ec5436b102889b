/*
 * Exports outpatient data for a range of visit dates to a DBF file for the health authority. The
 * constructor builds the window and proposes a range; BtnConfirmClick passes the dates and the
 * file path to ExportHealthAuthorityFile and turns its result into a message. The window stays
 * open after each export, so another range can follow.
 */
#include "public_health/TfrmYS_Wstjk.h"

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

struct TfrmYS_Wstjk::Ui {
    QDateEdit* edCZRQ00 = nullptr;
    QDateEdit* edCZRQ00_End = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BtnConfirm = nullptr;
    QPushButton* BtnCancel = nullptr;
};

TfrmYS_Wstjk::TfrmYS_Wstjk(DbSession& db, QWidget* parent) : TfrmRootModel(parent), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("frmYS_Wstjk"));
    setWindowTitle(QStringLiteral("Velmor省卫生厅门诊接口"));
    // Makes this a window of its own even when it has a parent; a plain child widget would be
    // drawn inside that parent.
    setWindowFlag(Qt::Dialog);

    auto* heading = new QLabel(QStringLiteral("Velmor省卫生厅门诊接口文件导出"), this);
    heading->setObjectName(QStringLiteral("Panel1"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: blue"));
    heading->setAlignment(Qt::AlignCenter);

    ui->edCZRQ00 = new QDateEdit(this);
    ui->edCZRQ00->setObjectName(QStringLiteral("edCZRQ00"));
    ui->edCZRQ00_End = new QDateEdit(this);
    ui->edCZRQ00_End->setObjectName(QStringLiteral("edCZRQ00_End"));
    for (QDateEdit* d : {ui->edCZRQ00, ui->edCZRQ00_End}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    ui->Edit1 = new QLineEdit(QStringLiteral("wstjksj.dbf"), this);
    ui->Edit1->setObjectName(QStringLiteral("Edit1"));
    ui->Edit1->setReadOnly(true);
    ui->BtnConfirm = new QPushButton(QStringLiteral("导出(&E)"), this);
    ui->BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    ui->BtnCancel = new QPushButton(QStringLiteral("退出(&X)"), this);
    ui->BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("开诊日期："), this), 0, 0);
    grid->addWidget(ui->edCZRQ00, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), 0, 2);
    grid->addWidget(ui->edCZRQ00_End, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("导出文件："), this), 1, 0);
    grid->addWidget(ui->Edit1, 1, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui->BtnConfirm);
    buttons->addWidget(ui->BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Read once, so both dates are counted from the same day even around midnight. The proposal
    // covers the two days before today: on 10 March it runs from 8 to 9 March.
    const QDate today = ServerNow().date();
    ui->edCZRQ00->setDate(today.addDays(-2));
    ui->edCZRQ00_End->setDate(today.addDays(-1));

    connect(ui->BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
    connect(ui->BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

// Placed where Ui is complete, as the unique_ptr holding it requires.
TfrmYS_Wstjk::~TfrmYS_Wstjk() = default;

void TfrmYS_Wstjk::BtnConfirmClick()
{
    // The file lies in the program's folder under the fixed name the edit shows; nothing
    // typed reaches the path or the statement.
    const QString path = QDir(ProgramFolder()).filePath(ui->Edit1->text());
    // Each result has its own message, so an empty range (NoRows) is not reported as a failure.
    // There is no default branch, which lets compilers that check switches over enums point out a
    // result added later without a message.
    switch (ExportHealthAuthorityFile(m_db, ui->edCZRQ00->date(), ui->edCZRQ00_End->date(), path)) {
    case ExportResult::MissingFile:
        ShowInfo(QStringLiteral("指定的文件不存在,请重新选择！"));
        break;
    case ExportResult::NoRows:
        ShowWarning(QStringLiteral("没有数据可以导出！"));
        break;
    case ExportResult::Failed:
        ShowWarning(QStringLiteral("导出数据失败！"));
        break;
    case ExportResult::Done:
        ShowWarning(QStringLiteral("导出数据完成！"));
        break;
    }
}
