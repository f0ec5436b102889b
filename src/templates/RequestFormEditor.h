#pragma once
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QAction;
class QLineEdit;
class QToolBar;
class QToolButton;
class QWidget;
class TBrimoReport;

// What the request pages hand the request-form editor (RequestFormVars): the kind of the
// open form (SQDID0) and the values of the placeholders, each by its text with braces.
struct TRequestFormVars {
    QString KindId;
    QList<QPair<QString, QString>> Values;
    QString Value(const QString& placeholder) const;
};

// The 36 placeholders a form may hold, in the order they are replaced.
const QStringList& RequestFormPlaceholders();
// The 29 fields set after a whole template is quoted, in order (placeholders without
// braces).
const QStringList& RequestFormQuotedFields();

// The request-form editor (TfrmYS_XMLSQD): one form document in a file of the work folder,
// shown in the report control, edited, filled from the patient's data, quoted into from
// phrases and form templates, saved into its file, saved as a file or a template, printed.
// It never touches the database: the caller puts the document into the file before and
// stores the file afterwards when Saved() says so. The caller sets it up (SetFileName,
// SetEditable, SetFillPatientData, SetSilentSave, DropDownDesign, the caption) and runs it
// modally, or, for the unattended save, calls FormShow and FormActivate without showing it.
class TfrmYS_XMLSQD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYS_XMLSQD(QWidget* parent = nullptr);

    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    void SetEditable(bool editable) { m_editable = editable; }
    void SetFillPatientData(bool fill) { m_fill = fill; }
    void SetSilentSave(bool silent) { m_silent = silent; }
    void SetFormVars(const TRequestFormVars& vars) { m_vars = vars; }
    QString DropDownDesign;

    bool Saved() const { return m_saved; }
    const QString& FileName() const { return m_fileName; }
    // The file Save writes and Cancel reloads.
    QString DocumentFile() const;

    // The widgets the request pages' tests reach as members; the rest are found by name.
    QToolButton* BtnEdit = nullptr;   // "修改(&E)"
    QToolButton* BtnSave = nullptr;   // "保存"
    QToolButton* TBtnExit = nullptr;  // "退出"
    TBrimoReport* BrimoReport1 = nullptr;

    // ---- the operations
    void FormShow();
    void FormActivate();
    void SetState(const QString& state);
    void FillPlaceholders();
    void BtnEditClick();
    void btnOpenClick();
    void BtnYYClick();
    void N2Click();
    // Writes the form into its file; false (told, the form still in editing) when the
    // file cannot be written.
    bool BtnSaveClick();
    void BtnCancelClick();
    void TBtnSaveAsClick();
    void MenuItem2Click();
    void PmenuLCPopup();
    void TBtnPrintClick();
    void TBtnExitClick();
    void REdtMbnrDblClick();
    void BtnInsertFieldClick();
    // Closing while editing asks whether to save; false when that save failed (the window
    // then stays open with the edits).
    bool FormCloseQuery();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui {
        QToolButton* btnOpen = nullptr;  // "打开"
        QToolButton* BtnYY = nullptr;    // "引用"
        QMenu* PMenuYY = nullptr;
        QAction* N1 = nullptr;              // "引用短语"
        QAction* N2 = nullptr;              // "引用整体模板"
        QToolButton* BtnCancel = nullptr;   // "取消"
        QToolButton* TBtnSaveAs = nullptr;  // "另存"
        QMenu* PmenuLC = nullptr;
        QAction* MenuItem1 = nullptr;      // "另存为文件"
        QAction* MenuItem2 = nullptr;      // "另存为模板"
        QToolButton* TBtnPrint = nullptr;  // "打印"
        QWidget* Panel1 = nullptr;
        QPlainTextEdit* REdtMbnr = nullptr;
        QPlainTextEdit* MemoTS = nullptr;
        QLineEdit* EdtFieldName = nullptr;      // design work: the name of a new field
        QToolButton* BtnInsertField = nullptr;  // "插入字段"
    };
    QToolBar* buildToolBar();
    void buildDesignPanel();
    void connectActions();
    Ui m_ui;
    QString m_fileName;
    bool m_editable = false;
    bool m_fill = false;
    bool m_silent = false;
    bool m_saved = false;
    bool m_shown = false;
    bool m_closing = false;
    QAction* m_yyAction = nullptr;  // BtnYY on the toolbar: shown in fill mode only
    TRequestFormVars m_vars;
};

// "另存为文件": the name chosen in the save dialog with ".XML" added when the upper-cased
// name holds ".XML" nowhere.
QString RequestFormSaveAsName(const QString& chosen);
// The save dialog of a form file (filter "XML文件(*.XML)|*.XML"): the name chosen, or
// empty.
QString ChooseRequestFormFile(QWidget* parent, bool save);
// Writes the report's document into the file; a file that cannot be written is told in
// the program's words and answers false, so nothing is taken for saved.
bool WriteRequestFormFile(TBrimoReport* report, const QString& file);
