#pragma once
#include "common/ReportCardOpening.h"
#include "common/VisitSaveParts.h"
#include "db/DbId.h"

#include <QString>
#include <functional>

class DbSession;
class DiagnosisLists;

// The record page's infectious-disease report card: the card of the visit, the "增加" and
// "修改" buttons that open the card window, and the save's rule that a record whose
// infectious diagnoses have no card is refused when WsParams.YS_CRBDJSFQZSR is "Y".
class InfectiousCard {
public:
    // The card window of the configured layout, shown modally for the opening values
    // (common/ReportCardOpening.h); the program's is ShowReportCard, tests give their own.
    using CardShower = std::function<void(const ReportCardOpening&)>;
    explicit InfectiousCard(CardShower shower) : m_shower(std::move(shower)) {}
    void SetShower(CardShower shower) { m_shower = std::move(shower); }
    // The visit's card as the encounter window keeps it (VisitContext::ReportCard): the
    // buttons open the window with its browse flag as they find it, and the first-visit
    // 增加 records the card it finds afterwards. None: the window opens for editing.
    void SetVisitCard(std::function<ReportCardOpening*()> visitCard) { m_visitCard = std::move(visitCard); }

    // CrbCardId: the DJID00 of the visit's card, empty when there is none.
    static QString VisitCardId(DbSession& db, DbId visit);

    // BtnAdd_CZClick / BtnAdd_FZClick: nothing without a registration or once the visit
    // has a card; else the card window opens for the visit (a new card). After the
    // first-visit tab's (firstVisit) the visit's card is read again: one found becomes
    // the visit's card, shown browsing from then on.
    void AddCard(DbSession& db, DbId visit, const QString& registrationNo, bool firstVisit);
    // BtnUPDATE_CZClick / BtnUPDATE_FZClick: nothing without a registration or while the
    // visit has no card; else the card window opens on it.
    void ModifyCard(DbSession& db, DbId visit, const QString& registrationNo);

private:
    void show(DbId visit, const QString& cardId);
    CardShower m_shower;
    std::function<ReportCardOpening*()> m_visitCard;
};

// The save's part (step Record, after the diagnoses' own checks): before anything is
// written, while YS_CRBDJSFQZSR is "Y" and the patient is known, an infectious diagnosis
// without its card opens the card window once (修改 when the visit has a card, else 增加);
// still without one the save stops with "输入的诊断为含有未报告的传染病信息，请先填写传染病
// 报告信息后再保存！" under the caption "提示". It runs in the check phase, where no row is
// locked, so the card window's own save cannot commit half of the visit's.
class InfectiousSavePart : public IVisitSavePart {
public:
    InfectiousSavePart(DiagnosisLists& lists, std::function<int()> recordFlag, InfectiousCard& card)
        : m_lists(lists), m_recordFlag(std::move(recordFlag)), m_card(card)
    {
    }

    SaveStep Step() const override { return SaveStep::Record; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun& run) override;
    void Write(UnitOfWork&, SaveRun&) override {}
    void AfterCommit(SaveRun&) override {}

private:
    bool reported(DbSession& db, const SaveVisitValues& visit) const;

    DiagnosisLists& m_lists;
    std::function<int()> m_recordFlag;
    InfectiousCard& m_card;
};
