/*
 * Shows a stored report in two modal, read-only windows. Both hand the report bytes to
 * resultLoadReport, which fills the editor's own document from RTF or, failing that, sets the
 * bytes as UTF-8 text. The constructors build the empty layout, and ShowReport then fills it.
 */
#include "widgets/ResultWindows.h"

#include "widgets/RtfCodec.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A stored report is rich text as the exam system writes it; anything else is shown as
// plain text rather than lost.
void resultLoadReport(QTextEdit* edit, const QByteArray& bytes)
{
    // The choice rests on the bytes alone. Empty bytes take the plain branch and leave an empty
    // editor.
    if (LooksLikeRtf(bytes))
        RtfToDocument(bytes, *edit->document());
    else
        edit->setPlainText(QString::fromUtf8(bytes));
}

}  // namespace

// Stretch factors of 1, 1 and 2 give the report half of the spare height and the two text boxes a
// quarter each.
TFrmYs_wzbg::TFrmYs_wzbg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYs_wzbg"));
    setWindowTitle(QStringLiteral("文字报告"));
    setModal(true);
    resize(640, 560);
    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("检查所见"), this));
    mmo_jcsj = new QPlainTextEdit(this);
    mmo_jcsj->setObjectName(QStringLiteral("mmo_jcsj"));
    mmo_jcsj->setReadOnly(true);
    col->addWidget(mmo_jcsj, 1);
    col->addWidget(new QLabel(QStringLiteral("诊断结果"), this));
    mmo_zdjg = new QPlainTextEdit(this);
    mmo_zdjg->setObjectName(QStringLiteral("mmo_zdjg"));
    mmo_zdjg->setReadOnly(true);
    col->addWidget(mmo_zdjg, 1);
    col->addWidget(new QLabel(QStringLiteral("结果报告"), this));
    DBREdtjgbg = new QTextEdit(this);
    DBREdtjgbg->setObjectName(QStringLiteral("DBREdtjgbg"));
    DBREdtjgbg->setReadOnly(true);
    col->addWidget(DBREdtjgbg, 2);
    btnclose = new QPushButton(QStringLiteral("关闭&C)"), this);
    btnclose->setObjectName(QStringLiteral("btnclose"));
    // Without this, Enter pressed elsewhere in the dialog could press the button and close the
    // window.
    btnclose->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnclose);
    col->addLayout(row);
    connect(btnclose, &QPushButton::clicked, this, &QDialog::accept);
}

// Each call replaces the contents of the three boxes, so nothing of an earlier report stays
// behind.
void TFrmYs_wzbg::ShowReport(const QString& findings, const QString& conclusion, const QByteArray& rtf)
{
    mmo_jcsj->setPlainText(findings);
    mmo_zdjg->setPlainText(conclusion);
    resultLoadReport(DBREdtjgbg, rtf);
}

TfrmYs_JCBG::TfrmYs_JCBG(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYs_JCBG"));
    setWindowTitle(QStringLiteral("检查结果报告单"));
    setModal(true);
    resize(700, 560);
    auto* col = new QVBoxLayout(this);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    // Long lines keep their columns and are reached with the horizontal scroll bar.
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    col->addWidget(RichEdit1);
}

void TfrmYs_JCBG::ShowReport(const QByteArray& rtf)
{
    resultLoadReport(RichEdit1, rtf);
}
