/*
 * Shows the outcome of a batch of requests in one grid and exports it to a printer or a text file.
 * The grid is the shared state: on the first show the failures fill the rows from 0 up, and the
 * executed requests, read from the database, are appended below them. Unticking the check box cuts
 * the grid back to the failure count, so this row order must hold. Saving walks the whole grid,
 * while printing stops after the failures; both take their text from the cells.
 */
#include "medtech/TFrmErrMsg.h"

#include "medtech/MedTechStore.h"

#include "login/MessageBoxes.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/PrintFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QStringEncoder>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The grid, the width table, the titles and both cell lists must agree on this count, because the
// fill loops index the lists up to it.
const int kErrColumns = 8;

// The positions match the cell lists built in FormShow and addExecutedRows. The text exports also
// pick titles by index, so moving a column means changing those indexes too.
QStringList errTitles(bool failures)
{
    return {QStringLiteral(" "),        QStringLiteral("病人姓名"),
            QStringLiteral("诊疗项目"), failures ? QStringLiteral("执行结果") : QStringLiteral("出错原因"),
            QStringLiteral("单据号"),   QStringLiteral("性别"),
            QStringLiteral("类别"),     QStringLiteral("挂号号住院号")};
}
}  // namespace

TFrmErrMsg::TFrmErrMsg(DbSession& db, QStringList executed, std::vector<ExecFailure> failures, QWidget* parent)
    : QDialog(parent), m_db(db), m_executed(std::move(executed)), m_failures(std::move(failures))
{
    setObjectName(QStringLiteral("FrmErrMsg"));
    setWindowTitle(QStringLiteral("医技项目执行错误信息"));
    resize(900, 480);
    auto* top = new QHBoxLayout;
    m_ui.ChkBoxYZX = new QCheckBox(QStringLiteral("显示执行成功的项目"), this);
    m_ui.ChkBoxYZX->setObjectName(QStringLiteral("ChkBoxYZX"));
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        return b;
    };
    m_ui.SpeedButton1 = button("SpeedButton1", QStringLiteral("打印(&P)"));
    m_ui.SpeedButton2 = button("SpeedButton2", QStringLiteral("保存(&S)"));
    m_ui.SpeedButton3 = button("SpeedButton3", QStringLiteral("退出(&E)"));
    top->addWidget(m_ui.ChkBoxYZX);
    top->addStretch(1);
    top->addWidget(m_ui.SpeedButton1);
    top->addWidget(m_ui.SpeedButton2);
    top->addWidget(m_ui.SpeedButton3);
    m_ui.SG = new QTableWidget(this);
    m_ui.SG->setObjectName(QStringLiteral("SG"));
    m_ui.SG->setColumnCount(kErrColumns);
    m_ui.SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui.SG->verticalHeader()->setVisible(false);
    const int widths[kErrColumns] = {31, 64, 128, 379, 99, 64, 64, 64};
    for (int i = 0; i < kErrColumns; ++i)
        m_ui.SG->setColumnWidth(i, widths[i]);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(m_ui.SG, 1);
    // clicked fires for the user's clicks but not for setChecked, so FormShow has to add the
    // executed rows itself after ticking the box.
    connect(m_ui.ChkBoxYZX, &QCheckBox::clicked, this, [this] { ChkBoxYZXClick(); });
    connect(m_ui.SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(m_ui.SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(m_ui.SpeedButton3, &QToolButton::clicked, this, &QDialog::reject);
}

// Qt sends a show event each time the window reappears; the flag limits the fill to the first one.
void TFrmErrMsg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmErrMsg::FormShow()
{
    // Dropping the rows and resetting the flag belong together: with the flag still set,
    // addExecutedRows would return without adding anything.
    m_ui.SG->setRowCount(0);
    m_executedShown = false;
    m_ui.SG->setHorizontalHeaderLabels(errTitles(!m_failures.empty()));
    // With no failures the executed requests are the only content, so they are shown at once and
    // the box is ticked to match.
    if (m_failures.empty()) {
        m_ui.ChkBoxYZX->setChecked(true);
        addExecutedRows();
        return;
    }
    // Row i holds failure i. ChkBoxYZXClick and PrintLines rely on the failures taking exactly the
    // first m_failures.size() rows.
    m_ui.SG->setRowCount(static_cast<int>(m_failures.size()));
    for (size_t i = 0; i < m_failures.size(); ++i) {
        const ExecFailure& f = m_failures[i];
        const QStringList cells{QString::number(i + 1), f.Name, f.Item, f.Error, f.Number, f.Sex, f.Category,
                                f.VisitNumber};
        for (int c = 0; c < kErrColumns; ++c)
            m_ui.SG->setItem(static_cast<int>(i), c, new QTableWidgetItem(cells[c]));
    }
}

// Appends the executed requests once; the flag keeps a second call from adding the same rows
// again.
void TFrmErrMsg::addExecutedRows()
{
    if (m_executedShown || m_executed.isEmpty())
        return;
    m_executedShown = true;
    DbResult q = ReadExecutedRequests(m_db, m_executed);
    // Numbering continues after the rows already there: with 3 failures, the first executed
    // request goes to row 3 and shows number 4.
    int row = m_ui.SG->rowCount();
    m_ui.SG->setRowCount(row + q.size());
    while (q.next()) {
        const QString category =
            q.text("MZZYBZ").trimmed() == QLatin1String("1") ? QStringLiteral("住院") : QStringLiteral("门诊");
        const QStringList cells{QString::number(row + 1),
                                q.text("BRXM00"),
                                q.text("ZLXMJC").trimmed(),
                                QStringLiteral("执行成功"),
                                q.text("YJDJH0").trimmed(),
                                q.text("XB0000"),
                                category,
                                q.text("ZYHGHH").trimmed()};
        for (int c = 0; c < kErrColumns; ++c)
            m_ui.SG->setItem(row, c, new QTableWidgetItem(cells[c]));
        ++row;
    }
}

void TFrmErrMsg::ChkBoxYZXClick()
{
    if (m_ui.ChkBoxYZX->isChecked()) {
        addExecutedRows();
        return;
    }
    // Cutting to the failure count removes just the appended rows, or empties the grid when there
    // were no failures. Clearing the flag makes the next tick read the requests again.
    m_ui.SG->setRowCount(static_cast<int>(m_failures.size()));
    m_executedShown = false;
}

// Joins one row as number, then title:value pairs parted by two spaces. Column 3 is left out
// because both callers put it on a line of its own.
QString TFrmErrMsg::rowText(int row) const
{
    const QStringList titles = errTitles(!m_failures.empty());
    // item() returns null for a cell that was never set, which then counts as empty text.
    auto cell = [this, row](int c) { return m_ui.SG->item(row, c) ? m_ui.SG->item(row, c)->text() : QString(); };
    QString line = cell(0) + QStringLiteral("  ");
    for (int c : {1, 2, 4, 5, 6, 7})
        line += titles[c] + QLatin1Char(':') + cell(c) + QStringLiteral("  ");
    return line;
}

QString TFrmErrMsg::SaveText() const
{
    const QStringList titles = errTitles(!m_failures.empty());
    QString out;
    for (int r = 0; r < m_ui.SG->rowCount(); ++r) {
        // Each row becomes two lines and a blank one. The line ends are written as CR LF here
        // because the file is opened without text mode.
        out += rowText(r) + QStringLiteral("\r\n");
        out += titles[3] + QLatin1Char(':') + (m_ui.SG->item(r, 3) ? m_ui.SG->item(r, 3)->text() : QString()) +
               QStringLiteral("\r\n\r\n");
    }
    return out;
}

QStringList TFrmErrMsg::PrintLines() const
{
    const QStringList titles = errTitles(!m_failures.empty());
    QStringList lines;
    // Adds two entries per failure, so even indexes hold the row text and odd ones the result. The
    // print loop derives its layout from that parity.
    for (int r = 0; r < static_cast<int>(m_failures.size()) && r < m_ui.SG->rowCount(); ++r) {
        lines << rowText(r);
        lines << titles[3] + QLatin1Char(':') + (m_ui.SG->item(r, 3) ? m_ui.SG->item(r, 3)->text() : QString());
    }
    return lines;
}

void TFrmErrMsg::SpeedButton1Click()
{
    if (m_ui.SG->rowCount() == 0)
        return;
    // Without a printer the pages go to a PDF file in the user's documents folder.
    QPrinter printer(QPrinter::HighResolution);
    // Stays empty when a real printer is used; at the end it decides whether the user is told
    // about a file.
    QString file;
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) {
        file = PrintFilePath(windowTitle());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    }
    QPainter p;
    if (!p.begin(&printer))
        return;
    p.setFont(QFont(QStringLiteral("宋体"), 10));
    const QRect page = p.viewport();
    // One line takes one and a half font heights, in device units: a height of 20 gives a step of
    // 30.
    const int step = p.fontMetrics().height() * 3 / 2;
    int y = step;
    const QStringList lines = PrintLines();
    for (int i = 0; i < lines.size(); ++i) {
        const int x = i % 2 == 0 ? 8 : 100;
        p.drawText(QRect(x, y, page.width() - 18 - x, step), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        y += step;
        // An extra step parts the failures. With a step of 30 the first pair is drawn at 30 and
        // 60, and the next one starts at 120.
        if (i % 2 == 1)
            y += step;
        // Tested after each line, so the following line starts at the top of a new page once fewer
        // than 160 units remain.
        if (y > page.height() - 160) {
            printer.newPage();
            y = 10;
        }
    }
    // Ending the painter completes the output, so it must come before the user is told about the
    // file.
    p.end();
    if (!file.isEmpty())
        TellPrintFile(file);
}

void TFrmErrMsg::SpeedButton2Click()
{
    QFileDialog dialog(this, QStringLiteral("保存项目执行错误信息"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("文本文件(*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(QStringLiteral("Error.txt"));
    if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QFile f(dialog.selectedFiles().first());
    // Truncate replaces the content of an existing file of that name.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowInfo(QStringLiteral("不能建立文件"));
        return;
    }
    // The encoder is invalid when the Qt build or platform has no GBK codec; the text is then
    // written as UTF-8.
    QStringEncoder gbk("GBK");
    f.write(gbk.isValid() ? QByteArray(gbk.encode(SaveText())) : SaveText().toUtf8());
}
