#pragma once
#include "core_ui/BaseWindows.h"

#include <QStringList>

class DbSession;
class QCheckBox;
class QToolButton;
class QTreeWidget;
class CachedRowsModel;
class TDBGridEh;
class TDbGridEhFilter;
class DictGrid;

// "诊疗项目字典查询": the treatment items under their class tree (BM_ZLZD00 by code), each
// listed item with the sum of its charge links, and the charge items of the current one;
// read only. Only items with a charge link and an id of 100 or more are listed; stopped
// items only with "包含已停用".
class TfrmYs_QueryZlzd : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYs_QueryZlzd(DbSession& db, QWidget* parent = nullptr);

    // The code of the chosen class ("" all); the codes of the tree's nodes in node order.
    QString SelectedCode = QStringLiteral("Z");
    QStringList CodeList;

    CachedRowsModel* Items() const { return m_items; }
    CachedRowsModel* Charges() const { return m_charges; }

    void LoadTree();
    void TrVwZlxmlbChange();
    void ListItems();
    void ListCharges();
    void chk_ytjClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DbSession& m_db;
    int itemRow() const;
    void selectNodeOf(const QString& code);
    CachedRowsModel* m_items = nullptr;
    CachedRowsModel* m_charges = nullptr;
    bool m_shown = false;
    bool m_quiet = false;

    // The widgets, each under its objectName.
    struct Ui {
        QToolButton* TBtnFilter = nullptr;
        QToolButton* TBtnRefresh = nullptr;
        QToolButton* TBtnExit = nullptr;
        QCheckBox* chk_ytj = nullptr;
        QTreeWidget* TrVwZlxmlb = nullptr;
        // Footers: "共有记录数：" and the number of items shown.
        TDBGridEh* DBGridEhZlxm = nullptr;
        DictGrid* DBGridEhSfxm = nullptr;
        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    };
    Ui ui;
};
