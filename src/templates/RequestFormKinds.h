#pragma once
#include "core_ui/BaseWindows.h"
#include "templates/RequestFormStore.h"
#include "templates/TemplateSession.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class DbSession;
class QStatusBar;
class QStandardItemModel;
class QTableView;
class TDbGridEhFilter;
class QToolBar;
class QToolButton;

// The word processor a kind's Word blank form is edited in: it opens the file and tells
// when the user quit it. The program's starts the office suite's word processor as an
// outside program; tests hand a fake.
class IWordProcessor {
public:
    virtual ~IWordProcessor() = default;
    // Opens File for editing and returns at once; OnQuit runs when the word processor has
    // quit. False, with the reason in Error, when it cannot be started.
    virtual bool Open(const QString& file, std::function<void()> onQuit, QString* error) = 0;
};
std::shared_ptr<IWordProcessor> NewWordProcessor();

// "申请单维护" (TfrmYS_SQDWH0): the request-form kinds (YS_SQDGS0), one row each with its
// number, name and in-use flag, kept in the window until 保存(&S) applies them in one unit
// of work (new kinds get their key from sq_YS_SQDGS0_SQDID0; kinds are never deleted).
// A double click designs the kind's blank form in the request-form editor, which is
// stored compressed into the kind as soon as the editor saved it. 打印(&P) edits the blank
// form as a Word document instead; it is stored when the word processor quits, if the
// window is editing and the user says so.
class TfrmYS_SQDWH0 : public TfrmOperateModel {
    Q_OBJECT
public:
    TfrmYS_SQDWH0(DbSession& db, QWidget* parent = nullptr, std::shared_ptr<IWordProcessor> word = NewWordProcessor());
    explicit TfrmYS_SQDWH0(QWidget* parent = nullptr, std::shared_ptr<IWordProcessor> word = NewWordProcessor())
        : TfrmYS_SQDWH0(TemplateSession(), parent, std::move(word))
    {
    }

    // A row of the grid as the window keeps it.
    using Kind = RequestFormKind;

    QString CurrentState;
    QList<Kind> Kinds;

    // The entry of Kinds the grid's current row shows (-1: none), and the grid onto one.
    int CurrentKind() const;
    void SetCurrentKind(int row, int column = 0);

    void FormShow();
    void SetState(const QString& state);
    void OpenData(const QVariant& positionOn = {});
    void BtnAddClick();
    void BtnEditClick();
    void btnSave1Click();
    void BtnCancelClick();
    void TBtnRefreshClick();
    void BtnSearchClick();
    void grdZS_BLZC00DblClick();
    void TBtnPrintClick();
    // The word processor quit: the Word form of the kind it was opened for is stored.
    void WordAppQuit(const QVariant& kind);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui {
        QToolBar* ToolBar1 = nullptr;
        QToolButton* BtnAdd = nullptr;       // "增加(&A)"
        QToolButton* BtnEdit = nullptr;      // "修改(&E)"
        QToolButton* BtnSearch = nullptr;    // "过滤(&F)"
        QToolButton* TBtnRefresh = nullptr;  // "刷新(&R)"
        QToolButton* btnSave1 = nullptr;     // "保存(&S)"
        QToolButton* BtnCancel = nullptr;    // "取消(&C)"
        QToolButton* TBtnPrint = nullptr;    // "打印(&P)"
        QToolButton* TBtnExit = nullptr;     // "退出(&X)"
        QTableView* grdZS_BLZC00 = nullptr;
        QStandardItemModel* Rows = nullptr;  // the grid's rows, one per entry of Kinds
        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
        QStatusBar* StatusBar1 = nullptr;
    };
    void buildToolBar();
    void buildGrid();
    void showRows();
    void takeEdits();
    // The kind's blank form stored from the file; false: refused (told).
    bool storeKindForm(const QVariant& kind, const QString& file);
    Ui m_ui;
    RequestFormStore m_store;
    std::shared_ptr<IWordProcessor> m_word;
    bool m_shown = false;
    bool m_filling = false;
    int m_editRow = -1;
};
