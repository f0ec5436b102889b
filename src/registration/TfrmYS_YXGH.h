#pragma once
#include "common/VisitContext.h"
#include "registration/DeskRegistrationWindows.h"

#include <QDialog>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

class DbSession;
class QPushButton;
class QTableWidget;

// "有效挂号窗体": the patient's valid registrations, newest first; the doctor chooses one
// by a double click or Enter and it becomes the opener's visit record (CurGhxx). The
// opener hands the visit (SetVisit) and its statement of the valid registrations
// (SetQueryYXGH, values bound in order), then shows the window modally; Accepted means
// the visit holds the choice.
class TfrmYS_YXGH : public QDialog, public IVisitWindow, public IRegistrationPicker {
    Q_OBJECT
public:
    explicit TfrmYS_YXGH(DbSession& db, QWidget* parent = nullptr);

    void SetVisit(VisitContext& visit) override { m_visit = &visit; }
    void SetQueryYXGH(const QString& sql, const QVariantList& values) override;

    // The current row into the visit: a double click copies the whole row, Enter leaves
    // the fee total, the payment kind and the admission flag as they were.
    void DBG_YXGHDblClick();
    void ChooseWithEnter();
    void BtnQXClick();

    QTableWidget* DBG_YXGH = nullptr;
    QPushButton* BtnQX = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    void choose(bool wholeRow);

    VisitContext* m_visit = nullptr;
    QList<QVariantMap> m_rows;
};
