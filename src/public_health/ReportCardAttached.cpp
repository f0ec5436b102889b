// The report card's attached cards, its print and its export: 修改附卡, the 乙型 box's
// attached card, 附卡打印, 打印(&P) and 导出(&D) of both layouts.
#include "common/ReportCardOpening.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "print/GridReport.h"
#include "print/TemplatePrinting.h"
#include "public_health/AttachedCardPrint.h"
#include "public_health/TFrmZS_CRBDJ0_FK.h"
#include "public_health/TfrmCR_CRBDJ0.h"
#include "public_health/TfrmYS_CRBFK0.h"

#include <QCheckBox>
#include <QStandardItemModel>
#include <QTableView>

namespace {

bool attachedCardsOn()
{
    return WsParams.CR_YGCRBSFBTFK;
}

// A card id as the attached cards keep it: its text, empty for none.
QString attachedIdText(DbId id)
{
    return id.isNone() ? QString() : id.toString();
}

// The export's columns: the visit's cards as the hidden grid DBGridEh1 shows them.
const char* const kExportColumns[][2] = {
    {"GHH000", "挂号号"},
    {"BRXM00", "患者姓名"},
    {"HEJZXM", "患儿家长姓名"},
    {"BRZJBH", "身份证号"},
    {"BRXB00", "性别"},
    {"BRCSRQ", "出生日期"},
    {"BRLXDH", "联系电话"},
    {"BRLS00", "病人属于"},
    {"DZSF00", "省"},
    {"DZDJS0", "市"},
    {"DZXQ00", "县[区]乡[镇、街道]"},
    {"DZXZJD", "乡镇街道"},
    {"DZC000", "村"},
    {"DZMPH0", "门牌号"},
    {"BRLXDZ", "联系人地址"},
    {"BRZY00", "病人职业"},
    {"FBRQ00", "发病日期"},
    {"ZDRQ00", "诊断日期"},
    {"ZDSJ00", "诊断时间"},
    {"SFSW00", "是否死亡"},
    {"SWRQ00", "死亡日期"},
    {"BLFL01", "病历分类1"},
    {"BLFL02", "病历分类2"},
    {"TKYSXM", "报告医生"},
    {"TKRQ00", "报告日期"},
    {"JBMC00", "疾病名称"},
    {"JCZCR0", "密切接触者有无相同症状"},
    {"BZ0000", "备注"},
    {"SFDJ00", "是否已报告"},
    {"DQKSMC", "科室"},
    {"HY0000", "婚姻"},
    {"WHCD00", "文化程度"},
    {"CRLY00", "传染来源"},
    {"NL0000", "年龄"},
    {"JZRQ00", "就诊日期"},
    {"SFQR00", "单据是否确认"},
};

}  // namespace

// Loads the attached card of the current report card into the dialog, runs it, then reads the
// database again to decide AttachedCardLink. SaveReportCard takes the report card's id from that
// link, so a link must stand for an attached card that is really stored.
void ReportCardWindow::OpenStoredHepatitisCard()
{
    AttachedCardLink.clear();
    TfrmYS_CRBFK0 card(Db(), this);
    try {
        const StoredHepatitisCard stored = LoadHepatitisCardOfReport(Db(), attachedIdText(m_opening.CardId));
        // Without a stored card the dialog still opens, but blank, and it gets the report card's
        // id below in the same way.
        if (stored.found) {
            card.ShowCard(stored.card);
            card.AttachedCardId = stored.attachedCardId;
            // Set before the dialog runs, so cancelling it keeps the link to the card that already
            // exists.
            AttachedCardLink = attachedIdText(m_opening.CardId);
        }
    } catch (const DbError& e) {
        // After a failed read the dialog is not opened: showing it blank would look as if no
        // attached card were stored.
        ShowWarning(e.text());
        return;
    }
    card.ReportCardId = attachedIdText(m_opening.CardId);
    if (RunModal(&card) != QDialog::Accepted)
        return;
    // The link names the report card only when its attached card is stored: a failed
    // write leaves none to link.
    try {
        AttachedCardLink = LoadHepatitisCardOfReport(Db(), card.ReportCardId).found ? card.ReportCardId : QString();
    } catch (const DbError&) {
        AttachedCardLink.clear();
    }
}

// For a report card that has no id yet. The dialog's result is not looked at, because ReportCardId
// alone tells whether a row was stored.
void ReportCardWindow::OpenNewHepatitisCard()
{
    AttachedCardLink.clear();
    TfrmYS_CRBFK0 card(Db(), this);
    card.ShowCard(HepatitisCard{-1, ServerNow().date(), false, QString(), -1, -1, -1});
    RunModal(&card);
    // The card's first save took the report card's DJID00 (only when it stored the row):
    // the report card is saved under it.
    AttachedCardLink = card.ReportCardId;
    // With the id kept here, HepatitisBoxTicked opens the stored card the next time instead of
    // starting a second one.
    if (!AttachedCardLink.isEmpty())
        m_opening.CardId = DbId::fromDb(AttachedCardLink);
}

void ReportCardWindow::HepatitisBoxTicked()
{
    if (!attachedCardsOn() || !CheckBox(7)->isChecked())
        return;
    // A card with neither number nor id is new and gets a new attached card; one with an id opens
    // the stored one. A card that shows a number but has no id opens nothing.
    if (LoadedCardNo.trimmed().isEmpty() && m_opening.CardId.isNone())
        OpenNewHepatitisCard();
    else if (!m_opening.CardId.isNone())
        OpenStoredHepatitisCard();
}

// Checks the boxes before opening an attached card. The newer layout accepts box 7 alone; the
// older one also accepts box 4, which leads to the other dialog. When both are ticked, box 7 wins.
void ReportCardWindow::BtnEditFKClick()
{
    if (!attachedCardsOn())
        return;
    const bool hepatitis = CheckBox(7)->isChecked();
    if (newLayout()) {
        if (!hepatitis) {
            ShowWarning(QStringLiteral("非乙肝病人，无需登记附卡信息！"));
            return;
        }
    } else if (!hepatitis && !CheckBox(4)->isChecked()) {
        ShowWarning(QStringLiteral("非乙肝,艾滋病人，无需登记附卡信息！"));
        return;
    }
    if (m_opening.CardId.isNone())
        return;
    if (hepatitis || newLayout()) {
        OpenStoredHepatitisCard();
        return;
    }
    TFrmZS_CRBDJ0_FK aids(Db(), this);
    // This dialog is given the id from the visit's query, not from m_opening. The query may have
    // no rows, hence the isValid test and the empty id.
    qryJBXX.first();
    aids.ReportCardId = qryJBXX.isValid() ? qryJBXX.value(QStringLiteral("DJID00")).toString().trimmed() : QString();
    RunModal(&aids);
}

void ReportCardWindow::BtnPrintFKClick()
{
    if (!attachedCardsOn() || !qryJBXX.first())
        return;
    const QString djid = qryJBXX.value(QStringLiteral("DJID00")).toString().trimmed();
    if (djid.isEmpty())
        return;
    // The newer layout prints the hepatitis card whatever boxes are ticked; the older one chooses
    // by box 7, then box 4.
    if (newLayout() || CheckBox(7)->isChecked()) {
        PrintHepatitisAttachedCard(Db(), QStringLiteral("DJID00"), djid, this);
        return;
    }
    // When PrintAidsAttachedCard returns false, the exit handler of the report card window runs.
    if (CheckBox(4)->isChecked() && !PrintAidsAttachedCard(Db(), djid))
        TBtnExitClick();
}

// Runs the statement once to see whether there is something to print, then hands the same text and
// values to the template. The older layout limits the rows to registered cards in the SQL; the
// newer one depends on the SFDJ00 test of the first row.
void ReportCardWindow::btnprintClick()
{
    if (!qryJBXX.first())
        return;
    const QString sql = QStringLiteral("select * from VW_YS_MZCRDJ_ALL where MZID00=?") +
                        (newLayout() ? QString() : QStringLiteral(" and SFDJ00='已登记'"));
    // A missing visit is bound as a typed null. In SQL a comparison with null is not true, so no
    // row comes back and nothing is printed.
    const QVariantList values{m_opening.CardVisitId.isNone() ? QVariant(QMetaType(QMetaType::LongLong))
                                                             : QVariant(m_opening.CardVisitId.value())};
    try {
        DbResult rows = Db().exec({sql, values});
        if (!rows.next() || rows.value(QStringLiteral("SFDJ00")).toString() == QStringLiteral("未登记"))
            return;
        PrintBySQLTemplate(sql, QStringLiteral("0"), QString::number(WsParams.YS_CRBDJZDYID), QString(), values);
    } catch (const DbError&) {
        ShowWarning(QStringLiteral("打印失败"));
    }
}

void ReportCardWindow::btnExportClick()
{
    if (!qryJBXX.first() || qryJBXX.value(QStringLiteral("DJID00")).toString().trimmed().isEmpty())
        return;
    // The hidden grid DBGridEh1: the visit's cards.
    QTableView grid;
    grid.setObjectName(QStringLiteral("DBGridEh1"));
    QStandardItemModel model(0, int(std::size(kExportColumns)));
    // The title goes under the display role and the field name under Qt::UserRole, the same
    // arrangement ListColumnsModel gives its headers.
    for (int c = 0; c < model.columnCount(); ++c) {
        model.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kExportColumns[c][1]));
        model.setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kExportColumns[c][0]), Qt::UserRole);
    }
    for (qryJBXX.first(); qryJBXX.isValid(); qryJBXX.next()) {
        QList<QStandardItem*> row;
        for (const auto& col : kExportColumns) {
            // A field the query lacks becomes an empty cell, so the later values stay under their
            // own titles. The model takes ownership of the items in appendRow.
            const int at = qryJBXX.indexOf(QString::fromLatin1(col[0]));
            row << new QStandardItem(at >= 0 ? qryJBXX.value(at).toString() : QString());
        }
        model.appendRow(row);
    }
    // The loop ran past the last record; this puts the shared query back on a valid one for the
    // other handlers, which read values from it.
    qryJBXX.first();
    grid.setModel(&model);
    ShowGridReport(&grid, QStringLiteral("传染病报告"), QStringLiteral("  "),
                   QStringLiteral("制表人:") + Login().CurEmpName + QString(15, u' ') + QStringLiteral("制表时间:") +
                       ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")));
}
