#pragma once
#include <QWidget>

class QTabWidget;
class TDictGrid;
class TDiagnosisLists;
class TInputEditBDE;

// The four diagnosis grids of the record page over the visit's two lists: on the
// first-visit sheet TsCz the TCM grid DbGridEhZyzd (panel PnlZyzd) beside the western grid
// DbgridEhXyzd, on the follow-up sheet TsFz DbGridEhFzzyzd beside DBGridEhFzxyzd. They
// take input only while the lists do (TDiagnosisLists::Editing). Typing in the name column
// of a western grid opens the disease look-up of the ICD dictionary; Enter walks the
// columns and starts the next row after the last; the own-diagnosis guard refuses typing
// into another doctor's row.
class TDiagnosisGrids : public QWidget {
    Q_OBJECT
public:
    TDiagnosisGrids(TDiagnosisLists& lists, QWidget* parent = nullptr);

    TDictGrid* DbgridEhXyzd = nullptr;
    TDictGrid* DbGridEhZyzd = nullptr;
    TDictGrid* DBGridEhFzxyzd = nullptr;
    TDictGrid* DbGridEhFzzyzd = nullptr;
    QWidget* PnlZyzd = nullptr;
    QTabWidget* PgConBl = nullptr;  // TsCz, TsFz
    TInputEditBDE* IptEdtXyzd = nullptr;  // the western name look-up

    // The lists took or lost input: the grids follow.
    void EditingChanged();
    // The western grid of the sheet in front, focused on a row and column.
    void FocusWestern(int row, int column);
    void FocusTcm(int row, int column);
    // The place where the disease look-up opens over the name cell; the ICD picker of the
    // diagnosis entry replaces it.
    virtual void OpenNameLookup(TDictGrid* grid, int row, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TDictGrid* makeGrid(const char* name, bool western, bool followUp);
    bool gridKey(TDictGrid* grid, bool western, class QKeyEvent* e);
    void lookupChosen();
    void closeLookup();

    TDiagnosisLists& m_lists;
    TDictGrid* m_lookupGrid = nullptr;
    int m_lookupRow = -1;
};
