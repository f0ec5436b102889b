#pragma once
#include "registration/ConsultingRooms.h"

#include <QDialog>
#include <optional>
#include <vector>

class DbSession;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// "修改当前应诊单元限号数": today's schedule rows of the doctor by start time; the row
// chosen shows its end time, category, limit and the two switches. "确定(&S)" raises the
// limit, moves the end time later, allows extra registrations or marks the doctor as not
// seeing patients, and closes; a refusal or a failed update keeps the dialog open.
class TfrmYs_Xgdrxhs : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYs_Xgdrxhs(DbSession& db, QWidget* parent = nullptr);

    void FormShow();
    void ECombosjdChange();
    void BtnOKClick();
    const ScheduleLimitRow* ShownRow() const { return m_shown ? &*m_shown : nullptr; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The widgets, by the object names tests find them by.
    struct Ui {
        QComboBox* ECombosjd = nullptr;    // start times, codes GHHBID
        QTimeEdit* EditYzjssj = nullptr;   // end time
        QLineEdit* Editghlbmc = nullptr;   // category, read-only
        QLineEdit* EditYzdyXhs = nullptr;  // limit, whole numbers
        QCheckBox* CheckBox1 = nullptr;    // "允许增加挂号"
        QCheckBox* CheckBox2 = nullptr;    // "医生停诊"
        QPushButton* BtnOK = nullptr;
        QPushButton* BtnExit = nullptr;
    } ui;
    DbSession& m_db;
    void ShowRow(const ScheduleLimitRow& row);
    void ClearRow();

    std::vector<ScheduleLimitRow> m_rows;
    std::optional<ScheduleLimitRow> m_shown;
    bool m_filling = false;
};
