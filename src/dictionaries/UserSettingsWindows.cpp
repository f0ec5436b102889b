#include "dictionaries/UserSettingsWindows.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "dictionaries/UserSettings.h"
#include "print/PrintRoutines.h"
#include "widgets/GridRoutines.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QComboBox* settingsCombo(QWidget* parent, const char* name, const QStringList& items, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QCheckBox* settingsCheck(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QPushButton* settingsButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QString checkedYN(const QCheckBox* c)
{
    return c->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

// An entry of a scope list: its position is the stored digit.
QString scopeOf(const QComboBox* c)
{
    return QString::number(std::max(0, c->currentIndex()));
}

void selectScope(QComboBox* c, char digit)
{
    const int i = digit - '0';
    c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0);
}

// A box of the settings dialog: OK only, with its own caption.
void settingsBox(const QString& text, const QString& caption)
{
    MessageBoxes().msgBox(text, IMessageBoxes::Plain, caption);
}

}  // namespace

// ---- the settings dialog --------------------------------------------------------------

TfrmYs_SysParams::TfrmYs_SysParams(QWidget* parent, const QStringList& inputMethods)
    : QDialog(parent), m_inputMethods(inputMethods)
{
    setObjectName(QStringLiteral("frmYs_SysParams"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* ime = new QGroupBox(QStringLiteral("汉字输入法设置"), this);
    auto* imeForm = new QFormLayout(ime);
    edInputMethod = settingsCombo(ime, "edInputMethod", m_inputMethods, true);
    imeForm->addRow(QStringLiteral("汉字输入"), edInputMethod);

    auto* aux = new QGroupBox(QStringLiteral("辅助输入法设置"), this);
    auto* auxForm = new QFormLayout(aux);
    edInputMethodType = settingsCombo(aux, "edInputMethodType", SearchFieldNames(), true);
    edPPFX00 = settingsCombo(aux, "edPPFX00", MatchDirectionNames(), true);
    edJLS000 = new QSpinBox(aux);
    edJLS000->setObjectName(QStringLiteral("edJLS000"));
    edJLS000->setRange(1, 9999);
    auto* rows = new QHBoxLayout;
    rows->addWidget(new QLabel(QStringLiteral("返回记录"), aux));
    rows->addWidget(edJLS000);
    rows->addWidget(new QLabel(QStringLiteral("条记录"), aux));
    auxForm->addRow(QStringLiteral("查询方式"), edInputMethodType);
    auxForm->addRow(QStringLiteral("匹配方向"), edPPFX00);
    auxForm->addRow(rows);
    ChkBoxInputBMDirect = settingsCheck(aux, "ChkBoxInputBMDirect", QStringLiteral("辅助输入法直接输入编码，不弹出下拉框"));
    auxForm->addRow(ChkBoxInputBMDirect);

    auto* other = new QWidget(this);
    auto* otherForm = new QFormLayout(other);
    ChkYfmr = settingsCheck(other, "ChkYfmr", QStringLiteral("录处方时用法、频次、次用量、用药周期"));
    otherForm->addRow(QStringLiteral("取药典的默认值"), ChkYfmr);
    ChkBoxXsYpsysm = settingsCheck(other, "ChkBoxXsYpsysm", QStringLiteral("录处方时显示药物手册"));
    ChkBoxZygsbl = settingsCheck(other, "ChkBoxZygsbl", QStringLiteral("中医格式病历"));
    otherForm->addRow(ChkBoxXsYpsysm);
    otherForm->addRow(ChkBoxZygsbl);
    button1 = settingsButton(other, "button1", QStringLiteral("设置只读颜色"));
    otherForm->addRow(button1);
    CmbXcyzd = settingsCombo(other, "CmbXcyzd", ScopeNames(), false);
    CmbZyzd = settingsCombo(other, "CmbZyzd", ScopeNames(), false);
    CmbJyzd = settingsCombo(other, "CmbJyzd", ScopeNames(), false);
    CmbJczd = settingsCombo(other, "CmbJczd", ScopeNames(), false);
    CmbZdzd = settingsCombo(other, "CmbZdzd", ScopeNames(), false);
    otherForm->addRow(QStringLiteral("西成药常用字典"), CmbXcyzd);
    otherForm->addRow(QStringLiteral("中药常用字典"), CmbZyzd);
    otherForm->addRow(QStringLiteral("检验常用字典"), CmbJyzd);
    otherForm->addRow(QStringLiteral("检查等常用字典"), CmbJczd);
    otherForm->addRow(QStringLiteral("诊断常用字典"), CmbZdzd);
    CbJJMS = settingsCheck(other, "CbJJMS", QStringLiteral("简洁模式"));
    CbJCZLFL = settingsCheck(other, "CbJCZLFL", QStringLiteral("检查治疗分类"));
    CheckBoxzdjz = settingsCheck(other, "CheckBoxzdjz", QStringLiteral("自动叫诊"));
    otherForm->addRow(CbJJMS);
    otherForm->addRow(CbJCZLFL);
    otherForm->addRow(CheckBoxzdjz);

    BtnConfirm = settingsButton(this, "BtnConfirm", QStringLiteral("确定(&Q)"));
    BtnConfirm->setDefault(true);
    BtnCancel = settingsButton(this, "BtnCancel", QStringLiteral("取消(&C)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ime);
    layout->addWidget(aux);
    layout->addWidget(other);
    layout->addLayout(buttons);

    connect(button1, &QPushButton::clicked, this, &TfrmYs_SysParams::Button1Click);
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmYs_SysParams::BtnConfirmClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYs_SysParams::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmYs_SysParams::FormShow()
{
    const TUserSettings s = CurrentUserSettings();
    edInputMethod->setCurrentText(s.inputMethod);
    edInputMethodType->setCurrentText(s.searchField);
    edPPFX00->setCurrentText(MatchDirectionCaption(s.matchDirection));
    edJLS000->setValue(s.rowCount.toInt() > 0 ? s.rowCount.toInt() : 30);
    ChkBoxInputBMDirect->setChecked(s.directCode == QLatin1String("Y"));
    ChkYfmr->setChecked(s.dictionaryDefaults == QLatin1String("Y"));
    ChkBoxXsYpsysm->setChecked(s.drugManual == QLatin1String("Y"));
    ChkBoxZygsbl->setChecked(s.tcmRecord == QLatin1String("Y"));
    m_colour = s.readOnlyColour;
    PaintColourButton();
    selectScope(CmbXcyzd, WsParams.YS_XCYCYZD);
    selectScope(CmbZyzd, WsParams.YS_ZYCYZD);
    selectScope(CmbJyzd, WsParams.YS_JYCYZD);
    selectScope(CmbJczd, WsParams.YS_JCCYZD);
    selectScope(CmbZdzd, WsParams.YS_ZDCYZD);
    CbJJMS->setVisible(s.simpleModeShown);
    CbJJMS->setChecked(s.simpleMode == QLatin1String("Y"));
    CbJCZLFL->setVisible(s.classificationShown);
    CbJCZLFL->setChecked(s.classification == QLatin1String("Y"));
    bool switchedOff = false;
    try {
        switchedOff = AutoCallSwitchedOff(frmDB->DBHis, Login().CurEmpNo);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    CheckBoxzdjz->setChecked(!switchedOff);
}

void TfrmYs_SysParams::PaintColourButton()
{
    QPalette p = button1->palette();
    p.setColor(QPalette::ButtonText, DelphiColour(m_colour));
    button1->setPalette(p);
}

void TfrmYs_SysParams::Button1Click()
{
    auto* dialog = new QColorDialog(DelphiColour(m_colour), this);
    dialog->setObjectName(QStringLiteral("ColorDialog1"));
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = RunModal(dialog);
    if (result == QDialog::Accepted) {
        const QColor c = dialog->currentColor();
        // Stored as the colour number of the settings: $00BBGGRR.
        m_colour = c.red() | (c.green() << 8) | (c.blue() << 16);
        PaintColourButton();
    }
    delete dialog;
}

void TfrmYs_SysParams::BtnConfirmClick()
{
    const QString method = edInputMethod->currentText();
    const QString field = edInputMethodType->currentText();
    if (method.isEmpty()) {
        settingsBox(QStringLiteral("请输入汉字输入法的内容!"), QStringLiteral("系统提示"));
        edInputMethod->setFocus();
        return;
    }
    if (field.isEmpty()) {
        settingsBox(QStringLiteral("请输入辅助输入法的查询方式!"), QStringLiteral("系统提示"));
        edInputMethodType->setFocus();
        return;
    }
    if (!m_inputMethods.contains(method.trimmed())) {
        settingsBox(QStringLiteral("请所选择的汉字输入法不是有效的输入法,请重新输入!"), QStringLiteral("提示"));
        edInputMethod->setFocus();
        return;
    }
    if (!SearchFieldNames().contains(field)) {
        settingsBox(QStringLiteral("请所选择的辅助输入法的查询方式不是有效的方式,请重新输入!"), QStringLiteral("提示"));
        edInputMethodType->setFocus();
        return;
    }
    if (edPPFX00->currentText().trimmed().isEmpty()) {
        settingsBox(QStringLiteral("请输入匹配方向!"), QStringLiteral("系统提示"));
        edPPFX00->setFocus();
        return;
    }

    TUserSettings s;
    s.inputMethod = method.trimmed().left(30);
    s.searchField = field.left(30);
    s.rowCount = QString::number(edJLS000->value()).left(30);
    s.matchDirection = MatchDirectionCode(edPPFX00->currentText().trimmed());
    s.directCode = checkedYN(ChkBoxInputBMDirect);
    s.dictionaryDefaults = checkedYN(ChkYfmr);
    s.drugManual = checkedYN(ChkBoxXsYpsysm);
    s.tcmRecord = checkedYN(ChkBoxZygsbl);
    s.readOnlyColour = m_colour;
    s.westernScope = scopeOf(CmbXcyzd);
    s.herbalScope = scopeOf(CmbZyzd);
    s.labScope = scopeOf(CmbJyzd);
    s.examScope = scopeOf(CmbJczd);
    s.diagnosisScope = scopeOf(CmbZdzd);
    s.simpleModeShown = WsParams.YS_SFXSJJMS == 'Y';
    s.simpleMode = checkedYN(CbJJMS);
    s.classificationShown = WsParams.YS_JCSSZLLRFL == 'Y';
    s.classification = checkedYN(CbJCZLFL);
    s.autoCall = CheckBoxzdjz->isChecked();
    try {
        StoreUserSettings(frmDB->DBHis, Login().CurEmpNo, s);
    } catch (const DbError& e) {
        // Nothing of this confirm stays, and the program keeps the settings it had.
        ShowDetailMessage(QStringLiteral("调用用户参数存储过程出错"), e.text(), {}, false);
        return;
    }
    ApplyUserSettings(s);
    accept();
}

// ---- the printer dialog ---------------------------------------------------------------

TfrmYS_SetupPrinters::TfrmYS_SetupPrinters(QWidget* parent, const QStringList& printers) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYS_SetupPrinters"));
    setWindowTitle(QStringLiteral("打印机设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lvlPrinter = new QLineEdit(this);
    lvlPrinter->setObjectName(QStringLiteral("lvlPrinter"));
    lvlPrinter->setReadOnly(true);
    lvlPrinter->setText(StartPrinterName);
    cbPrinters = settingsCombo(this, "cbPrinters", printers, true);
    cbPrinters_txm = settingsCombo(this, "cbPrinters_txm", printers, true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("系统默认打印机"), lvlPrinter);
    form->addRow(QStringLiteral("病历打印机"), cbPrinters);
    form->addRow(QStringLiteral("处方打印机"), cbPrinters_txm);

    BtnSave = settingsButton(this, "BtnSave", QStringLiteral("应用(&A)"));
    BtnConfirm = settingsButton(this, "BtnConfirm", QStringLiteral("确定(&Q)"));
    BtnExit = settingsButton(this, "BtnExit", QStringLiteral("退出(&X)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("提示：选择打印机后,按下确定键,系统将设置相关的打印机！"), this));
    layout->addLayout(buttons);

    connect(BtnSave, &QPushButton::clicked, this, [this] { StorePrinters(); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] {
        if (StorePrinters())
            close();
    });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmYS_SetupPrinters::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmYS_SetupPrinters::FormShow()
{
    cbPrinters->setCurrentText(WsParams.YS_BLPrinter.trimmed().isEmpty() ? StartPrinterName : WsParams.YS_BLPrinter);
    cbPrinters_txm->setCurrentText(WsParams.YS_CFPrinter);
}

bool TfrmYS_SetupPrinters::StorePrinters()
{
    try {
        StoreUserPrinters(frmDB->DBHis, Login().CurEmpNo, cbPrinters->currentText(), cbPrinters_txm->currentText());
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
    return true;
}

// ---- registration ---------------------------------------------------------------------

void RegisterUserSettingsWindows()
{
    RegisterWindowClass(QStringLiteral("TfrmYs_SysParams"),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_SysParams(p, InstalledInputMethods()); });
    RegisterWindowClass(QStringLiteral("TfrmYS_SetupPrinters"),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_SetupPrinters(p, InstalledPrinterNames()); });
}
