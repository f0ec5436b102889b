#pragma once
#include "templates/OrderTemplateSaveAs.h"
#include "templates/TemplateSession.h"

#include <QDialog>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

class DbSession;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TExpandComboBox;
class TInputEditBDE;
class QVBoxLayout;

// "处方另存为模板": a written prescription (or lab requests) saved as order-template lines,
// as a new template of the chosen category or appended to the template in focus. The
// caller creates it with what is saved (kind and source), may put the herbal doses into
// EdtTs, and runs it modally; the result is the database change (accepted when saved).
class TfrmYs_SaveAsYzmb : public QDialog {
    Q_OBJECT
public:
    // kind: TTemplateSaveKind; source: the prescription number, or the request numbers
    // joined by ",".
    TfrmYs_SaveAsYzmb(DbSession& db, int kind, const QString& source, QWidget* parent = nullptr);
    TfrmYs_SaveAsYzmb(int kind, const QString& source, QWidget* parent = nullptr)
        : TfrmYs_SaveAsYzmb(TemplateSession(), kind, source, parent)
    {
    }
    ~TfrmYs_SaveAsYzmb() override;

    int SaveKind() const { return m_kind; }
    const QString& SaveSource() const { return m_source; }
    QStringList CategoryCodes;
    QString CurrentCategoryCode;
    TemplateSaveAs& Rules() { return m_rules; }

    void FormShow();
    void TrVwYzMblbChange(QTreeWidgetItem* node);
    void ShowTemplateLines();
    void RadioGroup1Click();
    void EdtMbmcChange();
    void ResetHeader();
    void BtnSaveClick();
    // Space in the name box: the disease look-up over it.
    void EdtMbmcKeyDown();
    // Back from the look-up: the chosen disease's name into the name box (keepChoice).
    void ReturnFromLookup(bool keepChoice);

    // The widgets the openers (the herbal doses into EdtTs) and their tests reach as
    // members; the rest are found by name.
    QTreeWidget* TrVwYzMblb = nullptr;
    QLineEdit* EdtMbmc = nullptr;
    QRadioButton* RadioNew = nullptr;  // "新增加模板"
    QPushButton* BtnSave = nullptr;
    QLineEdit* EdtTs = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui {
        QTableWidget* DBGridEhYzmb = nullptr;
        QWidget* PnlYzmb = nullptr;
        QLineEdit* EdtPysm = nullptr;
        QLineEdit* EdtWbsm = nullptr;
        TExpandComboBox* ECmbYxbz = nullptr;
        QLineEdit* EdtBz = nullptr;
        // The disease look-up laid over the name box by a space (InpEdtMBMC).
        TInputEditBDE* InpEdtMBMC = nullptr;
        QRadioButton* RadioAppend = nullptr;  // "追加到已存在的模板"
        QTabWidget* PageControl1 = nullptr;
        QWidget* TsXymx = nullptr;
        QWidget* TsZlmx = nullptr;
        QWidget* TsCymx = nullptr;
        QTableWidget* DBGridEhXYmx = nullptr;
        QTableWidget* DBGridEhZlmx = nullptr;
        QTableWidget* TsGridCymx = nullptr;
        TExpandComboBox* ECmbZjyf = nullptr;
        QLineEdit* EdtYyzf = nullptr;
    };
    // Layout, by part: the save mode, the new template's header, the lines saved.
    void buildModeBox(QWidget* parent, QVBoxLayout* layout);
    void buildHeader(QWidget* parent);
    void buildLinePages(QWidget* parent);
    void connectActions();
    QString currentTemplateId() const;
    void guardedRun(const std::function<void()>& run);

    Ui m_ui;
    DbSession& m_db;
    int m_kind;
    QString m_source;
    TemplateSaveAs m_rules;
    bool m_shown = false;
    bool m_filling = false;
};
