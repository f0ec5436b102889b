#pragma once
#include "templates/ScopeTreeWindow.h"
#include "templates/TemplateSession.h"

class QTableWidget;

// The record-phrase windows: the category tree of one owner (YS_BLDY00) and, for the
// category selected, its phrases (YS_BLDYNR) in the grid DBGridEhDynr, which the record
// page's phrase dictionary reads. Add, Edit and Delete pressed while the grid holds the
// focus work on the phrases (the texts mode), otherwise on the categories; Save and Cancel
// act in the mode of the last of them. The phrases' changes stay in the grid until Save
// writes them in one unit of work.
class PhraseWindow : public ScopeTreeWindow {
    Q_OBJECT
public:
    PhraseWindow(DbSession& db, const ScopeTreeMember& member, QWidget* parent);

    bool TextsMode = false;

    void TBtnAddClick() override;
    void TBtnEditClick() override;
    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    void TBtnCancelClick() override;
    void LoadPhraseTexts();
    // The category whose phrases the grid shows (empty: none).
    QString PhraseCategory() const { return m_category; }

protected:
    void CreateRootNode() override;
    void NodeChanged(QTreeWidgetItem* node, const QString& code) override;
    void SetEditorsEditable(bool editable) override;
    void DeleteAlso(DbSession& db, const QString& code) override;
    QString CommitFlag() const override { return QStringLiteral("Y"); }
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Ui {
        QTableWidget* DBGridEhDynr = nullptr;
    };
    void AppendPhraseRow();
    void SaveTexts();
    Ui m_ui;
    QString m_category;
    QStringList m_removed;  // phrases loaded and taken out of the grid, written at Save
};

class TfrmYs_GrBldywh : public PhraseWindow {
    Q_OBJECT
public:
    explicit TfrmYs_GrBldywh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_GrBldywh(QWidget* parent = nullptr) : TfrmYs_GrBldywh(TemplateSession(), parent) {}
};
class TfrmYs_KsBldywh : public PhraseWindow {
    Q_OBJECT
public:
    explicit TfrmYs_KsBldywh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_KsBldywh(QWidget* parent = nullptr) : TfrmYs_KsBldywh(TemplateSession(), parent) {}
};
class TfrmYs_QyBldywh : public PhraseWindow {
    Q_OBJECT
public:
    explicit TfrmYs_QyBldywh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_QyBldywh(QWidget* parent = nullptr) : TfrmYs_QyBldywh(TemplateSession(), parent) {}
};

// The physical-exam item windows: the item tree of the login department (codes "1…") or
// of the hospital ("2…", owner 0) in XT_TJXM00; an item is its name, nothing more. The
// record page's exam dictionary reads both trees.
class ExamItemWindow : public ScopeTreeWindow {
    Q_OBJECT
public:
    ExamItemWindow(DbSession& db, const ScopeTreeMember& member, QWidget* parent);

protected:
    void CreateRootNode() override;
    QString CommitFlag() const override { return QStringLiteral("Y"); }
};

class TfrmYs_KsTjxmwh : public ExamItemWindow {
    Q_OBJECT
public:
    explicit TfrmYs_KsTjxmwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_KsTjxmwh(QWidget* parent = nullptr) : TfrmYs_KsTjxmwh(TemplateSession(), parent) {}
};
class TfrmYs_QyTjxmwh : public ExamItemWindow {
    Q_OBJECT
public:
    explicit TfrmYs_QyTjxmwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_QyTjxmwh(QWidget* parent = nullptr) : TfrmYs_QyTjxmwh(TemplateSession(), parent) {}
};
