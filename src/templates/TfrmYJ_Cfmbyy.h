#pragma once
#include "templates/OrderTemplateUse.h"
#include "templates/TemplateSession.h"

#include <QDialog>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

class DbSession;
class QCheckBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDbGridEhFilter;
class TExpandComboBox;

// "引用医师事先定义好的模板": the doctor picks lines of the order templates of the three
// scopes for the page in front of the encounter window. The caller sets the page kind and
// the page's pharmacy when it creates the dialog, runs it modally and then reads Chosen():
// the template line ids in the order they were chosen, empty when nothing was (退出, the
// title-bar button, or 选择引用 with nothing chosen). The only thing the dialog writes is
// the replacement of a stopped drug inside a stored template line.
class TfrmYJ_Cfmbyy : public QDialog {
    Q_OBJECT
public:
    TfrmYJ_Cfmbyy(DbSession& db, const QString& pageKind, const QString& pharmacyCode, QWidget* parent = nullptr);
    TfrmYJ_Cfmbyy(const QString& pageKind, const QString& pharmacyCode, QWidget* parent = nullptr)
        : TfrmYJ_Cfmbyy(TemplateSession(), pageKind, pharmacyCode, parent)
    {
    }
    ~TfrmYJ_Cfmbyy() override;

    // What the dialog hands back.
    const QStringList& Chosen() const { return m_chosen; }

    // The starting page of the left panel (0 tree, 1 list) and the height of the chosen-lines
    // panel (the alternative layout of some installations).
    void OpenOnListPage(int selectedPanelHeight);

    TemplateChooser& Rules() { return m_rules; }
    QString CurrentTemplateId;
    QString ItemTickDefault;
    QStringList CategoryCodes;

    // ---- the operations, as the buttons run them --------------------------------------
    void FormShow();
    void TrVwYzMblbChange(QTreeWidgetItem* node);
    void ShowTemplateLines();
    void ShowSelectedLines();
    void BtnSelClick();
    void BtnUnSelClick();
    void BtnImportClick();
    void BtnSelImportClick();
    void BtnExitClick();
    void chkQXClick();
    void BtnFilterClick();
    void BtnRefreshClick();

    // The widgets the encounter's tests reach as members; the rest are found by name.
    QTreeWidget* TrVwYzMblb = nullptr;
    QTableWidget* DBGridEhYzmb = nullptr;
    QPushButton* BtnImport = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Ui {
        QTabWidget* PageControl1 = nullptr;  // tsTree "树状形式", tsList "列表形式"
        QLineEdit* EdtBz = nullptr;
        QTableView* DBGridEhAllYzmb = nullptr;  // over a filter of its rows
        QTabWidget* PageControl2 = nullptr;     // TsXymx "西成药", TsZlmx "诊疗", TsCymx "中药"
        QWidget* TsXymx = nullptr;
        QWidget* TsZlmx = nullptr;
        QWidget* TsCymx = nullptr;
        QTableWidget* DBGridEhXYmx = nullptr;
        QTableWidget* DBGridEhZlmx = nullptr;
        QTableWidget* TsGridCymx = nullptr;
        TExpandComboBox* ECmbZjyf = nullptr;
        QLineEdit* EdtTs = nullptr;
        QLineEdit* EdtYyzf = nullptr;
        QTabWidget* PageControl3 = nullptr;  // TsSelXymx, TsSelZlmx, TsSelCymx
        QWidget* TsSelXymx = nullptr;
        QWidget* TsSelZlmx = nullptr;
        QWidget* TsSelCymx = nullptr;
        QTableWidget* DBGridEhSelXYmx = nullptr;
        QTableWidget* DBGridEhSelZlmx = nullptr;
        QTableWidget* TsGridSelCymx = nullptr;
        QPushButton* BtnSelImport = nullptr;
        QPushButton* BtnUnSel = nullptr;
        QPushButton* BtnSel = nullptr;
        QPushButton* BtnFilter = nullptr;
        QPushButton* BtnRefresh = nullptr;
        QPushButton* BtnExit = nullptr;
        QCheckBox* chkQX = nullptr;
        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    };
    // The rows the line grids show, by page (a herbal grid cell finds its line by name).
    struct Lines {
        std::vector<QVariantMap> western, items, herbal;
    };
    // Layout, by part: the templates on the left, the lines of the one in focus, the
    // buttons, the lines chosen.
    void buildTemplatePages(QWidget* parent);
    void buildLinePages(QWidget* parent);
    QLayout* buildButtons();
    void buildChosenPages(QWidget* parent);
    void connectActions();
    void loadCategoryTree();
    void fillTemplates(QTableWidget* grid, class DbResult rows);
    void fillAllTemplates(class DbResult rows);
    // The header row of the template in focus on the left page in front.
    QVariantMap frontTemplate() const;
    void clearLinePages();
    void fillHerbal(QTableWidget* grid, const std::vector<QVariantMap>& lines, bool skipRepeated);
    int frontLinePage() const;  // 0 western, 1 items, 2 herbal
    bool lineUsable(const QVariantMap& line) const;
    // The drug line in focus for adding: offered a replacement when it cannot be given.
    QString offeredLineId(const QVariantMap& line);
    const QVariantMap* herbalLineOfCell(QTableWidget* grid, const std::vector<QVariantMap>& lines) const;
    void reshowAfterReplacement(const QString& lineId);
    void finish(const QStringList& chosen);
    void guarded(const std::function<void()>& run);

    Ui m_ui;
    QStandardItemModel* m_allTemplates = nullptr;
    TemplateChooser m_rules;
    TemplateChooserSettings m_settings;
    Lines m_lines;
    Lines m_selected;
    QStringList m_chosen;
    bool m_shown = false;
    bool m_filling = false;
};
