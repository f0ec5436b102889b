#pragma once
#include "db/DbId.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class DbSession;
class QListWidget;
class EncounterWindowState;
class VisitContext;

// The one-value and one-list routines that the encounter window's topics call: the web
// browser, a frequency's name, the input method, the registration's check lists, the
// insurance usage texts of the patient caption, the per-dose quantity of a drug, the
// quantity of an other-requests line, the patient's earlier special diseases, the
// appointment kinds of the record page and the simple-mode layout. Every value reaches
// SQL bound.
class EncounterLookups {
public:
    EncounterLookups(DbSession& db, VisitContext& visit);

    // The program that opens the health-information and other web pages.
    static QString GetBrowserPath();
    // PCMC00 of the valid frequency (BM_PC0000, YXBZ00 'Y'); empty for an empty id or none.
    QString GetFrequencyName(const QString& frequencyId);
    // Whether an input method is composing text for the focused control.
    static bool IsImeOpen();

    // The indexes of the checked items joined by "," ("0,2"), empty when none is checked.
    static QString GetCheckListText(const QList<bool>& checked);
    // Which of count items a comma list of indexes checks; blanks around an entry are
    // allowed, an entry that is not an index of the list checks nothing.
    static QList<bool> CheckListFromText(int count, const QString& text);
    // The same on a list of checkable items (ChLBZDFF, ChLBZLFA).
    static void SetCheckListFromText(QListWidget* box, const QString& text);
    static QString GetCheckListText(const QListWidget* box);

    // The caption of the patient line with the employee (resp. resident) insurance usage
    // of CurBrxx appended after a blank, and the usage kept in the state; errors of the
    // stored functions leave the caption as it was.
    QString AppendEmployeeInsuranceText(const QString& caption);
    QString AppendResidentInsuranceText(const QString& caption);

    // SF_YS_GETCLY(drug, dose, CurBrxx.BRID00): the drug's per-dose quantity for the
    // patient; the given dose on any error.
    QString GetDoseQuantity(const QString& drugId, const QString& dose);

    // The quantity of an other-requests line set to Text: empty or 0 becomes "1"; a line
    // that held a quantity gets its total ZJE000 scaled to the new quantity (exactly, to
    // the ten-thousandth of a yuan).
    struct LineQuantity {
        QString quantity;  // SL0000
        QString total;     // ZJE000
    };
    static LineQuantity QueryYWSL0000SetText(const LineQuantity& line, const QString& text);

    // The patient's special diseases of earlier visits (before the visit GHID00 when one
    // is given), the latest visit's first, a later repeat of the first one's name left
    // out: pairs of name (MC0000) and code (BH0000).
    struct EarlierSpecialDisease {
        QString name;
        QString code;
    };
    QList<EarlierSpecialDisease> LoadEarlierSpecialDiseases(DbId BRID00, DbId GHID00);

    // The appointment kinds of the general dictionary "医生预约" (valid, with a number of
    // days in BZ0000, in display order). Fills both flag arrays of the state: one entry
    // per kind plus a trailing 0, or the single -1 when there is none.
    struct AppointmentKinds {
        QStringList names;
        QStringList codes;
        bool any() const { return !names.isEmpty(); }
    };
    AppointmentKinds LoadAppointmentKinds();
    // The appointment date is shown exactly when an item is selected, the panel is shown
    // and the item's flag is 0.
    static bool AppointmentDateVisible(int index, bool panelVisible, const std::vector<int>& flags);

    // The department named "检验科" (BM_BMBM00.BMBH00), -1 when there is none.
    int GetLabDepartmentId();

    // A value for a parameter of the health-information web address
    // (HealthInfoLinks::EncodeDigits: the bytes of its Chinese code page as digits, swapped in pairs).
    static QString EncodeDigits(const QString& text);

private:
    DbSession& m_db;
    VisitContext& m_visit;
    EncounterWindowState& m_state;
};
