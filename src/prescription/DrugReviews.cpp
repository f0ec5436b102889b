/*
 * Runs the PASS, DT and TYT drug reviews over prescription lines and turns their answers into
 * lights on the page, rows in the database and questions to the user. The request texts come from
 * builders declared elsewhere; the code here decides when to call a service, how long a missing
 * answer may hold things up and what a result changes. TYT goes furthest: its request is written
 * to a file, the answer is parsed and the lights are stored. The save part runs all three before a
 * save, where a refusal by the user stops it, and rewrites the TYT request once the save is
 * committed.
 */
#include "prescription/DrugReviews.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "outside/DtService.h"
#include "outside/OutsideLibraries.h"
#include "outside/OutsideLibrary.h"
#include "outside/PassService.h"
#include "outside/TytService.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionRecords.h"
#include "prescription/PrescriptionSave.h"
#include "prescription/ReviewLights.h"

#include <QFile>
#include <QXmlStreamReader>
#include <memory>

namespace {

const QString kPassCaption = QStringLiteral("PASS安全用药审查提示");
const QString kDtCaption = QStringLiteral("大通安全用药审查提示");
const QString kTytCaption = QStringLiteral("太元通安全用药审查提示");
// The service names go into the text of the no-answer messages, while the captions above title the
// questions asked during a save.
const QString kPassService = QStringLiteral("PASS合理用药审查系统");
const QString kDtService = QStringLiteral("大通用药审查系统");
const QString kTytService = QStringLiteral("太元通用药审查系统");

// Limits the reviews to the three prescription pages; PASS ignores other tags, and a TYT answer
// for another tag is handled as if no page were being edited.
bool DrPrescriptionTag(PageTag tag)
{
    return tag == PageTag::Western || tag == PageTag::Herbal || tag == PageTag::Narcotic;
}

bool DrEditing(int flag)
{
    return flag == 1 || flag == 2;
}

// The lights of TYT written into the database: one unit of work for the review, committed
// at its end. A failing statement rolls back what the unit holds, warns and lets the review
// go on (later statements open a unit of their own).
class TytLightWriter {
public:
    // Opens no unit yet: the first statement does that, so a writer that runs nothing leaves the
    // database untouched.
    explicit TytLightWriter(DbSession& db) : m_db(db) {}
    void run(const QString& sql, const QVariantList& values, const QString& failure)
    {
        try {
            // The unit is missing at the first statement and again after a failure, so statements
            // following a failed one still get written, in a fresh unit.
            if (!m_work)
                m_work = std::make_unique<UnitOfWork>(m_db);
            m_db.exec({sql, values});
        } catch (const DbError&) {
            fail(failure);
        }
    }
    // Also called directly for answer rows that cannot be read. It drops everything run since the
    // unit was opened, not just the last statement, and resetting the pointer lets the next run
    // start anew.
    void fail(const QString& failure)
    {
        if (m_work) {
            m_work->rollback();
            m_work.reset();
        }
        ShowWarning(failure);
    }
    void commit()
    {
        // Nothing is pending when no statement ran or the last one failed, as the failure was
        // already reported.
        if (!m_work)
            return;
        try {
            m_work->commit();
        } catch (const DbError&) {
            ShowWarning(QStringLiteral("TYT系统变灯失败！"));
        }
        m_work.reset();
    }

private:
    DbSession& m_db;
    std::unique_ptr<UnitOfWork> m_work;
};

// Numbers are padded to the full key width before they are compared with CFLSH0, as the page may
// hold them unpadded or with blanks around them.
QString DrPadded(const QString& number)
{
    return PadKey(number.trimmed(), PrescriptionNoWidth);
}

// SaveXmlToFile: the request must be a well-formed document before it goes to the file
// (the service is not called otherwise).
bool DrSaveRequest(const QString& xml)
{
    QXmlStreamReader reader(xml);
    // The reader also reports its end after an error, so the loop stops at the first malformed
    // place; only hasError tells the two endings apart. An empty text counts as an error too.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return false;
    const QString path = TytRequestFile();
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = xml.toUtf8();
    // A write shorter than the UTF-8 bytes counts as failure, and the caller then does not ask the
    // service.
    return f.write(bytes) == bytes.size();
}

void DrNoAnswerWarning(const QString& service)
{
    ShowWarning(service + QStringLiteral("在") + QString::number(ReviewAnswerSeconds) +
                QStringLiteral("秒内没有应答！"));
}

}  // namespace

// ---- PASS ---------------------------------------------------------------------------------------

PassOutcome PassCheckLines(DbSession& db, const ReviewVisit& v, const ReviewPage& page, int command)
{
    PassOutcome out;
    IPassService* pass = PassService();
    // With the switch off, no service, no lines or another kind of page, the default outcome goes
    // back and no light is touched.
    if (!WsParams.YS_SFSYPASSXT || !pass || !page.lines || !DrPrescriptionTag(page.tag))
        return out;
    std::vector<int> rows;
    std::vector<QStringList> texts;
    try {
        // Fills rows alongside texts, because lines without a drug are skipped: with drugs in grid
        // rows 0 and 2, rows is {0, 2}. A duration that is no number throws, and then nothing is
        // reviewed.
        texts = PassRecipeTexts(db, v, page.tag, page.lines->Rows(), ServerNow().date(), rows);
    } catch (const std::exception&) {
        return out;
    }
    const bool readWarnings = command == 1 || command == 2 || command == 3 || command == 33 || command == 34;
    IPassService::LinesReview review;
    if (pass->ReviewLines(texts, command, readWarnings, review) == ReviewWait::NoAnswer) {
        out.answered = false;
        return out;
    }
    if (!review.ready)
        return out;
    // The answer is indexed by line sent, so rows maps it back to the grid. With rows {0, 2} and
    // levels {0, 3}, row 0 gets light 1 and row 2 gets light 4, which makes the result 3. Both
    // sizes bound the loop in case the answer has more levels than lines sent.
    for (size_t i = 0; i < review.levels.size() && i < rows.size(); ++i) {
        const int light = review.levels[i] + 1;
        page.lines->SetReviewLight(rows[i], light);
        if (light == 4)
            out.result = 3;
    }
    return out;
}

// ---- DT -----------------------------------------------------------------------------------------

void DtDrugChosen(const QString& name, const QString& code)
{
    const YesNoM mode = WsParams.YS_SFSYDTPASSXT;
    // Without a drug code there is nothing to look up, so choosing such a drug stays silent.
    if ((mode != YesNoM::Yes && mode != YesNoM::M) || code.trimmed().isEmpty())
        return;
    DrugReviewDtywzx(12, 0, DtDrugHint(mode, name, code));
}

// Unlike the hint on choosing a drug, this one is sent for every switch value and even without a
// code; the switch only picks the command and the form of the hint.
void DtKeyHint(const QString& name, const QString& code)
{
    const YesNoM mode = WsParams.YS_SFSYDTPASSXT;
    if (mode == YesNoM::Yes)
        DrugReviewDtywzx(12, 0, DtDrugHint(mode, name, code));
    else
        DrugReviewDtywzx(4108, 0, DtDrugHint(mode, name, code));
}

void DtReviewFromMenu(DbSession& db, const ReviewVisit& v, const ReviewPage& page)
{
    const YesNoM mode = WsParams.YS_SFSYDTPASSXT;
    if ((mode != YesNoM::Yes && mode != YesNoM::M) || !page.lines)
        return;
    // Stays empty if the builder throws, as the assignment is then never reached; the call below
    // is made all the same.
    QString xml;
    try {
        xml = BuildDtReviewXml(db, mode, v, page.tag, page.lines->Rows(), page.number, ServerNow());
    } catch (const std::exception&) {
        // The request built so far goes, as the client may still say something of it.
    }
    DrugReviewDtywzx(4, 0, xml);
}

// ---- TYT ----------------------------------------------------------------------------------------

QString ApplyTytAnswer(DbSession& db, const ReviewVisit& v, const QString& answer, const ReviewPage& active,
                       bool editing, const std::function<void()>& refresh)
{
    // Stays "-1" unless a page is being edited; the lights of other prescriptions reach the user
    // through the database and refresh.
    QString result = QStringLiteral("-1");
    const std::vector<TytResultRow> rows = ParseTytAnswer(answer);
    // "-1" stands for no prescription being edited, so the statements below leave none of the
    // visit's prescriptions out.
    const QString current = editing ? active.number.trimmed() : QStringLiteral("-1");
    const QString lineFailure = QStringLiteral("TYT系统变灯失败！");
    TytLightWriter writer(db);
    // Lights of an earlier review are cleared first, since the answer may no longer name every
    // line. The prescription being edited is spared, as its lights are set in the model further
    // down.
    for (const char* table : {"YF_MZCFMX", "YS_CFMX00"})
        writer.run(QStringLiteral("update %1 a set TSYS00=-1 where a.CFLSH0 IN (select CFLSH0 from YF_MZCF00 "
                                  "where CFLSH0<>? and GHID00=?) and CXBZ00='Z'")
                       .arg(QLatin1String(table)),
                   {DrPadded(current), v.GHID00.toDb()}, lineFailure);
    QStringList ids, levels;
    bool malformed = false;
    for (const TytResultRow& r : rows) {
        // Rows of the edited prescription are left to the model. The test is for containing the
        // number, so a recMainNo with more text around it matches too.
        if (r.recMainNo.trimmed() == QStringLiteral("无") || (editing && r.recMainNo.contains(current)))
            continue;
        bool idOk = false, levelOk = false;
        const qint64 id = r.recSubNo.trimmed().toLongLong(&idOk);
        const int level = r.check_alertLevel.trimmed().toInt(&levelOk);
        // A row with an unreadable id or level is skipped without giving up the others; the flag
        // makes for one warning however many such rows there are.
        if (!idOk || !levelOk) {
            malformed = true;
            continue;
        }
        ids << QString::number(id);
        levels << QString::number(level);
    }
    // This rolls back the clearing above as well, since both share the unit; the updates below
    // then run in a new one.
    if (malformed)
        writer.fail(lineFailure);
    if (!ids.isEmpty())
        for (const char* table : {"YS_CFMX00", "YF_MZCFMX"})
            writer.run(QStringLiteral("update %1 a set TSYS00=u.LIGHT from unnest(?::numeric[], ?::numeric[]) "
                                      "as u(ID, LIGHT) where a.CFID00=u.ID")
                           .arg(QLatin1String(table)),
                       {ids, levels}, lineFailure);
    const QString headerFailure = QStringLiteral("TYT系统,处方主表变灯失败！");
    // Has to run after the line updates, since it reads their lights. A header takes the lowest
    // light above -1 among its lines: 3, 1 and -1 give 1, and lines that are all -1 give -1.
    writer.run(QStringLiteral("update YF_MZCF00 a set TSYS00=(select coalesce(min(b.TSYS00),-1) from YF_MZCFMX b "
                              "where a.CFLSH0=b.CFLSH0 and b.TSYS00>-1) where a.GHID00=? and a.CFLSH0<>?"),
               {v.GHID00.toDb(), DrPadded(current)}, headerFailure);
    writer.run(QStringLiteral("update YS_CFXXB0 a set TSYS00=(select coalesce(min(b.TSYS00),-1) from YS_CFMX00 b "
                              "where a.CFLSH0=b.CFLSH0 and b.TSYS00>-1) where a.GHID00=? and a.CFLSH0<>?"),
               {v.GHID00.toDb(), DrPadded(current)}, headerFailure);
    writer.commit();

    if (editing && active.lines) {
        QStringList lights;
        // The counter is the key of lines without a CFID00 above 0 and must agree with the keys
        // sent in the request. It moves on drug lines only: with an empty row between two drugs,
        // they count as 10 and 11.
        int counter = 10;
        PrescriptionLinesModel& lines = *active.lines;
        for (int r = 0; r < lines.rowCount(); ++r) {
            const TReviewLine line{{QStringLiteral("CFID00"), lines.value(r, QStringLiteral("CFID00"))},
                                   {QStringLiteral("YPNM00"), lines.value(r, QStringLiteral("YPNM00"))}};
            if (ReviewText(line, "YPNM00").isEmpty())
                continue;
            const QString light = LookupTytLight(rows, TytLineKey(line, counter));
            bool ok = false;
            const int value = light.trimmed().toInt(&ok);
            // A line the answer does not name gets "-1" from the lookup, which also clears a light
            // left from an earlier review.
            lines.SetReviewLight(r, ok ? value : -1);
            lights << light.trimmed();
            ++counter;
        }
        result = TytPageHeaderValue(lights);
    } else if (refresh) {
        refresh();
    }
    return result;
}

// Mode "0" asks the service and applies its answer; any other mode ends once the request file is
// written. Exceptions do not reach the caller but end as result "-1".
TytOutcome TytCheckPrescriptions(DbSession& db, const ReviewVisit& v, const QString& mode, const ReviewPage& active,
                                 const std::function<void()>& refresh)
{
    TytOutcome out;
    try {
        int flag = 0;
        if (active.tag == PageTag::Western)
            flag = v.editWestern;
        else if (active.tag == PageTag::Herbal)
            flag = v.editHerbal;
        else if (active.tag == PageTag::Narcotic)
            flag = v.editNarcotic;
        QString current = QStringLiteral("-1");
        // Only a page in edit has its lines taken from the grid. Otherwise "-1" remains and its
        // prescription is read from the database with the others.
        if (mode != QLatin1String("1") && DrEditing(flag) && !active.number.trimmed().isEmpty())
            current = active.number.trimmed();
        const QDateTime now = ServerNow();
        const QString others = BuildTytOtherDrugLinesXml(db, v.GHID00, current, now);
        // Herbal lines are never sent, so an edited herbal page alone gives no request.
        if (others.isEmpty() && (current == QLatin1String("-1") || active.tag == PageTag::Herbal))
            return out;
        QString pageLines;
        if (current != QLatin1String("-1") && active.lines &&
            (active.tag == PageTag::Western || active.tag == PageTag::Narcotic))
            pageLines = BuildTytDrugLinesXml(db, v, current, active.lines->Rows(), now);
        const QString request = BuildTytRequest(db, v, others, pageLines, now);
        // The file is written before the mode is tested, which is what makes mode "1" useful.
        if (!DrSaveRequest(request) || mode != QLatin1String("0"))
            return out;
        QString answer;
        bool called = false;
        if (TytCheckDrugSecurity(answer, called) == ReviewWait::NoAnswer) {
            out.answered = false;
            return out;
        }
        const QString trimmed = answer.trimmed();
        if (trimmed.isEmpty() || trimmed == QLatin1String("-101"))
            return out;
        const bool editing = DrEditing(v.editWestern) || DrEditing(v.editHerbal) || DrEditing(v.editNarcotic);
        const bool pageOfAnswer = DrPrescriptionTag(active.tag);
        // For a tag that is no prescription page an empty page is passed and editing is false, so
        // refresh runs instead of lights being set on lines.
        out.result =
            ApplyTytAnswer(db, v, answer, pageOfAnswer ? active : ReviewPage{}, editing && pageOfAnswer, refresh);
    } catch (const std::exception&) {
        out.result = QStringLiteral("-1");
    }
    return out;
}

void TytLineDetail(DbSession& db, const ReviewVisit& v, const ReviewPage& page, int row,
                   const std::function<void()>& refresh)
{
    if (!WsParams.XT_SFSYTYTYYSCXT || page.tag == PageTag::Herbal || !page.lines)
        return;
    PrescriptionLinesModel& lines = *page.lines;
    if (row < 0 || row >= lines.rowCount())
        return;
    // A negative light means the line has no review result, so there is no detail to show.
    if (lines.text(row, QStringLiteral("YPNM00")).trimmed().isEmpty() || lines.ReviewLight(row) < 0)
        return;
    // The check runs again before the detail is asked for, so the service works from the current
    // lines.
    if (!TytCheckPrescriptions(db, v, QStringLiteral("0"), page, refresh).answered) {
        DrNoAnswerWarning(kTytService);
        return;
    }
    // The refresh may have reloaded the grid: the line is read again.
    if (row >= lines.rowCount())
        return;
    const QString cfid = lines.text(row, QStringLiteral("CFID00")).trimmed();
    const QString group = lines.text(row, QStringLiteral("ZB0000")).trimmed();
    QString number = lines.text(row, QStringLiteral("CFLSH0")).trimmed();
    if (number.isEmpty())
        number = page.number.trimmed();
    // The line's own id takes the place of a missing group. Number 123, CFID00 45 and YPNM00 678
    // give "12345;45;678"; with group 9 it is "1239;45;678".
    const QString key = number + (group.isEmpty() ? cfid : group) + u';' + cfid + u';' +
                        lines.text(row, QStringLiteral("YPNM00")).trimmed();
    try {
        TytGetDrugAlert(key);
    } catch (const OutsideLibraryError& e) {
        ShowWarning(e.text());
    }
}

void TytSummaryReview(DbSession& db, const ReviewVisit& v, const ReviewPage& active,
                      const std::function<void()>& refresh)
{
    if (!WsParams.XT_SFSYTYTYYSCXT)
        return;
    // The detail is asked for only after an answered check, as it tells of the request just
    // reviewed.
    if (!TytCheckPrescriptions(db, v, QStringLiteral("0"), active, refresh).answered) {
        DrNoAnswerWarning(kTytService);
        return;
    }
    try {
        TytGetDrugAlertDetail();
    } catch (const OutsideLibraryError& e) {
        ShowWarning(e.text());
    }
}

// ---- the review at save -----------------------------------------------------------------------

bool ReviewPrescriptionsBeforeSave(DbSession& db, const ReviewVisit& v, const ReviewPage& page, int& header)
{
    // 1. PASS
    const PassOutcome pass = PassCheckLines(db, v, page, 33);
    // A silent service does not block the save by itself; the user decides, and the same holds for
    // the DT and TYT steps.
    if (!pass.answered && !AskSaveWithoutReview(kPassService, kPassCaption))
        return false;
    if (pass.result == 3 && !AskYesNo(QStringLiteral("PASS系统审查出存在黑灯用药,是否继续保存?"), kPassCaption))
        return false;

    // 2. and 3. DT
    const YesNoM dt = WsParams.YS_SFSYDTPASSXT;
    if ((dt == YesNoM::Yes || dt == YesNoM::M) && page.lines) {
        QString xml;
        try {
            xml = BuildDtReviewXml(db, dt, v, page.tag, page.lines->Rows(), page.number, ServerNow());
        } catch (const std::exception&) {
            // The request built so far goes.
        }
        const QString serious = QStringLiteral("大通用药审查系统审查出存在重大问题,是否继续保存?");
        if (dt == YesNoM::Yes) {
            QString reply;
            if (DtReviewReply(13, xml, reply) == ReviewWait::NoAnswer) {
                if (!AskSaveWithoutReview(kDtService, kDtCaption))
                    return false;
            } else if (reply == QLatin1String("2") && !AskYesNo(serious, kDtCaption)) {
                return false;
            }
        } else {
            // Matches neither 1 nor 2, so a call that sets no verdict raises no question.
            int verdict = -99;
            if (DtReviewCall(4, xml, verdict) == ReviewWait::NoAnswer) {
                if (!AskSaveWithoutReview(kDtService, kDtCaption))
                    return false;
            } else {
                if (verdict == 2 && !ShowYesNo(serious, kDtCaption))
                    return false;
                if (verdict == 1 &&
                    !ShowYesNo(QStringLiteral("大通用药审查系统审查出存在一般问题,是否继续保存?"), kDtCaption))
                    return false;
                // These two calls follow only when the save goes on, and their verdicts are not
                // used. After one goes unanswered and the user accepts that, the other is dropped,
                // so the question comes once.
                for (int command : {13, 4109}) {
                    int ignored = 0;
                    if (DtReviewCall(command, xml, ignored) == ReviewWait::NoAnswer) {
                        if (!AskSaveWithoutReview(kDtService, kDtCaption))
                            return false;
                        break;
                    }
                }
            }
        }
    }

    // 4. TYT
    if (WsParams.XT_SFSYTYTYYSCXT) {
        // The empty refresh keeps the grid from being reloaded in the middle of a save.
        const TytOutcome tyt = TytCheckPrescriptions(db, v, QStringLiteral("0"), page, {});
        bool ok = false;
        const int light = tyt.result.trimmed().toInt(&ok);
        // Set before any question, so the caller gets the light even when the save is stopped;
        // with TYT switched off, header keeps the value passed in.
        header = ok ? light : -1;
        if (!tyt.answered && !AskSaveWithoutReview(kTytService, kTytCaption))
            return false;
        // Refusing to save with a red light opens the detail, so the user sees the reason; a
        // failure to open it is swallowed, since the save is stopped either way.
        if (tyt.result == QLatin1String("1") &&
            !AskYesNo(QStringLiteral("tyt审查出红灯问题是否继续保存?"), kTytCaption)) {
            try {
                TytGetDrugAlertDetail();
            } catch (const OutsideLibraryError&) {
            }
            return false;
        }
    }
    return true;
}

// ---- the part ------------------------------------------------------------------------------

SaveStep DrugReviewSavePart::Step() const
{
    return SaveStep::DrugReview;
}

bool DrugReviewSavePart::TakesPart(const SaveRun& run) const
{
    // Only the draft of the active page takes part, and only while it is being edited, so one save
    // does not review the other pages.
    return run.activeTag() == m_draft.tag && m_draft.editFlag != 0;
}

bool DrugReviewSavePart::CheckBeforeSave(SaveRun& run)
{
    const ReviewVisit v = ReviewVisitOf(m_frame);
    bool known = false;
    QString& tytResult = m_frame.State().TytCheckResult;
    // Starts from the last known light, which therefore survives when TYT is off or an earlier
    // step stops the save; a text that is no number becomes -1.
    int header = tytResult.trimmed().toInt(&known);
    if (!known)
        header = -1;
    const ReviewPage page{m_draft.tag, &m_draft.lines, m_draft.number};
    // May set lights on the draft's lines even when it returns false, as the model is handed over
    // by pointer.
    const bool saveOn = ReviewPrescriptionsBeforeSave(run.db(), v, page, header);
    // The TYT review's value is the visit's until the next review.
    if (WsParams.XT_SFSYTYTYYSCXT)
        tytResult = QString::number(header);
    if (!saveOn)
        return false;
    // Header and lines take the same light, and only once the review lets the save go on.
    m_draft.header.TSYS00 = header;
    m_draft.lines.SetPrescriptionLight(header);
    return true;
}

void DrugReviewSavePart::AfterCommit(SaveRun& run)
{
    if (!WsParams.XT_SFSYTYTYYSCXT)
        return;
    try {
        // After the commit the saved prescription can be read from the database, so no page is
        // passed and mode "1" just writes the file. Nothing may escape from here, because the save
        // can no longer be undone.
        TytCheckPrescriptions(run.db(), ReviewVisitOf(m_frame), QStringLiteral("1"), ReviewPage{}, {});
    } catch (...) {
        // The request file after the save only keeps the service informed.
    }
}
