#pragma once
#include "public_health/AttachedCards.h"

#include <QDialog>
#include <QMap>

class DbSession;
class QCheckBox;
class QLineEdit;
class QToolButton;
class TCardDatePicker;
class TExpandComboBox;
class TInputEditBDE;

// "艾滋病附卡": the AIDS and STD attached card of a report card (ReportCardId), shown
// modally by the older report card's 修改附卡. It loads the card of the report card (a
// blank one before any is stored) and opens ready for input; 保存 writes it (a stored one
// again under its FKID00); 关闭 asks "数据未保存是否退出?" while nothing is stored or the
// card is being edited.
class TFrmZS_CRBDJ0_FK : public QDialog {
    Q_OBJECT
public:
    TFrmZS_CRBDJ0_FK(DbSession& db, QWidget* parent = nullptr);

    QString ReportCardId;

    QLineEdit* EditHZXM = nullptr;
    QLineEdit* EditJZXM = nullptr;
    QLineEdit* EditBRMZ = nullptr;
    TExpandComboBox* ExpComHYZK = nullptr;
    TExpandComboBox* ExpComWHCD = nullptr;
    TExpandComboBox* EcbSheng = nullptr;
    TExpandComboBox* EcbShi = nullptr;
    TExpandComboBox* EcbXian = nullptr;
    TExpandComboBox* EcbXiang = nullptr;
    QLineEdit* EcbSZC = nullptr;
    QLineEdit* EcbMP = nullptr;
    TCardDatePicker* DTP_JCYXRQ = nullptr;
    TCardDatePicker* DTP_QZRQ00 = nullptr;
    TCardDatePicker* DTP_TKRQ00 = nullptr;
    TInputEditBDE* EdtTKYS = nullptr;
    QWidget* Panel1 = nullptr;
    QToolButton* BtnAdd = nullptr;
    QToolButton* BtnEdit = nullptr;
    QToolButton* BtnSave = nullptr;
    QToolButton* Btnprint = nullptr;
    QToolButton* BtnCancel = nullptr;
    QToolButton* BtnRefresh = nullptr;
    QToolButton* BtnExit = nullptr;

    // The answer box FK0001 … FK0063 (FK0027, FK0040, FK0061: the 其他 boxes), null for
    // the three counts; the edits FK0016A, FK0018A, FK0021A and FK0027a, FK0040a, FK0061a.
    QCheckBox* Answer(int n) const { return m_boxes.value(n); }
    QLineEdit* AnswerEdit(const QString& name) const { return m_edits.value(name); }

    // The card loaded last (its FKID00 "0" while none is stored).
    const TAidsCard& Loaded() const { return m_loaded; }
    // The card as the controls hold it.
    TAidsCard Entry() const;

    // 0 browse, any other value editing.
    void SetEditState(int mode);
    int EditState() const { return m_state; }
    void BtnRefreshClick();
    void BtnEditClick();
    void BtnAddClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void BtnprintClick();
    void BtnExitClick();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildAnswers();
    bool mayClose();

    DbSession& m_db;
    TAidsCard m_loaded;
    QMap<int, QCheckBox*> m_boxes;
    QMap<QString, QLineEdit*> m_edits;
    int m_state = 0;
    bool m_closing = false;
};
