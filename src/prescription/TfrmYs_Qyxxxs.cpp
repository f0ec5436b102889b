/*
 * Shows a read-only grid of pickup rows above two fixed reminder texts and a close button. Open
 * creates the dialog, fills it through SetRows before showing it, and returns what RunModal gives
 * back. The rows are copied into cell texts, so the window keeps no link to the caller's list.
 */
#include "prescription/TfrmYs_Qyxxxs.h"

#include "core_ui/ModalDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmYs_Qyxxxs::TfrmYs_Qyxxxs(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYs_Qyxxxs"));
    setWindowTitle(QStringLiteral("填写取药凭条"));
    // Only a close box: the slip asks nothing.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    DBGridEhYwmx = new QTableWidget(0, 5, this);
    DBGridEhYwmx->setObjectName(QStringLiteral("DBGridEhYwmx"));
    DBGridEhYwmx->setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("取药药房"),
                                             QStringLiteral("取药窗口"), QStringLiteral("取药序号"),
                                             QStringLiteral("处方号")});
    DBGridEhYwmx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhYwmx->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhYwmx->verticalHeader()->hide();
    DBGridEhYwmx->horizontalHeader()->setStretchLastSection(true);

    Label1 = new QLabel(QStringLiteral("请告知病人药费已从预交金中扣除"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("务必取药！"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    TBtnSave = new QPushButton(QStringLiteral("关闭(&C)"), this);
    TBtnSave->setObjectName(QStringLiteral("TBtnSave"));
    // Enter closes the slip too. The button ends in accept, while the title bar's close box ends
    // in a rejected result, so a caller can tell the two apart.
    TBtnSave->setDefault(true);
    connect(TBtnSave, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    bottom->addLayout(texts, 1);
    bottom->addWidget(TBtnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEhYwmx, 1);
    layout->addLayout(bottom);
    resize(560, 300);
}

void TfrmYs_Qyxxxs::SetRows(const QList<PickupRow>& rows)
{
    DBGridEhYwmx->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const PickupRow& row = rows.at(r);
        // The order here must follow the header labels set in the constructor, and the loop bound
        // of 5 must match the column count there. An empty list leaves only the headers.
        const QString cells[] = {row.BRXM00, row.FYYF00, row.FYCK00, row.FYDLXH, row.CFLSH0};
        for (int c = 0; c < 5; ++c)
            DBGridEhYwmx->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

int TfrmYs_Qyxxxs::Open(QWidget* parent, const QList<PickupRow>& rows)
{
    auto* frm = new TfrmYs_Qyxxxs(parent);
    // The dialog frees itself once closed, so frm must not be used or deleted after RunModal.
    frm->setAttribute(Qt::WA_DeleteOnClose);
    frm->SetRows(rows);
    return RunModal(frm);
}
