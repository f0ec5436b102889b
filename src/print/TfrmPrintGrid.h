#pragma once
#include "print/GridReport.h"
#include "print/TF1Book.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTableView>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenuBar;
class QPrinter;
class QToolBar;
class QToolButton;
class TPrintPreview;

// The workbook on screen: the cells of a TF1Book in a table view at the book's view
// scale, merged ranges spanned, lines drawn as the cells' borders say.
class F1Sheet : public QTableView {
    Q_OBJECT
public:
    explicit F1Sheet(QWidget* parent = nullptr);

    TF1Book& Book() { return m_book; }
    const TF1Book& Book() const { return m_book; }
    // Shows the book as it now is (after a fill or a change of its formats).
    void Refresh();
    // The selected range in book coordinates (at least the current cell).
    QRect SelectionRange() const;
    void SetViewScale(int percent);

private:
    class Model;
    class Delegate;
    TF1Book m_book;
    Model* m_model;
};

// "TfrmPrintGrid": the grid-printing window, modal and maximised, its caption the
// report's title. FillBook runs when it shows and on "重新统计".
class TfrmPrintGrid : public QDialog {
    Q_OBJECT
public:
    // The window prints Data: the titles and footers around a copy of its grid.
    explicit TfrmPrintGrid(TGridData data, QWidget* parent = nullptr);
    ~TfrmPrintGrid() override;

    // What this window prints.
    const TGridData& Data() const { return m_data; }

    // Shows the window modally (RunModal).
    int Open();

    void FillBook();

    void ToolBtnReplyClick();
    void ToolBtnSetPrinterClick();
    void ToolBtnPrintClick();
    void ToolBtnFontClick();
    void ToolBtnLeftClick();
    void ToolBtnCenterClick();
    void ToolBtnRightClick();
    void L1Click();
    void M2Click();
    void R3Click();
    void T2Click();
    void M3Click();
    void B1Click();
    void ToolBtnGeneralClick();
    void ToolBtnCurrencyClick();
    void ToolBtnFixedClick();
    void ToolBtnPercentClick();
    void NumberFormatChoiceClick();
    void ToolBtnNoBorderClick();
    void ToolBtnFillBorderClick();
    void ToolBtnBorderClick();
    void ToolBtnCenterBorderClick();
    void cmbScaleChange();
    void ToolBtnSaveClick();
    void ToolBtnOpenClick();
    void ToolBtnExitClick();

    // Where the last print went (a PDF file or the printer's name).
    QString LastPrintOutput() const { return m_lastOutput; }
    QPrinter& Printer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The menu's actions answer through the tool bar's handlers.
    QMenuBar* buildMainMenu();
    void buildControlBar();
    void connectToolBar();
    void alignSelection(int h, int v, bool wrap);
    void changeSelection(const std::function<void(TF1Book::Format&)>& change);
    TPrintPreview* m_pages = nullptr;  // hidden: the pages printing goes through
    QString m_lastOutput;
    TGridData m_data;
    TPrivateReportInfo m_layout;  // of the last fill

    F1Sheet* F1Book = nullptr;
    QToolBar* ControlBar = nullptr;
    QComboBox* cmbScale = nullptr;
    QToolButton* ToolBtnOpen = nullptr;
    QToolButton* ToolBtnSave = nullptr;
    QToolButton* ToolBtnReply = nullptr;
    QToolButton* ToolBtnSetPrinter = nullptr;
    QToolButton* ToolBtnPrint = nullptr;
    QToolButton* ToolBtnExit = nullptr;
    QToolButton* ToolBtnFont = nullptr;
    QToolButton* ToolBtnLeft = nullptr;
    QToolButton* ToolBtnCenter = nullptr;
    QToolButton* ToolBtnRight = nullptr;
    QToolButton* ToolBtnGeneral = nullptr;
    QToolButton* ToolBtnCurrency = nullptr;
    QToolButton* ToolBtnFixed = nullptr;
    QToolButton* ToolBtnPercent = nullptr;
    QToolButton* ToolBtnNoBorder = nullptr;
    QToolButton* ToolBtnFillBorder = nullptr;
    QToolButton* ToolBtnBorder = nullptr;
    QToolButton* ToolBtnCenterBorder = nullptr;
};
