#pragma once
#include <QDialog>
#include <QString>

class DbSession;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TInputEditBDE;

// "修改医技项目": the executing department corrects a request that is not yet charged:
// the item and its detail items with their quantities, the quantity, diagnosis, body part,
// remark, ordering doctor and department, the urgent flag, the baby and, for inpatients,
// the ward. Made by the work list for one request and freed by it.
class TfrmYJ_XmEdit : public QDialog {
    Q_OBJECT
public:
    TfrmYJ_XmEdit(DbSession& db, const QString& requestNo, QWidget* parent = nullptr);

    void FormShow();
    void BtnSaveClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The window's widgets, found by their object names from outside.
    struct Ui {
        QLineEdit* EdtZyhghh = nullptr;
        QLineEdit* Edtxm = nullptr;
        QLineEdit* Edtxb = nullptr;
        QLineEdit* UMEdtCsrq = nullptr;
        QLineEdit* EdtBrlb = nullptr;
        QComboBox* CmbBoxYe = nullptr;
        TInputEditBDE* InpEdtSqxm = nullptr;
        TInputEditBDE* InpEdtLczd = nullptr;
        TInputEditBDE* InpEdtBwmc = nullptr;
        QLineEdit* EdtBz = nullptr;
        TInputEditBDE* InpEdtYS = nullptr;
        TInputEditBDE* InpEdtKdks = nullptr;
        QLineEdit* UMEdtSL = nullptr;
        QCheckBox* ChkBoxJz = nullptr;
        QComboBox* ECmbBQ = nullptr;
        QTreeWidget* LstVwMxxm = nullptr;
        QLineEdit* Edit1 = nullptr;
        QPushButton* BtnSave = nullptr;
        QPushButton* BtnCancel = nullptr;
    };
    Ui m_ui;

    // The boxes and look-ups, the form beside the detail list, the buttons' and lists'
    // events.
    void createWidgets();
    void layOut();
    void connectEvents();
    // A lookup's choice: the values of the chosen row, or the stored row it was primed
    // with while its text is unchanged; empty when nothing is chosen.
    struct Choice {
        QString id;
        QString code;
        QString text;
    };
    Choice choice(TInputEditBDE* edit, int idColumn, int codeColumn, const Choice& primed) const;
    void itemChosen();
    void detailSelected();
    QTreeWidgetItem* addDetail(const QString& name, const QString& quantity, const QString& id, const QString& code,
                               bool ticked);
    bool refuse(const QString& text, QWidget* focus);
    bool birthDateInvalid() const;

    DbSession& m_db;
    QString m_number;
    bool m_inpatient = false;
    bool m_loaded = false;
    bool m_shown = false;
    Choice m_item, m_diag, m_body, m_doctor, m_dept;
    QString m_itemCode;
};
