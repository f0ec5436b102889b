/*
 * Fills a prescription grid's menu with the commands of the PASS, DT and TYT drug reviews and a
 * drug knowledge base, and reacts to lines chosen or double-clicked in the grid. The constructor
 * builds every item once and registers it by object name; Popup then just shows, hides or enables
 * these items, so it has to run before the menu is shown. Commands read the current line and the
 * draft when they are triggered, not when the menu is built.
 */
#include "prescription/ReviewPageTools.h"
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "common/WsParams.h"
#include "login/MessageBoxes.h"
#include "knowledge/TfrmZSKBrowser.h"
#include "outside/OutsideLibraries.h"
#include "outside/PassService.h"
#include "prescription/DrugReviews.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionSave.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace {

// The PASS items: object name, caption, command (0: a review), state code.
struct PassItem {
    const char* name;
    const char* caption;
    // The sign selects the route: a negative command runs passReview with its absolute value (-3
    // runs review 3), a positive one goes to the service's DoCommand unchanged.
    int command;
    // The code Popup hands to GetState; the item is enabled when the answer is 1.
    const char* state;
};

const PassItem kPassTop[] = {
    {"N3", "审查", -3, "0"},
    {"N4", "临床药物信息参考", 101, "101"},
    {"N5", "药品说明书", 102, "102"},
    {"N6", "过敏史/病生状态管理", 22, "0"},
};
const PassItem kPassSub[] = {
    {"N8", "病人用药教育", 103, "103"},
    {"N9", "中国药典", 107, "107"},
    {"N10", "检验值", 104, "104"},
    {"N11", "临床检验信息参考", 220, "0"},
    {nullptr, nullptr, 0, nullptr},  // the separator N12
    {"N13", "药物信息中心", 106, "0"},
    {"N14", "药品配对信息", 13, "13"},
    {"N15", "给药途径配对信息", 14, "14"},
    {"N16", "医院药品信息", 105, "105"},
    {"N17", "系统设置", 11, "0"},
    {"N18", "用药研究", -12, "0"},
    {"N19", "药物-药物相互作用", 201, "201"},
    {"N20", "药物-食物相互作用", 202, "202"},
    {"N21", "国内注射剂体外配伍", 203, "203"},
    {"N22", "国外注射剂体外配伍", 204, "204"},
    {"N23", "禁忌症", 205, "205"},
    {"N24", "副作用", 206, "206"},
    {"N25", "老年人用药", 207, "207"},
    {"N26", "儿童用药", 208, "208"},
    {"N27", "妊娠期用药", 209, "209"},
    {"N28", "哺乳期用药", 210, "210"},
    {"N29", "帮助", 301, "0"},
};

// The DT items DTCD1 to DTCD9: caption and command, sent to the client with an empty text.
struct DtItem {
    const char* name;
    const char* caption;
    int command;
};
const DtItem kDtItems[] = {
    {"DTCD1", "适应症查询", 6},         {"DTCD2", "用药指南", 7},
    {"DTCD3", "中药用药禁忌", 8},       {"DTCD4", "检验手册", 15},
    {"DTCD5", "常用医学公式", 16},      {"DTCD6", "药物咨询", 17},
    {"DTCD7", "抗生素指导原则", 19},    {"DTCD8", "肝、肾功能不全用药量调整", 21},
    {"DTCD9", "FDA妊娠期药物分类", 22},
};

}  // namespace

ReviewPageTools::ReviewPageTools(QMenu* menu, QAbstractItemView* grid, PrescriptionDraft& draft, IEncounterFrame& frame)
    : m_menu(menu), m_grid(grid), m_draft(draft), m_frame(frame),
      m_part(std::make_unique<DrugReviewSavePart>(draft, frame))
{
    // The order of these calls is the order of the items in the menu.
    addPassItems();
    addDtItems();
    add(m_menu, "TYTCD1", "汇总审查", [this] {
        TytSummaryReview(m_frame.Session(), ReviewVisitOf(m_frame), page(), [this] { m_frame.ShowActivePage(); });
    });
    add(m_menu, "N_YNZDZSK_YP", "院内字典知识库", [this] {
        bool ok = false;
        // Without a current line the text is empty, the conversion fails and nothing opens.
        const qint64 drug = currentText("YPNM00").toLongLong(&ok);
        if (ok && drug > 0)
            ShowKnowledgeBase(m_frame.Session(), 2, drug, -1);
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { LineDoubleClicked(index.row()); });
}

// Defaulted here, where DrugReviewSavePart is a complete type, as destroying m_part requires.
ReviewPageTools::~ReviewPageTools() = default;

// Creates an item, wires it and registers it under its object name, by which Popup finds it again.
// Names must stay unique across the menu and its submenu: a second item with the same name would
// replace the first in m_items.
QAction* ReviewPageTools::add(QMenu* menu, const char* name, const char* caption, std::function<void()> run)
{
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    // With this as the context object, the connection ends when the tools are destroyed, so a menu
    // that outlives them cannot call into a dead object.
    connect(a, &QAction::triggered, this, [run = std::move(run)] {
        // The services are aids: their failures are said, never the end of the window.
        try {
            run();
        } catch (const std::exception& e) {
            ShowWarning(QString::fromUtf8(e.what()));
        }
    });
    m_items[a->objectName()] = a;
    return a;
}

void ReviewPageTools::addPassItems()
{
    QAction* separator = m_menu->addSeparator();
    separator->setObjectName(QStringLiteral("N2"));
    m_items[separator->objectName()] = separator;
    auto item = [this](QMenu* menu, const PassItem& p) {
        // Copied out so that the stored lambda holds the number itself and no reference to the
        // parameter p, which is gone when the item is triggered.
        const int command = p.command;
        QAction* a = add(menu, p.name, p.caption, [this, command] {
            if (command < 0)
                passReview(-command);
            else
                passCommand(command);
        });
        m_passStates[a] = QString::fromLatin1(p.state);
    };
    for (const PassItem& p : kPassTop)
        item(m_menu, p);
    // Owned by m_menu, so it is deleted together with the menu.
    auto* sub = new QMenu(QStringLiteral("合理用药"), m_menu);
    sub->setObjectName(QStringLiteral("N7menu"));
    QAction* n7 = m_menu->addMenu(sub);
    n7->setObjectName(QStringLiteral("N7"));
    m_items[n7->objectName()] = n7;
    m_passStates[n7] = QStringLiteral("0");
    for (const PassItem& p : kPassSub) {
        // A row without a name stands for the separator. It is not registered in m_items, so
        // Item("N12") gives null.
        if (!p.name) {
            sub->addSeparator()->setObjectName(QStringLiteral("N12"));
            continue;
        }
        item(sub, p);
    }
}

void ReviewPageTools::addDtItems()
{
    add(m_menu, "DTCD10", "审查", [this] { DtReviewFromMenu(m_frame.Session(), ReviewVisitOf(m_frame), page()); });
    for (const DtItem& d : kDtItems) {
        const int command = d.command;
        add(m_menu, d.name, d.caption, [command] { DrugReviewDtywzx(command, 0, QString()); });
    }
    add(m_menu, "DTCD11", "重点提示", [this] { DtKeyHint(currentText("YPMC00"), currentText("YPNM00")); });
}

// Null for an unregistered name. Popup uses the result unchecked, so each name it asks for must
// have been added by the constructor.
QAction* ReviewPageTools::Item(const QString& name) const
{
    const auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
}

// Built anew for each command and pointing at the draft's own lines, so a review works on the page
// as it is at that moment.
ReviewPage ReviewPageTools::page() const
{
    return ReviewPage{m_draft.tag, &m_draft.lines, m_draft.number};
}

// The grid's row is used directly as an index into the draft's lines; a row beyond them counts as
// no current line, -1.
int ReviewPageTools::currentRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() && i.row() < m_draft.lines.rowCount() ? i.row() : -1;
}

QString ReviewPageTools::currentText(const char* field) const
{
    const int r = currentRow();
    return r < 0 ? QString() : m_draft.lines.text(r, QString::fromLatin1(field)).trimmed();
}

void ReviewPageTools::passCommand(int command)
{
    if (IPassService* pass = PassService())
        pass->DoCommand(command);
}

// Only a missing answer is reported here; whatever else the outcome holds is not looked at.
void ReviewPageTools::passReview(int command)
{
    const PassOutcome out = PassCheckLines(m_frame.Session(), ReviewVisitOf(m_frame), page(), command);
    if (!out.answered)
        ShowWarning(QStringLiteral("PASS合理用药审查系统在") + QString::number(ReviewAnswerSeconds) +
                    QStringLiteral("秒内没有应答！"));
}

// PASS, DT and TYT items are set in turn. The PASS part has its own try, so the other two are
// still set when it throws.
void ReviewPageTools::Popup()
{
    // PassQueryCurrentDrug
    IPassService* pass = PassService();
    // Hiding N7 takes its whole submenu along, so the submenu's items need not be listed.
    const QStringList passBlock{QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N4"),
                                QStringLiteral("N5"), QStringLiteral("N6"), QStringLiteral("N7")};
    auto hidePass = [&] {
        for (const QString& n : passBlock)
            Item(n)->setVisible(false);
    };
    try {
        if (m_passHidden || !WsParams.YS_SFSYPASSXT || !pass) {
            hidePass();
        } else if (pass->GetState(QStringLiteral("0")) == 0) {
            hidePass();
            // Remembered, so that later calls hide the block without asking the service again.
            m_passHidden = true;
        } else {
            const bool herbal = m_draft.tag == PageTag::Herbal;
            // The current line's drug is handed over before the item states are asked. The herbal
            // page takes the last text from XMYFMC, the others from YFMC.
            pass->SetQueryDrug({currentText("YPNM00"), currentText("YPMC00"), currentText("JLDW00"),
                                currentText(herbal ? "XMYFMC" : "YFMC")});
            for (auto& [action, state] : m_passStates)
                action->setEnabled(pass->GetState(state) == 1);
        }
    } catch (...) {
        // PASS only assists: its errors leave the menu as it is.
    }
    // SetDtMenuVisibility
    const YesNoM dt = WsParams.YS_SFSYDTPASSXT;
    // Yes shows all eleven items, M just DTCD10 (the review) and DTCD11 (the key hint), and any
    // other value hides them all.
    for (int i = 1; i <= 11; ++i) {
        QAction* a = Item(QStringLiteral("DTCD%1").arg(i));
        const bool always = i == 10 || i == 11;
        a->setVisible(dt == YesNoM::Yes || (dt == YesNoM::M && always));
    }
    // SetTytMenuVisibility
    Item(QStringLiteral("TYTCD1"))->setVisible(WsParams.XT_SFSYTYTYYSCXT);
}

// Works on the row passed in, which need not be the grid's current line. PASS comes first; its
// exceptions are swallowed, so the DT call at the end is reached even when the hint fails.
void ReviewPageTools::DrugChosen(int row)
{
    if (row < 0 || row >= m_draft.lines.rowCount())
        return;
    const QString code = m_draft.lines.text(row, QStringLiteral("YPNM00")).trimmed();
    const QString name = m_draft.lines.text(row, QStringLiteral("YPMC00")).trimmed();
    // PassShowDrugHint: the floating hint below the line, right of its first two columns.
    IPassService* pass = PassService();
    if (WsParams.YS_SFSYPASSXT && pass) {
        try {
            if (pass->GetState(QStringLiteral("0")) != 0) {
                pass->SetQueryDrug({code, name, QString(), QString()});
                int left = 0;
                // A view that is no QTableView has no column widths to ask for, and the hint then
                // starts at the left edge.
                if (auto* table = qobject_cast<QTableView*>(m_grid))
                    left = table->columnWidth(0) + table->columnWidth(1);
                // visualRect answers in viewport coordinates, hence the mapping through the
                // viewport and not through the grid itself.
                const QRect cell = m_grid->visualRect(m_grid->model()->index(row, 0));
                const QPoint at = m_grid->viewport()->mapToGlobal(QPoint(left, cell.bottom()));
                // Left, top, right and bottom of a box 60 wide and 80 high: a point at (400, 300)
                // gives 363, 322, 423, 402.
                pass->SetFloatWinPos(at.x() - 37, at.y() + 22, at.x() - 37 + 60, at.y() + 22 + 80);
                pass->DoCommand(401);
            }
        } catch (...) {
        }
    }
    DtDrugChosen(name, code);
}

void ReviewPageTools::LineDoubleClicked(int row)
{
    TytLineDetail(m_frame.Session(), ReviewVisitOf(m_frame), page(), row, [this] { m_frame.ShowActivePage(); });
}
