#pragma once
#include "dictionaries/DictStateWindow.h"

// The six TCM dictionaries of one design: diseases, syndromes and treatment methods, each
// keyed by a typed code, and their alias tables, each keyed by the alias itself and naming
// an entry chosen through a lookup. The encounter's TCM pickers read the disease and
// syndrome tables through VW_BM_ZYJBZD and VW_BM_ZYZHZD (valid entries, no headings).
struct TcmLookup {
    const char* objectName = nullptr;
    const char* display = nullptr;  // the grid column it fills with the entry's name
    const char* code = nullptr;     // the row's field that takes the entry's code
    const char* table = nullptr;
    const char* nameField = nullptr;
    const char* codeField = nullptr;
    const char* nameTitle = nullptr;
};

struct TcmColumn {
    const char* field;
    const char* title;
    enum Kind { Text, Flag, ReadOnly, Lookup } kind = Text;
    int width = 0;
};

struct TcmSettings {
    const char* objectName;
    const char* caption;
    const char* gridName;
    SqlIdentifier table;
    SqlIdentifier key;
    QList<SqlIdentifier> fields;
    const char* select;
    QList<TcmColumn> columns;
    const char* nameField;
    bool category;  // a dictionary (valid and category flags), else an alias table
    bool creator;   // CJRBH0 is the maker of a new row
    const char* duplicate;
    const char* missing;
    TcmLookup lookup;  // objectName null: none
};

class TcmDictWindow : public DictStateWindow {
    Q_OBJECT
public:
    TcmDictWindow(DbSession& db, const TcmSettings& settings, QWidget* parent);

    DictTable Table() const override;
    QString SelectSql() const override;
    QList<CachedRowsModel::Column> Columns() const override;
    QString NameField() const override;
    QList<RequiredColumn> RequiredColumns() const override;
    QString DuplicateMessage() const override;
    QString MissingMessage() const override;
    void NewRecord(int row) override;

private:
    const TcmSettings& m_settings;
};

class TfrmYs_Zyjbzdwh : public TcmDictWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Zyjbzdwh(DbSession& db, QWidget* parent = nullptr);
};
class TfrmYs_Zyjbbmwh : public TcmDictWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Zyjbbmwh(DbSession& db, QWidget* parent = nullptr);
};
class TfrmYs_Zyzhzdwh : public TcmDictWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Zyzhzdwh(DbSession& db, QWidget* parent = nullptr);
};
class TfrmYs_Zyzhbmwh : public TcmDictWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Zyzhbmwh(DbSession& db, QWidget* parent = nullptr);
};
class TfrmYs_Zyzfzdwh : public TcmDictWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Zyzfzdwh(DbSession& db, QWidget* parent = nullptr);
};
class TfrmYs_Zyzfbmwh : public TcmDictWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Zyzfbmwh(DbSession& db, QWidget* parent = nullptr);
};
