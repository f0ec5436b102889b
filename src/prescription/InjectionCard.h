#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class DbSession;
class QPushButton;
class QTableWidget;
class PrescriptionLinesModel;

// One row of the injection card: a western line whose usage derives a treatment item.
struct InjectionCardRow {
    QString YPMC00, YPGG00, ZLXMJC, PC0000, ZXSL00, YJKSMC;
};

// FillInjectionCardItems: the lines of the western prescription being shown or written
// whose usage brings a treatment item (MZ_DCXMGZ, a usage rule of kind 1), with that
// item, the line's frequency and execution count, and the executing department.
std::vector<InjectionCardRow> InjectionCardItems(DbSession& db, const PrescriptionLinesModel& lines,
                                                 const QString& executingDept);

// "注射证" (F4 of the western sheet): the injection card of the western prescription. Its
// execution counts can be changed while the prescription is written; 保存 puts them into
// the lines (every line of the same drug and strength) and runs the visit's save.
class TfrmZSZ : public QDialog {
    Q_OBJECT
public:
    // editingLocked: whether the window's 修改 is enabled (the prescription is not being
    // written); save: the visit's save command.
    TfrmZSZ(QWidget* parent, DbSession& db, PrescriptionLinesModel& lines, std::function<bool()> editingLocked,
            std::function<void()> save);

    void btnRefreshClick();
    void btnEditClick();  // BeginInjectionCardEdit
    void btnCancelClick();
    void btnSaveClick();
    // The double click on the card: the execution count asked for the row's drug (the
    // input box "数量修改", object name InputZXSL).
    void gridZSZDblClick();

private:
    void render();
    void setEditing(bool on);

    DbSession& m_db;
    PrescriptionLinesModel& m_lines;
    std::function<bool()> m_locked;
    std::function<void()> m_save;
    std::vector<InjectionCardRow> m_rows;

    // The window's widgets by their names (tests find them by these object names).
    QTableWidget* gridZSZ = nullptr;
    QPushButton* btnEdit = nullptr;     // "修改(&E)"
    QPushButton* btnRefresh = nullptr;  // "刷新(&R)"
    QPushButton* btnClose = nullptr;    // "退出(&X)"
    QPushButton* btnCancel = nullptr;   // "取消(&C)"
    QPushButton* btnSave = nullptr;     // "保存(&S)"
};
