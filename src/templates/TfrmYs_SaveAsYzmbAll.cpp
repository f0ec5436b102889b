/*
 * Dialog that copies a set of templates into one chosen category. The first show reads the
 * category tree into the widget and CategoryCodes together; selecting a node keeps its code in
 * m_target, and saving hands the ids and that code to m_copy. It is accepted when the copy
 * succeeds and otherwise stays open.
 */
#include "templates/TfrmYs_SaveAsYzmbAll.h"

#include "db/DbError.h"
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

TfrmYs_SaveAsYzmbAll::TfrmYs_SaveAsYzmbAll(DbSession& db, QList<qint64> copyIds, QWidget* parent)
    : QDialog(parent), m_copy(db, MainCommandEnabled(QStringLiteral("YS_S_KSCFMBWH")),
                              MainCommandEnabled(QStringLiteral("YS_S_QYCFMBWH")), QStringLiteral("处方另存为模板")),
      m_copyIds(std::move(copyIds))
{
    setObjectName(QStringLiteral("frmYs_SaveAsYzmbAll"));
    setWindowTitle(QStringLiteral("处方另存为模板"));
    resize(360, 480);
    m_ui.TrVwYzMblb = new QTreeWidget(this);
    m_ui.TrVwYzMblb->setObjectName(QStringLiteral("TrVwYzMblb"));
    m_ui.TrVwYzMblb->setHeaderHidden(true);
    m_ui.BtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_ui.BtnSave->setObjectName(QStringLiteral("BtnSave"));
    m_ui.TBtnExit = new QPushButton(QStringLiteral("退  出(&X)"), this);
    m_ui.TBtnExit->setObjectName(QStringLiteral("TBtnExit"));
    // Keeps Enter in the tree from pressing one of the buttons, which a QDialog makes
    // auto-default.
    m_ui.BtnSave->setAutoDefault(false);
    m_ui.TBtnExit->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ui.BtnSave);
    buttons->addWidget(m_ui.TBtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_ui.TrVwYzMblb, 1);
    layout->addLayout(buttons);

    connect(m_ui.TrVwYzMblb, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { TrVwYzMblbChange(item); });
    connect(m_ui.BtnSave, &QPushButton::clicked, this, &TfrmYs_SaveAsYzmbAll::BtnSaveClick);
    connect(m_ui.TBtnExit, &QPushButton::clicked, this, &QDialog::reject);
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
        const DbResult rows = m_copy.TreeRows();
        CreateTreeView(rows, QStringLiteral("mblbmc"), false, false, CategoryCodes, m_ui.TrVwYzMblb, {}, {},
                       QStringLiteral("mblbbh"));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    // Runs TrVwYzMblbChange for the first node, so a target is set before the user picks one.
    if (m_ui.TrVwYzMblb->topLevelItemCount() > 0)
        m_ui.TrVwYzMblb->setCurrentItem(m_ui.TrVwYzMblb->topLevelItem(0));
}

void TfrmYs_SaveAsYzmbAll::TrVwYzMblbChange(QTreeWidgetItem* item)
{
    const int index = TreeAbsoluteIndex(item);
    // The codes run parallel to the tree, so the node's overall index finds its code. An index
    // outside the list empties the target, so the previous category is not kept by mistake.
    m_target = index >= 0 && index < CategoryCodes.size() ? CategoryCodes.at(index) : QString();
}

void TfrmYs_SaveAsYzmbAll::BtnSaveClick()
{
    if (m_copy.Copy(m_copyIds, m_target))
        accept();
}
