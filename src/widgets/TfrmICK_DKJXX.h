#pragma once
#include <QGroupBox>
#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

class DbSession;
class QButtonGroup;
class QPushButton;
class QTabWidget;
class TExpandComboBox;

// The card-reader settings ("读卡设置"): how many readers, on which port, of which model,
// which card types each reads, and whether the insurance program holds the reader port.
// OK rebuilds the run-time card settings at once and writes Login.INI [ICK].

// ---- rules ------------------------------------------------------------------------------
// Ports: COM1 to COM4 are 1 to 4, a USB reader is 100.
inline constexpr int UsbReaderPort = 100;
// The model that only reads insurance cards and may only be the last reader.
inline constexpr const char* InsuranceReaderModel = "BRIM-750";

// The port item a reader's group shows (0 to 3 COM1 to COM4, 4 USB) for the configured
// port; port becomes the value kept for it: 5 and above count as USB (100), anything else
// as COM1 (1) for the first reader, and for readers 2 to 4 as 1 within the count, 0 beyond.
// reader is 0-based.
int ReaderPortItem(int reader, int count, int& port);

// One row of IC_KJDM00 or IC_KLDM00 in use, in display order.
struct CodeName {
    QString code;
    QString name;
    QString kind;  // IC_KLDM00.KLLB00: "1" an insurance card
};
std::vector<CodeName> ReaderModels(DbSession& db);
std::vector<CodeName> CardTypesInUse(DbSession& db);

// What the window holds when OK is pressed.
struct CardReaderChoice {
    int port = 1;
    QString model;
    QString cardType;
};
struct IckChoice {
    bool portHeld = false;  // "占用"
    int count = 1;
    std::array<CardReaderChoice, 4> readers;
    QString staffType;
    QString insuranceType;
};
// Takes the choice into the run-time settings (IckSettings, CardReaderCount and what
// BuildCardSettings makes of them) and writes Login.INI [ICK] COM, ICKJ, BRKL (without
// their last ";"), YGKL, YGKL2 (only when set) and YBKL; COMIN stays a run-time value.
// False when Login.INI cannot be written (the run-time settings hold all the same).
bool ApplyCardReaderSettings(const IckChoice& choice);

// ---- the window -------------------------------------------------------------------------
// A group of radio buttons with an item index: the stored settings are item numbers.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int ItemIndex() const;
    void setItemIndex(int index);
    int count() const { return int(m_items.size()); }

signals:
    void itemClicked(int index);

private:
    QButtonGroup* m_group;
    QStringList m_items;
};

// Reads the reader models and card types on the working session it is handed.
class TfrmICK_DKJXX : public QWidget {
    Q_OBJECT
public:
    explicit TfrmICK_DKJXX(DbSession& db, QWidget* parent = nullptr);

    RadioGroup* RdGroupCOMIN;
    RadioGroup* RdGroupKJS;
    QTabWidget* PageControl1;
    std::array<QWidget*, 4> TabSheetKJ{};
    std::array<RadioGroup*, 4> RadioGroupKJ{};
    std::array<TExpandComboBox*, 4> EpCmbBoxKJ{};
    std::array<TExpandComboBox*, 4> EpCmbBoxBRKL{};
    TExpandComboBox* EpCmbBoxYGKL;
    TExpandComboBox* EpCmbBoxYBKL;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;

    void FormShow();
    void RdGroupKJSClick();
    // A reader's model changed: its card-type list follows (insurance types only for the
    // insurance reader).
    void ReaderModelChange(int reader);
    void BitBtn3Click();
    void BitBtn4Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void closeForm();
    void fillTypes(int reader);

    DbSession& m_db;
    std::vector<CodeName> m_models;
    std::vector<CodeName> m_types;
    bool m_shown = false;
};
