#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class DbSession;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Body parts of an exam request (BWMC00 names, BWBH00 codes). Stored code lists are each
// code in single quotes joined with "," ('01','02'); name lists are joined with "," without
// quotes or spaces. Every code and search text reaches SQL bound (a list as one array).

// The codes of a stored list, quotes and blanks taken off: "'01','02'" and "01,02" both
// give 01 and 02; "0" (the choice window's "none") gives nothing.
QStringList BodyPartCodes(const QString& stored);
// The stored forms: codes quoted and joined, names joined.
QString QuotedCodeList(const QStringList& codes);
// Appends an entry to a comma list unless the list already holds it as a whole entry
// (the single lookup appends a chosen part to BWMC00 and its code to BWBH00 this way).
QString AppendListEntry(const QString& list, const QString& entry);

// One body part of the choice window's lists.
struct BodyPartEntry {
    QString code;
    QString name;
    bool ticked = false;
};

// The rules of the body-part choice window "部位选择": an available and a chosen list of
// the body parts of an exam category (and of category 0, valid for all), moved row by row
// or by ticks; the chosen list becomes the request's names and codes.
class BodyPartChoice {
public:
    // The category ("0" when empty) and the request's current codes ("0" when empty).
    void Start(DbSession& db, const QString& category, const QString& currentCodes);
    // Reloads the available list: the category's parts that are not chosen, narrowed by
    // the trimmed search text (pinyin initials or the start of the name).
    void Search(DbSession& db, const QString& text);

    std::vector<BodyPartEntry>& available() { return m_available; }
    std::vector<BodyPartEntry>& chosen() { return m_chosen; }

    // One row to the other list (appended, tick off), or every ticked row.
    void Choose(int row);
    void ChooseTicked();
    void Abandon(int row);
    void AbandonTicked();

    // Accept: names joined with ",", codes quoted and joined, in the chosen list's order.
    QString Names() const;
    QString Codes() const;

private:
    void loadAvailable(DbSession& db);
    QString m_category = QStringLiteral("0");
    QString m_search;
    std::vector<BodyPartEntry> m_available;
    std::vector<BodyPartEntry> m_chosen;
};

// The phrases of the body-part check list of the other-items grid: BM_ZDMS00 of the row's
// exam category and of category 0 (every phrase when the row has none), in code order.
// Database errors reach the caller.
QStringList BodyPartPhrases(DbSession& db, const QString& category);
// What the check list shows for its ticked phrases: "[" + joined by "," + "]".
QString CheckListText(const QStringList& ticked);
// What leaving the check list writes into BWMC00: its trimmed text without its first and
// last character (the brackets); empty leaves the cell as it was.
QString CheckListValue(const QString& text);

// "部位选择": the body-part choice window (modal, no system buttons). The caller sets the
// category, the current codes and ResultFlag "0", shows it and reads the result.
class TFrmYS_BWXZ : public QDialog {
    Q_OBJECT
public:
    TFrmYS_BWXZ(DbSession& db, QWidget* parent = nullptr);

    QString ExamCategoryId = QStringLiteral("0");
    QString BodyPartCodes = QStringLiteral("0");
    QString BodyPartNames;
    QString ResultFlag = QStringLiteral("0");

    BodyPartChoice& Choice() { return m_choice; }

    void FormShow();
    void BtnOkClick();
    void BtnCancleClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void render();

    // The window's widgets by their names (tests find them by these object names).
    QLineEdit* EditPYSM = nullptr;
    QTableWidget* DBGridEhBWMC = nullptr;
    QTableWidget* DBGridEhBWMC_XZ = nullptr;
    QPushButton* BtnSingleselected = nullptr;
    QPushButton* BtnMutlselected = nullptr;
    QPushButton* BtnAbandonSingle = nullptr;
    QPushButton* BtnAbandonMutl = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancle = nullptr;

    DbSession& m_db;
    BodyPartChoice m_choice;
    bool m_shown = false;
};
