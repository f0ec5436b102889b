/*
 * Provides three dialogs around printing the execution slips: one asks what to print, one edits
 * the paper settings in the login INI file, and one previews lines of text and prints them. The
 * first two are filled by Prepare, which the caller repeats when showing a dialog again, since the
 * widgets keep their last state. The first dialog just reports its answer through Choice and
 * ResetPaper, while the settings are written to the file on OK. The preview draws its pages itself
 * and hands them to the output function it was given.
 */
#include "medtech/SlipDialogs.h"

#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "core_ui/MainFrame.h"
#include "medtech/ExecutionSlips.h"
#include "print/PageModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Prepare and BtnOkClick both take the section from here, so that what is written is found again.
// The constant holds UTF-8 bytes and must be converted as such.
QString slipKeySection()
{
    return QString::fromUtf8(SlipIniSection);
}

// In a dialog, push buttons are auto-default unless told otherwise, and Enter in an edit would
// then press one of them.
QPushButton* slipButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFrmYJ_SelectPrint::TFrmYJ_SelectPrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYJ_SelectPrint"));
    setWindowTitle(QStringLiteral("选择打印内容"));
    auto* box = new QVBoxLayout(this);
    m_group = new QButtonGroup(this);
    m_ui.RG0 = new QRadioButton(QStringLiteral("打印选中的医技项目执行单"), this);
    m_ui.RG1 = new QRadioButton(QStringLiteral("打印全部的医技项目执行单"), this);
    m_ui.RG2 = new QRadioButton(QStringLiteral("打印选中的输液卡"), this);
    m_ui.RG0->setObjectName(QStringLiteral("RG0"));
    m_ui.RG1->setObjectName(QStringLiteral("RG1"));
    m_ui.RG2->setObjectName(QStringLiteral("RG2"));
    // The button ids are the values of the enum, which lets Choice return the checked id without a
    // translation.
    m_group->addButton(m_ui.RG0, SelectedSlips);
    m_group->addButton(m_ui.RG1, AllSlips);
    m_group->addButton(m_ui.RG2, InfusionCards);
    box->addWidget(m_ui.RG0);
    box->addWidget(m_ui.RG1);
    box->addWidget(m_ui.RG2);
    m_ui.CheckBox1 = new QCheckBox(QStringLiteral("重新安装打印纸(打印位置清零)"), this);
    m_ui.CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    box->addWidget(m_ui.CheckBox1);
    auto* buttons = new QHBoxLayout;
    m_ui.BtnOk = slipButton(this, "BtnOk", QStringLiteral("确定(&O)"));
    m_ui.BtnCancel = slipButton(this, "BtnCancel", QStringLiteral("取消(&C)"));
    buttons->addWidget(m_ui.BtnOk);
    buttons->addWidget(m_ui.BtnCancel);
    box->addLayout(buttons);
    connect(m_ui.BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui.BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A radio button must be checked from the start, since the group reports -1 while none is.
    Prepare();
}

void TFrmYJ_SelectPrint::Prepare()
{
    // The group is exclusive, so checking this one unchecks the other two.
    m_ui.RG0->setChecked(true);
    m_ui.CheckBox1->setChecked(false);
}

int TFrmYJ_SelectPrint::Choice() const
{
    return m_group->checkedId();
}

// The dialog does not touch the stored position; acting on the answer is left to the caller.
bool TFrmYJ_SelectPrint::ResetPaper() const
{
    return m_ui.CheckBox1->isChecked();
}

// Builds the widgets with empty edits; the values and the rights of the user come with Prepare,
// which has to run before the dialog is of use.
TfrmYJ_Config::TfrmYJ_Config(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYJ_Config"));
    setWindowTitle(QStringLiteral("打印参数设置"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto digits = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // The pattern allows no sign or blank, but it does match an empty text, which is why
        // updateOk has to test for that.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return e;
    };
    m_ui.EdtLength = digits("EdtLength");
    m_ui.EdtFeed = digits("EdtFeed");
    m_ui.EdtPosition = digits("EdtPosition");
    // Read-only stops typing but not setText, so BtnResetClick can still change it.
    m_ui.EdtPosition->setReadOnly(true);
    form->addRow(QStringLiteral("纸张长度"), m_ui.EdtLength);
    form->addRow(QStringLiteral("走纸行数"), m_ui.EdtFeed);
    form->addRow(QStringLiteral("当前打印位置"), m_ui.EdtPosition);
    box->addLayout(form);
    m_ui.ChkPaging = new QCheckBox(QStringLiteral("打完每张执行单后换页"), this);
    m_ui.ChkPaging->setObjectName(QStringLiteral("ChkPaging"));
    m_ui.ChkSingleAuto = new QCheckBox(QStringLiteral("执行单项医技项目后自动打印执行单"), this);
    m_ui.ChkSingleAuto->setObjectName(QStringLiteral("ChkSingleAuto"));
    m_ui.ChkMultiAuto = new QCheckBox(QStringLiteral("执行多项医技项目后自动打印执行单"), this);
    m_ui.ChkMultiAuto->setObjectName(QStringLiteral("ChkMultiAuto"));
    box->addWidget(m_ui.ChkPaging);
    box->addWidget(m_ui.ChkSingleAuto);
    box->addWidget(m_ui.ChkMultiAuto);
    auto* buttons = new QHBoxLayout;
    m_ui.BtnReset = slipButton(this, "BtnReset", QStringLiteral("纸张复位"));
    m_ui.BtnOk = slipButton(this, "BtnOk", QStringLiteral("确定(&Q)"));
    m_ui.BtnCancel = slipButton(this, "BtnCancel", QStringLiteral("取消(&C)"));
    buttons->addWidget(m_ui.BtnReset);
    buttons->addWidget(m_ui.BtnOk);
    buttons->addWidget(m_ui.BtnCancel);
    box->addLayout(buttons);
    for (QLineEdit* e : {m_ui.EdtLength, m_ui.EdtFeed, m_ui.EdtPosition})
        connect(e, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(m_ui.BtnReset, &QPushButton::clicked, this, [this] { BtnResetClick(); });
    connect(m_ui.BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(m_ui.BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A missing key reads as "0" or "N", and text that is not a number becomes 0 through toInt, so the
// edits end up with a number in any case.
void TfrmYJ_Config::Prepare()
{
    const IniFile ini(LoginIniPath());
    const QString s = slipKeySection();
    auto read = [&](const char* key, const char* def) {
        return ini.readString(s, QString::fromUtf8(key), QString::fromUtf8(def)).trimmed();
    };
    const int length = read("纸张长度", "0").toInt();
    // Lengths from 24 to 100 are kept and others replaced by 66: 24 stays 24, while 0 (a missing
    // key) and 101 both show 66. The replacement reaches the file only when OK is pressed.
    m_ui.EdtLength->setText(QString::number(length < 24 || length > 100 ? 66 : length));
    m_ui.EdtFeed->setText(QString::number(read("走纸行数", "0").toInt()));
    m_ui.EdtPosition->setText(QString::number(read("打印位置", "0").toInt()));
    m_ui.ChkPaging->setChecked(read("是否换页", "N") == QLatin1String("Y"));
    m_ui.ChkSingleAuto->setChecked(read("单项自动", "N") == QLatin1String("Y"));
    m_ui.ChkMultiAuto->setChecked(read("多项自动", "N") == QLatin1String("Y"));
    const bool mayChange = MainCommandEnabled(QStringLiteral("S_SZCS"));
    // The reset and OK buttons are not in this list, so a user without the right can still set the
    // position back and save it; the other keys are then written as they are shown.
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui.EdtLength, m_ui.EdtFeed, m_ui.ChkPaging, m_ui.ChkSingleAuto,
                                                      m_ui.ChkMultiAuto})
        w->setEnabled(mayChange);
    // textChanged is not raised when an edit is given the text it already has, so the button is
    // brought up to date here as well.
    updateOk();
}

// Tests for empty edits only; the range of the length is applied in Prepare, when the value is
// read.
void TfrmYJ_Config::updateOk()
{
    m_ui.BtnOk->setEnabled(!m_ui.EdtLength->text().isEmpty() && !m_ui.EdtFeed->text().isEmpty() &&
                           !m_ui.EdtPosition->text().isEmpty());
}

// Changes the edit alone. The file gets the 0 with OK, and Cancel leaves the stored position as it
// was.
void TfrmYJ_Config::BtnResetClick()
{
    m_ui.EdtPosition->setText(QStringLiteral("0"));
}

void TfrmYJ_Config::BtnOkClick()
{
    // The method is public and can be called without the button, so the condition of updateOk is
    // checked again.
    if (!m_ui.BtnOk->isEnabled())
        return;
    // The file is opened afresh, as the object used by Prepare no longer exists. All six keys are
    // set before the single save.
    IniFile ini(LoginIniPath());
    const QString s = slipKeySection();
    auto yn = [](const QCheckBox* c) { return c->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"); };
    ini.writeString(s, QStringLiteral("纸张长度"), m_ui.EdtLength->text());
    ini.writeString(s, QStringLiteral("走纸行数"), m_ui.EdtFeed->text());
    ini.writeString(s, QStringLiteral("打印位置"), m_ui.EdtPosition->text());
    ini.writeString(s, QStringLiteral("是否换页"), yn(m_ui.ChkPaging));
    ini.writeString(s, QStringLiteral("单项自动"), yn(m_ui.ChkSingleAuto));
    ini.writeString(s, QStringLiteral("多项自动"), yn(m_ui.ChkMultiAuto));
    ini.save(LoginIniPath());
    accept();
}

// Keeps its own copy of the lines, so printing works from them and not from the text in the memo.
TfrmYJ_SykDyPreview::TfrmYJ_SykDyPreview(const QStringList& lines, TSlipOutput output, QWidget* parent)
    : QDialog(parent), m_lines(lines), m_output(std::move(output))
{
    setObjectName(QStringLiteral("frmYJ_SykDyPreview"));
    setWindowTitle(QStringLiteral("注射单打印"));
    setWindowState(Qt::WindowMaximized);
    auto* box = new QVBoxLayout(this);
    m_ui.Memo1 = new QPlainTextEdit(this);
    m_ui.Memo1->setObjectName(QStringLiteral("Memo1"));
    m_ui.Memo1->setReadOnly(true);
    // Without wrapping, each line of the cards takes one row in the memo, however long it is.
    m_ui.Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_ui.Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    box->addWidget(m_ui.Memo1, 1);
    auto* buttons = new QHBoxLayout;
    m_ui.BtnPrint = slipButton(this, "BtnPrint", QStringLiteral("打印(&P)"));
    m_ui.BtnExit = slipButton(this, "BtnExit", QStringLiteral("退出(&X)"));
    buttons->addStretch(1);
    buttons->addWidget(m_ui.BtnPrint);
    buttons->addWidget(m_ui.BtnExit);
    box->addLayout(buttons);
    connect(m_ui.BtnPrint, &QPushButton::clicked, this, &TfrmYJ_SykDyPreview::BtnPrintClick);
    connect(m_ui.BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Each press draws a new document and leaves the dialog open, so the same cards can be printed
// again.
void TfrmYJ_SykDyPreview::BtnPrintClick()
{
    // The cards go to the slip printer as they stand, from the top of the form.
    PageDocument doc;
    // Start and length are fixed here and not taken from the settings dialog.
    DrawSlipPages(m_lines, 0, 66, doc);
    // The output may be empty; the pages are then drawn and dropped.
    if (m_output)
        m_output(doc);
}
