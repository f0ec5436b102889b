#pragma once
#include "db/DbResult.h"
#include "core_ui/BaseWindows.h"

#include <QList>
#include <memory>

class DbSession;
class QCheckBox;
class QLineEdit;
class QVBoxLayout;
class TExpandComboBox;

// "心血管疾病登记": the cardiovascular case card of one outpatient visit, shown modally by
// the encounter window (after a visit save and after a desk registration, when the visit
// needs one) and by the list "心脑血管疾病就诊查询". The opener sets VisitId (the visit's
// GHID00) and, to show an existing card, CardId; the window loads itself when shown.
class TFrmYS_XXGJBDJ : public TfrmRootModel {
    Q_OBJECT
public:
    explicit TFrmYS_XXGJBDJ(DbSession& db, QWidget* parent = nullptr);
    ~TFrmYS_XXGJBDJ() override;

    QString VisitId;
    // DJID00 of the card; empty or "0" for a visit without one. A successful save sets it.
    QString CardId;

    void LoadCard();
    // "add", "edit" or "browse" (any case); only "browse" is told apart.
    void SetMode(const QString& mode);
    bool Browsing() const { return m_browse; }
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void EcbShengChange();
    void EcbShiChange();
    void EcbXianChange();
    bool FormKeyDown(QKeyEvent* e) override;
    // The loaded view row's DJID00 ("0" without a card; empty before a row was loaded).
    QString LoadedCardId() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Ui;
    struct Flag {
        QCheckBox* box;
        const char* column;
    };
    struct Basis {
        QLineEdit* edit;
        const char* column;
    };
    void FillPlaces(TExpandComboBox* box, int level, const QString& parent, bool blank);
    void SetPlace(TExpandComboBox* box, const QString& name, bool hasCard);
    bool CheckBasis(QLineEdit* edit);
    void DoctorChosen();
    // The steps of building the window, top to bottom.
    QWidget* BuildToolBar();
    void BuildHeader(QVBoxLayout* body);
    void BuildDiagnosis(QVBoxLayout* body);
    void BuildBasis(QVBoxLayout* body);
    void BuildHistory(QVBoxLayout* body);
    void BuildTail(QVBoxLayout* body);
    void BuildSummary(QVBoxLayout* body);
    QWidget* BuildNotes();
    void WireHandlers();

    DbSession& m_db;
    std::unique_ptr<Ui> ui;
    DbResult m_row;
    QList<Flag> m_flags;
    QList<Basis> m_basis;
    bool m_browse = true;
    bool m_shown = false;
    bool m_checking = false;
};
