#include "templates/TfrmYs_SaveAsYzmbAll.h"

#include "core/DataModule.h"
#include "core/DbError.h"
#include "common/DbErrorText.h"
#include "core_ui/MainFrame.h"
#include "widgets/CodeTree.h"
#include "templates/TfrmYs_Yzmbwh.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmYs_SaveAsYzmbAll::TfrmYs_SaveAsYzmbAll(QList<qint64> copyIds, QWidget* parent)
    : QDialog(parent),
      m_copy(frmDB->DBHis, MainCommandEnabled(QStringLiteral("YS_S_KSCFMBWH")),
             MainCommandEnabled(QStringLiteral("YS_S_QYCFMBWH")), QStringLiteral("处方另存为模板")),
      m_copyIds(std::move(copyIds))
{
    setObjectName(QStringLiteral("frmYs_SaveAsYzmbAll"));
    setWindowTitle(QStringLiteral("处方另存为模板"));
    resize(360, 480);
    TrVwYzMblb = new QTreeWidget(this);
    TrVwYzMblb->setObjectName(QStringLiteral("TrVwYzMblb"));
    TrVwYzMblb->setHeaderHidden(true);
    BtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    TBtnExit = new QPushButton(QStringLiteral("退  出(&X)"), this);
    TBtnExit->setObjectName(QStringLiteral("TBtnExit"));
    BtnSave->setAutoDefault(false);
    TBtnExit->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(TBtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TrVwYzMblb, 1);
    layout->addLayout(buttons);

    connect(TrVwYzMblb, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { TrVwYzMblbChange(item); });
    connect(BtnSave, &QPushButton::clicked, this, &TfrmYs_SaveAsYzmbAll::BtnSaveClick);
    connect(TBtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYs_SaveAsYzmbAll::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (QWidget* main = MainFormWidget(); main && main != this)
        move(main->geometry().center() - rect().center());
    FormShow();
}

void TfrmYs_SaveAsYzmbAll::FormShow()
{
    m_copy.EnsureRoots();
    try {
        QVariantList values;
        const QString sql = m_copy.TreeSql(values);
        const DbResult rows = frmDB->DBHis.exec(sql, values);
        CreateTreeView(rows, QStringLiteral("mblbmc"), false, false, CategoryCodes, TrVwYzMblb, {}, {},
                       QStringLiteral("mblbbh"));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (TrVwYzMblb->topLevelItemCount() > 0)
        TrVwYzMblb->setCurrentItem(TrVwYzMblb->topLevelItem(0));
}

void TfrmYs_SaveAsYzmbAll::TrVwYzMblbChange(QTreeWidgetItem* item)
{
    const int index = TreeAbsoluteIndex(item);
    m_target = index >= 0 && index < CategoryCodes.size() ? CategoryCodes.at(index) : QString();
}

void TfrmYs_SaveAsYzmbAll::BtnSaveClick()
{
    if (m_copy.Copy(m_copyIds, m_target))
        accept();
}
