#pragma once
#include "common/RecordTemplates.h"
#include "templates/RecordTemplateStore.h"
#include "templates/TemplatePicker.h"
#include "templates/TemplateSession.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class DbSession;
class RecordTemplateForm;
class QCheckBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The record page's phrase and template dialogs (common/RecordTemplates.h says how the page
// meets them): each is made anew for one use, run modally and read by the page. The
// template trees are those of the personal, department and hospital-wide scopes of the
// logged-in doctor (YS_BLDY00, YS_BQDXMB, YS_BQMB00); the two save-as dialogs store a new
// template in the node chosen.

// "引用短语字典": the phrase categories in a tree, the chosen category's phrases in a grid,
// the text collected in REdtDynr. Enter or a double click on a category adds its name (a
// category without sub-categories followed by "，"), on a phrase a blank and the phrase.
// "确定(Q)" hands over the text, every line ending in a line break; "退出(&X)" nothing.
class TfrmYs_Dyzdyy : public TemplatePicker, public IDictionaryTextDialog {
    Q_OBJECT
public:
    explicit TfrmYs_Dyzdyy(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Dyzdyy(QWidget* parent = nullptr) : TfrmYs_Dyzdyy(TemplateSession(), parent) {}

    QString DictionaryText() const override { return m_result; }

    void LoadTree();
    void TrvwDyzdChange();
    void AddNodeText(QTreeWidgetItem* item);
    void AddPhrase(int row);
    void BtnConfirmClick();

protected:
    void nodeChanged() override { TrvwDyzdChange(); }
    bool nodeEntered(QTreeWidgetItem* node) override;
    void nodeDoubleClicked(QTreeWidgetItem* node) override { AddNodeText(node); }
    void confirm() override { BtnConfirmClick(); }
    void exit() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui {
        QTableWidget* DBGridEh1 = nullptr;
    };
    static QTableWidget* makeGrid();
    Ui m_ui;
    RecordTemplateStore m_store;
    QString m_result;
};

// "引用体检字典": the physical-exam items of the login department and the hospital in a
// tree; Enter on an item adds its name to REdtTjnr (an item without sub-items followed by
// "，"). "确定" hands over the lines joined without line breaks; "退出(&X)" nothing.
class TfrmYs_Tjzdyy : public TemplatePicker, public IDictionaryTextDialog {
    Q_OBJECT
public:
    explicit TfrmYs_Tjzdyy(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Tjzdyy(QWidget* parent = nullptr) : TfrmYs_Tjzdyy(TemplateSession(), parent) {}

    QString DictionaryText() const override { return m_result; }
    void AddNodeText(QTreeWidgetItem* item);

protected:
    bool nodeEntered(QTreeWidgetItem* node) override;
    void nodeDoubleClicked(QTreeWidgetItem* node) override { AddNodeText(node); }
    void confirm() override;
    void exit() override;

private:
    QString m_result;
};

// "特殊字符引用": the hospital's palette (XT_TSZF00) read-only; "确定(&Q)" with characters
// selected copies them, formatting and all, to the clipboard and closes.
class TfrmYs_Tszfyy : public TemplatePicker {
    Q_OBJECT
public:
    explicit TfrmYs_Tszfyy(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Tszfyy(QWidget* parent = nullptr) : TfrmYs_Tszfyy(TemplateSession(), parent) {}
    void BtnConfirmClick();

protected:
    void confirm() override { BtnConfirmClick(); }
};

// "引用病历单项模板": the section's templates of the three trees; the one chosen shows in
// REdtdxmbnr; "确定(&Q)" confirms it when it has text.
class TfrmYs_Bldxmbyy : public TemplatePicker, public ISectionTemplateDialog {
    Q_OBJECT
public:
    explicit TfrmYs_Bldxmbyy(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Bldxmbyy(QWidget* parent = nullptr) : TfrmYs_Bldxmbyy(TemplateSession(), parent) {}

    void SetSection(int section, const QString& caption) override;
    bool SectionTemplateChosen() const override { return m_chosen; }
    QByteArray ChosenSection() const override;

    void LoadTree();
    void TrvwDxmbChange();

protected:
    void nodeChanged() override { TrvwDxmbChange(); }
    void confirm() override;
    void exit() override { close(); }

private:
    RecordTemplateStore m_store;
    int m_section = 0;
    bool m_chosen = false;
};

// The whole-record template picker "引用完整病历模板" and the past-record picker
// "既往病历引用" (found by record number, registration number or card): a record shown
// read-only in the record's own layout (PgConBl with its pages TsCz and TsFz), on its
// first-visit or follow-up page; "引用(&R)" refuses a record of the other kind than the
// one being written and otherwise closes with result 1.
class RecordPickerBase : public QDialog, public IRecordPickerDialog {
    Q_OBJECT
public:
    RecordPickerBase(DbSession& db, QWidget* parent);

    void SetRecordPosition(int position) override { m_position = position; }
    RecordContent PickedContent() const override { return m_content; }
    void BtnConfirmClick();

protected:
    struct Ui {
        RecordTemplateForm* Form = nullptr;
        QPushButton* BtnConfirm = nullptr;
        QPushButton* TBtnExit = nullptr;
    };
    const Ui& ui() const { return m_ui; }
    RecordTemplateStore& Store() { return m_store; }
    // Shows a record (nothing shown: an empty follow-up page).
    void showContent(const RecordContent& content, bool found);
    // Whether something may be confirmed at all.
    virtual bool confirmable() const { return true; }
    int m_position = 0;
    RecordContent m_content;

private:
    Ui m_ui;
    RecordTemplateStore m_store;
};

class TfrmYS_Blwzmbyy : public RecordPickerBase {
    Q_OBJECT
public:
    explicit TfrmYS_Blwzmbyy(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYS_Blwzmbyy(QWidget* parent = nullptr) : TfrmYS_Blwzmbyy(TemplateSession(), parent) {}

    void LoadSelectedTemplate();

private:
    struct Ui {
        QTreeWidget* TrvwBlwzmb = nullptr;
    };
    Ui m_ui;
    QStringList m_codes;
};

class TfrmYS_Jwblyy : public RecordPickerBase {
    Q_OBJECT
public:
    explicit TfrmYS_Jwblyy(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYS_Jwblyy(QWidget* parent = nullptr) : TfrmYS_Jwblyy(TemplateSession(), parent) {}

    // Reads the patient's chip card (tests install their own reader).
    using CardReader = std::function<bool(QString& faceNo, QString& patientId)>;
    void SetCardReader(CardReader reader) { m_readCard = std::move(reader); }
    void TBtnReadICKClick();

    // The caller's patient: the number stands in the box; Enter there searches.
    void SetRecordNumber(const QString& recordNo) override;
    // Enter in the record-number and in the registration-number box.
    void EditBLHKeyDown();
    void EditGHHKeyDown();
    // Leaving the record-number box: the found patient's record number (empty without
    // one) comes back into it when the text differs.
    void EditBLHExit();
    // The patient found (empty: none).
    QString PatientId() const { return m_patient; }
    // The patient's registrations.
    void LoadVisits();
    void ShowVisit(int row);

protected:
    bool confirmable() const override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui {
        QCheckBox* ChkBLH = nullptr;
        QCheckBox* ChkGhh = nullptr;
        QLineEdit* EditBLH = nullptr;
        QLineEdit* EditGHH = nullptr;
        QLineEdit* EdtKh = nullptr;  // the card: read by TBtnReadICK or swiped in
        QPushButton* TBtnReadICK = nullptr;
        QLineEdit* EditBRXX = nullptr;  // the patient found
        QLineEdit* EditBRFB = nullptr;  // the patient's fee class
        QTableWidget* DBGridEhGh = nullptr;
        // The visit shown: its date and hour, department and doctor.
        QLineEdit* MEdtJzrq = nullptr;
        QLineEdit* EdtJzksmc = nullptr;
        QLineEdit* EdtJzysmc = nullptr;
    };
    QLayout* buildSearchRow();
    QLayout* buildVisitRow();
    void connectSearch();
    void ClearPatient();
    void ClearRecord();
    void ShowPatient(const QVariant& patientId);
    // The patient of a card read or swiped (none: the card is unknown, told).
    void ShowCardPatient(const QString& patientId);
    Ui m_ui;
    QString m_patient;
    QString m_patientRecordNo;  // BRBLH0 of the patient found
    CardReader m_readCard;
};

// "另存完整病历模板维护": the record handed over, shown editable in the record's own layout
// (its kind's page alone), is saved as a new template under the node chosen in the joined
// tree of the three scopes, with the checks of the template windows.
class TfrmYs_SaveAsBlwzmb : public QDialog, public IRecordTemplateSaveAs {
    Q_OBJECT
public:
    explicit TfrmYs_SaveAsBlwzmb(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_SaveAsBlwzmb(QWidget* parent = nullptr) : TfrmYs_SaveAsBlwzmb(TemplateSession(), parent) {}

    void SetContent(const RecordContent& content) override;
    // The name the new template is offered under.
    void SetTemplateName(const QString& name);
    void LoadTree();
    void BtnSaveClick();

private:
    struct Ui {
        QTreeWidget* TrVwBlmb = nullptr;
        QLineEdit* EdtMbmc = nullptr;
        RecordTemplateForm* Form = nullptr;
        QPushButton* BtnSave = nullptr;
    };
    Ui m_ui;
    RecordTemplateStore m_store;
    QStringList m_codes;
};

// "病历单项模板另存为": the text in REdtMbnr saved as a new template of the section under the
// node chosen.
class TfrmYs_SaveAsBldxmb : public QDialog, public ISectionTemplateSaveAs {
    Q_OBJECT
public:
    explicit TfrmYs_SaveAsBldxmb(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_SaveAsBldxmb(QWidget* parent = nullptr) : TfrmYs_SaveAsBldxmb(TemplateSession(), parent) {}

    void SetSection(int section, const QString& caption, const QByteArray& rtf) override;
    // The name the new template is offered under.
    void SetTemplateName(const QString& name);
    void LoadTree();
    void TBtnSaveClick();

private:
    struct Ui {
        QTreeWidget* TrVwDxmb = nullptr;
        QLineEdit* EdtMbmc = nullptr;
        QTextEdit* REdtMbnr = nullptr;
        QPushButton* TBtnSave = nullptr;
        QPushButton* TBtnExit = nullptr;
    };
    Ui m_ui;
    RecordTemplateStore m_store;
    int m_section = 0;
    QStringList m_codes;
};

// The root rows of the three trees of the login (whole-record and single-section families,
// the latter with their five section nodes); missing ones are made and committed, a
// failure warned of.
void EnsureRecordTemplateRoots(DbSession& db);
void EnsureSectionTemplateFrames(DbSession& db);
// The rights that decide which scopes a save-as dialog offers.
ScopeRights RecordTemplateSaveRights(const char* departmentCommand, const char* hospitalCommand);

void RegisterRecordTemplateDialogs();
