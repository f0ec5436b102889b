#pragma once
#include "reports/StatGrid.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

// The look-up windows over the price lists, the executing department's business and the
// optometry prescriptions. Every value reaches its statement bound.

// ---- "医技业务查询" -------------------------------------------------------------------
// The requests the department executes, by the day they were ordered or charged. Blank
// texts are no condition; the number and the name match anywhere in their text (typed "%"
// and "_" are plain characters), the item's short name whole.
struct YjywFilter {
    bool byChargeDay = true;  // "记帐日期"; else "开单日期"
    bool inpatient = false;   // "住院"; else "门诊"
    QDate from, to;
    int dept = 0;  // the executing department (the login department)
    QString number, item, name;
};
SqlStatement YjywRequestStatement(const YjywFilter& f);
SqlStatement YjywResultLinesStatement(const QString& yjdjh0);
SqlStatement YjywPriceLinesStatement(const QString& yjdjh0);
// The colours of a request row: red text for a request that reverses another; the
// background of a reversed request, then of the states "申请"/"计价" (aqua) and "作废"
// (olive). Invalid colours leave the grid's own.
struct YjywRequestColours {
    QColor text, background;
};
// The background of a reversed request.
QColor YjywReversedBackground();
YjywRequestColours YjywRowColours(const QString& cxdjh0, qint64 reversedBy, const QString& state);

// ---- "验光处方查询与补打" -------------------------------------------------------------
// Whether the user's groups hold the module "8W6" (every doctor's and clerk's slips).
bool MaySeeEveryOptometrySlip(int empNo);
// The slips entered in the date range; byDoctor: the slip's doctor, else its clerk, is
// the user (onlyOf); onlyOf 0: everybody's.
SqlStatement YgcfStatement(const QDate& from, const QDate& to, bool byDoctor, int onlyOf);
// The layout a slip of a kind prints on: "配镜单.fr3" for kind "0", "隐形眼镜配镜单.fr3" else.
QString YgcfLayoutFile(const QString& kind);

// ---- "收费项目查询", "医保收费项目查询", "科室可执行项目查询" -----------------------------
// The category rows of the hospital's charge items, in code order (code, name).
SqlStatement ChargeCategoryStatement();
// The items under a category code ("Z" or empty: every item).
SqlStatement ChargeItemsStatement(const QString& code);
// The insurance coverage of drugs (drugs true) or charge items, narrowed by the fee class's
// and the insurance class's names when not blank; fee class "1" never shows.
SqlStatement InsuranceItemsStatement(bool drugs, const QString& feeClass, const QString& insuranceClass);
// The insurance classes of a fee class's name.
SqlStatement InsuranceClassesStatement(const QString& feeClass);
// The treatment items a department executes, and the charge items of one of them (a
// package price replaces the item's own).
SqlStatement DeptItemsStatement(int dept);
SqlStatement DeptItemChargesStatement(qint64 zlxmid);
