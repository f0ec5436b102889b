#pragma once
#include "core_ui/BaseWindows.h"
#include "dictionaries/DrugQueries.h"

class DbSession;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class CachedRowsModel;
class TDBgridEhAgent;
class TDbGridEhFilter;
class DictGrid;

// "药典查询": the drugs in use with their aliases, dosage forms, prices, usage notes,
// pictures and (with YS_YDCXYBZFBL "Y") the insurance self-pay shares. Reads only.
class TfrmYs_YDCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYs_YDCX(DbSession& db, QWidget* parent = nullptr);

    // The self-pay classes whose columns the grid has.
    QList<TSelfPayClass> SelfPayClasses;

    CachedRowsModel* Rows() const { return m_rows; }
    void TBtnRefreshClick();
    void TbtnPictureClick();
    void TBtnPrintClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setCompendiumColumns();
    void LoadClassFilters(const QString& classCode);
    void showCurrentNotes();
    DbSession& m_db;
    CachedRowsModel* m_rows = nullptr;
    bool m_shown = false;
    bool m_filling = false;

    // The widgets, each under its objectName.
    struct Ui {
        QComboBox* ECmb_YPLB = nullptr;  // "类别"
        QComboBox* ECmb_YPYL = nullptr;  // "药理"
        QComboBox* ECmb_YPJX = nullptr;  // "剂型"
        QToolButton* TBtnLocate = nullptr;
        QToolButton* TBtnRefresh = nullptr;
        QToolButton* TBtnSelect = nullptr;
        QToolButton* TbtnPicture = nullptr;
        QToolButton* TBtnPrint = nullptr;
        QToolButton* TBtnExit = nullptr;
        QToolButton* TBtnHelp = nullptr;
        DictGrid* DBGridEh1 = nullptr;
        QLabel* LblYPMC = nullptr;
        QPlainTextEdit* MemoYPSYSM = nullptr;
        QLabel* StatusBar1 = nullptr;
        TDbGridEhFilter* GridFilter = nullptr;
        TDBgridEhAgent* GridAgent = nullptr;
    };
    Ui ui;
};

// "新药查询 ": the drugs marked new, stopped ones too, with the usage notes of the current
// one. Reads only.
class TfrmYs_YDXYCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYs_YDXYCX(DbSession& db, QWidget* parent = nullptr);

    CachedRowsModel* Rows() const { return m_rows; }
    void TBtnRefreshClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadClassFilters(const QString& classCode);
    void showCurrentNotes();
    DbSession& m_db;
    CachedRowsModel* m_rows = nullptr;
    bool m_shown = false;
    bool m_filling = false;

    // The widgets, each under its objectName.
    struct Ui {
        QComboBox* ECmb_YPLB = nullptr;  // "类别"
        QComboBox* ECmb_YPYL = nullptr;  // "药理"
        QComboBox* ECmb_YPJX = nullptr;  // "剂型"
        QToolButton* TBtnLocate = nullptr;
        QToolButton* TBtnRefresh = nullptr;
        QToolButton* TBtnSelect = nullptr;
        QToolButton* TBtnPrint = nullptr;
        QToolButton* TBtnExit = nullptr;
        DictGrid* DBGridEh1 = nullptr;
        QPlainTextEdit* MemoYPSYSM = nullptr;
        QLabel* StatusBar1 = nullptr;
        TDbGridEhFilter* GridFilter = nullptr;
        TDBgridEhAgent* GridAgent = nullptr;
    };
    Ui ui;
};

// "药品库存量查询": the stock of every pharmacy, and of the drug store when configured, in
// the inpatient unit, narrowed by class, pharmacological class, dosage form and store.
class TfrmBq_QueryYpkc : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmBq_QueryYpkc(DbSession& db, QWidget* parent = nullptr);

    CachedRowsModel* Rows() const { return m_rows; }
    void RunQuery();
    // A click on a grid title: ascending, then descending, then the plain order.
    void TitleClick(int column);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void fillClassLists(const QString& classCode);
    // The filter the combos make, every empty choice no condition.
    StockFilter chosenFilter() const;
    DbSession& m_db;
    CachedRowsModel* m_rows = nullptr;
    bool m_shown = false;
    bool m_filling = false;
    QString m_sortField;
    bool m_descending = false;

    // The widgets, each under its objectName.
    struct Ui {
        QComboBox* ECmb_LB = nullptr;  // "类别"
        QComboBox* ECmb_YL = nullptr;  // "药理"
        QComboBox* ECmb_JX = nullptr;  // "剂型"
        QComboBox* ECmb_YF = nullptr;  // "库房"
        QToolButton* TBtnLocate = nullptr;
        QToolButton* TBtnRefresh = nullptr;
        QToolButton* TBtnSelect = nullptr;
        QToolButton* TBtnPrint = nullptr;
        QToolButton* TBtnExit = nullptr;
        DictGrid* DBGridEh1 = nullptr;
        TDbGridEhFilter* GridFilter = nullptr;
        TDBgridEhAgent* GridAgent = nullptr;
    };
    Ui ui;
};
