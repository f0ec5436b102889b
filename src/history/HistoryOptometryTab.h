#pragma once
#include "widgets/GridRoutines.h"

#include <QMap>
#include <QWidget>

class DbSession;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class TDBGridEh;
class HistoryColumnsModel;

// The optometry tab "验光处方(&3)" of the one-patient history: the patient's optometry
// prescriptions (vw_ys_ygcfdy, newest first) and the chosen one shown read-only on its
// two pages, "框架镜" (frame glasses) and "非框架镜" (contact lenses). It writes nothing.
class HistoryOptometryTab : public QWidget {
    Q_OBJECT
public:
    explicit HistoryOptometryTab(DbSession& db, QWidget* parent = nullptr);

    GridQuery QueryYGCFCX;

    // The edits, boxes and ticks by their names (EditZYQJ, EcmbZYDX, ChBTJZYY …).
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    QComboBox* combo(const QString& name) const { return m_combos.value(name); }
    QCheckBox* tick(const QString& name) const { return m_ticks.value(name); }

    // The list for a visit: all the patient's prescriptions when `allVisits`, else those
    // of the visit (GHH000); then the first one shown. Database errors reach the caller.
    void OpenList(const QString& patientId, const QString& ghh000, bool allVisits);
    void QueryYGCFCXAfterScroll();
    // Shows one prescription (YGLSH0); an empty number clears both pages.
    void ShowOptometryPrescription(const QString& YGLSH0);

private:
    QLineEdit* addEdit(QWidget* parent, const char* name);
    QComboBox* addCombo(QWidget* parent, const char* name, const QStringList& items);
    QCheckBox* addTick(QWidget* parent, const char* name, const char* caption);

    DbSession& m_db;
    QMap<QString, QLineEdit*> m_edits;
    QMap<QString, QComboBox*> m_combos;
    QMap<QString, QCheckBox*> m_ticks;
    HistoryColumnsModel* m_list = nullptr;
    int m_hold = 0;

    // The widgets, each under its objectName.
    struct Ui {
        TDBGridEh* DBGridEh1 = nullptr;
        QTabWidget* YGCF_GJJ = nullptr;
        QWidget* TsFrame = nullptr;     // 框架镜
        QWidget* TsContact = nullptr;   // 非框架镜
        QWidget* PnlQuality = nullptr;  // the frame-quality values, kept hidden
    };
    Ui ui;
};
