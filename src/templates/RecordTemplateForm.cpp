#include "templates/RecordTemplateForm.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/DbResult.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputEditBDE.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <array>

namespace {

// The diagnosis columns of a list.
enum WrtColumn { WrtCategory, WrtName, WrtIcd, WrtDescription, WrtColumns };

struct WrtCategoryName {
    const char* code;
    const char* name;
};
const WrtCategoryName kWrtWestern[] = {{"3", "主要"}, {"4", "其它"}, {"5", "丛属"}};
const WrtCategoryName kWrtTcm[] = {{"1", "疾病"}, {"2", "证候"}};

QString WrtCategoryText(bool western, const QString& code)
{
    if (western) {
        for (const auto& c : kWrtWestern)
            if (code == QLatin1String(c.code))
                return QString::fromUtf8(c.name);
    } else {
        for (const auto& c : kWrtTcm)
            if (code == QLatin1String(c.code))
                return QString::fromUtf8(c.name);
    }
    return code;
}

// The category cell: the names in a pick list, the code kept under the name.
class WrtCategoryDelegate : public QStyledItemDelegate {
public:
    WrtCategoryDelegate(bool western, QObject* parent) : QStyledItemDelegate(parent), m_western(western) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("CategoryPick"));
        if (m_western)
            for (const auto& c : kWrtWestern)
                box->addItem(QString::fromUtf8(c.name), QString::fromLatin1(c.code));
        else
            for (const auto& c : kWrtTcm)
                box->addItem(QString::fromUtf8(c.name), QString::fromLatin1(c.code));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        box->setCurrentIndex(qMax(0, box->findData(index.data(Qt::UserRole))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        model->setData(index, box->currentData(), Qt::UserRole);
        model->setData(index, box->currentText(), Qt::DisplayRole);
    }

private:
    bool m_western;
};

QTextEdit* WrtRich(QWidget* parent, const char* name, int minHeight = 60)
{
    auto* e = new QTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAcceptRichText(true);
    e->setMinimumHeight(minHeight);
    e->setAttribute(Qt::WA_InputMethodEnabled, true);
    return e;
}

QLineEdit* WrtNumber(QWidget* parent, const char* name, int length, bool decimal)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    e->setFixedWidth(48);
    if (decimal)
        e->setValidator(new QDoubleValidator(0, 99.9, 1, e));
    else
        e->setValidator(new QIntValidator(0, length >= 3 ? 999 : 99, e));
    return e;
}

QComboBox* WrtBox(QWidget* parent, const char* name)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumWidth(90);
    return b;
}

QString WrtValue(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString().trimmed();
}

void WrtSetBox(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    if (i >= 0) {
        box->setCurrentIndex(i);
    } else if (!text.isEmpty()) {
        box->addItem(text);
        box->setCurrentIndex(box->count() - 1);
    } else {
        box->setCurrentIndex(0);
    }
}

// A template section as its editor holds it: the bytes it was loaded from while it is
// unedited (a rename or a save without an edit keeps what another program wrote), else
// the editor's text as RTF (nothing for an empty one).
QByteArray WrtRtf(QTextEdit* edit)
{
    const QTextDocument& doc = *edit->document();
    if (KeepsStoredRtf(doc))
        return StoredRtf(doc);
    return doc.isEmpty() ? QByteArray() : DocumentToRtf(doc);
}

void WrtLoadRtf(QTextEdit* edit, const QByteArray& rtf)
{
    LoadStoredRtf(*edit->document(), rtf);
}

void WrtAppendDiagnosis(QStandardItemModel* model, bool western, const QString& category, const QString& name,
                        const QString& icd, const QString& description)
{
    auto* c = new QStandardItem(WrtCategoryText(western, category));
    c->setData(category, Qt::UserRole);
    model->appendRow({c, new QStandardItem(name), new QStandardItem(icd), new QStandardItem(description)});
}

}  // namespace

TRecordTemplateForm::TRecordTemplateForm(bool withToolbar, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecordForm"));
    QueryXyzd = new QStandardItemModel(0, WrtColumns, this);
    QueryXyzd->setObjectName(QStringLiteral("QueryXyzd"));
    QueryZyzd = new QStandardItemModel(0, WrtColumns, this);
    QueryZyzd->setObjectName(QStringLiteral("QueryZyzd"));
    for (QStandardItemModel* m : {QueryXyzd, QueryZyzd})
        m->setHorizontalHeaderLabels({QStringLiteral("类别"), QStringLiteral("诊断名称"), QStringLiteral("诊断码"),
                                      QStringLiteral("描述")});

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    if (withToolbar) {
        RichBar = new TRichTextToolbar(this);
        l->addWidget(RichBar);
    }
    PgConBl = new QTabWidget(this);
    PgConBl->setObjectName(QStringLiteral("PgConBl"));
    TsCz = new QWidget;
    TsCz->setObjectName(QStringLiteral("TsCz"));
    TsFz = new QWidget;
    TsFz->setObjectName(QStringLiteral("TsFz"));
    PgConBl->addTab(TsCz, QStringLiteral("初诊"));
    PgConBl->addTab(TsFz, QStringLiteral("复诊"));
    l->addWidget(PgConBl, 1);
    buildFirstVisitPage();
    buildFollowUpPage();

    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("宋体")});
    f.setFontPointSize(WsParams.YS_BLFONTSIZE > 0 ? WsParams.YS_BLFONTSIZE : 11);
    for (QTextEdit* e : richEdits()) {
        e->setCurrentCharFormat(f);
        e->installEventFilter(this);
    }
    if (RichBar)
        RichBar->SetTarget(REdtBs);
    for (QWidget* w : std::initializer_list<QWidget*>{UEdtWd, UEdtXl, UEdtHx, UEdtSsy, UEdtSzy, ECmbSz, ECmbSt, EcmbMx,
                                                      UEdtFzWd, UEdtFzXl, UEdtFzHx, UEdtFzSsy, UEdtFzSzy, ECmbFzSz,
                                                      ECmbFzst, ECmbFzMx})
        w->installEventFilter(this);
    fillDictionaryBoxes();
    auto fields = [](std::initializer_list<std::array<const char*, 4>> rows) {
        QStringList list;
        for (const auto& r : rows)
            for (const char* x : r)
                list << QString::fromUtf8(x);
        return list;
    };
    InpEdtXyzd = makeLookup("InpEdtXyzd", QStringLiteral("vw_ys_jbzdzd"),
                            fields({{"JBMC00", "疾病名称", "200", "是"}, {"ICD900", "诊断码", "80", "是"},
                                    {"PYSM00", "拼音首码", "80", "是"}, {"WBSM00", "五笔首码", "80", "是"}}),
                            {QStringLiteral("ICD900"), QStringLiteral("JBMC00"), QStringLiteral("PYSM00"),
                             QStringLiteral("WBSM00")});
    InpEdtZyjbzd = makeLookup("InpEdtZyjbzd", QStringLiteral("vw_bm_zyjbzd"),
                              fields({{"JBMC00", "疾病名称", "200", "是"}, {"JBBH00", "诊断码", "80", "是"},
                                      {"PYSM00", "拼音首码", "80", "是"}, {"WBSM00", "五笔首码", "80", "是"}}),
                              {QStringLiteral("JBBH00"), QStringLiteral("JBMC00"), QStringLiteral("PYSM00"),
                               QStringLiteral("WBSM00")});
    InpEdtZyZhzd = makeLookup("InpEdtZyZhzd", QStringLiteral("vw_bm_zyzhzd"),
                              fields({{"ZHMC00", "症候诊断名称", "200", "是"}, {"ZHBH00", "症候诊断码", "80", "是"},
                                      {"PYSM00", "拼音首码", "80", "是"}, {"WBSM00", "五笔首码", "80", "是"}}),
                              {QStringLiteral("ZHBH00"), QStringLiteral("ZHMC00"), QStringLiteral("PYSM00"),
                               QStringLiteral("WBSM00")});
}

TInputEditBDE* TRecordTemplateForm::makeLookup(const char* name, const QString& table,
                                                      const QStringList& fields, const QStringList& search)
{
    auto* e = new TInputEditBDE(this);
    e->setObjectName(QString::fromLatin1(name));
    TQueryOption o;
    o.RecordNumber = 30;
    o.TableName = table;
    o.FieldList = fields;
    o.FieldNumber = int(fields.size() / 4);
    o.InputFieldBM = search.value(0);
    o.InputFieldMC = search.value(1);
    o.InputFieldPYM = search.value(2);
    o.InputFieldWBM = search.value(3);
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
    e->hide();
    connect(e, &QLineEdit::returnPressed, this, [this, e] { closeLookup(e, true); });
    connect(e, &QLineEdit::editingFinished, this, [this, e] {
        if (e->isVisible() && !e->hasFocus())
            closeLookup(e, true);
    });
    return e;
}

void TRecordTemplateForm::ShowDiagnosisLookup(QTableView* grid)
{
    auto* model = static_cast<QStandardItemModel*>(grid->model());
    const QModelIndex at = grid->currentIndex();
    if (!at.isValid())
        return;
    const int row = at.row();
    TInputEditBDE* edit = InpEdtXyzd;
    if (model == QueryZyzd)
        edit = model->item(row, WrtCategory)->data(Qt::UserRole).toString() == QStringLiteral("1") ? InpEdtZyjbzd
                                                                                                   : InpEdtZyZhzd;
    m_lookupGrid = grid;
    m_lookupRow = row;
    const QRect cell = grid->visualRect(model->index(row, WrtName));
    const QPoint topLeft = grid->viewport()->mapTo(this, cell.topLeft());
    edit->SelectedValues.clear();
    edit->setGeometry(QRect(topLeft, QSize(std::max(cell.width(), 160), cell.height()) + QSize(3, 3)));
    edit->clear();
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    edit->end(false);
}

void TRecordTemplateForm::closeLookup(TInputEditBDE* edit, bool keepChoice)
{
    if (!edit->isVisible())
        return;
    QTableView* grid = m_lookupGrid;
    auto* model = grid ? static_cast<QStandardItemModel*>(grid->model()) : nullptr;
    if (keepChoice && model && m_lookupRow >= 0 && m_lookupRow < model->rowCount() && !edit->SelectedValues.isEmpty()) {
        // The entry's name and code: the first two columns of the lookup.
        model->item(m_lookupRow, WrtName)->setText(edit->SelectedValues.value(0));
        model->item(m_lookupRow, WrtIcd)->setText(edit->SelectedValues.value(1).trimmed());
    }
    edit->SelectedValues.clear();
    edit->clear();
    edit->hide();
    m_lookupGrid = nullptr;
    if (grid) {
        grid->setFocus();
        if (model && m_lookupRow >= 0)
            grid->setCurrentIndex(model->index(m_lookupRow, WrtName));
    }
}

QList<QTextEdit*> TRecordTemplateForm::richEdits() const
{
    return {REdtBs, REdtTgjc, REdtJyjc, REdtCl, REdtBqbh, REdtFztgjc, REdtFzcl};
}

QTableView* TRecordTemplateForm::diagnosisGrid(QWidget* parent, const char* name, QStandardItemModel* model,
                                                      bool western)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setModel(model);
    g->setItemDelegateForColumn(WrtCategory, new WrtCategoryDelegate(western, g));
    g->hideColumn(WrtIcd);
    g->hideColumn(WrtDescription);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setColumnWidth(WrtCategory, 70);
    g->setMinimumHeight(70);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->installEventFilter(this);
    return g;
}

void TRecordTemplateForm::buildFirstVisitPage()
{
    auto* scroll = new QScrollArea(TsCz);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    int row = 0;
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, page);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        g->addWidget(l, row, 0);
    };
    label(QStringLiteral("主诉："));
    REdtZs = new QLineEdit(page);
    REdtZs->setObjectName(QStringLiteral("REdtZs"));
    REdtZs->setMaxLength(200);
    REdtZs->installEventFilter(this);
    g->addWidget(REdtZs, row++, 1);
    label(QStringLiteral("病史："));
    REdtBs = WrtRich(page, "REdtBs");
    g->addWidget(REdtBs, row++, 1);
    label(QStringLiteral("体格检查："));
    auto* exam = new QWidget(page);
    auto* ev = new QVBoxLayout(exam);
    ev->setContentsMargins(0, 0, 0, 0);
    auto* vitals = new QHBoxLayout;
    UEdtWd = WrtNumber(exam, "UEdtWd", 4, true);
    UEdtXl = WrtNumber(exam, "UEdtXl", 3, false);
    UEdtHx = WrtNumber(exam, "UEdtHx", 2, false);
    UEdtSsy = WrtNumber(exam, "UEdtSsy", 3, false);
    UEdtSzy = WrtNumber(exam, "UEdtSzy", 3, false);
    vitals->addWidget(new QLabel(QStringLiteral("T"), exam));
    vitals->addWidget(UEdtWd);
    vitals->addWidget(new QLabel(QStringLiteral("℃,P"), exam));
    vitals->addWidget(UEdtXl);
    vitals->addWidget(new QLabel(QStringLiteral("次/分,R"), exam));
    vitals->addWidget(UEdtHx);
    vitals->addWidget(new QLabel(QStringLiteral("次/分,BP"), exam));
    vitals->addWidget(UEdtSsy);
    vitals->addWidget(new QLabel(QStringLiteral("/"), exam));
    vitals->addWidget(UEdtSzy);
    vitals->addWidget(new QLabel(QStringLiteral("mmHg"), exam));
    vitals->addStretch(1);
    ev->addLayout(vitals);
    PnlSxmx = new QWidget(exam);
    PnlSxmx->setObjectName(QStringLiteral("PnlSxmx"));
    auto* sx = new QHBoxLayout(PnlSxmx);
    sx->setContentsMargins(0, 0, 0, 0);
    ECmbSz = WrtBox(PnlSxmx, "ECmbSz");
    ECmbSt = WrtBox(PnlSxmx, "ECmbSt");
    EcmbMx = WrtBox(PnlSxmx, "EcmbMx");
    sx->addWidget(new QLabel(QStringLiteral("舌质"), PnlSxmx));
    sx->addWidget(ECmbSz);
    sx->addWidget(new QLabel(QStringLiteral("舌苔"), PnlSxmx));
    sx->addWidget(ECmbSt);
    sx->addWidget(new QLabel(QStringLiteral("脉"), PnlSxmx));
    sx->addWidget(EcmbMx);
    sx->addStretch(1);
    ev->addWidget(PnlSxmx);
    REdtTgjc = WrtRich(exam, "REdtTgjc");
    ev->addWidget(REdtTgjc);
    g->addWidget(exam, row++, 1);
    label(QStringLiteral("西医\n诊断："));
    auto* dz = new QHBoxLayout;
    DbgridEhXyzd = diagnosisGrid(page, "DbgridEhXyzd", QueryXyzd, true);
    dz->addWidget(DbgridEhXyzd, 1);
    PnlZyzd = new QWidget(page);
    PnlZyzd->setObjectName(QStringLiteral("PnlZyzd"));
    auto* zl = new QHBoxLayout(PnlZyzd);
    zl->setContentsMargins(0, 0, 0, 0);
    zl->addWidget(new QLabel(QStringLiteral("中医\n诊断："), PnlZyzd));
    DbGridEhZyzd = diagnosisGrid(PnlZyzd, "DbGridEhZyzd", QueryZyzd, false);
    zl->addWidget(DbGridEhZyzd, 1);
    dz->addWidget(PnlZyzd, 1);
    g->addLayout(dz, row++, 1);
    label(QStringLiteral("辅助\n检查："));
    REdtJyjc = WrtRich(page, "REdtJyjc");
    g->addWidget(REdtJyjc, row++, 1);
    label(QStringLiteral("处理："));
    REdtCl = WrtRich(page, "REdtCl");
    g->addWidget(REdtCl, row++, 1);
    g->setColumnStretch(1, 1);
    scroll->setWidget(page);
    auto* l = new QVBoxLayout(TsCz);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
}

void TRecordTemplateForm::buildFollowUpPage()
{
    auto* scroll = new QScrollArea(TsFz);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("病情\n变化\n简要\n辩证\n分析："), page));
    REdtBqbh = WrtRich(page, "REdtBqbh", 90);
    top->addWidget(REdtBqbh, 1);
    v->addLayout(top);
    auto* checks = new QHBoxLayout;
    ChkTgjc = new QCheckBox(QStringLiteral("体格检查"), page);
    ChkTgjc->setObjectName(QStringLiteral("ChkTgjc"));
    ChkBczd = new QCheckBox(QStringLiteral("补充更正诊断"), page);
    ChkBczd->setObjectName(QStringLiteral("ChkBczd"));
    checks->addWidget(ChkTgjc);
    checks->addWidget(ChkBczd);
    checks->addStretch(1);
    v->addLayout(checks);
    PnlFzTgjc = new QWidget(page);
    PnlFzTgjc->setObjectName(QStringLiteral("PnlFzTgjc"));
    auto* ev = new QVBoxLayout(PnlFzTgjc);
    ev->setContentsMargins(0, 0, 0, 0);
    auto* vitals = new QHBoxLayout;
    UEdtFzWd = WrtNumber(PnlFzTgjc, "UEdtFzWd", 4, true);
    UEdtFzXl = WrtNumber(PnlFzTgjc, "UEdtFzXl", 3, false);
    UEdtFzHx = WrtNumber(PnlFzTgjc, "UEdtFzHx", 2, false);
    UEdtFzSsy = WrtNumber(PnlFzTgjc, "UEdtFzSsy", 3, false);
    UEdtFzSzy = WrtNumber(PnlFzTgjc, "UEdtFzSzy", 3, false);
    vitals->addWidget(new QLabel(QStringLiteral("T"), PnlFzTgjc));
    vitals->addWidget(UEdtFzWd);
    vitals->addWidget(new QLabel(QStringLiteral("℃,P"), PnlFzTgjc));
    vitals->addWidget(UEdtFzXl);
    vitals->addWidget(new QLabel(QStringLiteral("次/分,R"), PnlFzTgjc));
    vitals->addWidget(UEdtFzHx);
    vitals->addWidget(new QLabel(QStringLiteral("次/分,BP"), PnlFzTgjc));
    vitals->addWidget(UEdtFzSsy);
    vitals->addWidget(new QLabel(QStringLiteral("/"), PnlFzTgjc));
    vitals->addWidget(UEdtFzSzy);
    vitals->addWidget(new QLabel(QStringLiteral("mmHg"), PnlFzTgjc));
    vitals->addStretch(1);
    ev->addLayout(vitals);
    PnlFzSxmx = new QWidget(PnlFzTgjc);
    PnlFzSxmx->setObjectName(QStringLiteral("PnlFzSxmx"));
    auto* sx = new QHBoxLayout(PnlFzSxmx);
    sx->setContentsMargins(0, 0, 0, 0);
    ECmbFzSz = WrtBox(PnlFzSxmx, "ECmbFzSz");
    ECmbFzst = WrtBox(PnlFzSxmx, "ECmbFzst");
    ECmbFzMx = WrtBox(PnlFzSxmx, "ECmbFzMx");
    sx->addWidget(new QLabel(QStringLiteral("舌质"), PnlFzSxmx));
    sx->addWidget(ECmbFzSz);
    sx->addWidget(new QLabel(QStringLiteral("舌苔"), PnlFzSxmx));
    sx->addWidget(ECmbFzst);
    sx->addWidget(new QLabel(QStringLiteral("脉"), PnlFzSxmx));
    sx->addWidget(ECmbFzMx);
    sx->addStretch(1);
    ev->addWidget(PnlFzSxmx);
    REdtFztgjc = WrtRich(PnlFzTgjc, "REdtFztgjc");
    ev->addWidget(REdtFztgjc);
    v->addWidget(PnlFzTgjc);
    PnlFzzd = new QWidget(page);
    PnlFzzd->setObjectName(QStringLiteral("PnlFzzd"));
    auto* dz = new QHBoxLayout(PnlFzzd);
    dz->setContentsMargins(0, 0, 0, 0);
    DBGridEhFzxyzd = diagnosisGrid(PnlFzzd, "DBGridEhFzxyzd", QueryXyzd, true);
    dz->addWidget(DBGridEhFzxyzd, 1);
    PnlFzZyzd = new QWidget(PnlFzzd);
    PnlFzZyzd->setObjectName(QStringLiteral("PnlFzZyzd"));
    auto* zl = new QHBoxLayout(PnlFzZyzd);
    zl->setContentsMargins(0, 0, 0, 0);
    DbGridEhFzzyzd = diagnosisGrid(PnlFzZyzd, "DbGridEhFzzyzd", QueryZyzd, false);
    zl->addWidget(DbGridEhFzzyzd, 1);
    dz->addWidget(PnlFzZyzd, 1);
    v->addWidget(PnlFzzd);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("处理："), page));
    REdtFzcl = WrtRich(page, "REdtFzcl", 90);
    bottom->addWidget(REdtFzcl, 1);
    v->addLayout(bottom);
    PnlFzTgjc->hide();
    PnlFzzd->hide();
    connect(ChkTgjc, &QCheckBox::toggled, PnlFzTgjc, &QWidget::setVisible);
    connect(ChkBczd, &QCheckBox::toggled, PnlFzzd, &QWidget::setVisible);
    scroll->setWidget(page);
    auto* l = new QVBoxLayout(TsFz);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
}

void TRecordTemplateForm::fillDictionaryBoxes()
{
    const struct {
        const char* list;
        QComboBox* first;
        QComboBox* second;
    } boxes[] = {{"SZ0000", ECmbSz, ECmbFzSz}, {"ST0000", ECmbSt, ECmbFzst}, {"MX0000", EcmbMx, ECmbFzMx}};
    for (const auto& b : boxes) {
        // An empty entry first: a template that says nothing of the tongue stores nothing.
        b.first->addItem(QString());
        b.second->addItem(QString());
        try {
            DbResult q = frmDB->DBHis.exec(QStringLiteral("select DM0000,VALUE0 from XT_ZD0000 where ZDBM00=? order by DM0000"),
                                   {QString::fromLatin1(b.list)});
            while (q.next()) {
                b.first->addItem(q.value(1).toString(), q.value(0).toString());
                b.second->addItem(q.value(1).toString(), q.value(0).toString());
            }
        } catch (const DbError& e) {
            ShowDBError(window()->windowTitle(), e);
        }
    }
}

void TRecordTemplateForm::ShowTcmPanels(bool tcmRows)
{
    const bool on = WsParams.YS_ZYGSBL.trimmed().toUpper() == QStringLiteral("Y") || tcmRows;
    for (QWidget* w : {PnlZyzd, PnlFzZyzd, PnlSxmx, PnlFzSxmx})
        w->setVisible(on);
}

bool TRecordTemplateForm::TcmShown() const
{
    return !PnlZyzd->isHidden();
}

bool TRecordTemplateForm::FirstVisitShown() const
{
    return PgConBl->currentWidget() != TsFz;
}

void TRecordTemplateForm::ClearEditors()
{
    for (QTextEdit* e : richEdits())
        e->clear();
    REdtZs->clear();
    for (QLineEdit* e : {UEdtWd, UEdtXl, UEdtHx, UEdtSsy, UEdtSzy, UEdtFzWd, UEdtFzXl, UEdtFzHx, UEdtFzSsy, UEdtFzSzy})
        e->clear();
    for (QComboBox* b : {ECmbSz, ECmbSt, EcmbMx, ECmbFzSz, ECmbFzst, ECmbFzMx})
        b->setCurrentIndex(0);
    QueryXyzd->setRowCount(0);
    QueryZyzd->setRowCount(0);
}

TRecordContent RecordContentOfRow(const DbResult& q)
{
    TRecordContent c;
    c.firstVisit = WrtValue(q, "SFCZ00") == QStringLiteral("1");
    const TRecordVitals v{WrtValue(q, "TW0000"), WrtValue(q, "XTCS00"), WrtValue(q, "HXCS00"), WrtValue(q, "SSY000"),
                          WrtValue(q, "SZY000"), WrtValue(q, "SZ0000"), WrtValue(q, "ST0000"), WrtValue(q, "MX0000")};
    auto blob = [&q](const char* column) {
        const QVariant x = q.value(QLatin1String(column));
        return x.isNull() ? QByteArray() : x.toByteArray();
    };
    if (c.firstVisit) {
        c.complaint = WrtValue(q, "ZS0000");
        c.history = blob("BS0000");
        c.examination = blob("TGJC00");
        c.auxiliary = blob("SYSJC0");
        c.handling = blob("ZDCLNR");
        c.vitals = v;
    } else {
        c.change = blob("BS0000");
        c.followUpExamination = blob("TGJC00");
        c.followUpHandling = blob("ZDCLNR");
        c.followUpVitals = v;
    }
    return c;
}

QList<TRecordContentDiagnosis> RecordDiagnosesOf(DbResult q)
{
    QList<TRecordContentDiagnosis> rows;
    while (q.next())
        rows.append({WrtValue(q, "ZZDBZ0"), WrtValue(q, "ICD900"), q.value(QStringLiteral("ZDMSMC")).toString(),
                     q.value(QStringLiteral("ZDMC00")).toString(), WrtValue(q, "SFXYZD")});
    return rows;
}

void TRecordTemplateForm::ShowTemplate(DbSession& db, const QVariant& id)
{
    const QString diagnoses =
        QStringLiteral("select ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD from YS_ZDMB00 where MBID00=? and SFXYZD=? order by ZDID00");
    DbResult q = db.exec(QStringLiteral("select * from YS_BQMB00 where MBID00=?"), {id});
    const bool saved = q.next() && !WrtValue(q, "SFCZ00").isEmpty();
    TRecordContent c = saved ? RecordContentOfRow(q) : TRecordContent{};
    c.western = RecordDiagnosesOf(db.exec(diagnoses, {id, QStringLiteral("1")}));
    c.tcm = RecordDiagnosesOf(db.exec(diagnoses, {id, QStringLiteral("0")}));
    ShowContent(c, saved);
    if (!saved) {
        // Never saved with content: either page may take it.
        PgConBl->setTabVisible(0, true);
        PgConBl->setTabVisible(1, true);
        PgConBl->setCurrentIndex(0);
    }
}

void TRecordTemplateForm::ShowContent(const TRecordContent& content, bool found)
{
    ClearEditors();
    const bool first = found && content.firstVisit;
    PgConBl->setTabVisible(0, first);
    PgConBl->setTabVisible(1, !first);
    PgConBl->setCurrentIndex(first ? 0 : 1);
    if (first) {
        const TRecordVitals& v = content.vitals;
        REdtZs->setText(content.complaint);
        UEdtWd->setText(v.TW0000);
        UEdtXl->setText(v.XTCS00);
        UEdtHx->setText(v.HXCS00);
        UEdtSsy->setText(v.SSY000);
        UEdtSzy->setText(v.SZY000);
        WrtSetBox(ECmbSz, v.SZ0000);
        WrtSetBox(ECmbSt, v.ST0000);
        WrtSetBox(EcmbMx, v.MX0000);
        WrtLoadRtf(REdtBs, content.history);
        WrtLoadRtf(REdtTgjc, content.examination);
        WrtLoadRtf(REdtJyjc, content.auxiliary);
        WrtLoadRtf(REdtCl, content.handling);
    } else if (found) {
        const TRecordVitals& v = content.followUpVitals;
        UEdtFzWd->setText(v.TW0000);
        UEdtFzXl->setText(v.XTCS00);
        UEdtFzHx->setText(v.HXCS00);
        UEdtFzSsy->setText(v.SSY000);
        UEdtFzSzy->setText(v.SZY000);
        WrtSetBox(ECmbFzSz, v.SZ0000);
        WrtSetBox(ECmbFzst, v.ST0000);
        WrtSetBox(ECmbFzMx, v.MX0000);
        WrtLoadRtf(REdtBqbh, content.change);
        WrtLoadRtf(REdtFztgjc, content.followUpExamination);
        WrtLoadRtf(REdtFzcl, content.followUpHandling);
    }
    for (const TRecordContentDiagnosis& d : content.western)
        WrtAppendDiagnosis(QueryXyzd, true, d.ZZDBZ0.trimmed(), d.ZDMC00, d.ICD900.trimmed(), d.ZDMSMC);
    for (const TRecordContentDiagnosis& d : content.tcm)
        WrtAppendDiagnosis(QueryZyzd, false, d.ZZDBZ0.trimmed(), d.ZDMC00, d.ICD900.trimmed(), d.ZDMSMC);
    ShowTcmPanels(!content.tcm.isEmpty());
}

void TRecordTemplateForm::SetEditorsEditable(bool editable)
{
    m_editable = editable;
    const QColor base = editable ? QApplication::palette().color(QPalette::Base) : DelphiColour(WsParams.YS_READONLYCOLOR);
    for (QTextEdit* e : richEdits()) {
        e->setReadOnly(!editable);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, base);
        e->setPalette(p);
    }
    REdtZs->setReadOnly(!editable);
    for (QLineEdit* e : {UEdtWd, UEdtXl, UEdtHx, UEdtSsy, UEdtSzy, UEdtFzWd, UEdtFzXl, UEdtFzHx, UEdtFzSsy, UEdtFzSzy})
        e->setReadOnly(!editable);
    for (QComboBox* b : {ECmbSz, ECmbSt, EcmbMx, ECmbFzSz, ECmbFzst, ECmbFzMx})
        b->setEnabled(editable);
    for (QTableView* g : {DbgridEhXyzd, DbGridEhZyzd, DBGridEhFzxyzd, DbGridEhFzzyzd}) {
        g->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
        QPalette p = g->palette();
        p.setColor(QPalette::Base, base);
        g->setPalette(p);
    }
}

bool TRecordTemplateForm::CheckDiagnoses()
{
    // Rows without a name go; a name needs a category; one main western diagnosis at most.
    int mains = 0;
    for (int r = QueryXyzd->rowCount() - 1; r >= 0; --r)
        if (QueryXyzd->item(r, WrtName)->text().trimmed().isEmpty())
            QueryXyzd->removeRow(r);
    for (int r = 0; r < QueryXyzd->rowCount(); ++r) {
        const QString category = QueryXyzd->item(r, WrtCategory)->data(Qt::UserRole).toString().trimmed();
        if (category.isEmpty()) {
            ShowWarning(QStringLiteral("西医诊断类别必须填写！"));
            return false;
        }
        if (category == QStringLiteral("3") && ++mains > 1) {
            ShowWarning(QStringLiteral("西医的主要诊断只能有一个！"));
            return false;
        }
    }
    if (TcmShown()) {
        for (int r = QueryZyzd->rowCount() - 1; r >= 0; --r)
            if (QueryZyzd->item(r, WrtName)->text().trimmed().isEmpty())
                QueryZyzd->removeRow(r);
        for (int r = 0; r < QueryZyzd->rowCount(); ++r)
            if (QueryZyzd->item(r, WrtCategory)->data(Qt::UserRole).toString().trimmed().isEmpty()) {
                ShowWarning(QStringLiteral("中医诊断类别必须填写！"));
                return false;
            }
    }
    return true;
}

void TRecordTemplateForm::FinishGridEdits()
{
    for (QTableView* g : {DbgridEhXyzd, DbGridEhZyzd, DBGridEhFzxyzd, DbGridEhFzzyzd})
        g->setCurrentIndex(QModelIndex());
}

void TRecordTemplateForm::WriteTemplate(DbSession& db, const QVariant& id, WriteStep& step)
{
    step = WriteStep::Diagnoses;
    const bool tcm = TcmShown();
    // The lists replace what the template held (the TCM rows only while they are shown).
    db.exec(tcm ? QStringLiteral("delete from YS_ZDMB00 where MBID00=CAST(? AS numeric)")
                : QStringLiteral("delete from YS_ZDMB00 where MBID00=CAST(? AS numeric) and SFXYZD='1'"),
            {id});
    for (auto [model, kind] : {std::pair{QueryXyzd, "1"}, std::pair{QueryZyzd, "0"}}) {
        if (model == QueryZyzd && !tcm)
            continue;
        for (int r = 0; r < model->rowCount(); ++r)
            db.exec(QStringLiteral("insert into YS_ZDMB00 (ZDID00,MBID00,ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD) values"
                                   " (nextval('SQ_YS_BQMB00_ZDID00'),CAST(? AS numeric),?,?,?,?,?)"),
                    {id, model->item(r, WrtCategory)->data(Qt::UserRole).toString().trimmed(),
                     model->item(r, WrtIcd) ? model->item(r, WrtIcd)->text().trimmed() : QString(),
                     model->item(r, WrtDescription) ? model->item(r, WrtDescription)->text() : QString(),
                     model->item(r, WrtName)->text(), QString::fromLatin1(kind)});
    }
    step = WriteStep::Record;
    if (FirstVisitShown())
        db.exec(QStringLiteral("update YS_BQMB00 set SFCZ00='1',ZS0000=?,SZ0000=?,ST0000=?,MX0000=?,"
                               "TW0000=CAST(? AS numeric),XTCS00=CAST(? AS numeric),HXCS00=CAST(? AS numeric),"
                               "SZY000=CAST(? AS numeric),SSY000=CAST(? AS numeric),BS0000=?,TGJC00=?,SYSJC0=?,"
                               "ZDCLNR=? where MBID00=CAST(? AS numeric)"),
                {REdtZs->text().trimmed(), ECmbSz->currentText().trimmed(), ECmbSt->currentText().trimmed(),
                 EcmbMx->currentText().trimmed(), UEdtWd->text().trimmed(), UEdtXl->text().trimmed(),
                 UEdtHx->text().trimmed(), UEdtSzy->text().trimmed(), UEdtSsy->text().trimmed(), WrtRtf(REdtBs),
                 WrtRtf(REdtTgjc), WrtRtf(REdtJyjc), WrtRtf(REdtCl), id});
    else
        db.exec(QStringLiteral("update YS_BQMB00 set SFCZ00='0',SZ0000=?,ST0000=?,MX0000=?,"
                               "TW0000=CAST(? AS numeric),XTCS00=CAST(? AS numeric),HXCS00=CAST(? AS numeric),"
                               "SZY000=CAST(? AS numeric),SSY000=CAST(? AS numeric),BS0000=?,TGJC00=?,ZDCLNR=?"
                               " where MBID00=CAST(? AS numeric)"),
                {ECmbFzSz->currentText().trimmed(), ECmbFzst->currentText().trimmed(),
                 ECmbFzMx->currentText().trimmed(), UEdtFzWd->text().trimmed(), UEdtFzXl->text().trimmed(),
                 UEdtFzHx->text().trimmed(), UEdtFzSzy->text().trimmed(), UEdtFzSsy->text().trimmed(),
                 WrtRtf(REdtBqbh), WrtRtf(REdtFztgjc), WrtRtf(REdtFzcl), id});
}

void TRecordTemplateForm::FocusFirstEditor()
{
    if (FirstVisitShown())
        REdtZs->setFocus();
    else
        REdtBqbh->setFocus();
}

bool TRecordTemplateForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QTextEdit*>(watched); RichBar && edit && richEdits().contains(edit))
            RichBar->SetTarget(edit);
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == REdtZs && enter) {
            REdtBs->setFocus();
            return true;
        }
        if (enter) {
            // Enter walks the vital signs, then tongue, coating and pulse, then the examination.
            const QList<QWidget*> first{UEdtWd, UEdtXl, UEdtHx, UEdtSsy, UEdtSzy, ECmbSz, ECmbSt, EcmbMx, REdtTgjc};
            const QList<QWidget*> follow{UEdtFzWd, UEdtFzXl, UEdtFzHx, UEdtFzSsy, UEdtFzSzy,
                                         ECmbFzSz, ECmbFzst, ECmbFzMx, REdtFztgjc};
            for (const QList<QWidget*>* route : {&first, &follow}) {
                const int at = route->indexOf(qobject_cast<QWidget*>(watched));
                if (at < 0 || at + 1 >= route->size())
                    continue;
                QWidget* next = route->at(at + 1);
                if (at == 4 && !next->isEnabled())
                    next = route->last();
                if (next->isHidden() || !next->isVisibleTo(this))
                    next = route->last();
                next->setFocus();
                return true;
            }
        }
        auto* grid = qobject_cast<QTableView*>(watched);
        if (grid && (grid == DbgridEhXyzd || grid == DbGridEhZyzd || grid == DBGridEhFzxyzd || grid == DbGridEhFzzyzd)) {
            if (!m_editable)
                return false;
            if (k->key() == Qt::Key_Insert)
                return true;
            const bool western = grid->model() == QueryXyzd;
            if (western && (k->modifiers() & Qt::ControlModifier) &&
                (k->key() == Qt::Key_1 || k->key() == Qt::Key_2 || k->key() == Qt::Key_Q)) {
                // The list the western lookup searches: the doctor's own diagnoses, the
                // department's, or every one made by the doctor, the department or for all.
                TQueryOption& o = InpEdtXyzd->QueryOption();
                if (k->key() == Qt::Key_1) {
                    o.TableName = QStringLiteral("vw_ys_ysjbzd");
                    o.FilterStr = QStringLiteral("CJR000 = ?");
                    o.FilterValues = {Login().CurEmpNo};
                } else if (k->key() == Qt::Key_2) {
                    o.TableName = QStringLiteral("vw_ys_ksjbzd");
                    o.FilterStr = QStringLiteral("CJKS00 = ?");
                    o.FilterValues = {Login().CurDeptNo};
                } else {
                    o.TableName = QStringLiteral("vw_ys_jbzdzd");
                    o.FilterStr = QStringLiteral("(CJR000=? or CJKS00=? or YXFW00='2')");
                    o.FilterValues = {Login().CurEmpNo, Login().CurDeptNo};
                }
                return true;
            }
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                // Out of the grids along the record: TCM → western → handling, and back.
                const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
                const bool first = grid == DbgridEhXyzd || grid == DbGridEhZyzd;
                QWidget* next = nullptr;
                if (!back)
                    next = western ? static_cast<QWidget*>(first ? REdtCl : REdtFzcl)
                                   : static_cast<QWidget*>(first ? DbgridEhXyzd : DBGridEhFzxyzd);
                else if (western)
                    next = first ? DbGridEhZyzd : DbGridEhFzzyzd;
                else
                    next = first ? static_cast<QWidget*>(REdtJyjc)
                                 : static_cast<QWidget*>(ChkTgjc->isChecked() ? REdtFztgjc : REdtBqbh);
                if ((next == DbGridEhZyzd && PnlZyzd->isHidden()) || (next == DbGridEhFzzyzd && PnlFzZyzd->isHidden()))
                    next = first ? static_cast<QWidget*>(REdtJyjc)
                                 : static_cast<QWidget*>(ChkTgjc->isChecked() ? REdtFztgjc : REdtBqbh);
                if (next)
                    next->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier &&
                grid->currentIndex().column() == WrtName) {
                ShowDiagnosisLookup(grid);
                return true;
            }
            auto* model = static_cast<QStandardItemModel*>(grid->model());
            const QModelIndex at = grid->currentIndex();
            const bool last = !at.isValid() || at.row() == model->rowCount() - 1;
            if ((k->key() == Qt::Key_Down || (enter && (!at.isValid() || at.column() == WrtName))) && last) {
                // A new row below the last one, its category as the list suggests.
                const int held = model->rowCount();
                const bool western = model == QueryXyzd;
                const QString category = western ? (held == 1 ? QStringLiteral("3") : QStringLiteral("4"))
                                                 : (held % 2 == 0 ? QStringLiteral("1") : QStringLiteral("2"));
                auto* c = new QStandardItem(WrtCategoryText(western, category));
                c->setData(category, Qt::UserRole);
                model->appendRow({c, new QStandardItem, new QStandardItem, new QStandardItem});
                grid->setCurrentIndex(model->index(held, WrtName));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

TRecordContent TRecordTemplateForm::ActiveContent() const
{
    TRecordContent c;
    c.firstVisit = FirstVisitShown();
    if (c.firstVisit) {
        c.complaint = REdtZs->text().trimmed();
        c.history = WrtRtf(REdtBs);
        c.examination = WrtRtf(REdtTgjc);
        c.auxiliary = WrtRtf(REdtJyjc);
        c.handling = WrtRtf(REdtCl);
        c.vitals = {UEdtWd->text().trimmed(),      UEdtXl->text().trimmed(),      UEdtHx->text().trimmed(),
                    UEdtSsy->text().trimmed(),     UEdtSzy->text().trimmed(),     ECmbSz->currentText().trimmed(),
                    ECmbSt->currentText().trimmed(), EcmbMx->currentText().trimmed()};
    } else {
        c.change = WrtRtf(REdtBqbh);
        c.followUpExamination = WrtRtf(REdtFztgjc);
        c.followUpHandling = WrtRtf(REdtFzcl);
        c.followUpVitals = {UEdtFzWd->text().trimmed(),        UEdtFzXl->text().trimmed(),
                            UEdtFzHx->text().trimmed(),        UEdtFzSsy->text().trimmed(),
                            UEdtFzSzy->text().trimmed(),       ECmbFzSz->currentText().trimmed(),
                            ECmbFzst->currentText().trimmed(), ECmbFzMx->currentText().trimmed()};
    }
    for (auto [model, list, kind] : {std::tuple{QueryXyzd, &c.western, "1"}, std::tuple{QueryZyzd, &c.tcm, "0"}})
        for (int r = 0; r < model->rowCount(); ++r)
            list->append({model->item(r, WrtCategory)->data(Qt::UserRole).toString(),
                          model->item(r, WrtIcd) ? model->item(r, WrtIcd)->text() : QString(),
                          model->item(r, WrtDescription) ? model->item(r, WrtDescription)->text() : QString(),
                          model->item(r, WrtName)->text(), QString::fromLatin1(kind)});
    return c;
}


void ShowRecordTemplateWriteError(const QString& caption, const DbError& e, TRecordTemplateForm::WriteStep step)
{
    if (step == TRecordTemplateForm::WriteStep::Diagnoses) {
        const int key = ShowDBError(caption, e, {}, true);
        if (key == 1)
            ShowDetailMessage(caption, QStringLiteral("诊断名称不能重复！"), e.text(), false);
        else if (key == 2)
            ShowDetailMessage(caption, QStringLiteral("诊断名称，诊断类别不能为空！"), e.text(), false);
    } else {
        ShowDBError(caption, e);
    }
}
