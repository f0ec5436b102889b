#pragma once
#include "record/TcmSyndromes.h"

#include <QDialog>

class DbSession;
class QAction;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class DictGrid;
class TExpandComboBox;
class TInputEditBDE;

// "选择中医辨证论治": the syndrome-differentiation service to charge after a herbal
// prescription. 确定(&Q) (or Enter in the list) accepts with the chosen item, empty for
// the empty entry; 取消(&C) rejects.
class TFrmYS_ZYBZLZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYS_ZYBZLZ(DbSession& db, QWidget* parent = nullptr);

    // ChosenSyndromeItem: the ZLXMID chosen with 确定.
    QString ChosenSyndromeItem() const { return m_chosen; }

    void FormShow();
    void BtnOKClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The dialog's widgets by their names (tests find them by these object names).
    TExpandComboBox* EComboTSBZ = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancle = nullptr;

    DbSession& m_db;
    QString m_chosen;
};

// "中医证型类诊断选择": the TCM syndromes the drugs of a just-saved western/patent
// prescription point to, ticked to be written as the visit's syndrome diagnoses, and the
// visit's recorded syndromes to correct. It closes only after its saving step has written
// a syndrome or found none required (SyndromeChoice::SaveStep); 确定, 退出 and the close box
// all run it.
class TFrm_ZYZXLZDXZ : public QDialog {
    Q_OBJECT
public:
    TFrm_ZYZXLZDXZ(DbSession& db, const SyndromeWriter& writer, QWidget* parent = nullptr);
    ~TFrm_ZYZXLZDXZ() override;

    // Set by the opener before the dialog shows.
    DbId VisitId;
    QString PrescriptionNo;

    SyndromeChoice& Choice() { return m_choice; }

    void FormShow();
    void btn_okClick();
    void btn_closeClick();
    void DBGridEH_selectCellClick(int row, int column);
    void DBGridEH_selectTitleClick(int column);
    void InpEdtZyZhzdExit();
    void deleteRecorded();

    // Any closing runs the saving step while nothing was saved.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showSuggestions();
    bool saveStep();
    void recordedKey(QKeyEvent* e, bool& taken);
    void showLookup();

    // The dialog's widgets by their names (tests find them by these object names).
    QTabWidget* PageControl = nullptr;
    QTableView* DBGridEH_select = nullptr;
    DictGrid* DBGridEH_haved = nullptr;
    TInputEditBDE* InpEdtZyZhzd = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_close = nullptr;
    QAction* ActionDelete = nullptr;  // delete, Alt+D

    DbSession& m_db;
    SyndromeWriter m_writer;
    SyndromeChoice m_choice;
    QStandardItemModel* m_select = nullptr;
    QString m_tickTitle;
    bool m_closing = false;
};
