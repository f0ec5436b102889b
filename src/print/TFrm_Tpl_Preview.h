#pragma once
#include "print/PrintTemplate.h"
#include "print/TPrintPreview.h"

#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QToolBar;
class QToolButton;
class TF1Book;
class TemplateRenderer;

// The template preview ("打印预览"): renders a print template onto the pages of its
// print-preview component and lets the user page, zoom and print. Callers that print row
// by row use it step by step: LoadTemplate, SetPaperSize, BeginPreviewDoc, DrawRecord per
// row, GotoPage(1), EndPreviewDoc, then print through PrintPreview or show it.
class TFrm_Tpl_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Tpl_Preview(QWidget* parent = nullptr);
    ~TFrm_Tpl_Preview() override;

    TPrintTemplate& Template() { return *m_template; }

    bool LoadTemplate(const QVariantList& Params, int ParamCount, const QString& SysId, int TempId);
    int GetPaperWidth() const;
    int GetPaperHeight() const;
    void SetPaperSize(int Width, int Height);
    void BeginPreviewDoc();
    void EndPreviewDoc();
    void DrawRecord(int& Col, int& Row, bool DrawAll);
    void GotoPage(int N);
    void RenderTemplate();

    // The page range dialog "指定打印页码范围". True on OK; Choice is 0 all, 1 the current
    // page, 2 the range typed in Range.
    bool ChoosePageRange(int& Choice, QString& Range);

    // Whether the refresh button asked for the template to be read again.
    bool RefreshRequested() const { return m_refresh; }
    // The refresh button re-runs the template's own queries: only a preview opened by
    // template number offers it (step-by-step callers supply data of their own).
    void SetRefreshable(bool on);
    // The export button, offered for a template that asks for it (F_MENUSHOW 1). While it
    // is offered, the grid drawn is also written into the window's workbook, which the
    // button saves.
    void SetExportable(bool on);
    const TF1Book& Workbook() const { return *m_book; }
    void TlBtnExportClick();

    // The pages, for callers that draw their own; and their printing without showing the
    // window.
    PageDocument& Document();
    // Shows pages laid out elsewhere in place of the document.
    void ShowDocument(const PageDocument& pages);
    // The printer the pages go to (a workstation's setting; empty: the default printer).
    // A name this machine does not know leaves the printer as it was, but is kept as the
    // one asked for.
    void SetPrinterName(const QString& name);
    const QString& PrinterName() const { return m_printerName; }
    bool Print();

    // The handlers, callable as the user's actions are.
    void actPrintAllExecute(int Tag);
    void actFirstExecute(int Tag);
    void actOrgExecute(int Tag);
    void cbbZoomComboBoxChange();
    void actPrinterExecute();
    void actCloseExecute();
    void TlBtnRefreshClick();

    // The zoom list's entries in their order.
    static QStringList ZoomEntries();

private:
    // The actions carry their page or zoom step as data, shared by menu and tool bar.
    void createActions();
    void buildMainMenu();
    void buildControlBar();
    // The widgets, by the object names tests find them by.
    TPrintPreview* PrintPreview = nullptr;
    QListWidget* Thumbnails = nullptr;
    QToolBar* ControlBar = nullptr;
    QToolButton* TlBtnRefresh = nullptr;
    QToolButton* TlBtnExport = nullptr;
    QComboBox* cbbZoomComboBox = nullptr;
    QLineEdit* EdtPage = nullptr;
    QMenuBar* MainMenu = nullptr;
    QAction* actPrintCurrent = nullptr;  // tag 1
    QAction* actPrintAll = nullptr;      // tag 2
    QAction* actPrintRange = nullptr;    // tag 3
    QAction* actPrinter = nullptr;
    QAction* actClose = nullptr;
    QAction* actFirst = nullptr;  // tags 1-4
    QAction* actPrior = nullptr;
    QAction* actNext = nullptr;
    QAction* actLast = nullptr;
    QAction* actZoom100 = nullptr;    // tag 5
    QAction* actZoomWidth = nullptr;  // tag 1
    QAction* actZoomPage = nullptr;   // tag 0

    void PrintPreviewZoomChange();
    void PrintPreviewChange();
    void PrintPreviewBeginDoc();
    void PrintPreviewEndDoc();
    void PrintPreviewBeforePrint();
    void PrintPreviewAfterPrint();
    void PrintPreviewPrintProgress(int page, int done, int count);

    std::unique_ptr<TPrintTemplate> m_template;
    std::unique_ptr<TemplateRenderer> m_renderer;
    std::unique_ptr<TF1Book> m_book;
    bool m_refresh = false;
    QString m_printerName;
    QAction* m_refreshPlace = nullptr;
    QAction* m_exportPlace = nullptr;
};
