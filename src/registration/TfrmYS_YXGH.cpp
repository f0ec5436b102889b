/*
 * Lists a patient's registrations from a statement supplied by the opener and copies the chosen
 * row into the shared visit record. SetQueryYXGH runs the statement, keeps the rows as maps keyed
 * by lower-case column name and fills the grid from them. A double click or Enter ends in choose,
 * which writes the current row into CurGhxx and accepts the dialog. SetVisit has to come before a
 * choice, because choose does nothing without a visit.
 */
#include "registration/TfrmYS_YXGH.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "core/Money.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

struct YxghColumn {
    const char* field;
    const char* title;
};
// One table drives both the headers and the cells, so a column is added or moved here alone. Grid
// columns follow this order.
const YxghColumn kYxghColumns[] = {
    {"BRBLH0", "病历号"},   {"XM0000", "病人姓名"}, {"XB0000", "性别"},     {"CSRQ00", "出生年月"},
    {"GHH000", "挂号号"},   {"GHKSMC", "挂号科室"}, {"GHLBMC", "挂号类别"}, {"JZYSXM", "就诊医师"},
    {"JZRQ00", "就诊日期"}, {"JZSJ00", "就诊时间"}, {"GHYXM0", "操作员"},   {"GHRQ00", "挂号日期"},
    {"GHSJ00", "挂号时间"},
};

QString yxghText(const QVariantMap& row, const char* field)
{
    // SetQueryYXGH stores its keys in lower case, so the field name is lowered before the lookup.
    // A column absent from the result gives an invalid QVariant, which counts as null and becomes
    // empty text.
    const QVariant v = row.value(QString::fromLatin1(field).toLower());
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

TfrmYS_YXGH::TfrmYS_YXGH(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_YXGH"));
    setWindowTitle(QStringLiteral("有效挂号窗体"));
    resize(900, 360);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("下表列出该病人的有效挂号，请双击或按回车键选择挂号号。"), this), 1);
    BtnQX = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnQX->setObjectName(QStringLiteral("BtnQX"));
    BtnQX->setAutoDefault(false);
    top->addWidget(BtnQX);
    layout->addLayout(top);
    DBG_YXGH = new QTableWidget(this);
    DBG_YXGH->setObjectName(QStringLiteral("DBG_YXGH"));
    DBG_YXGH->setColumnCount(int(std::size(kYxghColumns)));
    QStringList titles;
    for (const auto& c : kYxghColumns)
        titles << QString::fromUtf8(c.title);
    DBG_YXGH->setHorizontalHeaderLabels(titles);
    DBG_YXGH->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_YXGH->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_YXGH->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_YXGH->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The filter sees Enter before the table or the dialog can use it for something else.
    DBG_YXGH->installEventFilter(this);
    layout->addWidget(DBG_YXGH, 1);
    connect(DBG_YXGH, &QTableWidget::cellDoubleClicked, this, [this] { DBG_YXGHDblClick(); });
    connect(BtnQX, &QPushButton::clicked, this, &TfrmYS_YXGH::BtnQXClick);
}

void TfrmYS_YXGH::SetQueryYXGH(const QString& sql, const QVariantList& values)
{
    m_rows.clear();
    DBG_YXGH->setRowCount(0);
    try {
        auto q = m_db.exec({sql, values});
        while (q.next()) {
            QVariantMap row;
            for (int i = 0; i < q.columnCount(); ++i)
                row.insert(q.columnName(i).toLower(), q.value(i));
            m_rows << row;
        }
    } catch (const DbError& e) {
        // Rows read before the error stay in m_rows and are still listed below.
        ShowDBError(windowTitle(), e);
    }
    DBG_YXGH->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < int(std::size(kYxghColumns)); ++c)
            DBG_YXGH->setItem(r, c, new QTableWidgetItem(yxghText(m_rows.at(r), kYxghColumns[c].field)));
    // Makes the first row current, so Enter works at once without a click.
    if (!m_rows.isEmpty())
        DBG_YXGH->selectRow(0);
}

void TfrmYS_YXGH::choose(bool wholeRow)
{
    const int r = DBG_YXGH->currentRow();
    // With an empty grid currentRow is -1, so the dialog stays open and the visit is untouched.
    if (!m_visit || r < 0 || r >= m_rows.size())
        return;
    const QVariantMap& row = m_rows.at(r);
    t_Ghxx& g = m_visit->CurGhxx;
    g.GHLB00 = yxghText(row, "GHLB00");
    g.GHH000 = yxghText(row, "GHH000");
    g.GHID00 = DbId::fromText(yxghText(row, "GHID00"));
    g.GHKS00 = yxghText(row, "GHKS00");
    g.JZYS00 = yxghText(row, "JZYS00");
    g.GHKSMC = yxghText(row, "GHKSMC");
    g.JZYSXM = yxghText(row, "JZYSXM");
    g.JZKS00 = yxghText(row, "JZKS00");
    g.SFCZ00 = yxghText(row, "SFCZ00");
    g.GHLBMC = yxghText(row, "GHLBMC");
    g.ZDFF00 = yxghText(row, "ZDFF00");
    g.ZLFA00 = yxghText(row, "ZLFA00");
    // These three fields keep their earlier values after Enter. A null fee becomes a default Money
    // rather than being converted.
    if (wholeRow) {
        const QVariant fee = row.value(QStringLiteral("ghje00"));
        g.FeeTotal = fee.isNull() ? Money() : Money::fromDb(fee);
        g.LBBH00 = yxghText(row, "LBBH00");
        g.SFZRZY = yxghText(row, "SFZRZY");
    }
    // These values do not come from the row; they are set the same way for both kinds of choice.
    g.RegistrationValid = true;
    g.FeeCollected = true;
    g.HZLBMC.clear();
    g.SFNLYD = false;
    accept();
}

void TfrmYS_YXGH::DBG_YXGHDblClick()
{
    choose(true);
}

void TfrmYS_YXGH::ChooseWithEnter()
{
    choose(false);
}

void TfrmYS_YXGH::BtnQXClick()
{
    reject();
}

bool TfrmYS_YXGH::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == DBG_YXGH && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ChooseWithEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
