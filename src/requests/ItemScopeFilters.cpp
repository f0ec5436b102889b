/*
 * Turns the open visit, the login and the doctor's stored scope into what a request page's item
 * picker searches. ScopedItemInputs gathers the conditions, the shared filter rules work them out,
 * and ApplyItemPickerFilter puts the resulting table, filter and colour column on the picker. The
 * popup's two ticks are only a view of one setting, WsParams.YS_JCCYZD: Prepare reads it, and a
 * click writes it and then has the page filter again.
 */
#include "requests/ItemScopeFilters.h"
#include "common/EncounterPage.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "login/Session.h"
#include "login/SessionContext.h"
#include "widgets/InputEditBDE.h"

#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>

ScopedPickerInputs ScopedItemInputs(IEncounterFrame& frame, char scope)
{
    const VisitContext& visit = frame.Visit();
    ScopedPickerInputs in;
    in.scope = QLatin1Char(scope);
    in.empNo = Login().CurEmpNo;
    in.deptNo = Login().CurDeptNo;
    in.ybzxlb = visit.CurBrxx.ybzxlb;
    in.YBBRLB = visit.CurBrxx.YBBRLB;
    in.FBBH00 = visit.CurBrxx.FBBH00;
    in.deptHospitalId = Login().DeptHospitalID;
    in.diseaseNarrowsItems = WsParams.YS_TSBZXZCFXM == YesNoM::Yes;
    // A blank exclusion list goes on as "-1", so the inputs always carry some id; a filled one is
    // passed as it stands.
    in.excludedItemIds =
        visit.State.FExcludedItemIds.trimmed().isEmpty() ? QStringLiteral("-1") : visit.State.FExcludedItemIds;
    in.excludedItemKinds = WsParams.YS_JCYPCZLXMLB;
    in.labEntryLN = WsParams.YS_JYXMLRFS;
    in.labPanel = WsParams.YS_JYXMLRFS_HB;
    return in;
}

void ApplyItemPickerFilter(TInputEditBDE* picker, const ItemPickerFilter& f)
{
    if (!picker)
        return;
    TQueryOption& o = picker->QueryOption();
    o.TableName = f.table;
    o.FilterStr = f.filter;
    o.FilterValues = f.values;
    // Any other value, such as Keep, leaves the picker's present colour column alone, while table,
    // filter and values are replaced on every call.
    if (f.colour == ItemColourField::Drop)
        o.ColorFieldName.clear();
    else if (f.colour == ItemColourField::COLOUR9)
        o.ColorFieldName = QStringLiteral("COLOUR9");
}

CommonItemsPopup::CommonItemsPopup(QObject* owner, std::function<void()> refilter)
    : QObject(owner), m_refilter(std::move(refilter))
{
    personal = new QAction(QStringLiteral("个人常用字典"), owner);
    personal->setObjectName(QStringLiteral("MitemGrcyjczd"));
    department = new QAction(QStringLiteral("科室常用字典"), owner);
    department->setObjectName(QStringLiteral("MitemKscyjczd"));
    for (QAction* a : {personal, department}) {
        a->setCheckable(true);
        // triggered, unlike toggled, is not emitted by setChecked, so Prepare and the clearing of
        // the other action do not come back into clicked.
        connect(a, &QAction::triggered, this, [this, a] { clicked(a); });
    }
}

void CommonItemsPopup::Prepare(bool hidden)
{
    const bool offered = WsParams.YS_SFXSGXZD != Yn::No;
    for (QAction* a : {personal, department}) {
        a->setVisible(!hidden);
        a->setEnabled(offered);
    }
    personal->setChecked(offered && WsParams.YS_JCCYZD == '2');
    department->setChecked(offered && WsParams.YS_JCCYZD == '1');
}

void CommonItemsPopup::clicked(QAction* item)
{
    (item == personal ? department : personal)->setChecked(false);
    // The clicked action already has its new tick: personal on stores '2', department on '1', and
    // either one clicked off '0'. The setting must be stored before m_refilter runs, so that the
    // new search sees it.
    WsParams.YS_JCCYZD = !item->isChecked() ? '0' : item == personal ? '2' : '1';
    if (m_refilter)
        m_refilter();
}

QList<TZLXMInfo> FillItemClassChoice(QComboBox* box, DbSession& db)
{
    const QSignalBlocker quiet(box);
    box->clear();
    const QList<TZLXMInfo> nodes = ItemClassNodes(db);
    for (const TZLXMInfo& n : nodes) {
        if (n.YJBH00.isEmpty())
            box->addItem(QStringLiteral("全部"));
        else if (n.EJBH00.isEmpty())
            box->addItem(n.YJBHMC);
        else
            box->addItem(QStringLiteral("    ") + n.EJBHMC);
    }
    box->setCurrentIndex(nodes.isEmpty() ? -1 : 0);
    return nodes;
}
