/*
 * Builds a read-only view with a list of optometry prescriptions above two tabs of fields, and
 * fills the fields from the list's current row. Three small helpers create the field widgets and
 * register them by object name. Display code later finds them by assembling the same names, so a
 * name changed in the constructor must change in ShowOptometryPrescription too. OpenList holds
 * row-change handling back while the rows are replaced, then runs it once; that step takes the
 * number from the grid and has the full record read.
 */
#include "history/HistoryOptometryTab.h"

#include "db/DataModule.h"
#include "history/HistoryControls.h"
#include "history/HistoryRules.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The order fixes the display rows: index 0 is labelled 左眼, index 1 右眼. Each code is both the
// prefix of the column names and a part of the widget names, so "ZY" with the pair TJ00/YSTJ reads
// column ZYTJ00 into EditZYYSTJ.
const QStringList kEyes{QStringLiteral("ZY"), QStringLiteral("YY")};

// The frame page's values of one eye: the column's suffix and the edit's.
const QList<QPair<QString, QString>> kFrameEdits{
    {QStringLiteral("QJ00"), QStringLiteral("QJ")},   {QStringLiteral("ZJ00"), QStringLiteral("ZJ")},
    {QStringLiteral("ZX00"), QStringLiteral("ZX")},   {QStringLiteral("JZSL"), QStringLiteral("JZSL")},
    {QStringLiteral("LJ00"), QStringLiteral("LJ")},   {QStringLiteral("ZFJ"), QStringLiteral("ZFJ")},
    {QStringLiteral("TJ00"), QStringLiteral("YSTJ")}, {QStringLiteral("JSTJ"), QStringLiteral("JSTJ")}};
// The contact-lens page's values of one eye.
const QList<QPair<QString, QString>> kContactEdits{{QStringLiteral("ZJ01"), QStringLiteral("ZJ00")},
                                                   {QStringLiteral("QLBJ"), QStringLiteral("QLBJ")},
                                                   {QStringLiteral("QGDS"), QStringLiteral("QGDS")},
                                                   {QStringLiteral("SL00"), QStringLiteral("SL")}};
// The frame-quality values of the hidden panel: column and edit.
const QList<QPair<QString, QString>> kQualityEdits{
    {QStringLiteral("GXCD00"), QStringLiteral("EditGXCD")},  {QStringLiteral("GXGD00"), QStringLiteral("EditGXGD")},
    {QStringLiteral("SZHC00"), QStringLiteral("EditSZHC")},  {QStringLiteral("JWHC00"), QStringLiteral("EditJWHC")},
    {QStringLiteral("ZPZL00"), QStringLiteral("EditZPZL")},  {QStringLiteral("ZX0000"), QStringLiteral("EditZX")},
    {QStringLiteral("JHZXJ0"), QStringLiteral("EditJHZXJ")}, {QStringLiteral("DDCC00"), QStringLiteral("EditDDCC")},
    {QStringLiteral("DDGD00"), QStringLiteral("EditDDGD")},  {QStringLiteral("ZJ0000"), QStringLiteral("EditZJ")},
    {QStringLiteral("JH0000"), QStringLiteral("EditJH")},    {QStringLiteral("QGD000"), QStringLiteral("EditQGD")}};

}  // namespace

// Both pages and the hidden panel share one map, so a name must be unique across all of them; a
// second edit of the same name would replace the first in the map. Callers may pass a temporary
// toLatin1() buffer, because setObjectName receives its own QString before the call returns.
QLineEdit* HistoryOptometryTab::addEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    m_edits.insert(e->objectName(), e);
    return e;
}

// A combo box has no read-only mode as a line edit has, so it is disabled to keep the user from
// changing it; code can still set its index.
QComboBox* HistoryOptometryTab::addCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setEnabled(false);
    m_combos.insert(c->objectName(), c);
    return c;
}

// The caption is decoded as UTF-8 because callers pass Chinese literals, while the object name has
// to stay plain Latin-1.
QCheckBox* HistoryOptometryTab::addTick(QWidget* parent, const char* name, const char* caption)
{
    auto* t = new QCheckBox(QString::fromUtf8(caption), parent);
    t->setObjectName(QLatin1String(name));
    t->setEnabled(false);
    m_ticks.insert(t->objectName(), t);
    return t;
}

HistoryOptometryTab::HistoryOptometryTab(DbSession& db, QWidget* parent) : QWidget(parent), QueryYGCFCX(&db), m_db(db)
{
    setObjectName(QStringLiteral("TYGCF"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    ui.DBGridEh1 = new TDBGridEh(this);
    ui.DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    ui.DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.DBGridEh1->verticalHeader()->setDefaultSectionSize(22);
    col->addWidget(ui.DBGridEh1, 2);
    // These column names are also lookup keys: OpenList finds the footer columns by GHH000 and
    // YSXM00, and the row handler reads YGLSH0. Dropping YGLSH0 here would leave the handler
    // without a number to show.
    m_list = HistoryListModel(ui.DBGridEh1, QueryYGCFCX.model(),
                              {HistoryColumn("YGLSH0", "验光单"), HistoryColumn("GHH000", "挂号号"),
                               HistoryColumn("BRXM00", "病人"), HistoryColumn("XB0000", "性别"),
                               HistoryColumn("YSXM00", "医生"), HistoryColumn("LXDH00", "联系电话"),
                               HistoryColumn("ADD000", "地址")},
                              this);

    ui.YGCF_GJJ = new QTabWidget(this);
    ui.YGCF_GJJ->setObjectName(QStringLiteral("YGCF_GJJ"));
    ui.TsFrame = new QWidget(ui.YGCF_GJJ);
    ui.TsFrame->setObjectName(QStringLiteral("TsFrame"));
    ui.TsContact = new QWidget(ui.YGCF_GJJ);
    ui.TsContact->setObjectName(QStringLiteral("TsContact"));
    ui.YGCF_GJJ->addTab(ui.TsFrame, QStringLiteral("框架镜"));
    ui.YGCF_GJJ->addTab(ui.TsContact, QStringLiteral("非框架镜"));
    col->addWidget(ui.YGCF_GJJ, 3);

    // 框架镜: one row per eye, then both eyes and the remark.
    auto* f = new QGridLayout(ui.TsFrame);
    // The first eight titles follow kFrameEdits entry by entry, title c standing in grid column c
    // + 1; 底向 (column 9) and 远/近 (column 10) belong to the combo and the ticks. A new edit pair
    // needs its title at the same place, and the fixed columns 9 and 10 moved.
    const QStringList frameTitles{QStringLiteral("球镜"),     QStringLiteral("柱镜"),       QStringLiteral("轴向"),
                                  QStringLiteral("矫正视力"), QStringLiteral("棱镜"),       QStringLiteral("近附加+"),
                                  QStringLiteral("瞳距(MM)"), QStringLiteral("近瞳距(MM)"), QStringLiteral("底向"),
                                  QStringLiteral("远/近")};
    for (int c = 0; c < frameTitles.size(); ++c)
        f->addWidget(new QLabel(frameTitles.at(c), ui.TsFrame), 0, c + 1);
    for (int r = 0; r < kEyes.size(); ++r) {
        const QString eye = kEyes.at(r);
        f->addWidget(new QLabel(r == 0 ? QStringLiteral("左眼") : QStringLiteral("右眼"), ui.TsFrame), r + 1, 0);
        for (int c = 0; c < kFrameEdits.size(); ++c)
            f->addWidget(addEdit(ui.TsFrame, QStringLiteral("Edit%1%2").arg(eye, kFrameEdits.at(c).second).toLatin1()),
                         r + 1, c + 1);
        // The item texts are data as well as captions: a stored value is matched against them
        // exactly, so rewording an item would leave the prescriptions that hold the old text
        // without a selection.
        f->addWidget(addCombo(ui.TsFrame, QStringLiteral("Ecmb%1DX").arg(eye).toLatin1(),
                              {QStringLiteral("上"), QStringLiteral("下"), QStringLiteral("左"), QStringLiteral("右")}),
                     r + 1, 9);
        auto* use = new QHBoxLayout;
        // The last letter of these names tells the two ticks apart: Y is 远 and J is 近, after the
        // eye code. The same literals are repeated where the ticks are set.
        use->addWidget(addTick(ui.TsFrame, r == 0 ? "ChBTJZYY" : "ChBTJYYY", "远"));
        use->addWidget(addTick(ui.TsFrame, r == 0 ? "ChBTJZYJ" : "ChBTJYYJ", "近"));
        f->addLayout(use, r + 1, 10);
    }
    f->addWidget(new QLabel(QStringLiteral("双眼"), ui.TsFrame), 3, 0);
    // Columns 7 and 8 place the values of both eyes under the 瞳距 and 近瞳距 titles of the single-eye
    // rows.
    f->addWidget(addEdit(ui.TsFrame, "EditSYYSTJ"), 3, 7);
    f->addWidget(addEdit(ui.TsFrame, "EditSYJSTJ"), 3, 8);
    auto* both = new QHBoxLayout;
    both->addWidget(addTick(ui.TsFrame, "ChBSYTJY", "远"));
    both->addWidget(addTick(ui.TsFrame, "ChBSYTJJ", "近"));
    f->addLayout(both, 3, 10);
    f->addWidget(new QLabel(QStringLiteral("主导眼"), ui.TsFrame), 4, 0);
    f->addWidget(addCombo(ui.TsFrame, "EcmbZDY", {QStringLiteral("左"), QStringLiteral("右"), QStringLiteral(" ")}), 4,
                 1);
    f->addWidget(new QLabel(QStringLiteral("备注"), ui.TsFrame), 5, 0);
    f->addWidget(addEdit(ui.TsFrame, "EditBZ"), 5, 1, 1, 10);
    // The panel is hidden, yet its edits are registered like the others, so they are filled and
    // cleared with the rest and edit() can return them.
    ui.PnlQuality = new QWidget(ui.TsFrame);
    ui.PnlQuality->setObjectName(QStringLiteral("PnlQuality"));
    auto* q = new QHBoxLayout(ui.PnlQuality);
    for (const auto& [column, name] : kQualityEdits)
        q->addWidget(addEdit(ui.PnlQuality, name.toLatin1()));
    ui.PnlQuality->hide();
    f->addWidget(ui.PnlQuality, 6, 0, 1, 11);

    // 非框架镜: one row per eye and the remark.
    auto* c = new QGridLayout(ui.TsContact);
    const QStringList contactTitles{QStringLiteral("类型"),     QStringLiteral("设计"),
                                    QStringLiteral("直径(MM)"), QStringLiteral("曲率半径(MM)"),
                                    QStringLiteral("曲光度数"), QStringLiteral("视力")};
    for (int i = 0; i < contactTitles.size(); ++i)
        c->addWidget(new QLabel(contactTitles.at(i), ui.TsContact), 0, i + 1);
    for (int r = 0; r < kEyes.size(); ++r) {
        const QString eye = kEyes.at(r);
        c->addWidget(new QLabel(r == 0 ? QStringLiteral("左眼") : QStringLiteral("右眼"), ui.TsContact), r + 1, 0);
        c->addWidget(addCombo(ui.TsContact, QStringLiteral("Ecmb%1LX").arg(eye).toLatin1(),
                              {QStringLiteral("软"), QStringLiteral("硬"), QStringLiteral("O-K镜")}),
                     r + 1, 1);
        c->addWidget(addCombo(ui.TsContact, QStringLiteral("Ecmb%1SJ").arg(eye).toLatin1(),
                              {QStringLiteral(" "), QStringLiteral("BOEO"), QStringLiteral("BOXO"),
                               QStringLiteral("双非球"), QStringLiteral("后环曲面"), QStringLiteral("前环曲面"),
                               QStringLiteral("符合环曲面"), QStringLiteral("ROSE-K")}),
                     r + 1, 2);
        // Columns 1 and 2 hold the combos, so the four edits start at column 3 and end at 6, under
        // the last four titles.
        for (int i = 0; i < kContactEdits.size(); ++i)
            c->addWidget(
                addEdit(ui.TsContact, QStringLiteral("Edit%1%2").arg(eye, kContactEdits.at(i).second).toLatin1()),
                r + 1, i + 3);
    }
    c->addWidget(new QLabel(QStringLiteral("备注"), ui.TsContact), 3, 0);
    // This remark needs a name of its own beside EditBZ of the other page, since the two share a
    // map; both are filled from column BZ0000.
    c->addWidget(addEdit(ui.TsContact, "EditBZ1"), 3, 1, 1, 6);

    // Connected after the list model is set up, because a Qt view gets a new selection model
    // whenever it is given another model, and a connection to the old one would no longer report
    // row changes.
    connect(ui.DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    QueryYGCFCXAfterScroll();
            });
}

void HistoryOptometryTab::OpenList(const QString& patientId, const QString& ghh000, bool allVisits)
{
    const SqlStatement st = OptometryListStatement(patientId, ghh000, allVisits);
    {
        // The inner block limits the hold to the reload. Without it, row changes caused by
        // removing and adding rows could each trigger a database read of a prescription.
        RowDisplayHold hold(m_hold);
        QueryYGCFCX.Close();
        OpenGridList(QueryYGCFCX, st, ReportSession(), ui.DBGridEh1, m_list, [this] {
            // Footers are addressed by position, so each position is looked up by column name, and
            // a column that is not found is skipped. The label goes under GHH000 and the row count
            // under YSXM00.
            const int regNo = m_list->columnOf(QStringLiteral("GHH000"));
            const int doctor = m_list->columnOf(QStringLiteral("YSXM00"));
            if (regNo >= 0)
                ui.DBGridEh1->setColumnFooter(regNo, {TDBGridEh::fvtStaticText, QStringLiteral("记录数：")});
            if (doctor >= 0)
                ui.DBGridEh1->setColumnFooter(doctor, {TDBGridEh::fvtCount, QString()});
            ui.DBGridEh1->SumListActive = true;
        });
    }
    // Row changes during the hold were ignored, so the current row has to be shown explicitly
    // here, after the hold has ended.
    QueryYGCFCXAfterScroll();
}

void HistoryOptometryTab::QueryYGCFCXAfterScroll()
{
    const int row = GridCurrentRow(ui.DBGridEh1);
    if (!QueryYGCFCX.Active() || QueryYGCFCX.IsEmpty() || row < 0)
        return;
    const QVariant no = GridRowValue(ui.DBGridEh1, row, QStringLiteral("YGLSH0"));
    // A null number is passed on as an empty string, which takes the clearing path of
    // ShowOptometryPrescription.
    ShowOptometryPrescription(no.isNull() ? QString() : no.toString().trimmed());
}

// An empty number resets the widgets, a number with no record changes nothing, and otherwise
// CFLX00 picks the page that is brought forward and filled.
void HistoryOptometryTab::ShowOptometryPrescription(const QString& YGLSH0)
{
    if (YGLSH0.trimmed().isEmpty()) {
        // The resets walk the maps, so a widget added through the helpers is covered without a
        // change here. std::as_const keeps the loops from detaching the shared containers.
        for (QLineEdit* e : std::as_const(m_edits))
            e->clear();
        for (QComboBox* c : std::as_const(m_combos))
            c->setCurrentIndex(0);
        for (QCheckBox* t : std::as_const(m_ticks))
            t->setChecked(true);
        return;
    }
    const std::optional<QHash<QString, QString>> row = ReadOptometryPrescription(m_db, YGLSH0);
    if (!row)
        return;
    // A column missing from the record yields an empty string, which blanks its edit instead of
    // failing.
    const auto v = [&row](const QString& column) { return row->value(column.toUpper()); };
    // Text without a matching item gives index -1, which leaves the box with no selection. The
    // value is not trimmed, so a stored single blank can match the " " items of EcmbZDY and the SJ
    // boxes. The box must be registered, as the looked-up pointer is used unchecked.
    const auto select = [this, &v](const QString& box, const QString& column) {
        m_combos.value(box)->setCurrentIndex(m_combos.value(box)->findText(v(column), Qt::MatchExactly));
    };
    // One code drives two ticks: "1" sets far only, "0" near only, "3" both, and any other value,
    // an empty one included, neither.
    const auto use = [this, &v](const QString& column, const char* far, const char* near) {
        const QString code = v(column).trimmed();
        m_ticks.value(QLatin1String(far))->setChecked(code == QStringLiteral("1") || code == QStringLiteral("3"));
        m_ticks.value(QLatin1String(near))->setChecked(code == QStringLiteral("0") || code == QStringLiteral("3"));
    };
    // Only "0" leads to the frame page; any other value, an empty one included, is shown as
    // contact lenses.
    if (v(QStringLiteral("CFLX00")).trimmed() != QStringLiteral("0")) {
        ui.YGCF_GJJ->setCurrentWidget(ui.TsContact);
        for (const QString& eye : kEyes) {
            select(QStringLiteral("Ecmb%1LX").arg(eye), eye + QStringLiteral("LX00"));
            select(QStringLiteral("Ecmb%1SJ").arg(eye), eye + QStringLiteral("SJ00"));
            // The suffixes are easy to confuse: here column ZYZJ01 goes to EditZYZJ00, while the
            // frame page's column ZYZJ00 goes to EditZYZJ.
            for (const auto& [column, name] : kContactEdits)
                m_edits.value(QStringLiteral("Edit") + eye + name)->setText(v(eye + column));
        }
        m_edits.value(QStringLiteral("EditBZ1"))->setText(v(QStringLiteral("BZ0000")));
        return;
    }
    ui.YGCF_GJJ->setCurrentWidget(ui.TsFrame);
    use(QStringLiteral("ZYSLFX"), "ChBTJZYY", "ChBTJZYJ");
    use(QStringLiteral("YYSLFX"), "ChBTJYYY", "ChBTJYYJ");
    use(QStringLiteral("SYSLFX"), "ChBSYTJY", "ChBSYTJJ");
    for (const QString& eye : kEyes) {
        for (const auto& [column, name] : kFrameEdits)
            m_edits.value(QStringLiteral("Edit") + eye + name)->setText(v(eye + column));
        select(QStringLiteral("Ecmb%1DX").arg(eye), eye + QStringLiteral("DX00"));
    }
    // "SY" follows the naming pattern of the eye codes but stays out of kEyes, because just these
    // two edits exist for it.
    m_edits.value(QStringLiteral("EditSYYSTJ"))->setText(v(QStringLiteral("SYTJ00")));
    m_edits.value(QStringLiteral("EditSYJSTJ"))->setText(v(QStringLiteral("SYJSTJ")));
    select(QStringLiteral("EcmbZDY"), QStringLiteral("ZDY000"));
    m_edits.value(QStringLiteral("EditBZ"))->setText(v(QStringLiteral("BZ0000")));
    // These pairs hold complete column and edit names, so no eye code is added.
    for (const auto& [column, name] : kQualityEdits)
        m_edits.value(name)->setText(v(column));
}
