#include "record/DiagnosisGrids.h"
#include "record/DiagnosisLists.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

bool DxPickerChar(const QString& t)
{
    return t.size() == 1 && (t[0] == u' ' || (t[0].unicode() < 128 && t[0].isLetterOrNumber()));
}

}  // namespace

TDiagnosisGrids::TDiagnosisGrids(TDiagnosisLists& lists, QWidget* parent) : QWidget(parent), m_lists(lists)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PgConBl = new QTabWidget(this);
    PgConBl->setObjectName(QStringLiteral("PgConBl"));
    auto sheet = [this](const char* name, const char* caption, bool followUp) {
        auto* page = new QWidget(PgConBl);
        page->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 2);
        TDictGrid* tcm = makeGrid(followUp ? "DbGridEhFzzyzd" : "DbGridEhZyzd", false, followUp);
        TDictGrid* western = makeGrid(followUp ? "DBGridEhFzxyzd" : "DbgridEhXyzd", true, followUp);
        if (!followUp) {
            PnlZyzd = new QWidget(page);
            PnlZyzd->setObjectName(QStringLiteral("PnlZyzd"));
            auto* l = new QVBoxLayout(PnlZyzd);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(tcm);
            row->addWidget(PnlZyzd, 2);
            DbGridEhZyzd = tcm;
            DbgridEhXyzd = western;
        } else {
            row->addWidget(tcm, 2);
            DbGridEhFzzyzd = tcm;
            DBGridEhFzxyzd = western;
        }
        row->addWidget(western, 3);
        PgConBl->addTab(page, QString::fromUtf8(caption));
    };
    sheet("TsCz", "初诊", false);
    sheet("TsFz", "复诊", true);
    layout->addWidget(PgConBl);

    IptEdtXyzd = new TInputEditBDE(this);
    IptEdtXyzd->setObjectName(QStringLiteral("IptEdtXyzd"));
    TQueryOption o;
    o.TableName = QStringLiteral("VW_XT_ICD900");
    o.FieldList = {QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
                   QStringLiteral("ICD900"), QStringLiteral("ICD码"),    QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("80"),  QStringLiteral("是"),
                   QStringLiteral("SFCRB0"), QStringLiteral("SFCRB0"),   QStringLiteral("0"),   QStringLiteral("否")};
    o.FieldNumber = 4;
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    o.ColorFieldName = QStringLiteral("COLOUR");
    IptEdtXyzd->setQueryOption(o);
    IptEdtXyzd->InputFieldIndex = svPYM;
    IptEdtXyzd->hide();
    IptEdtXyzd->installEventFilter(this);
    connect(IptEdtXyzd, &QLineEdit::returnPressed, this, &TDiagnosisGrids::lookupChosen);
    EditingChanged();
}

TDictGrid* TDiagnosisGrids::makeGrid(const char* name, bool western, bool followUp)
{
    auto* g = new TDictGrid(this);
    g->setObjectName(QString::fromLatin1(name));
    TCachedRowsModel* m = western ? &m_lists.Western() : &m_lists.Tcm();
    g->setModel(m);
    g->setItemDelegate(new TDictCellDelegate(m, g));
    g->setTabKeyNavigation(false);
    if (followUp)
        g->setColumnHidden(m->columnOf(QStringLiteral("ICDJMC")), true);
    if (western) {
        // The position and body part appear by the window's layout.
        g->setColumnHidden(m->columnOf(QStringLiteral("FWMC00")), true);
        g->setColumnHidden(m->columnOf(QStringLiteral("BWMC00")), true);
    }
    g->onKey = [this, g, western](QKeyEvent* e) { return gridKey(g, western, e); };
    g->onEditorEnter = [this, g, western] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        gridKey(g, western, &enter);
    };
    return g;
}

void TDiagnosisGrids::EditingChanged()
{
    const bool on = m_lists.Editing();
    for (TDictGrid* g : {DbgridEhXyzd, DbGridEhZyzd, DBGridEhFzxyzd, DbGridEhFzzyzd})
        g->setEditTriggers(on ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::EditKeyPressed
                              : QAbstractItemView::NoEditTriggers);
    if (!on)
        closeLookup();
}

void TDiagnosisGrids::FocusWestern(int row, int column)
{
    TDictGrid* g = PgConBl->currentIndex() == 1 ? DBGridEhFzxyzd : DbgridEhXyzd;
    g->setFocus();
    g->GoTo(row, column);
}

void TDiagnosisGrids::FocusTcm(int row, int column)
{
    TDictGrid* g = PgConBl->currentIndex() == 1 ? DbGridEhFzzyzd : DbGridEhZyzd;
    g->setFocus();
    g->GoTo(row, column);
}

bool TDiagnosisGrids::gridKey(TDictGrid* grid, bool western, QKeyEvent* e)
{
    if (!m_lists.Editing())
        return false;
    TCachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
    QModelIndex current = grid->currentIndex();
    const int k = e->key();
    // An empty list gets its first row when the doctor starts typing.
    if (m.rowCount() == 0 || !current.isValid()) {
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
            return false;
        const int r = western ? m_lists.AppendWestern() : m_lists.AppendTcm();
        grid->GoTo(r, m.columnOf(QStringLiteral("ZDMC00")));
        current = grid->currentIndex();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down)
            return true;
    }
    const int row = current.row();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // From a cell's editor the key comes on after the editor took it; the editor's own
    // close moves on.
    QWidget* focus = QApplication::focusWidget();
    if (enter && focus && focus->parentWidget() == grid->viewport())
        return true;
    if (enter || k == Qt::Key_Down || k == Qt::Key_Tab) {
        if (k == Qt::Key_Down && row < m.rowCount() - 1)
            return false;
        int c = current.column() + 1;
        while (c < m.columnCount() && (grid->isColumnHidden(c) || m.columns().at(c).readOnly))
            ++c;
        if (k != Qt::Key_Down && c < m.columnCount()) {
            grid->GoTo(row, c);
            return true;
        }
        if (row + 1 < m.rowCount()) {
            grid->GoTo(row + 1, 0);
            return true;
        }
        // After the last row a new one, unless the last is still blank.
        if (m.text(row, QStringLiteral("ZDMC00")).trimmed().isEmpty())
            return true;
        const int r = western ? m_lists.AppendWestern() : m_lists.AppendTcm();
        grid->GoTo(r, 0);
        return true;
    }
    const QString t = e->text();
    if (t.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || t[0] == u'\t')
        return false;
    if (!m_lists.MayType(m, row)) {
        if (row + 1 < m.rowCount())
            grid->GoTo(row + 1, current.column());
        else
            grid->GoTo(western ? m_lists.AppendWestern() : m_lists.AppendTcm(), current.column());
        return true;
    }
    if (western && current.column() == m.columnOf(QStringLiteral("ZDMC00")) && DxPickerChar(t)) {
        OpenNameLookup(grid, row, t);
        return true;
    }
    return false;
}

void TDiagnosisGrids::OpenNameLookup(TDictGrid* grid, int row, const QString& text)
{
    m_lookupGrid = grid;
    m_lookupRow = row;
    IptEdtXyzd->SelectedValues.clear();
    const QRect cell = grid->visualRect(grid->model()->index(row, m_lists.Western().columnOf(QStringLiteral("ZDMC00"))));
    const QPoint at = grid->viewport()->mapTo(this, cell.topLeft());
    IptEdtXyzd->setGeometry(QRect(at, QSize(std::max(cell.width(), 160), std::max(cell.height(), 22))));
    IptEdtXyzd->setText(text);
    IptEdtXyzd->show();
    IptEdtXyzd->raise();
    IptEdtXyzd->setFocus(Qt::OtherFocusReason);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(IptEdtXyzd, &release);
}

void TDiagnosisGrids::lookupChosen()
{
    if (!IptEdtXyzd->isVisible() || !m_lookupGrid)
        return;
    TCachedRowsModel& m = m_lists.Western();
    const int row = m_lookupRow;
    const QStringList v = IptEdtXyzd->SelectedValues;
    if (row >= 0 && row < m.rowCount() && v.size() >= 4 && !IptEdtXyzd->text().trimmed().isEmpty()) {
        m.setValue(row, QStringLiteral("ZDMC00"), v[0].trimmed());
        m.setValue(row, QStringLiteral("ICD900"), v[1].trimmed());
        m.setValue(row, QStringLiteral("SFCRB0"), v[3].trimmed());
        m.setValue(row, QStringLiteral("ICDJMC"), v[1].trimmed() + u' ' + v[0].trimmed());
    }
    TDictGrid* grid = m_lookupGrid;
    closeLookup();
    grid->setFocus();
    grid->GoTo(row, m.columnOf(QStringLiteral("ZDMSMC")));
}

void TDiagnosisGrids::closeLookup()
{
    IptEdtXyzd->clear();
    IptEdtXyzd->SelectedValues.clear();
    IptEdtXyzd->hide();
}

bool TDiagnosisGrids::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == IptEdtXyzd) {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            TDictGrid* grid = m_lookupGrid;
            closeLookup();
            if (grid)
                grid->setFocus();
            return true;
        }
        if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                !(IptEdtXyzd->hintWindow() && IptEdtXyzd->hintWindow()->isVisible()))
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (IptEdtXyzd->isVisible() && !IptEdtXyzd->hasFocus())
                            closeLookup();
                    },
                    Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, e);
}
