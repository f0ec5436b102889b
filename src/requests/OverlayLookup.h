#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

class DbSession;
class QLineEdit;
class TInputEditBDE;
struct LookupColumn;

// A dictionary lookup laid over a plain edit of a request panel (the diagnosis and the
// body-part note): a space typed into the edit while Allowed() holds lays the lookup
// exactly over the edit with the space as its start text, focused, caret at the end.
// Choosing a row (Enter on the chosen row) or leaving the lookup with a chosen row copies
// the chosen name into the edit; the lookup is hidden on every exit and OnChosen runs
// after a choice. The edit keeps what the doctor types himself.
class OverlayLookup : public QObject {
    Q_OBJECT
public:
    // Columns as the lookup lists them; the first is the name, CodeColumn (-1 none) the
    // code that Code() hands on.
    OverlayLookup(QLineEdit* target, const char* name, const QString& table,
                  std::initializer_list<LookupColumn> columns, const char* codeField, int codeColumn,
                  std::function<bool()> allowed);

    TInputEditBDE* Lookup() const { return m_lookup; }
    void setSession(DbSession* db);
    void setFilter(const QString& filter);
    // The code of the chosen row while the edit still shows its name; empty once the
    // doctor typed another text (a code never goes with a name it does not belong to).
    QString Code() const;
    // A saved request shown: its name and code count as chosen.
    void SetChosen(const QString& name, const QString& code);
    void Clear();
    std::function<void()> OnChosen;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void show();
    void take();

    QLineEdit* m_target;
    TInputEditBDE* m_lookup;
    std::function<bool()> m_allowed;
    int m_codeColumn;
    QString m_name, m_code;
};
