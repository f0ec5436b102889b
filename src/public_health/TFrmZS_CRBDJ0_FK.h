#pragma once
#include "public_health/AttachedCards.h"

#include <QDialog>
#include <QMap>
#include <memory>

class DbSession;
class QCheckBox;
class QHBoxLayout;
class QLineEdit;

// "艾滋病附卡": the AIDS and STD attached card of a report card (ReportCardId), shown
// modally by the older report card's 修改附卡. It loads the card of the report card (a
// blank one before any is stored) and opens ready for input; 保存 writes it (a stored one
// again under its FKID00); 关闭 asks "数据未保存是否退出?" while nothing is stored or the
// card is being edited.
class TFrmZS_CRBDJ0_FK : public QDialog {
    Q_OBJECT
public:
    TFrmZS_CRBDJ0_FK(DbSession& db, QWidget* parent = nullptr);
    ~TFrmZS_CRBDJ0_FK() override;

    QString ReportCardId;

    // The card loaded last (its FKID00 "0" while none is stored).
    const AidsCard& Loaded() const { return m_loaded; }
    // The card as the controls hold it.
    AidsCard Entry() const;

    // 0 browse, any other value editing.
    void SetEditState(int mode);
    int EditState() const { return m_state; }
    void BtnRefreshClick();
    void BtnEditClick();
    void BtnAddClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void BtnprintClick();
    void BtnExitClick();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Ui;
    QHBoxLayout* buildToolBar();
    QWidget* buildBasic();
    QWidget* buildAnswers();
    QHBoxLayout* buildFooter();
    void wireHandlers();
    bool mayClose();

    DbSession& m_db;
    std::unique_ptr<Ui> ui;
    AidsCard m_loaded;
    QMap<int, QCheckBox*> m_boxes;
    QMap<QString, QLineEdit*> m_edits;
    int m_state = 0;
    bool m_closing = false;
};
