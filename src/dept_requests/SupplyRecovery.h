#pragma once
#include "db/DbResult.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <vector>

class DbSession;

// A department's request that the supply room take goods back (GY_WPHS00 / GY_WPHSMX):
// used packs for reprocessing or expired goods. The department writes it in state 1
// (applied); the supply room returns it (2) or takes it on (a state the department no
// longer sees). Only the writer changes or deletes it, and only while it is 1 or 2.

// The departments a recovery may be asked for (VW_GY_KS0000): number, name, by number.
DbResult ReadRecoveryDepartments(DbSession& db);
// The department's requests of a date range (either order) in state 1 or 2.
DbResult LoadRecoveryRequests(DbSession& db, int deptNo, const QDate& from, const QDate& to);
DbResult LoadRecoveryLines(DbSession& db, const QString& number);
// A fresh request number from the sequence; a number never saved is not given again.
QString NextRecoveryNumber(DbSession& db);

struct RecoveryLine {
    QString Code, Name, Nature, Size, Unit;
    QString Quantity;  // as typed
    QString Recovery;  // "0" used normally, "1" expired, empty not chosen
};

// The recovery natures as the grids show them.
QString RecoveryNatureName(const QString& code);

// The lines an entry edits: name, goods nature, size (规格), unit, quantity, recovery nature.
class RecoveryLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Nature, Size, Unit, Quantity, Recovery, ColumnCount };
    explicit RecoveryLinesModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void load(DbResult rows);
    int append(const RecoveryLine& line);
    void remove(int row);
    void setLine(int row, const RecoveryLine& line);
    const RecoveryLine& line(int row) const { return m_lines[size_t(row)]; }
    const std::vector<RecoveryLine>& lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<RecoveryLine> m_lines;
};

struct RecoverySave {
    QString Number;
    bool IsNew = true;
    int DeptNo = 0;
    int WriterNo = 0;
    QString Date;  // "YYYYMMDD"
    QString RecoveringDept;
};
// Writes the request and its lines in one unit of work: a new one in state 1, an
// existing one (still the writer's and 1 or 2) with its recovering department, date and
// every line anew. Empty on success, else the refusal to show.
QString SaveRecoveryRequest(DbSession& db, const RecoverySave& save, const std::vector<RecoveryLine>& lines);

enum class RecoveryRefusal { None, Missing, NotWriter, TakenOn };
// Deletes the writer's request in state 1 or 2, lines and header, in one unit of work.
RecoveryRefusal DeleteRecoveryRequest(DbSession& db, const QString& number, int writerNo);
// A returned request (2) is asked for again (1); false when it has moved on.
bool ReRequestRecovery(DbSession& db, const QString& number);
// Deletes one line of a request still in state 1 or 2 at once.
void DeleteRecoveryLine(DbSession& db, const QString& number, const QString& code);
