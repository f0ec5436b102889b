#pragma once
#include <QDialog>
#include <QString>

class DbSession;
class QPushButton;
class TExpandComboBox;

// "特殊病种": the doctor names the insurance special disease of the orders being entered
// or saved. It offers the special diseases of the patient's insurance scheme, narrowed to
// the department's own list ("科室特殊病种目录") when the department keeps one, and
// proposes the patient's last recorded one (WsParams.YS_XZTSBZMRBZ "Y"). 确定 (or Enter in
// the list) closes it accepted with the chosen code (empty for "无"); closed otherwise it
// is rejected and the opener keeps the special disease it had.
class TFrmYS_XZTSBZ : public QDialog {
    Q_OBJECT
public:
    // The patient's insurance centre class (ybzxlb) and the login department.
    TFrmYS_XZTSBZ(DbSession& db, const QString& ybzxlb, qint64 deptNo, QWidget* parent = nullptr);

    // The patient (BRID00), set by the opener before the dialog shows; "", "0" and "-1"
    // propose nothing.
    QString PatientId;

    // The code chosen with 确定 (ChosenSpecialDisease).
    QString ChosenSpecialDisease() const { return m_chosen; }

    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    QString m_ybzxlb;
    qint64 m_deptNo;
    QString m_chosen;

    // The window's widgets by their names (tests find them by these object names).
    TExpandComboBox* EComboTSBZ = nullptr;
    QPushButton* BitBtn1 = nullptr;  // 确定
};
