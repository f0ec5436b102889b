#pragma once
#include "db/DbResult.h"
#include "core_ui/BaseWindows.h"

#include <QList>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TExpandComboBox;
class TInputEditBDE;

// "心血管疾病登记": the cardiovascular case card of one outpatient visit, shown modally by
// the encounter window (after a visit save and after a desk registration, when the visit
// needs one) and by the list "心脑血管疾病就诊查询". The opener sets VisitId (the visit's
// GHID00) and, to show an existing card, CardId; the window loads itself when shown.
class TFrmYS_XXGJBDJ : public TfrmRootModel {
    Q_OBJECT
public:
    explicit TFrmYS_XXGJBDJ(QWidget* parent = nullptr);

    QString VisitId;
    // DJID00 of the card; empty or "0" for a visit without one. A successful save sets it.
    QString CardId;

    void LoadCard();
    // "add", "edit" or "browse" (any case); only "browse" is told apart.
    void SetMode(const QString& mode);
    bool Browsing() const { return m_browse; }
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void EcbShengChange();
    void EcbShiChange();
    void EcbXianChange();
    bool FormKeyDown(QKeyEvent* e) override;
    // The loaded view row's DJID00 ("0" without a card; empty before a row was loaded).
    QString LoadedCardId() const;

    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnSave = nullptr;
    QToolButton* TBtnCancel = nullptr;
    QToolButton* TBtnExit = nullptr;
    QWidget* Panel2 = nullptr;
    QLineEdit* EditMZH = nullptr;
    QLineEdit* EditZYH = nullptr;
    QLineEdit* EditKPH = nullptr;
    QLineEdit* EditJBBM = nullptr;
    QLineEdit* EditXM = nullptr;
    QLineEdit* EditXB = nullptr;
    QLineEdit* EditHY = nullptr;
    QDateEdit* DateTPCSRQ = nullptr;
    TExpandComboBox* EcbZY = nullptr;
    QLineEdit* EditSFZH = nullptr;
    TExpandComboBox* ExpComWHCD = nullptr;
    QLineEdit* EditLXDH = nullptr;
    TExpandComboBox* EcbSheng = nullptr;
    TExpandComboBox* EcbShi = nullptr;
    TExpandComboBox* EcbXian = nullptr;
    TExpandComboBox* EcbXiang = nullptr;
    QCheckBox* ChkJXXJGS = nullptr;
    QCheckBox* ChkXXCS00 = nullptr;
    QCheckBox* ChkZWMXCX = nullptr;
    QCheckBox* ChkNCX000 = nullptr;
    QCheckBox* ChkNXSXC0 = nullptr;
    QCheckBox* ChkSS0000 = nullptr;
    QLineEdit* EditLCZZ = nullptr;
    QLineEdit* EditXDT = nullptr;
    QLineEdit* EditXQM = nullptr;
    QLineEdit* EditXGZY = nullptr;
    QLineEdit* EditNDT = nullptr;
    QLineEdit* EditNJY = nullptr;
    QLineEdit* EditCTJC = nullptr;
    QLineEdit* EditCGZ = nullptr;
    QCheckBox* ChkMXQXZB = nullptr;
    QCheckBox* ChkGXY000 = nullptr;
    QCheckBox* ChkTNB000 = nullptr;
    QCheckBox* ChkGZXZ00 = nullptr;
    QCheckBox* ChkSY0000 = nullptr;
    QCheckBox* ChkSJ0000 = nullptr;
    QDateEdit* dtpFBRQ = nullptr;
    QDateEdit* dtpQZRQ = nullptr;
    QCheckBox* CheckBox13 = nullptr;  // 是
    QCheckBox* CheckBox14 = nullptr;  // 否
    QLineEdit* EditTKDW = nullptr;
    QLineEdit* EditTKYS = nullptr;
    TInputEditBDE* EdtTKYS = nullptr;
    QDateEdit* dtpTKRQ = nullptr;
    QPlainTextEdit* MemoBSZY = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Flag {
        QCheckBox* box;
        const char* column;
    };
    struct Basis {
        QLineEdit* edit;
        const char* column;
    };
    void FillPlaces(TExpandComboBox* box, int level, const QString& parent, bool blank);
    void SetPlace(TExpandComboBox* box, const QString& name, bool hasCard);
    bool CheckBasis(QLineEdit* edit);
    void DoctorChosen();

    DbResult m_row;
    QList<Flag> m_flags;
    QList<Basis> m_basis;
    bool m_browse = true;
    bool m_shown = false;
    bool m_checking = false;
};
