#pragma once
#include "core_ui/BaseWindows.h"

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;

// "病人住院信息查询": a patient's inpatient stays found by card, the exams of the chosen stay
// with their report and image addresses, and the stay's discharge summary page. It reads
// only.
class TFrmYS_BRZYXXCX : public TfrmOperateModel {
    Q_OBJECT
public:
    // Reads a patient card: true with the patient id (the program reads it with
    // ReadICCard("1", …); tests hand their own).
    using CardReader = std::function<bool(QString& patientId)>;

    explicit TFrmYS_BRZYXXCX(QWidget* parent = nullptr);
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }

    QPushButton* BtnReadCard = nullptr;  // 读卡
    QPushButton* BtnCyxj = nullptr;      // 出院小结
    QPushButton* BtnExit = nullptr;      // 退出(&X)
    QTableWidget* DBGridZyjl = nullptr;  // 住院记录
    QTableWidget* DBGridJcjl = nullptr;  // 检查记录
    QMenu* PmnuJYDDY = nullptr;          // the exam grid's popup

    // "读卡": the card's patient, then their stays (latest first); "无效卡" without one.
    void BtnReadCardClick();
    // The stays of a patient; the first one's exams.
    void LoadStays(const QString& patientId);
    // The exams of the current stay.
    void LoadExams();
    // A click in the exam grid's "文字报告" or "图像" column: its address in the web-page
    // window captioned "检查检验结果" and the address, 700 by 600, modal.
    void OpenAddress(int row, int column);
    // "出院小结": the discharge summary page of the current stay in the web browser.
    void BtnCyxjClick();
    // The popup's report items: kind "0" image-text, "1" images, "2" the laboratory's
    // report, for the stay (class "1") and the current exam.
    void OpenResult(const QString& kind);

private:
    QString currentStay() const;
    template <class F> void guarded(F&& step);

    CardReader m_readCard;
};

void RegisterInpatientInfoWindow();
