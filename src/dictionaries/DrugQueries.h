#pragma once
#include "db/SqlStatement.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

class DbSession;

// The drug dictionary queries ("药典查询", "新药查询", "药品库存量查询"): their statements,
// every value bound.

// The filter of a class, a pharmacological class and a dosage form: an empty code is no
// condition; the dictionary windows match a code by its beginning.
struct DrugClassFilter {
    QString drugClass, pharmClass, form;
};

// One insurance class of the compendium's self-pay columns: its code and its name.
using TSelfPayClass = QPair<QString, QString>;
// The insurance classes of fee class "3" that are their own execution class (not "0").
SqlStatement SelfPayClassesStatement();
// The field of the self-pay share of the class at that place in the compendium's rows.
QString SelfPayField(int index);

// The drugs in use, one row per alias (a drug without alias once), with the self-pay
// share of each class given.
SqlStatement CompendiumStatement(const DrugClassFilter& f, const QList<TSelfPayClass>& selfPay);
// The drugs marked new, stopped ones too.
SqlStatement NewDrugsStatement(const DrugClassFilter& f);

// "药品库存量查询": the stock of every pharmacy (and of the drug store when YS_SFXSYKYPKC is
// "Y") in the inpatient unit; a null store, class, pharmacological class or form is no
// condition. SortField (one of StockFields) and descending order the rows; an empty one
// orders by the drug's name.
struct StockFilter {
    QString store, drugClass, pharmClass, form;
    QString sortField;
    bool descending = false;
};
SqlStatement StockStatement(const StockFilter& f);
// The fields the stock grid shows, in its order, with their titles.
const QList<QPair<QString, QString>>& StockFields();

// The file or address a drug's picture opens: the prefix immediately followed by the
// trimmed file name.
QString DrugPictureTarget(const QString& prefix, const QString& fileName);

// ---- the reads of the query windows, on the session handed in ------------------------------
// Database errors reach the caller.

// A code and its name, both trimmed, as the filter lists offer them.
struct DrugCodeName {
    QString code, name;
};

// The drug classes (BM_YPLB00), by code.
QList<DrugCodeName> DrugClasses(DbSession& db);

// Which list under a class: the pharmacological classes (BM_YPYL00) or the dosage forms
// (BM_YPJX00).
enum class DrugClassListKind { Pharm, Form };
// How the list's class is matched: the class's own (Exact); every one whose class begins
// with the code, the empty code every one with a class (Prefix); the class's own, the
// empty code every one (OwnOrAll).
enum class DrugClassMatch { Exact, Prefix, OwnOrAll };
QList<DrugCodeName> DrugClassList(DbSession& db, DrugClassListKind list, const QString& classCode,
                                  DrugClassMatch match);

// The self-pay classes of SelfPayClassesStatement.
QList<TSelfPayClass> ReadSelfPayClasses(DbSession& db);

// Whether the stock query shows the drug store too (YS_SFXSYKYPKC "Y").
bool StockShowsDrugStore(DbSession& db);
// The stores of the stock query: the pharmacies in use, with the drug stores too when asked.
QList<DrugCodeName> StockStores(DbSession& db, bool withDrugStore);
