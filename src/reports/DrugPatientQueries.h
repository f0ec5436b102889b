#pragma once
#include "reports/StatGrid.h"

#include <QString>

// "药物综合查询": the stock of drugs in the pharmacies. Each filter is the code of the entry
// picked in its list; a null code is no condition, an empty one (a typed text naming no
// entry) matches nothing.
struct YwzhcxFilter {
    QString pharmacy, drugClass, pharmClass, form;
};
SqlStatement YwzhcxStatement(const YwzhcxFilter& f);
// The code of a filter list's text: no condition (null) when blank, the entry's code when
// the text names an entry, else empty.
QString YwzhcxFilterCode(const QString& text, const QStringList& names, const QStringList& codes);
// "库存状态": "没有库存" for a stock of exactly 0, nothing otherwise.
QString StockStateText(const QVariant& stock);

// "病人信息查询": the patients with their accounts; a record number matched whole, a name
// and a fee category by their beginning (as typed: "%" and "_" are plain characters);
// blank texts are no condition. Patients born "00000000" or numbered "0" never show.
SqlStatement BrxxcxStatement(const QString& recordNo, const QString& name, const QString& feeCategory);
// The record number of a patient id; empty when unknown.
QString PatientRecordNo(const QString& patientId);
