#pragma once
#include "templates/ScopeTreeWindow.h"
#include "templates/TemplateSession.h"

class QLabel;
class QTextEdit;
class RichTextToolbar;

// The status bar of a template editor: the caret's line and column, the modified mark.
void ShowEditorCaret(QStatusBar* bar, int line, int column);
void ShowEditorModified(QStatusBar* bar, bool modified);
// The toolbar's special-character button: the palette picker, run modally.
void RunSpecialCharacterPicker(DbSession& db, QWidget* parent);

// The single-section template windows: one tree per owner with the root named after the
// owner and the five section nodes below it ("病史(初诊)", "体格检查", "辅助检查", "处理",
// "病情变化(复诊)"); a node's content is the formatted text in REdtMbnr (YS_BQDXMB.MBNR00,
// RTF), which the record page's section picker quotes. "另存为" hands a node's text to
// the save-as dialog of the record page.
class SectionTemplateWindow : public ScopeTreeWindow {
    Q_OBJECT
public:
    SectionTemplateWindow(DbSession& db, const ScopeTreeMember& member, const QString& saveAsCaption, QWidget* parent);

    void TBtnSaveAsClick();

    // The widgets the record page's tests reach as members; the rest are found by name.
    CategoryTree* Tree = nullptr;
    QToolButton* TBtnAdd = nullptr;
    QToolButton* TBtnSave = nullptr;
    QLineEdit* EdtMbmc = nullptr;
    QTextEdit* REdtMbnr = nullptr;

protected:
    void CreateRootNode() override;
    void NodeChanged(QTreeWidgetItem* node, const QString& code) override;
    void ClearEditors() override;
    void SetEditorsEditable(bool editable) override;
    bool SaveContent(DbSession& db, const QString& result) override;
    void NameBoxEnter() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui {
        QTextEdit* REdtMbnr = nullptr;
        RichTextToolbar* RichBar = nullptr;
    };
    Ui m_ui;
};

class TfrmYs_GrBldxmbwh : public SectionTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_GrBldxmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_GrBldxmbwh(QWidget* parent = nullptr) : TfrmYs_GrBldxmbwh(TemplateSession(), parent) {}
};
class TfrmYs_KsBldxmbwh : public SectionTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_KsBldxmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_KsBldxmbwh(QWidget* parent = nullptr) : TfrmYs_KsBldxmbwh(TemplateSession(), parent) {}
};
class TfrmYs_QyBldxmbwh : public SectionTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_QyBldxmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_QyBldxmbwh(QWidget* parent = nullptr) : TfrmYs_QyBldxmbwh(TemplateSession(), parent) {}
};

// The words of the record-template families (whole-record and single-section).
ScopeTreeTexts RecordTemplateTexts();
