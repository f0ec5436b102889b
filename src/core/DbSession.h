#pragma once
#include "core/DbError.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Where a connection goes. `service` names a PostgreSQL connection service
// (pg_service.conf); host/port/database may be given instead or on top of it.
struct DbConnectParams {
    QString service;
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
    QString applicationName = QStringLiteral("mzys");
};

// One database connection that behaves like the Oracle session the workstation was
// designed for: nothing is committed until "commit"; a transaction opens at the first
// write, plain reads before that run outside any transaction, and a failed statement
// undoes only itself (each statement inside an open transaction runs in a savepoint).
// A session created with autocommit=true never opens a transaction (journal rows).
class DbSession {
public:
    DbSession(const QString& connectionName, bool autocommit = false);
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    void open(const DbConnectParams& params);  // throws DbError
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    const QString& connectionName() const { return m_name; }
    bool autocommit() const { return m_autocommit; }
    const DbConnectParams& params() const { return m_params; }

    bool inTransaction() const { return m_inTx; }

    // Runs one statement. Values bind positionally to "?" or ":name" placeholders in
    // order; an empty text binds as NULL, as Oracle stores it. The texts "commit" and
    // "rollback" (any case, as callers spell them) end the unit of work. Throws DbError.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {});
    // The same with values by placeholder name (":NAME").
    QSqlQuery execNamed(const QString& sql, const QVariantMap& values);
    // Runs a statement that writes although it does not look like it (a select of a
    // routine that changes data): opens the transaction first.
    QSqlQuery execWrite(const QString& sql, const QVariantList& values = {});

    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // End the transaction. Refused (DbError) while a UnitOfWork is open on the session:
    // only the unit ends its own work.
    void commit();
    void rollback();

    // How many units of work are open on the session (nested units count each).
    int openUnits() const { return m_units; }

    // Whether the statement must open the transaction (DML, locking select, call, DDL).
    static bool isWriteStatement(const QString& sql);
    // An empty text becomes a NULL text; everything else is left as it is.
    static QVariant bindable(const QVariant& v);

private:
    friend class UnitOfWork;
    // Called by UnitOfWork: entering gives whether a savepoint now guards the unit.
    bool enterUnit(int level);
    void leaveUnit(int level, bool savepoint, bool commitIt);
    void endTransaction(bool commitIt);

    enum class Binding { Positional, Named };
    QSqlQuery run(const QString& sql, const QVariantList& pos, const QVariantMap& named, Binding b, bool forceWrite);
    void runRaw(QSqlQuery& q, const QString& sql, const QVariantList& pos, const QVariantMap& named, Binding b);
    void plain(const char* sql);
    void begin();

    QString m_name;
    bool m_autocommit;
    bool m_inTx = false;
    int m_writesInTx = 0;
    int m_units = 0;
    DbConnectParams m_params;
};
