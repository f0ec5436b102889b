#include "templates/TfrmYs_SaveAsYzmb.h"

#include "common/DbErrorText.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core_ui/MainFrame.h"
#include "core_ui/QtMessageBoxes.h"
#include "widgets/CodeTree.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <tuple>

namespace {

// The rights to keep the department's and the hospital-wide templates: the main window's
// commands of those names are enabled.
bool saveAsCommandEnabled(const char* name)
{
    return MainCommandEnabled(QString::fromLatin1(name));
}

struct SaveAsColumn {
    const char* field;
    const char* caption;
};
const SaveAsColumn kSaveAsTemplateColumns[] = {{"MBNRBZ", "内容"}, {"MBMC00", "模板名称"}, {"PYSM00", "拼音码"},
                                               {"WBSM00", "五笔码"}, {"YXBZ00", "有效"},   {"BZ0000", "备注"}};
const SaveAsColumn kSaveAsWesternColumns[] = {
    {"ZB0000", "组"},          {"YPMC00", "药品名称"},   {"YPGG00", "药品规格"},    {"JL0000", "单次剂量 数量"},
    {"JLDW00", "单次剂量 单位"}, {"YPYFMC", "用法"},       {"PCMC00", "频次"},        {"YYSJ00", "用药疗程 数量"},
    {"YYSJDW", "用药疗程 单位"}, {"ZSL000", "药品总量 数量"}, {"ZLDW00", "药品总量 单位"}, {"YYZF00", "嘱咐"}};
const SaveAsColumn kSaveAsItemColumns[] = {{"CLBZ00", "长临"},          {"ZLXMJC", "项目名称"},
                                           {"PCMC00", "频次"},          {"MCSL00", "每次执行 数量"},
                                           {"DW0000", "每次执行 单位"}, {"TS0000", "持续时间 数量"},
                                           {"TSDW00", "持续时间 单位"}, {"BZ0000", "备注"}};

QString saveAsCell(const QString& field, const QString& value)
{
    QString t = value.trimmed();
    if (field == QLatin1String("CLBZ00"))
        return t == QLatin1String("0") ? QStringLiteral("长") : t == QLatin1String("1") ? QStringLiteral("临") : t;
    if (field == QLatin1String("YXBZ00"))
        return t == QLatin1String("1") ? QStringLiteral("有效") : QStringLiteral("无效");
    if (field != QLatin1String("ZB0000") && t.contains(u'.') && !t.isEmpty() && t[0].isDigit()) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

template <size_t N>
QTableWidget* saveAsGrid(const char* name, QWidget* parent, const SaveAsColumn (&columns)[N])
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setColumnCount(int(N));
    QStringList captions;
    for (const SaveAsColumn& c : columns)
        captions << QString::fromUtf8(c.caption);
    g->setHorizontalHeaderLabels(captions);
    return g;
}

template <size_t N>
void saveAsFill(QTableWidget* g, const SaveAsColumn (&columns)[N], DbResult rows, bool keepRow)
{
    g->setRowCount(0);
    int r = 0;
    while (rows.next()) {
        g->setRowCount(r + 1);
        for (int c = 0; c < int(N); ++c) {
            const QString field = QString::fromLatin1(columns[c].field);
            g->setItem(r, c, new QTableWidgetItem(saveAsCell(field, rows.text(field))));
        }
        if (keepRow)
            g->item(r, 0)->setData(Qt::UserRole, rows.text(QStringLiteral("MBID00")).trimmed());
        ++r;
    }
}

}  // namespace

TfrmYs_SaveAsYzmb::TfrmYs_SaveAsYzmb(int kind, const QString& source, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_source(source),
      m_rules(frmDB->DBHis, saveAsCommandEnabled("YS_S_KSCFMBWH"), saveAsCommandEnabled("YS_S_QYCFMBWH"),
              QStringLiteral("处方另存为模板"))
{
    setObjectName(QStringLiteral("frmYs_SaveAsYzmb"));
    setWindowTitle(QStringLiteral("处方另存为模板"));
    resize(960, 620);
    buildLayout();
}

TfrmYs_SaveAsYzmb::~TfrmYs_SaveAsYzmb() = default;

void TfrmYs_SaveAsYzmb::buildLayout()
{
    auto* split = new QSplitter(Qt::Horizontal, this);
    TrVwYzMblb = new QTreeWidget(split);
    TrVwYzMblb->setObjectName(QStringLiteral("TrVwYzMblb"));
    TrVwYzMblb->setHeaderHidden(true);
    auto* right = new QWidget(split);
    auto* layout = new QVBoxLayout(right);
    DBGridEhYzmb = saveAsGrid("DBGridEhYzmb", right, kSaveAsTemplateColumns);
    layout->addWidget(DBGridEhYzmb, 2);

    auto* mode = new QGroupBox(QStringLiteral("保存模式"), right);
    mode->setObjectName(QStringLiteral("RadioGroup1"));
    auto* modeLayout = new QHBoxLayout(mode);
    RadioNew = new QRadioButton(QStringLiteral("新增加模板"), mode);
    RadioNew->setObjectName(QStringLiteral("RadioNew"));
    RadioAppend = new QRadioButton(QStringLiteral("追加到已存在的模板"), mode);
    RadioAppend->setObjectName(QStringLiteral("RadioAppend"));
    RadioAppend->setChecked(true);
    modeLayout->addWidget(RadioNew);
    modeLayout->addWidget(RadioAppend);
    modeLayout->addStretch(1);
    BtnSave = new QPushButton(QStringLiteral("保存(&S)"), right);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setAutoDefault(false);
    modeLayout->addWidget(BtnSave);
    layout->addWidget(mode);

    PnlYzmb = new QWidget(right);
    PnlYzmb->setObjectName(QStringLiteral("PnlYzmb"));
    auto* header = new QHBoxLayout(PnlYzmb);
    header->setContentsMargins(0, 0, 0, 0);
    auto edit = [this](const char* name, int width) {
        auto* e = new QLineEdit(PnlYzmb);
        e->setObjectName(QString::fromLatin1(name));
        if (width > 0)
            e->setFixedWidth(width);
        return e;
    };
    EdtMbmc = edit("EdtMbmc", 200);
    EdtPysm = edit("EdtPysm", 70);
    EdtWbsm = edit("EdtWbsm", 70);
    ECmbYxbz = new TExpandComboBox(PnlYzmb);
    ECmbYxbz->setObjectName(QStringLiteral("ECmbYxbz"));
    ECmbYxbz->addItems(ValidFlagNames());
    ECmbYxbz->Values = ValidFlagCodes();
    EdtBz = edit("EdtBz", 0);
    InpEdtMBMC = new TInputEditBDE(PnlYzmb);
    InpEdtMBMC->setObjectName(QStringLiteral("InpEdtMBMC"));
    {
        TQueryOption o;
        o.TableName = QStringLiteral("vw_ys_jbzdzd");
        for (const auto& [field, caption, width] :
             {std::tuple{"JBMC00", "疾病名称", "200"}, std::tuple{"ICD900", "诊断码", "80"},
              std::tuple{"PYSM00", "拼音首码", "80"}, std::tuple{"WBSM00", "五笔首码", "80"},
              std::tuple{"SFCRB0", "SFCRB0", "0"}})
            o.FieldList << QString::fromLatin1(field) << QString::fromUtf8(caption) << QString::fromLatin1(width)
                        << (QLatin1String(width) == QLatin1String("0") ? QStringLiteral("否") : QStringLiteral("是"));
        o.FieldNumber = int(o.FieldList.size() / 4);
        o.InputFieldBM = QStringLiteral("ICD900");
        o.InputFieldMC = QStringLiteral("JBMC00");
        o.InputFieldPYM = QStringLiteral("PYSM00");
        o.InputFieldWBM = QStringLiteral("WBSM00");
        o.ColorFieldName = QStringLiteral("COLOUR");
        InpEdtMBMC->setQueryOption(o);
    }
    InpEdtMBMC->InputFieldIndex = svPYM;
    InpEdtMBMC->setSession(&frmDB->DBHis);
    InpEdtMBMC->hide();
    header->addWidget(new QLabel(QStringLiteral("模板名称"), PnlYzmb));
    header->addWidget(EdtMbmc);
    header->addWidget(new QLabel(QStringLiteral("拼音码"), PnlYzmb));
    header->addWidget(EdtPysm);
    header->addWidget(new QLabel(QStringLiteral("五笔码"), PnlYzmb));
    header->addWidget(EdtWbsm);
    header->addWidget(new QLabel(QStringLiteral("有效"), PnlYzmb));
    header->addWidget(ECmbYxbz);
    header->addWidget(new QLabel(QStringLiteral("备注"), PnlYzmb));
    header->addWidget(EdtBz, 1);
    layout->addWidget(PnlYzmb);

    PageControl1 = new QTabWidget(right);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->tabBar()->hide();
    TsXymx = new QWidget;
    TsXymx->setObjectName(QStringLiteral("TsXymx"));
    DBGridEhXYmx = saveAsGrid("DBGridEhXYmx", TsXymx, kSaveAsWesternColumns);
    (new QVBoxLayout(TsXymx))->addWidget(DBGridEhXYmx);
    TsZlmx = new QWidget;
    TsZlmx->setObjectName(QStringLiteral("TsZlmx"));
    DBGridEhZlmx = saveAsGrid("DBGridEhZlmx", TsZlmx, kSaveAsItemColumns);
    (new QVBoxLayout(TsZlmx))->addWidget(DBGridEhZlmx);
    TsCymx = new QWidget;
    TsCymx->setObjectName(QStringLiteral("TsCymx"));
    auto* herbal = new QVBoxLayout(TsCymx);
    TsGridCymx = new QTableWidget(0, 15, TsCymx);
    TsGridCymx->setObjectName(QStringLiteral("TsGridCymx"));
    TsGridCymx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < 3; ++i)
        TsGridCymx->setColumnHidden(i * 5 + 1, true);
    herbal->addWidget(TsGridCymx);
    auto* herbalPanel = new QHBoxLayout;
    ECmbZjyf = new TExpandComboBox(TsCymx);
    ECmbZjyf->setObjectName(QStringLiteral("ECmbZjyf"));
    EdtTs = new QLineEdit(TsCymx);
    EdtTs->setObjectName(QStringLiteral("EdtTs"));
    EdtYyzf = new QLineEdit(TsCymx);
    EdtYyzf->setObjectName(QStringLiteral("EdtYyzf"));
    herbalPanel->addWidget(new QLabel(QStringLiteral("草药整剂用法"), TsCymx));
    herbalPanel->addWidget(ECmbZjyf);
    herbalPanel->addWidget(new QLabel(QStringLiteral("帖数"), TsCymx));
    herbalPanel->addWidget(EdtTs);
    herbalPanel->addWidget(new QLabel(QStringLiteral("嘱咐"), TsCymx));
    herbalPanel->addWidget(EdtYyzf, 1);
    herbal->addLayout(herbalPanel);
    PageControl1->addTab(TsXymx, QStringLiteral("西成药"));
    PageControl1->addTab(TsZlmx, QStringLiteral("诊疗"));
    PageControl1->addTab(TsCymx, QStringLiteral("中药"));
    layout->addWidget(PageControl1, 3);
    split->addWidget(TrVwYzMblb);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    (new QVBoxLayout(this))->addWidget(split);

    connect(TrVwYzMblb, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node, QTreeWidgetItem*) {
        guardedRun([this, node] { TrVwYzMblbChange(node); });
    });
    connect(DBGridEhYzmb, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            guardedRun([this] { ShowTemplateLines(); });
    });
    connect(RadioNew, &QRadioButton::toggled, this, &TfrmYs_SaveAsYzmb::RadioGroup1Click);
    connect(EdtMbmc, &QLineEdit::textChanged, this, [this] { guardedRun([this] { EdtMbmcChange(); }); });
    connect(BtnSave, &QPushButton::clicked, this, &TfrmYs_SaveAsYzmb::BtnSaveClick);
    for (QWidget* w : {static_cast<QWidget*>(EdtMbmc), static_cast<QWidget*>(EdtPysm), static_cast<QWidget*>(EdtWbsm),
                       static_cast<QWidget*>(ECmbYxbz), static_cast<QWidget*>(EdtBz), static_cast<QWidget*>(InpEdtMBMC)})
        w->installEventFilter(this);
    connect(InpEdtMBMC, &QLineEdit::returnPressed, this, [this] { guardedRun([this] { ReturnFromLookup(true); }); });
}

void TfrmYs_SaveAsYzmb::guardedRun(const std::function<void()>& run)
{
    try {
        run();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TfrmYs_SaveAsYzmb::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    if (QWidget* main = MainFormWidget(); main && main != this)
        move(main->geometry().center() - rect().center());
    guardedRun([this] { FormShow(); });
}

void TfrmYs_SaveAsYzmb::FormShow()
{
    // The preview page of what is saved.
    PageControl1->setCurrentIndex(m_kind == SaveHerbal ? 2 : m_kind == SaveRequests ? 1 : 0);
    TsGridCymx->setRowCount(0);
    m_rules.EnsureRoots();
    CreateTreeView(m_rules.CategoryRows(), QStringLiteral("mblbmc"), false, false, CategoryCodes, TrVwYzMblb, {}, {},
                   QStringLiteral("mblbbh"));
    FillExpandComboBox(ECmbZjyf, "vw_zs_cyzjyf", {}, "ypyfmc", "yfid00", 0, false);
    PnlYzmb->setVisible(RadioNew->isChecked());
    if (TrVwYzMblb->topLevelItemCount() > 0)
        TrVwYzMblb->setCurrentItem(TrVwYzMblb->topLevelItem(0));
    const QString doses = EdtTs->text();
    ResetHeader();
    EdtTs->setText(doses);
    if (DBGridEhYzmb->rowCount() > 0)
        DBGridEhYzmb->setCurrentCell(0, 1);
    ShowTemplateLines();
}

void TfrmYs_SaveAsYzmb::TrVwYzMblbChange(QTreeWidgetItem* node)
{
    if (!node || node->text(0).isEmpty())
        return;
    CurrentCategoryCode = CategoryCodes.value(TreeAbsoluteIndex(node));
    m_filling = true;
    saveAsFill(DBGridEhYzmb, kSaveAsTemplateColumns, m_rules.TemplatesOf(CurrentCategoryCode), true);
    m_filling = false;
    if (DBGridEhYzmb->rowCount() > 0)
        DBGridEhYzmb->setCurrentCell(0, 1);
    ShowTemplateLines();
}

QString TfrmYs_SaveAsYzmb::currentTemplateId() const
{
    const int row = DBGridEhYzmb->currentRow();
    return row >= 0 && DBGridEhYzmb->item(row, 0) ? DBGridEhYzmb->item(row, 0)->data(Qt::UserRole).toString()
                                                  : QString();
}

void TfrmYs_SaveAsYzmb::ShowTemplateLines()
{
    const QString id = currentTemplateId();
    DBGridEhXYmx->setRowCount(0);
    DBGridEhZlmx->setRowCount(0);
    if (id.isEmpty())
        return;
    if (m_kind == SaveWestern)
        saveAsFill(DBGridEhXYmx, kSaveAsWesternColumns, m_rules.WesternLines(id), false);
    else if (m_kind == SaveRequests)
        saveAsFill(DBGridEhZlmx, kSaveAsItemColumns, m_rules.ItemLines(id), false);
    else if (m_kind == SaveHerbal) {
        TsGridCymx->setRowCount(0);
        DbResult lines = m_rules.HerbalLines(id);
        int n = 0;
        while (lines.next()) {
            const int row = n / 3;
            const int col = (n % 3) * 5;
            if (TsGridCymx->rowCount() <= row)
                TsGridCymx->setRowCount(row + 1);
            const QStringList cells{lines.text(QStringLiteral("YPMC00")).trimmed(),
                                    lines.text(QStringLiteral("YPNM00")).trimmed(),
                                    saveAsCell(QStringLiteral("JL0000"), lines.text(QStringLiteral("JL0000"))),
                                    lines.text(QStringLiteral("JLDW00")).trimmed(),
                                    lines.text(QStringLiteral("XMYFMC")).trimmed()};
            for (int k = 0; k < 5; ++k)
                TsGridCymx->setItem(row, col + k, new QTableWidgetItem(cells[k]));
            if (n == 0) {
                EdtTs->setText(saveAsCell(QStringLiteral("TS0000"), lines.text(QStringLiteral("TS0000"))));
                EdtYyzf->setText(lines.text(QStringLiteral("YYZF00")).trimmed());
                ECmbZjyf->selectValue(lines.text(QStringLiteral("YFID00")).trimmed());
            }
            ++n;
        }
    }
}

void TfrmYs_SaveAsYzmb::RadioGroup1Click()
{
    PnlYzmb->setVisible(RadioNew->isChecked());
}

void TfrmYs_SaveAsYzmb::EdtMbmcChange()
{
    QString pinyin;
    QString wubi;
    TemplateNameCodes(frmDB->DBHis, EdtMbmc->text(), pinyin, wubi);
    EdtPysm->setText(pinyin);
    EdtWbsm->setText(wubi);
}

void TfrmYs_SaveAsYzmb::ResetHeader()
{
    EdtMbmc->clear();
    EdtPysm->clear();
    EdtWbsm->clear();
    EdtBz->clear();
    ECmbYxbz->selectValue(QStringLiteral("1"));
    DBGridEhXYmx->setRowCount(0);
    DBGridEhZlmx->setRowCount(0);
    TsGridCymx->setRowCount(0);
}

void TfrmYs_SaveAsYzmb::EdtMbmcKeyDown()
{
    InpEdtMBMC->setGeometry(EdtMbmc->geometry());
    InpEdtMBMC->clear();
    InpEdtMBMC->SelectedValues.clear();
    InpEdtMBMC->show();
    InpEdtMBMC->raise();
    InpEdtMBMC->setFocus(Qt::OtherFocusReason);
}

void TfrmYs_SaveAsYzmb::ReturnFromLookup(bool keepChoice)
{
    if (!InpEdtMBMC->isVisible())
        return;
    QString name;
    if (keepChoice && !InpEdtMBMC->SelectedValues.isEmpty() && !InpEdtMBMC->text().trimmed().isEmpty())
        name = InpEdtMBMC->SelectedValues.value(0).trimmed();
    InpEdtMBMC->hide();
    InpEdtMBMC->clear();
    InpEdtMBMC->SelectedValues.clear();
    if (!name.isEmpty())
        EdtMbmc->setText(name);
    EdtMbmc->setFocus();
    EdtMbmc->end(false);
}

bool TfrmYs_SaveAsYzmb::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == InpEdtMBMC && e->type() == QEvent::FocusOut && InpEdtMBMC->isVisible()) {
        // Leaving the look-up after a choice takes the chosen name.
        guardedRun([this] { ReturnFromLookup(true); });
        return false;
    }
    if (e->type() == QEvent::KeyPress && watched != InpEdtMBMC) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Space && watched == EdtMbmc) {
            EdtMbmcKeyDown();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == EdtBz) {
                // The remark ends the header: on to the preview of the page shown.
                if (QWidget* page = PageControl1->currentWidget())
                    if (QWidget* grid = page->findChild<QTableWidget*>())
                        grid->setFocus();
            } else {
                focusNextChild();
            }
            return true;
        }
        if (k->key() == Qt::Key_Space && watched == ECmbYxbz) {
            ECmbYxbz->showPopup();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmYs_SaveAsYzmb::BtnSaveClick()
{
    TTemplateHeader header;
    header.name = EdtMbmc->text();
    header.pinyin = EdtPysm->text();
    header.wubi = EdtWbsm->text();
    header.valid = ECmbYxbz->currentValue();
    header.remark = EdtBz->text();
    const bool append = RadioAppend->isChecked();
    const QString category = TrVwYzMblb->currentItem() ? CurrentCategoryCode : QString();
    THeaderField refused = THeaderField::None;
    if (m_rules.Save(m_kind, m_source, category, append, currentTemplateId(), header, refused)) {
        accept();
        return;
    }
    if (!header.valid.isEmpty())
        ECmbYxbz->selectValue(header.valid);
    switch (refused) {
    case THeaderField::Name:
        EdtMbmc->setFocus();
        break;
    case THeaderField::Pinyin:
        EdtPysm->setFocus();
        break;
    case THeaderField::Wubi:
        EdtWbsm->setFocus();
        break;
    case THeaderField::None:
        break;
    }
}
