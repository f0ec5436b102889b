#include "medtech/SlipDialogs.h"

#include "core/IniFile.h"
#include "core/LoginIni.h"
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

QString slipKeySection()
{
    return QString::fromUtf8(SlipIniSection);
}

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
    RG0 = new QRadioButton(QStringLiteral("打印选中的医技项目执行单"), this);
    RG1 = new QRadioButton(QStringLiteral("打印全部的医技项目执行单"), this);
    RG2 = new QRadioButton(QStringLiteral("打印选中的输液卡"), this);
    RG0->setObjectName(QStringLiteral("RG0"));
    RG1->setObjectName(QStringLiteral("RG1"));
    RG2->setObjectName(QStringLiteral("RG2"));
    m_group->addButton(RG0, SelectedSlips);
    m_group->addButton(RG1, AllSlips);
    m_group->addButton(RG2, InfusionCards);
    box->addWidget(RG0);
    box->addWidget(RG1);
    box->addWidget(RG2);
    CheckBox1 = new QCheckBox(QStringLiteral("重新安装打印纸(打印位置清零)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    box->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    BtnOk = slipButton(this, "BtnOk", QStringLiteral("确定(&O)"));
    BtnCancel = slipButton(this, "BtnCancel", QStringLiteral("取消(&C)"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    box->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Prepare();
}

void TFrmYJ_SelectPrint::Prepare()
{
    RG0->setChecked(true);
    CheckBox1->setChecked(false);
}

int TFrmYJ_SelectPrint::Choice() const
{
    return m_group->checkedId();
}

bool TFrmYJ_SelectPrint::ResetPaper() const
{
    return CheckBox1->isChecked();
}

TfrmYJ_Config::TfrmYJ_Config(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYJ_Config"));
    setWindowTitle(QStringLiteral("打印参数设置"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto digits = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return e;
    };
    EdtLength = digits("EdtLength");
    EdtFeed = digits("EdtFeed");
    EdtPosition = digits("EdtPosition");
    EdtPosition->setReadOnly(true);
    form->addRow(QStringLiteral("纸张长度"), EdtLength);
    form->addRow(QStringLiteral("走纸行数"), EdtFeed);
    form->addRow(QStringLiteral("当前打印位置"), EdtPosition);
    box->addLayout(form);
    ChkPaging = new QCheckBox(QStringLiteral("打完每张执行单后换页"), this);
    ChkPaging->setObjectName(QStringLiteral("ChkPaging"));
    ChkSingleAuto = new QCheckBox(QStringLiteral("执行单项医技项目后自动打印执行单"), this);
    ChkSingleAuto->setObjectName(QStringLiteral("ChkSingleAuto"));
    ChkMultiAuto = new QCheckBox(QStringLiteral("执行多项医技项目后自动打印执行单"), this);
    ChkMultiAuto->setObjectName(QStringLiteral("ChkMultiAuto"));
    box->addWidget(ChkPaging);
    box->addWidget(ChkSingleAuto);
    box->addWidget(ChkMultiAuto);
    auto* buttons = new QHBoxLayout;
    BtnReset = slipButton(this, "BtnReset", QStringLiteral("纸张复位"));
    BtnOk = slipButton(this, "BtnOk", QStringLiteral("确定(&Q)"));
    BtnCancel = slipButton(this, "BtnCancel", QStringLiteral("取消(&C)"));
    buttons->addWidget(BtnReset);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    box->addLayout(buttons);
    for (QLineEdit* e : {EdtLength, EdtFeed, EdtPosition})
        connect(e, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(BtnReset, &QPushButton::clicked, this, [this] { BtnResetClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYJ_Config::Prepare()
{
    const IniFile ini(LoginIniPath());
    const QString s = slipKeySection();
    auto read = [&](const char* key, const char* def) {
        return ini.readString(s, QString::fromUtf8(key), QString::fromUtf8(def)).trimmed();
    };
    const int length = read("纸张长度", "0").toInt();
    EdtLength->setText(QString::number(length < 24 || length > 100 ? 66 : length));
    EdtFeed->setText(QString::number(read("走纸行数", "0").toInt()));
    EdtPosition->setText(QString::number(read("打印位置", "0").toInt()));
    ChkPaging->setChecked(read("是否换页", "N") == QLatin1String("Y"));
    ChkSingleAuto->setChecked(read("单项自动", "N") == QLatin1String("Y"));
    ChkMultiAuto->setChecked(read("多项自动", "N") == QLatin1String("Y"));
    const bool mayChange = MainCommandEnabled(QStringLiteral("S_SZCS"));
    for (QWidget* w : std::initializer_list<QWidget*>{EdtLength, EdtFeed, ChkPaging, ChkSingleAuto, ChkMultiAuto})
        w->setEnabled(mayChange);
    updateOk();
}

void TfrmYJ_Config::updateOk()
{
    BtnOk->setEnabled(!EdtLength->text().isEmpty() && !EdtFeed->text().isEmpty() && !EdtPosition->text().isEmpty());
}

void TfrmYJ_Config::BtnResetClick()
{
    EdtPosition->setText(QStringLiteral("0"));
}

void TfrmYJ_Config::BtnOkClick()
{
    if (!BtnOk->isEnabled())
        return;
    IniFile ini(LoginIniPath());
    const QString s = slipKeySection();
    auto yn = [](const QCheckBox* c) { return c->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"); };
    ini.writeString(s, QStringLiteral("纸张长度"), EdtLength->text());
    ini.writeString(s, QStringLiteral("走纸行数"), EdtFeed->text());
    ini.writeString(s, QStringLiteral("打印位置"), EdtPosition->text());
    ini.writeString(s, QStringLiteral("是否换页"), yn(ChkPaging));
    ini.writeString(s, QStringLiteral("单项自动"), yn(ChkSingleAuto));
    ini.writeString(s, QStringLiteral("多项自动"), yn(ChkMultiAuto));
    ini.save(LoginIniPath());
    accept();
}

TfrmYJ_SykDyPreview::TfrmYJ_SykDyPreview(const QStringList& lines, TSlipOutput output, QWidget* parent)
    : QDialog(parent), m_lines(lines), m_output(std::move(output))
{
    setObjectName(QStringLiteral("frmYJ_SykDyPreview"));
    setWindowTitle(QStringLiteral("注射单打印"));
    setWindowState(Qt::WindowMaximized);
    auto* box = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    box->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    BtnPrint = slipButton(this, "BtnPrint", QStringLiteral("打印(&P)"));
    BtnExit = slipButton(this, "BtnExit", QStringLiteral("退出(&X)"));
    buttons->addStretch(1);
    buttons->addWidget(BtnPrint);
    buttons->addWidget(BtnExit);
    box->addLayout(buttons);
    connect(BtnPrint, &QPushButton::clicked, this, &TfrmYJ_SykDyPreview::BtnPrintClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYJ_SykDyPreview::BtnPrintClick()
{
    // The cards go to the slip printer as they stand, from the top of the form.
    TPageDocument doc;
    DrawSlipPages(m_lines, 0, 66, doc);
    if (m_output)
        m_output(doc);
}

