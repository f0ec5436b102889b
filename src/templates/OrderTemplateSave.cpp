/*
 * Saves an edited template in two stages. First the header is checked, an id is drawn if needed
 * and the touched pages are readied, with each refusal returned as a SaveStop. Then one UnitOfWork
 * writes everything, and the cached models are marked as stored only after its commit.
 */
#include "templates/OrderTemplateSave.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/UnitOfWork.h"

namespace {

// A failure of the header or the cached lines: the database's words, with the likely
// cause of a refused header; unique keys and missing values get their own text.
void ShowTemplateSaveError(const QString& caption, const DbError& e)
{
    // 23505 is the SQLSTATE of a unique violation and 23502 of a missing required value. An error
    // without any state goes to the general box, so the hint about a too long name is added only
    // to errors that carry one.
    const QString state = e.sqlState();
    if (state == QStringLiteral("23505")) {
        ShowDetailMessage(caption, QStringLiteral("模板序号必须唯一，不能重复！"), e.text());
        return;
    }
    if (state == QStringLiteral("23502")) {
        ShowDetailMessage(caption, QStringLiteral("模板名称、五笔首码、拼音首码、有效标志不能为空！"), e.text());
        return;
    }
    if (state.isEmpty()) {
        ShowDBError(caption, e);
        return;
    }
    ShowDetailMessage(caption, DBErrorMessage(e.text()) + QStringLiteral("\r\n 可能是模版名称太长"), e.text());
}

}  // namespace

// Changes its input: header.id and the two touched flags may be set here. The header and line
// pointers must not be null, even for untouched pages.
SaveOutcome SaveOrderTemplate(DbSession& db, TemplateSaveInput& in)
{
    SaveOutcome out;
    TemplateHeader& header = *in.header;
    switch (CheckTemplateHeader(header)) {
    case HeaderField::None:
        break;
    case HeaderField::Name:
        out.stop = SaveStop::HeaderName;
        return out;
    case HeaderField::Pinyin:
        out.stop = SaveStop::HeaderPinyin;
        return out;
    case HeaderField::Wubi:
        out.stop = SaveStop::HeaderWubi;
        return out;
    }

    // New lines nobody typed into are no lines.
    in.western->dropUntouched();
    in.items->dropUntouched();
    try {
        // Must come before the lines are readied, because both Prepare calls take this id.
        if (header.id.trimmed().isEmpty())
            header.id = NewTemplateId(db);
    } catch (const DbError& e) {
        ShowTemplateSaveError(in.caption, e);
        out.stop = SaveStop::Database;
        return out;
    }
    // A page whose lines hold changes is readied even when no key touched it: a blank line
    // the window put there would otherwise be written without its template.
    in.westernTouched = in.westernTouched || in.western->hasPendingChanges();
    in.itemsTouched = in.itemsTouched || in.items->hasPendingChanges();
    // An untouched page skips the call, so failedRow then stays -1.
    if (in.westernTouched && !PrepareWesternLines(*in.western, header.id, in.scope, out.failedRow)) {
        out.stop = SaveStop::WesternLine;
        return out;
    }
    if (in.itemsTouched)
        PrepareItemLines(*in.items, header.id);
    // Unlike the cached pages, the herbal page has no test for pending changes: the caller's flag
    // alone decides whether it is checked and written.
    if (in.herbalTouched && !CheckHerbalLines(*in.herbal)) {
        out.stop = SaveStop::HerbalLines;
        return out;
    }
    // Both drug lists go in together, touched or not. A failed query also stops with
    // SaveStop::Pharmacy, after showing its own message.
    if (WsParams.YS_MBWHSFXZDYF) {
        try {
            if (!CheckSinglePharmacy(db, WesternDrugIds(*in.western), HerbalDrugIds(*in.herbal))) {
                out.stop = SaveStop::Pharmacy;
                return out;
            }
        } catch (const DbError& e) {
            ShowDBError(in.caption, e);
            out.stop = SaveStop::Pharmacy;
            return out;
        }
    }

    UnitOfWork uow(db);
    try {
        // The cached lines are applied whatever the touched flags say.
        WriteTemplateHeader(db, in.scope, in.adding, header, in.categoryCode);
        ApplyWesternChanges(db, *in.western, in.scope);
        ApplyItemChanges(db, *in.items);
    } catch (const DbError& e) {
        uow.rollback();
        ShowTemplateSaveError(in.caption, e);
        out.stop = SaveStop::Database;
        return out;
    }
    // Has its own try so that a failure here shows the general message, without the hint about the
    // name. The rollback also undoes the header and the cached lines.
    if (in.herbalTouched) {
        try {
            SaveHerbalLines(db, header.id, *in.herbal, in.scope == OrderScope::Personal);
        } catch (const DbError& e) {
            uow.rollback();
            ShowDBError(in.caption, e);
            out.stop = SaveStop::Database;
            return out;
        }
    }
    try {
        uow.commit();
    } catch (const DbError& e) {
        ShowTemplateSaveError(in.caption, e);
        out.stop = SaveStop::Database;
        return out;
    }
    // Marking the lines earlier would lose the pending changes if the commit failed.
    in.western->commitUpdates();
    in.items->commitUpdates();
    return out;
}
