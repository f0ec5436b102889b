#include "core_ui/TfrmMessage.h"
#include "db/DataModule.h"
#include "login/ErrorReport.h"
#include "login/MessageBoxes.h"
#include "core_ui/PrintFiles.h"
#include "core_ui/PrinterPaper.h"
#include "db/SqlRoutines.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSplitter>

#include <algorithm>

namespace {
const QString kShowDetails = QStringLiteral("详细情况>>>");
const QString kHideDetails = QStringLiteral("<<<详细情况");
constexpr int kButtonLeft = 250;
constexpr int kButtonWidth = 78;
constexpr int kHeight = 143;
constexpr int kHeightWithDetails = 286;

// The print positions were written for a printer's own dots; 600 dots an inch is what
// the hospitals' laser printers gave, so the page looks as it did there.
constexpr double kPrinterDotsPerInch = 600.0;
constexpr double kLeft = 50;
constexpr double kFirstLine = 100;
constexpr double kLineStep = 150;

QPushButton* button(QWidget* parent, const char* name, const QString& text, int y)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(kButtonLeft, y, kButtonWidth, 25);
    b->setAutoDefault(false);
    return b;
}

QStringList lines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}
}  // namespace

TfrmMessage::TfrmMessage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    MemoMsg = new QPlainTextEdit(this);
    MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
    MemoMsg->setReadOnly(true);
    MemoMsg->setFrameShape(QFrame::NoFrame);
    MemoMsg->setGeometry(8, 8, 234, 127);
    QPalette memoPal = MemoMsg->palette();
    memoPal.setColor(QPalette::Base, palette().color(QPalette::Window));
    MemoMsg->setPalette(memoPal);

    btnOK = button(this, "btnOK", QStringLiteral("确定(&Q)"), 8);
    btnOK->setDefault(true);
    btnDetails = button(this, "btnDetails", kShowDetails, 40);
    btnPrint = button(this, "btnPrint", QStringLiteral("打印(&P)"), 72);
    Button1 = button(this, "Button1", QStringLiteral("保存(&S)"), 104);

    // The buttons are as wide as their longest caption needs in the font shown (at least
    // as designed), and the box grows with them: "详细情况>>>" is never cut.
    int buttonWidth = kButtonWidth;
    for (QPushButton* b : {btnOK, btnDetails, btnPrint, Button1})
        buttonWidth = std::max(buttonWidth, b->sizeHint().width());
    btnDetails->setText(kHideDetails);
    buttonWidth = std::max(buttonWidth, btnDetails->sizeHint().width());
    btnDetails->setText(kShowDetails);
    for (QPushButton* b : {btnOK, btnDetails, btnPrint, Button1})
        b->resize(buttonWidth, b->height());
    m_width = kButtonLeft + buttonWidth + 8;

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, kHeight, m_width, kHeightWithDetails - kHeight);
    Splitter1 = new QSplitter(Qt::Vertical, Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setGeometry(8, 0, m_width - 16, kHeightWithDetails - kHeight - 8);
    memoMsgDetails = new QPlainTextEdit(Splitter1);
    memoMsgDetails->setObjectName(QStringLiteral("memoMsgDetails"));
    memoMsgDetails->setReadOnly(true);
    memoMsgDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mnoUser = new QPlainTextEdit(Splitter1);
    mnoUser->setObjectName(QStringLiteral("mnoUser"));
    QPalette notePal = mnoUser->palette();
    notePal.setColor(QPalette::Text, QColor(0x80, 0x00, 0x00));
    mnoUser->setPalette(notePal);
    Splitter1->setSizes({85, 45});

    setFixedSize(m_width, kHeight);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnDetails, &QPushButton::clicked, this, &TfrmMessage::btnDetailsClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmMessage::btnPrintClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmMessage::Button1Click);
}

void TfrmMessage::setMessage(const QString& caption, const QString& shortText, const QString& details, bool showDetails)
{
    setWindowTitle(caption.isEmpty() ? ApplicationTitle() : caption);
    MemoMsg->setPlainText(shortText);
    m_details = details;
    memoMsgDetails->setPlainText(details);
    FShowDetails = showDetails;
}

void TfrmMessage::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) {
        btnDetails->setText(kShowDetails);
        setFixedSize(m_width, kHeight);
        if (FShowDetails)
            btnDetails->click();
    }
    QDialog::showEvent(e);
}

void TfrmMessage::btnDetailsClick()
{
    if (btnDetails->text() == kShowDetails) {
        btnDetails->setText(kHideDetails);
        setFixedSize(m_width, kHeightWithDetails);
        if (mnoUser->toPlainText().isEmpty())
            mnoUser->setPlainText(QStringLiteral("建议："));
    } else {
        btnDetails->setText(kShowDetails);
        setFixedSize(m_width, kHeight);
    }
}

void TfrmMessage::btnPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    QString file = m_printFile;
    if (file.isEmpty() && QPrinterInfo::defaultPrinter().isNull())
        file = PrintFilePath(windowTitle());
    if (!file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setDocName(windowTitle());
    }
    printer.setFullPage(true);
    // The old call asked for "150 × 150" meaning millimetres of the slip paper; the
    // routine counts tenths, and 15 mm would hold no more than two lines.
    SetPrinterPaperSize(printer, 1500, 1500);

    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowError(QStringLiteral("打印时出错！") + QStringLiteral("无法开始打印: ") +
                  (file.isEmpty() ? printer.printerName() : file));
        return;
    }
    QFont font;
    // 宋体 where the hospital installed it; the CJK font of the scripts everywhere else.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(11);
    font.setBold(true);
    painter.setFont(font);
    const double dot = printer.resolution() / kPrinterDotsPerInch;
    const double ascent = QFontMetricsF(font, &printer).ascent();
    const double pageHeight = printer.height();
    double y = kFirstLine * dot;
    for (const QString& line : lines(m_details)) {
        // Long traces went off the single page before; they go on to the next one.
        if (y + ascent > pageHeight) {
            printer.newPage();
            y = kFirstLine * dot;
        }
        painter.drawText(QPointF(kLeft * dot, y + ascent), line);
        y += kLineStep * dot;
    }
    if (!painter.end())
        ShowError(QStringLiteral("打印时出错！") + QStringLiteral("打印没有完成: ") +
                  (file.isEmpty() ? printer.printerName() : file));
    else if (!file.isEmpty())
        TellPrintFile(file);
}

void TfrmMessage::Button1Click()
{
    // The journal connection commits the row by itself: the window's own half-done work
    // on DBHis is neither committed nor rolled back by keeping an error.
    try {
        if (!frmDB)
            throw DbError(QStringLiteral("数据库没有连接"));
        SaveErrorReport(frmDB->Journal, mnoUser->toPlainText(), m_details);
    } catch (const DbError& e) {
        ShowError(e.text());
    }
}
