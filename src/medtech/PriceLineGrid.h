#pragma once
#include "medtech/MedTechRules.h"

#include <QTableWidget>

class TInputEditBDE;

// The price lines of a request or of its same-specimen group as the executing
// departments' windows show and edit them: the amount may be typed where the dictionary
// has no price, the multiple always; Delete removes a line that is not fixed. With the
// pickers on, typing in the charge-item cell of a line that is not fixed opens the
// charge-item lookup over it, typing in the national-code cell of an add-on or material
// line the national-code lookup, and Enter walks the editable cells, appending a line
// after the last. The edits stay in the lines until the window saves them.
class PriceLineGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit PriceLineGrid(QWidget* parent = nullptr);

    MedTechPriceLines& Lines() { return m_lines; }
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

    // Turns on the charge-item and national-code lookups.
    void EnablePickers();
    // The current request's item and quantity and the patient's insurance keys, which the
    // lookups filter by; set before Open.
    void SetRequest(const QString& item, const QString& quantity, const PriceInsurance& insurance);

    TInputEditBDE* InpEdtSfxm = nullptr;
    TInputEditBDE* InpEdtGJBM = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Picker { None, ChargeItem, NationalCode };
    bool cellEditable(int row, int column) const;
    void moveAfterEnter();
    void openPicker(Picker which, QKeyEvent* typed);
    void leavePicker(bool choose);
    void focusCell(int index, int column);

    MedTechPriceLines m_lines;
    DbSession* m_db = nullptr;
    PriceInsurance m_insurance;
    QString m_item, m_quantity;
    bool m_open = false;
    bool m_filling = false;
    bool m_pickers = false;
    Picker m_picker = Picker::None;
    int m_pickerLine = -1;
};
