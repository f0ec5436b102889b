#pragma once
#include "medtech/MedTechRules.h"

#include <QTableWidget>

// The price lines of a request or of its same-specimen group as the executing
// departments' windows show and edit them: the amount may be typed where the dictionary
// has no price, the multiple always; Delete removes a line that is not fixed. The edits
// stay in the lines until the window saves them.
class TPriceLineGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TPriceLineGrid(QWidget* parent = nullptr);

    TMedTechPriceLines& Lines() { return m_lines; }
    bool IsOpen() const { return m_open; }
    // Reads the lines; with priceWhenEmpty a request without lines is priced first
    // (SP_YJ_YWJJ00 with PCXJJ00 0, its failure ignored). Database errors reach the caller
    // with the grid closed.
    void Open(DbSession& db, const QString& number, qint64 group, bool priceWhenEmpty);
    void CloseLines();
    // Shows the lines again as they are held.
    void Fill();
    // Takes what was typed into the cells into the lines.
    void TakeEdits();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TMedTechPriceLines m_lines;
    bool m_open = false;
    bool m_filling = false;
};
