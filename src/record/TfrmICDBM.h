#pragma once
#include "record/IcdPicker.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class DbSession;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QMenu;
class QAction;
class QRadioButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDbGridEhFilter;

// "国际疾病标准分类码ICD-10": the modal ICD picker. The doctor finds a western disease by
// browsing the chapter tree or by typing a code, name, pinyin or wubi text; the dialog
// always closes with OK, with or without a choice (GetSelectedName tells). The encounter
// window and the registration windows show it through RunModal. What it needs comes to
// its constructor: the session and the doctor and department whose lists and own
// diagnoses it offers.
class TfrmICDBM : public QDialog {
    Q_OBJECT
public:
    TfrmICDBM(DbSession& db, qint64 empNo, qint64 deptNo, QWidget* parent = nullptr);
    ~TfrmICDBM() override;

    // The scope buttons of 诊断: 全院, 科室, 医生.
    QRadioButton* ScopeButton(int index) const;

    // ---- the interface ---------------------------------------------------------------------
    // The classification browser "诊断分类查询" shows the same tree and search without a
    // choice: OK is hidden, Enter, Space and a double click choose nothing, and Exit and
    // Esc call onExit (the window that holds the browser closes) instead of closing.
    void SetBrowseOnly(std::function<void()> onExit);
    bool BrowseOnly() const { return static_cast<bool>(m_onBrowseExit); }

    // The text put into the search edit when the dialog is next shown.
    void SetSearchText(const QString& text);
    // The trimmed chosen code and name while the grid has a current row, else empty.
    QString GetSelectedICD() const;
    QString GetSelectedName() const;
    // SFCRB0 of the grid's current row (whatever was chosen); empty without rows.
    QString GetSelectedInfectiousFlag() const;

    // ---- state and steps -------------------------------------------------------------------
    const IcdSearchSettings& Settings() const { return m_settings; }
    int LastScope() const { return m_lastScope; }
    // The codes of the tree's nodes in node order.
    const QStringList& ChapterCodes() const { return m_codes; }

    void ApplyUserSearchSettings();
    void SearchDiseases();
    void ShowChapterDiseases(QTreeWidgetItem* node);
    void BuildChapterTree(const QList<IcdChapter>& rows);
    void SetSearchField(IcdField field);
    void SetDirection(IcdDirection direction);
    void grp_zdlbClick(int index);
    void Confirm();
    void Exit();
    void FormShow();

    // The dialog is closed by the window's close box or Esc as by 退出(&E).
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    // The dialog's show hands the search edit a focus that selects its text; the start
    // text stays unselected with the caret after it, so the next key adds to it.
    void setVisible(bool visible) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildWindow();
    // The two popup buttons that switch the input code and the matching direction.
    void buildSearchModeButtons();
    void buildScopeBox();
    void buildDiseaseViews();
    void showRows(const QList<IcdRow>& rows);
    void rowChosen();
    int scope() const;
    bool guarded(const std::function<void()>& step);

    // The window's widgets by their names (tests find them by these object names).
    // ---- tool bar -------------------------------------------------------------------------
    QToolButton* ToolButton1 = nullptr;  // 刷新(&R)
    QToolButton* btn1 = nullptr;         // 查找(&F)
    QToolButton* BtnConform = nullptr;   // 确定(&Q)
    QToolButton* btnclear = nullptr;     // 退出(&E)
    QLineEdit* IedtFind = nullptr;
    QToolButton* TlBtnInputField = nullptr;
    QToolButton* TlBtnPPFX = nullptr;
    QMenu* PopupMenuField = nullptr;
    QMenu* PopupMenuDirection = nullptr;
    QGroupBox* grp_zdlb = nullptr;  // 诊断: 全院, 科室, 医生
    // ---- tree, grid ------------------------------------------------------------------------
    QTreeWidget* fcTreeViewICD = nullptr;
    QTableView* DBGridEhICD = nullptr;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    DbSession& m_db;
    qint64 m_empNo;
    qint64 m_deptNo;
    IcdSearchSettings m_settings;
    int m_lastScope = 0;
    QString m_startText;
    QString m_code;
    QString m_name;
    QStringList m_codes;
    QButtonGroup* m_scopes = nullptr;
    QStandardItemModel* m_model = nullptr;
    QList<QAction*> m_fieldItems;
    QList<QAction*> m_directionItems;
    std::function<void()> m_onBrowseExit;
};
