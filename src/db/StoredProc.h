#pragma once
#include "db/DbSession.h"
#include "db/SqlIdentifier.h"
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

    // A function returns its value in Result; a procedure has none. The routine's name is
    // written into the call's text, so it is one the program holds (core/SqlIdentifier.h).
    TStoredProc(const QString& componentName, const SqlIdentifier& storedName, bool isFunction,
                std::initializer_list<Def> params);

    const QString& componentName() const { return m_component; }
    QString storedProcName() const { return m_stored.text(); }
    bool isFunction() const { return m_isFunction; }
    const std::vector<Param>& params() const { return m_params; }

    // Case-blind: callers spell a parameter as the routine's declaration does or in
    // capitals, and both must find it. Throws std::out_of_range for an
    // unknown name: a misspelt parameter is a programming error. Values are read here
    // and set through setParam.
    const Param& ParamByName(const QString& name) const;
    // The value of a parameter for the next call only.
    void setParam(const QString& name, const QVariant& value);
    // The value a call binds for a parameter its caller does not set (NULL unless the
    // component declares one, as SP_YS_GHF000 declares PGHYS00 "0").
    void setDeclaredValue(const QString& name, const QVariant& value);
    // Every parameter back to its declared value; outputs and the result cleared.
    void clearValues();

    // Runs the routine on the session. Every call binds every input: what its caller set
    // for it, else the declared value, never a value left from an earlier call (a shared
    // component would otherwise hand one caller's call room or number to the next caller).
    // Inputs bind in the declared order, an empty text (or an empty number) as NULL; after
    // the call the inputs are back at their declared values, out and in/out parameters hold
    // what the routine returned (nothing of an earlier call) and a function's value is in
    // Result. When this call's PCOMMIT is "Y", the call runs as a unit of work of its own:
    // the session's work is committed after it and rolled back when it fails; inside a
    // caller's open unit it is that unit's work, committed with it. "N" leaves the
    // transaction open for the caller. Throws DbError: a refusal raised by the routine
    // carries the routine's message; a number parameter holding a text that is not a
    // number is refused before the call.
    void ExecProc(DbSession& session);
    const QVariant& Result() const { return m_result; }
    // The call sent as ExecProc sends it, without waiting for its answer: inside a
    // Pipeline of the session it is queued with the statements around it. Take then reads
    // the answer into the out parameters and Result (sending the queue when it is still
    // queued). A call whose PCOMMIT is "Y" is refused (DbError): it is a unit of work of
    // its own, which only ExecProc runs.
    DbResult Send(DbSession& session);
    void Take(DbResult& answer);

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
    SqlIdentifier m_stored;
    bool m_isFunction;
    Param& param(const QString& name);
    // Every input at its declared value and unset, outputs and the result cleared.
    void resetToDeclared();
    // The values of the coming call, the component back at its declared state.
    QVariantList takeValues(bool& commitAfter);

    std::vector<Param> m_params;
    std::vector<QVariant> m_declared;  // per parameter, as declared
    std::vector<bool> m_set;           // per parameter: set for the coming call
    QVariant m_result;
    bool m_opensTransaction = true;
};
