#pragma once
#include "common/VisitContext.h"
#include "core_ui/BaseWindows.h"
#include "history/ResultQueries.h"
#include "widgets/GridRoutines.h"

#include <QDialog>

class DbSession;
class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QLabel;
class QRadioButton;
class QTextEdit;
class TDBGridEh;
class HistoryColumnsModel;

// "检验检查报告查询": a patient's earlier requests by item class and ordering date, their
// lines, and the result of the current one (image-text report, images, text report, lab
// report). Opened by the main menu's "结果报告查看" without a patient, or for the patient
// of the encounter's visit.
class TFrm_JYJCBGCX : public TfrmOperateModel, public IEncounterPatientWindow {
    Q_OBJECT
public:
    explicit TFrm_JYJCBGCX(DbSession& db, QWidget* parent = nullptr);

    // Opened from the record page: the encounter's patient is loaded at once.
    void SetEncounterPatient(std::function<DbId()> patient) override;

    GridQuery QueryCfzl;
    GridQuery QueryCfmx;
    QList<TZLXMInfo> ClassNodes;
    QString PatientId;

    // Loads a patient (an id greater than 0): the header and the list.
    void LoadPatient(const QString& patientId);
    void FetchData();
    void RowChanged();
    void btn1Click();
    void TwbgClick();
    void TxllClick();
    void WzbgClick();
    void JybgClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DbSession& m_db;
    QString rowValue(const char* field) const;
    bool m_shown = false;
    int m_hold = 0;
    HistoryColumnsModel* m_list = nullptr;
    HistoryColumnsModel* m_lines = nullptr;

    // The widgets, each under its objectName.
    struct Ui {
        QDateEdit* dtmpckr_KSRQ = nullptr;
        QDateEdit* dtmpckr_JSRQ = nullptr;
        QComboBox* TCMB_XMFL = nullptr;  // the item classes; each entry's index into ClassNodes
        QLineEdit* Edtxm = nullptr;
        QLineEdit* edtNL = nullptr;
        QLineEdit* Edtxb = nullptr;
        QPushButton* btn1 = nullptr;          // 读卡
        QPushButton* btnFetchData = nullptr;  // 就诊查询
        QPushButton* btnTwbg = nullptr;       // 图文报告
        QPushButton* btnTxll = nullptr;       // 图像浏览
        QPushButton* btnWzbg = nullptr;       // 文字报告
        QPushButton* btnJybg = nullptr;       // 检验报告
        QPushButton* btnExit = nullptr;       // 退    出
        TDBGridEh* DBGridEhCfzl = nullptr;
        TDBGridEh* DBGridEhCfmx = nullptr;
    };
    Ui ui;
};

// "影像与检验结果查看": charged, executed and reported exam or lab requests by number,
// card and date, with the report actions of a row.
class TfrmYS_JYPACSCX : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYS_JYPACSCX(DbSession& db, QWidget* parent = nullptr);

    GridQuery QueryYJ;

    void Query(const QString& patientId);
    void btnReadCardClick();
    void PMenuYjPopup();

private:
    DbSession& m_db;
    QString rowValue(const char* field) const;
    HistoryColumnsModel* m_list = nullptr;

    // The widgets, each under its objectName.
    struct Ui {
        QComboBox* cbbLX = nullptr;  // 检验 / 影像
        QRadioButton* rbMZ = nullptr;
        QRadioButton* rbZY = nullptr;
        QLineEdit* EdtHm = nullptr;  // the registration or admission number
        QDateEdit* dtpKsrq = nullptr;
        QDateEdit* dtpJsrq = nullptr;
        QPushButton* btnQuery = nullptr;
        QPushButton* btnReadCard = nullptr;
        QPushButton* btnExit = nullptr;
        TDBGridEh* DBGridEh1 = nullptr;
        QMenu* PMenuYj = nullptr;
        QAction* MyTwbg = nullptr;
        QAction* MyTxll = nullptr;
        QAction* MYwzbg = nullptr;
        QAction* MyLis = nullptr;
    };
    Ui ui;
};

// "检查结果报告查看": the reported requests of one registration with the stored report of
// the current one beside them; in the card mode of variant "13" a card number instead,
// whose "检验报告" opens the laboratory system's web report and "检查报告" the outside
// viewer program.
class TFrmYS_JCJGCK : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TFrmYS_JCJGCK(DbSession& db, QWidget* parent = nullptr);

    GridQuery QueryYBG;
    bool CardMode = false;

    void BtnsearchClick();
    void EnterNumber();
    void ToolButton1Click();
    void RowChanged();

private:
    DbSession& m_db;
    HistoryColumnsModel* m_list = nullptr;
    int m_hold = 0;

    // The widgets, each under its objectName.
    struct Ui {
        QLabel* Label7 = nullptr;
        QLineEdit* UMEdtZYHGHH = nullptr;  // the registration number (card mode: the card number)
        QPushButton* Btnsearch = nullptr;
        QPushButton* ToolButton1 = nullptr;  // card mode: 检查报告
        QPushButton* BtnExit = nullptr;
        QLineEdit* EdtXm = nullptr;
        QLineEdit* EdtXb = nullptr;
        QLineEdit* EdtNl = nullptr;
        TDBGridEh* DBGridEh1 = nullptr;
        QTextEdit* DBREdtJGBG = nullptr;
    };
    Ui ui;
};

// "病人住院信息查询": the inpatient stays of the card's patient, the requests of the chosen
// stay with their report pages, the report viewers of a request and the discharge summary.
class TFrmYS_BRZYXXCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TFrmYS_BRZYXXCX(DbSession& db, QWidget* parent = nullptr);

    GridQuery QueryZyjl;
    GridQuery QueryJcmx;
    QString PatientId;

    // The stays of a patient (an id neither empty nor "0"; else "无效卡").
    void LoadPatient(const QString& patientId);
    void BtnDKClick();
    void StayChanged();
    // A click in the report columns of a request: its page in the web-page window.
    void ExamCellClicked(const QModelIndex& index);
    void ReportClick(int kind);
    void BtnCYXJClick();

private:
    DbSession& m_db;
    QString stayValue(const char* field) const;
    QString examValue(const char* field) const;
    int m_hold = 0;
    HistoryColumnsModel* m_stays = nullptr;
    HistoryColumnsModel* m_exams = nullptr;

    // The widgets, each under its objectName.
    struct Ui {
        QPushButton* BtnDK = nullptr;       // 读卡
        QPushButton* BtnCYXJ = nullptr;     // 出院小结
        QPushButton* BtnExit = nullptr;     // 退出(&X)
        TDBGridEh* DBGridEhZyjl = nullptr;  // 住院记录
        TDBGridEh* DBGridEhJcmx = nullptr;  // 检查记录
        QMenu* PmnuJYDDY = nullptr;
        QAction* MyTwbg = nullptr;  // 图文报告
        QAction* MyTxll = nullptr;  // 图象浏览
        QAction* MyLis = nullptr;   // LIS检验报告
    };
    Ui ui;
};
