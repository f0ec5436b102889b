#pragma once
#include "prescription/OptometryRecords.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TInputEditBDE;

// "验光处方选择": the visit's open optometry prescriptions, one line each; the caller reads
// the chosen index after OK.
class TfrmYS_YXCFXZ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYS_YXCFXZ(QWidget* parent = nullptr);
    // A prescription's line in the list.
    void AddLine(const QString& line);
    // The index of the line chosen; -1 without one.
    int ChosenIndex() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QListWidget* LBox = nullptr;
    QPushButton* BtnOK = nullptr;      // "确定(&Q)"
    QPushButton* BtnCancel = nullptr;  // "取消(&C)"
};

class VisitContext;

// "验光处方录入": the optometry prescriptions of the visit open in the encounter window
// (the visit it is handed): frame glasses on the page "框架镜", contact lenses on "非框架镜".
// Add, modify, save, delete, and print once for the optical shop.
class TfrmYS_YGCFLR : public QDialog {
    Q_OBJECT
public:
    TfrmYS_YGCFLR(QWidget* parent, DbSession& db, const VisitContext& visit);

    // BtnYGCF of the encounter window: the window for the visit (its registration number)
    // and the header's patient line, shown modally (RunModal) and freed.
    static void Open(QWidget* parent, DbSession& db, const VisitContext& visit, const QString& patientLine);

    int EditMode() const { return m_mode; }
    bool FramePage() const;
    void ShowFramePage(bool frame);

    // The tool buttons.
    void BtnAddClick();
    void BtnModifyClick();
    bool BtnSaveClick();
    void BtnDeleteClick();
    void BtnRefreshClick();
    void BtnPrintClick();

    // LoadPrescription: the number's row into the boxes; an empty number clears them.
    void LoadPrescription(const QString& number);
    // The boxes of a column by its name (tests and the save read them through this).
    QWidget* FieldWidget(const QString& column) const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFramePage(QWidget* page);
    void buildContactPage(QWidget* page);
    QLineEdit* edit(const char* name, QWidget* parent);
    QComboBox* combo(const char* name, const QStringList& items, QWidget* parent);
    QCheckBox* check(const char* name, const char* caption, QWidget* parent);
    void SetEditMode(int mode);
    void clearBoxes();
    void fillBoxes(const QMap<QString, QString>& row);
    QMap<QString, QString> boxValues() const;
    bool CheckFrameChoices();
    void takeDoctor();
    void enterChain(QWidget* from);
    void openForVisit();
    void updatePrintButton();

    QLineEdit* EditGHH = nullptr;
    QLineEdit* EditBRXX = nullptr;
    QLineEdit* EditYGCFH = nullptr;   // "验光处方号："
    TInputEditBDE* IEdtYS = nullptr;  // "开单医生:"
    QLineEdit* EditLXDH = nullptr;
    QLineEdit* EditDZ = nullptr;
    QTabWidget* Pages = nullptr;       // "框架镜", "非框架镜"
    QWidget* PnlLensChecks = nullptr;  // the lens checks, never shown
    QLabel* LblNotice = nullptr;
    QPushButton* BtnAdd = nullptr;      // "增加(&A)"
    QPushButton* BtnModify = nullptr;   // "修改(&U)"
    QPushButton* BtnDelete = nullptr;   // "删除(&D)"
    QPushButton* BtnSave = nullptr;     // "保存(&S)"
    QPushButton* BtnCancel = nullptr;   // "取消(&C)"
    QPushButton* BtnRefresh = nullptr;  // "刷新(&R)"
    QPushButton* BtnPrint = nullptr;    // "打印(&P)"
    QPushButton* BtnExit = nullptr;     // "退出(&E)"

    DbSession& m_db;
    const VisitContext& m_visit;
    OptometryRecords m_records;
    QMap<QString, QWidget*> m_fields;     // by column
    QMap<QString, QWidget*> m_nearBoxes;  // far/near columns: the "近" box
    QList<QWidget*> m_chain;              // the Enter path, in order
    TOptometryDoctor m_doctor;            // OptometryDoctor
    int m_mode = 0;
    bool m_opened = false;
};
