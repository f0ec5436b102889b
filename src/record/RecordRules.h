#pragma once
#include "db/DbId.h"

#include <QList>
#include <QString>
#include <QStringList>

class DbSession;

// What the record page reads besides the record row (common/RecordText.h ReadCaseRecord):
// the registration's observation and appointment, the diagnoses the follow-up page is
// prefilled with, the neighbouring visits with a record, the tongue and pulse lists.

// The registration of a visit as the record page shows it ("select nvl(SFLG00,'N') SFLG00,
// YYLBID, YYKBRQ … from SF_BRXXB0"): found false when the visit has no registration row.
// An empty appointment day reads as the server's today.
struct RecordRegistration {
    bool found = false;
    bool observed = false;
    QString YYLBID;
    QString YYKBRQ;  // "YYYYMMDD"
};
RecordRegistration ReadRecordRegistration(DbSession& db, DbId ghid);

// A diagnosis row the follow-up page takes over (it carries no ZDXXID: the save inserts it).
struct PrefillDiagnosis {
    QString ZZDBZ0, ZDMC00, SFYZ00, FWMC00, BWMC00;
};
// The diagnoses of the doctor's latest diagnosis entry for the patient (the rows whose
// entry date and time is the latest among that doctor's rows of the patient), by category.
QList<PrefillDiagnosis> LatestEntryDiagnoses(DbSession& db, bool western, DbId patient, const QString& doctorId);
// The doctor's diagnoses of the registration number.
QList<PrefillDiagnosis> RegistrationDiagnoses(DbSession& db, bool western, const QString& ghh, const QString& doctorId);

// 上一诊 / 下一诊 on the record page: the patient's visit before (next false) or after the
// visit from, among those with a record row; none when there is none.
DbId NeighbourRecordVisit(DbSession& db, DbId patient, DbId from, bool next);
// The same for a quote into the record being written: only records of the kind ("1" a
// first visit, "0" a follow-up; YS_BRBQB0.SFCZ00), never the open visit itself.
DbId NeighbourRecordVisitOfKind(DbSession& db, DbId patient, DbId from, bool next, const QString& kind, DbId open);

// The entries of the general dictionary xt_zd0000 of one kind ("SZ0000" tongue, "ST0000"
// coating, "MX0000" pulse): names and codes.
struct DictionaryList {
    QStringList names;
    QStringList codes;
};
DictionaryList ReadTonguePulseList(DbSession& db, const QString& kind);
