#include "registration/DutyRosterPickers.h"
#include "registration/ColumnText.h"

#include "common/WsParams.h"
#include "db/DbSession.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

RosterPicker::RosterPicker(DbSession& db, QWidget* parent, const QString& nameField,
                           const std::vector<std::pair<QString, QString>>& columns, const QString& codeCaption)
    : QDialog(parent), m_db(db), m_nameField(nameField), m_columns(columns)
{
    edSFXMLB = new QComboBox(this);
    edSFXMLB->setObjectName(QStringLiteral("edSFXMLB"));
    edSFXMLB->addItem(QStringLiteral("所有科室"));
    edSRM = new QLineEdit(this);
    edSRM->setObjectName(QStringLiteral("edSRM"));
    rbCode = new QRadioButton(codeCaption, this);
    rbCode->setObjectName(QStringLiteral("rbCode"));
    rbPinyin = new QRadioButton(QStringLiteral("按拼音码(&P)"), this);
    rbPinyin->setObjectName(QStringLiteral("rbPinyin"));
    rbWubi = new QRadioButton(QStringLiteral("按五笔码(&N)"), this);
    rbWubi->setObjectName(QStringLiteral("rbWubi"));
    rbPinyin->setChecked(true);
    grid = new QTableWidget(0, int(m_columns.size()), this);
    grid->setObjectName(QStringLiteral("grid"));
    QStringList captions;
    for (const auto& c : m_columns)
        captions << c.second;
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    for (QWidget* w : {static_cast<QWidget*>(edSRM), static_cast<QWidget*>(grid), static_cast<QWidget*>(edSFXMLB)})
        w->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(edSFXMLB);
    top->addWidget(new QLabel(QStringLiteral("输入码"), this));
    top->addWidget(edSRM, 1);
    auto* fields = new QHBoxLayout;
    fields->addWidget(rbCode);
    fields->addWidget(rbPinyin);
    fields->addWidget(rbWubi);
    fields->addStretch(1);
    fields->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(fields);
    main->addWidget(grid, 1);
    resize(560, 420);

    connect(edSRM, &QLineEdit::textChanged, this, [this] { Search(); });
    for (QRadioButton* r : {rbCode, rbPinyin, rbWubi})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Search();
        });
    connect(edSFXMLB, &QComboBox::currentIndexChanged, this, [this] { Search(); });
    connect(grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString RosterPicker::CurrentName() const
{
    const int r = grid->currentRow();
    return r >= 0 && r < int(m_rows.size()) ? m_rows[size_t(r)].value(m_nameField) : QString();
}

QString RosterPicker::fieldOfChoice(const char* code) const
{
    if (rbCode->isChecked())
        return QString::fromLatin1(code);
    return rbWubi->isChecked() ? QStringLiteral("WBSM00") : QStringLiteral("PYSM00");
}

void RosterPicker::show(const QString& sql, const QVariantList& values)
{
    auto q = m_db.exec({sql, values});
    m_rows.clear();
    while (q.next()) {
        QHash<QString, QString> row;
        for (int c = 0; c < q.columnCount(); ++c)
            row.insert(q.columnName(c).toUpper(), registration::text(q.value(c)));
        m_rows.push_back(std::move(row));
    }
    grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r)
        for (int c = 0; c < int(m_columns.size()); ++c)
            grid->setItem(r, c, new QTableWidgetItem(m_rows[size_t(r)].value(m_columns[size_t(c)].first)));
    if (!m_rows.empty())
        grid->setCurrentCell(0, 0);
    edSRM->setFocus();
}

bool RosterPicker::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && watched == edSRM)
        edSRM->end(false);
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if ((watched == edSRM || watched == grid) && (enter || key == Qt::Key_Space)) {
            accept();
            return true;
        }
        if (watched == edSRM && (key == Qt::Key_Down || key == Qt::Key_Up) && grid->rowCount() > 0) {
            const int r = qBound(0, grid->currentRow() + (key == Qt::Key_Down ? 1 : -1), grid->rowCount() - 1);
            grid->setCurrentCell(r, 0);
            return true;
        }
        if (watched == edSFXMLB && enter) {
            edSRM->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

TfrmMZSF_ShowBMMC::TfrmMZSF_ShowBMMC(DbSession& db, QWidget* parent)
    : RosterPicker(db, parent, QStringLiteral("BMMC00"),
                   {{QStringLiteral("BH0000"), QStringLiteral("部门编号")},
                    {QStringLiteral("PYSM00"), QStringLiteral("拼音码")},
                    {QStringLiteral("WBSM00"), QStringLiteral("五笔码")},
                    {QStringLiteral("BMMC00"), QStringLiteral("部门名称")}},
                   QStringLiteral("按编码(&B)"))
{
    setObjectName(QStringLiteral("frmMZSF_ShowBMMC"));
    setWindowTitle(QStringLiteral("选择部门名称"));
}

QString TfrmMZSF_ShowBMMC::kindCondition() const
{
    if (m_kind == QStringLiteral("挂号科室"))
        return QStringLiteral("  and  BMXZ00  in ('0','1')");
    if (m_kind == QStringLiteral("执行科室"))
        return QStringLiteral("  and  BMXZ00 in ('1','5','2') ");
    return {};
}

void TfrmMZSF_ShowBMMC::SetKind(const QString& kind)
{
    m_kind = kind;
    const QSignalBlocker b1(rbCode), b2(rbPinyin), b3(rbWubi), b4(edSFXMLB);
    if (WsParams.FZSRF0 == QStringLiteral("编码"))
        rbCode->setChecked(true);
    else if (WsParams.FZSRF0 == QStringLiteral("五笔码"))
        rbWubi->setChecked(true);
    else
        rbPinyin->setChecked(true);
    edSFXMLB->clear();
    edSFXMLB->addItem(QStringLiteral("所有科室"));
    auto q = m_db.exec(QStringLiteral("select BMMC00 from  BM_BMBM00  where flag00='0'") + kindCondition() +
                       QStringLiteral(" order by BMMC00"));
    while (q.next())
        edSFXMLB->addItem(registration::text(q.value(0)));
    Search();
}

void TfrmMZSF_ShowBMMC::Search()
{
    QString sql = QStringLiteral(" select * from  vw_sf_mzghks  where  1 = 1 ");
    QVariantList values;
    const QString input = edSRM->text();
    if (!input.isEmpty()) {
        sql += QStringLiteral(" and ") + fieldOfChoice("BH0000") + QStringLiteral(" like ?");
        values << (WsParams.IPTDRT == LookupMatch::FromStart ? input + u'%' : u'%' + input + u'%');
    }
    if (edSFXMLB->currentIndex() > 0) {
        sql += QStringLiteral(" and  bh0000 like (select BH0000||'%' from  bm_bmbm00 where  BMMC00  = ? limit 1)");
        values << edSFXMLB->currentText();
    }
    sql += kindCondition() + QStringLiteral(" order by BH0000");
    show(sql, values);
}

TfrmMZSF_ShowInput::TfrmMZSF_ShowInput(DbSession& db, QWidget* parent)
    : RosterPicker(db, parent, QStringLiteral("ZWXM00"),
                   {{QStringLiteral("XKH000"), QStringLiteral("胸卡号")},
                    {QStringLiteral("PYSM00"), QStringLiteral("拼音码")},
                    {QStringLiteral("WBSM00"), QStringLiteral("五笔码")},
                    {QStringLiteral("ZWXM00"), QStringLiteral("中文姓名")},
                    {QStringLiteral("YWXM00"), QStringLiteral("英文姓名")},
                    {QStringLiteral("XB0000"), QStringLiteral("性别")},
                    {QStringLiteral("BMMC00"), QStringLiteral("部门名称")}},
                   QStringLiteral("按胸卡号(&B)"))
{
    setObjectName(QStringLiteral("frmMZSF_ShowInput"));
    setWindowTitle(QStringLiteral("辅助输入医生信息"));
    {
        const QSignalBlocker b(edSFXMLB);
        auto q = m_db.exec(QStringLiteral("  select  distinct BMMC00  from  VW_SF_YSXX00 where BMMC00 is not null "
                                          "order by BMMC00"));
        while (q.next())
            edSFXMLB->addItem(registration::text(q.value(0)));
    }
    Search();
}

void TfrmMZSF_ShowInput::Search()
{
    QString sql = QStringLiteral(" select *  from  VW_SF_YSXX00  where 1=1  ");
    QVariantList values;
    const QString input = edSRM->text();
    if (!input.isEmpty()) {
        sql += QStringLiteral(" and ") + fieldOfChoice("XKH000") + QStringLiteral(" like ?");
        values << u'%' + input + u'%';
    }
    if (edSFXMLB->currentIndex() > 0) {
        sql += QStringLiteral(" and  BMMC00  like ?");
        values << edSFXMLB->currentText() + u'%';
    }
    sql += QStringLiteral(" order by XKH000");
    show(sql, values);
}
