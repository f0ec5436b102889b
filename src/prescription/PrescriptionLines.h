#pragma once
#include "common/WsParamValues.h"
#include "core/Money.h"
#include "widgets/CachedRowsModel.h"

#include <QColor>
#include <QVariantMap>
#include <vector>

class DbSession;

// The lines of a western/patent (or narcotic) prescription as its grid edits them: the
// columns of YS_CFMX00 with the names the grid shows for the usage (YFMC), the frequency
// (PCMC) and its period unit (LCDW), the skin test (PSMC), the line state CFMXZT, the
// group-copy mark CFSFFZ and the header's return mark CFTHBZ and note THYY00. Nothing
// typed reaches the database before the visit's save, which takes the rows as plain
// records (Rows()).
class PrescriptionLinesModel : public CachedRowsModel {
    Q_OBJECT
public:
    explicit PrescriptionLinesModel(QObject* parent = nullptr);

    // The 22 grid columns of DBgEhXYCF/DBgEhDMCF in their order.
    static QList<Column> GridColumns();
    // The fields the save writes for kinds 1 and 3 (YS_CFMX00 without CFID00 and CFLSH0).
    static const QStringList& WrittenFields();

    // The lines of a prescription number (none for an empty number). Database errors
    // reach the caller.
    void LoadLines(DbSession& db, const QString& cflsh0);
    // Every row, in grid order, as field → value (every field of the model).
    std::vector<QVariantMap> Rows() const;
    // CFZJE0 of the rows (Part of the records: cents, halves to even).
    Money Amount() const;
    // The last row's group, usage, frequency and duration copied into a new row (the
    // system setting SysYS_YPMRSZ "Y"); the new row's index.
    int AppendLine(bool copyLast);
    // A drug chosen in the picker for a row: the values of the picker's row by name.
    struct DrugOptions {
        YesNoM nameRule = YesNoM::Yes;  // WsParams.YS_XSYPBM: which of the drug's names
        bool selfPay = false;           // a self-paying patient's line: "7" and ratio 1
        bool defaults = false;          // WsParams.YS_YPMRSZ 'Y': the drug's usual dose, usage, frequency
        QString dose;                   // the dose proposed for it (GetDoseQuantity), with defaults
        QString skinTestId;             // the default skin test of a drug that needs one; empty none
    };
    void SetDrug(int row, const QVariantMap& drug, const DrugOptions& options);
    // The price of one prescription unit from a stock unit's retail price and the base
    // units of a stock unit and of a prescription unit, exact; none without a stock factor.
    static QVariant UnitPrice(const QString& stockPrice, const QString& stockFactor, const QString& unitFactor);
    // The usage, frequency and skin test chosen for a row (empty values clear them).
    void SetUsage(int row, const QString& yfid, const QString& name);
    void SetFrequency(int row, const QString& pcid, const QString& name, const QString& periodUnit,
                      const QVariant& timesPerPeriod);
    // ZXCS00 := ZQCS00 × YYSJ00 when both are whole numbers above 0, else empty.
    void UpdateExecutions(int row);
    // The rows of a group (same trimmed non-empty ZB0000).
    QList<int> GroupRows(int row) const;

    // ---- review lights (prescription/ReviewLights.h) -----------------------------------
    // The column whose cell shows a line's light (ZB0000 on the western and narcotic grids,
    // ROWNUM on the herbal grid) and which PASS palette the grid uses.
    void SetReviewLightColumn(const QString& field, bool westernGrid);
    // A line's TSYS00, -1 when empty; setting it marks the line changed, so the light is
    // written with the line.
    int ReviewLight(int row) const;
    void SetReviewLight(int row, int light);
    // The prescription's light as the last review at save left it for its header, -1 none.
    int PrescriptionLight() const { return m_prescriptionLight; }
    void SetPrescriptionLight(int light) { m_prescriptionLight = light; }
    // The light cell filled with its colour (Qt::BackgroundRole).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The light cells drawn again (the scale changed).
    void RefreshReviewLights();

    // ---- row colours (the legend the status bar gives) -----------------------------------
    // Read-only columns other than the drug name in teal; a quoted line (CFMXZT "1") on
    // light blue and a template's line ("2") on templateBackground, both in black; a
    // returned line (THBZ00 other than "0") on the button face; insured lines in blue
    // (WsParams.YS_YBYPCFSFXSWLS 'Y': class neither "7" nor empty, else "7" or empty); a
    // cancelled-out line (CXBZ00 "+") in red, and every line of a returned prescription
    // (its state "已退药") in red.
    void SetRowColours(const QColor& templateBackground, bool insuredBlue);
    void SetReturnedPrescription(bool returned);
    bool AnyCancelledOut() const;

private:
    QVariant lineColour(int row, int column, int role) const;
    QString m_lightField = QStringLiteral("ZB0000");
    QColor m_templateBackground = QColor(255, 243, 232);
    bool m_insuredBlue = true;
    bool m_returned = false;
    bool m_westernGrid = true;
    int m_prescriptionLight = -1;
};
