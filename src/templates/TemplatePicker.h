#pragma once
#include <QDialog>
#include <QSize>
#include <QStringList>

class DbResult;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// What one picker of the record page's and the request pages' templates is made of. A
// picker shows a tree of codes (none for the palette), beside it what the node chosen
// holds, a text the choice collects, and a confirm and an exit button; what it does with
// a node and at confirm is its own.
struct PickerShape {
    const char* objectName;
    const char* title;
    QSize size;
    const char* treeName = nullptr;     // none: no tree
    const char* treeHeading = nullptr;  // none: the tree's header hidden
    const char* treeLabel = nullptr;    // a caption above the tree
    // The text: beside the tree, or below the tree (under its caption), or alone.
    const char* textName = nullptr;  // none: no text
    bool textBeside = false;
    const char* textLabel = nullptr;
    bool textReadOnly = false;
    bool textRich = true;
    int textMaxHeight = 0;  // 0: no limit
    const char* confirmCaption = nullptr;
    bool confirmDefault = false;
    const char* exitCaption = nullptr;  // none: no exit button
};

class TemplatePicker : public QDialog {
    Q_OBJECT
public:
    // beside: what stands beside the tree (made without a parent; none: nothing), with the
    // share of the width it takes.
    TemplatePicker(const PickerShape& shape, QWidget* beside, int besideStretch, QWidget* parent);

protected:
    QTreeWidget* tree() const { return m_ui.tree; }
    QTextEdit* text() const { return m_ui.text; }
    // The tree built from rows (name and code columns); quiet: without the change handler
    // running while it is built.
    void showTree(const DbResult& rows, const QString& nameColumn, const QString& codeColumn, bool quiet = false);
    // The code of a node (empty: none).
    QString codeOf(const QTreeWidgetItem* node) const;
    QString currentCode() const;

    // ---- what a picker does
    // The node in focus changed.
    virtual void nodeChanged() {}
    // Enter on a node; false lets the key through.
    virtual bool nodeEntered(QTreeWidgetItem*) { return false; }
    // A double click on a node.
    virtual void nodeDoubleClicked(QTreeWidgetItem*) {}
    virtual void confirm() = 0;
    virtual void exit() { reject(); }

    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui {
        QTreeWidget* tree = nullptr;
        QTextEdit* text = nullptr;
        QPushButton* BtnConfirm = nullptr;
        QPushButton* BtnExit = nullptr;
    };
    QWidget* buildTree(const PickerShape& shape, QWidget* parent);
    QTextEdit* buildText(const PickerShape& shape, QWidget* parent);
    Ui m_ui;
    QStringList m_codes;
};
