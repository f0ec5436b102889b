#pragma once
#include <QDialog>
#include <QHash>
#include <vector>

class DbSession;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The two pickers of the duty roster's filters: "选择部门名称" (departments) and
// "辅助输入医生信息" (doctors). Typing into the input searches; Enter or Space in the input
// or the grid, or a double click, closes with OK on the current row; Up and Down in the
// input move it.
class RosterPicker : public QDialog {
    Q_OBJECT
public:
    // The name of the current row (BMMC00, ZWXM00); empty without rows.
    QString CurrentName() const;
    virtual void Search() = 0;

    QComboBox* edSFXMLB = nullptr;
    QLineEdit* edSRM = nullptr;
    QRadioButton* rbCode = nullptr;
    QRadioButton* rbPinyin = nullptr;
    QRadioButton* rbWubi = nullptr;
    QTableWidget* grid = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    RosterPicker(DbSession& db, QWidget* parent, const QString& nameField,
                 const std::vector<std::pair<QString, QString>>& columns, const QString& codeCaption);
    bool eventFilter(QObject* watched, QEvent* e) override;
    void show(const QString& sql, const QVariantList& values);
    // The pattern of the input for the checked field's LIKE.
    QString fieldOfChoice(const char* code) const;

    DbSession& m_db;

private:
    QString m_nameField;
    std::vector<std::pair<QString, QString>> m_columns;
    std::vector<QHash<QString, QString>> m_rows;
};

class TfrmMZSF_ShowBMMC : public RosterPicker {
    Q_OBJECT
public:
    TfrmMZSF_ShowBMMC(DbSession& db, QWidget* parent = nullptr);
    // "挂号科室", "执行科室" or "所有科室": the departments offered; the search field follows
    // WsParams.FZSRF0.
    void SetKind(const QString& kind);
    void Search() override;

private:
    QString kindCondition() const;
    QString m_kind = QStringLiteral("所有科室");
};

class TfrmMZSF_ShowInput : public RosterPicker {
    Q_OBJECT
public:
    TfrmMZSF_ShowInput(DbSession& db, QWidget* parent = nullptr);
    void Search() override;
};
