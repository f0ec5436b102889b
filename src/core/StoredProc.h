#pragma once
#include "core/DbSession.h"
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <vector>

// A stored procedure or function of the shared database as the data module declares
// it: parameters in the declared order with their direction and type. Procedures are
// PL/pgSQL functions whose OUT and INOUT parameters come back as the columns of one row.
class TStoredProc {
public:
    enum Dir { In, Out, InOut };
    enum Type { Text, Number, Integer };
    struct Param {
        QString name;
        Dir dir;
        Type type;
        QVariant value;
        QString asString() const { return value.isNull() ? QString() : value.toString(); }
        double asFloat() const { return value.toDouble(); }
        qlonglong asInteger() const { return value.toLongLong(); }
    };
    struct Def {
        const char* name;
        Dir dir;
        Type type;
    };

    // A function returns its value in Result; a procedure has none.
    TStoredProc(const QString& componentName, const QString& storedName, bool isFunction, std::initializer_list<Def> params);

    const QString& componentName() const { return m_component; }
    const QString& storedProcName() const { return m_stored; }
    bool isFunction() const { return m_isFunction; }
    const std::vector<Param>& params() const { return m_params; }

    // Case-blind, as the old components matched names. Throws std::out_of_range for an
    // unknown name: a misspelt parameter is a programming error.
    Param& ParamByName(const QString& name);
    void setParam(const QString& name, const QVariant& value) { ParamByName(name).value = value; }
    // Sets every input back to NULL and clears the outputs and the result.
    void clearValues();

    // Runs the routine on the session. Inputs bind in the declared order, an empty text
    // (or an empty number) as NULL; out parameters are cleared first, then out and in/out
    // parameters receive the returned values and a function's value goes to Result. When
    // a parameter PCOMMIT holds "Y", the session commits afterwards; "N" leaves the
    // transaction open for the caller. Throws DbError: a refusal raised by the routine
    // carries the routine's message; a number parameter holding a text that is not a
    // number is refused before the call.
    void ExecProc(DbSession& session);
    const QVariant& Result() const { return m_result; }

    // The statement ExecProc runs (tests check the order of the arguments with it).
    QString callStatement() const;

    // Whether a call opens the session's transaction (the default: a routine may write).
    // A routine that only reads, or only takes sequence values that no rollback gives
    // back, may be set not to: called outside a transaction it then runs on its own and
    // leaves the session out of one, so that a workstation which fetched a number or the
    // search codes does not sit idle in a transaction while the user types. Inside an open
    // transaction it runs there as any statement.
    void setOpensTransaction(bool opens) { m_opensTransaction = opens; }
    bool opensTransaction() const { return m_opensTransaction; }

private:
    QString m_component;
    QString m_stored;
    bool m_isFunction;
    std::vector<Param> m_params;
    QVariant m_result;
    bool m_opensTransaction = true;
};
