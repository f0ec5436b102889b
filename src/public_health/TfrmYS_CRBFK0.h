#pragma once
#include "public_health/AttachedCards.h"

#include <QDialog>
#include <memory>

class DbSession;
class QButtonGroup;

// A radio group of the attached cards: a titled frame of choices, "no choice" possible.
class CardRadioGroup : public QWidget {
    Q_OBJECT
public:
    CardRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent);
    // The chosen item's index, -1 when none is chosen.
    int itemIndex() const;
    void setItemIndex(int index);
    QButtonGroup* group() const { return m_group; }

private:
    QButtonGroup* m_group;
};

// "传染病附卡登记": the hepatitis-B attached card of a report card. Shown modally by the
// report card; it opens in the editing state. 保存 checks and writes the card and closes
// with OK (also after a failed write); 关闭 closes with Cancel.
class TfrmYS_CRBFK0 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYS_CRBFK0(DbSession& db, QWidget* parent = nullptr);
    ~TfrmYS_CRBFK0() override;

    // DJID00 of the report card (may be empty: a card never saved, whose DJID00 the
    // first save takes and leaves here) and FKID00 of the stored attached card (empty:
    // none stored).
    QString ReportCardId;
    QString AttachedCardId;

    // The inputs as they stand, and filled from a stored card.
    HepatitisCard Inputs() const;
    void ShowCard(const HepatitisCard& card);

    // 0 browse, any other value editing.
    void SetEditState(int mode);
    int EditState() const { return m_state; }
    bool checkInvalidData();
    void BtnAddClick();
    void BtnEditClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void BtnRefreshClick();
    void BtnprintClick();

private:
    struct Ui;
    DbSession& m_db;
    std::unique_ptr<Ui> ui;
    int m_state = 1;
};
