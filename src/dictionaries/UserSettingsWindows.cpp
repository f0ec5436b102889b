/*
 * Builds the dialog for the employee's settings and the one for the printers, and registers both
 * under their class names. Each fills its fields once, on the first show, mainly from WsParams.
 * The settings dialog checks the typed texts on confirm, gathers the widgets into a UserSettings,
 * stores it and then applies it. The printer dialog hands its two names to StoreUserPrinters,
 * which also updates WsParams. In both, a DbError is shown to the user and the dialog stays open
 * with its entries.
 */
#include "dictionaries/UserSettingsWindows.h"
#include "login/ProgramSettings.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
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

// An editable box accepts texts outside its list, so whoever reads it has to check the text. The
// scope boxes are not editable, because scopeOf relies on the position of the entry.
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
    // Qt makes push buttons inside a dialog auto-default, so Enter in a field could press one of
    // them. With that off, Enter confirms only where a dialog names a default button, as the
    // settings dialog does and the printer dialog does not.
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
    // A box without a selection has index -1 and is stored as "0", no common list; the third entry
    // has index 2 and gives "2".
    return QString::number(std::max(0, c->currentIndex()));
}

// Falls back to the first entry for anything outside the list. '2' gives 2 and selects the third
// entry; 'x' gives 120 - 48 = 72, beyond the three entries, and selects the first, as does a zero
// character with -48.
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

TfrmYs_SysParams::TfrmYs_SysParams(DbSession& db, QWidget* parent, const QStringList& inputMethods)
    : QDialog(parent), m_db(db), m_inputMethods(inputMethods)
{
    setObjectName(QStringLiteral("frmYs_SysParams"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    // Names the complete set of window flags, so the dialog has a title, a system menu and a close
    // button, but no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* ime = new QGroupBox(QStringLiteral("汉字输入法设置"), this);
    auto* imeForm = new QFormLayout(ime);
    // Offers the same list that BtnConfirmClick later compares the typed text with.
    ui.edInputMethod = settingsCombo(ime, "edInputMethod", m_inputMethods, true);
    imeForm->addRow(QStringLiteral("汉字输入"), ui.edInputMethod);

    auto* aux = new QGroupBox(QStringLiteral("辅助输入法设置"), this);
    auto* auxForm = new QFormLayout(aux);
    ui.edInputMethodType = settingsCombo(aux, "edInputMethodType", SearchFieldNames(), true);
    ui.edPPFX00 = settingsCombo(aux, "edPPFX00", MatchDirectionNames(), true);
    ui.edJLS000 = new QSpinBox(aux);
    ui.edJLS000->setObjectName(QStringLiteral("edJLS000"));
    // Keeps the stored count positive: the spin box cannot return 0, and a larger value is cut to
    // 9999 when it is set.
    ui.edJLS000->setRange(1, 9999);
    auto* rows = new QHBoxLayout;
    rows->addWidget(new QLabel(QStringLiteral("返回记录"), aux));
    rows->addWidget(ui.edJLS000);
    rows->addWidget(new QLabel(QStringLiteral("条记录"), aux));
    auxForm->addRow(QStringLiteral("查询方式"), ui.edInputMethodType);
    auxForm->addRow(QStringLiteral("匹配方向"), ui.edPPFX00);
    auxForm->addRow(rows);
    ui.ChkBoxInputBMDirect =
        settingsCheck(aux, "ChkBoxInputBMDirect", QStringLiteral("辅助输入法直接输入编码，不弹出下拉框"));
    auxForm->addRow(ui.ChkBoxInputBMDirect);

    auto* other = new QWidget(this);
    auto* otherForm = new QFormLayout(other);
    ui.ChkYfmr = settingsCheck(other, "ChkYfmr", QStringLiteral("录处方时用法、频次、次用量、用药周期"));
    otherForm->addRow(QStringLiteral("取药典的默认值"), ui.ChkYfmr);
    ui.ChkBoxXsYpsysm = settingsCheck(other, "ChkBoxXsYpsysm", QStringLiteral("录处方时显示药物手册"));
    ui.ChkBoxZygsbl = settingsCheck(other, "ChkBoxZygsbl", QStringLiteral("中医格式病历"));
    otherForm->addRow(ui.ChkBoxXsYpsysm);
    otherForm->addRow(ui.ChkBoxZygsbl);
    ui.button1 = settingsButton(other, "button1", QStringLiteral("设置只读颜色"));
    otherForm->addRow(ui.button1);
    // The order of ScopeNames gives the stored digit, so the entries must not be sorted or
    // filtered here.
    ui.CmbXcyzd = settingsCombo(other, "CmbXcyzd", ScopeNames(), false);
    ui.CmbZyzd = settingsCombo(other, "CmbZyzd", ScopeNames(), false);
    ui.CmbJyzd = settingsCombo(other, "CmbJyzd", ScopeNames(), false);
    ui.CmbJczd = settingsCombo(other, "CmbJczd", ScopeNames(), false);
    ui.CmbZdzd = settingsCombo(other, "CmbZdzd", ScopeNames(), false);
    otherForm->addRow(QStringLiteral("西成药常用字典"), ui.CmbXcyzd);
    otherForm->addRow(QStringLiteral("中药常用字典"), ui.CmbZyzd);
    otherForm->addRow(QStringLiteral("检验常用字典"), ui.CmbJyzd);
    otherForm->addRow(QStringLiteral("检查等常用字典"), ui.CmbJczd);
    otherForm->addRow(QStringLiteral("诊断常用字典"), ui.CmbZdzd);
    // Both this box and the next are created in any case; FormShow decides whether they are
    // visible.
    ui.CbJJMS = settingsCheck(other, "CbJJMS", QStringLiteral("简洁模式"));
    ui.CbJCZLFL = settingsCheck(other, "CbJCZLFL", QStringLiteral("检查治疗分类"));
    ui.CheckBoxzdjz = settingsCheck(other, "CheckBoxzdjz", QStringLiteral("自动叫诊"));
    otherForm->addRow(ui.CbJJMS);
    otherForm->addRow(ui.CbJCZLFL);
    otherForm->addRow(ui.CheckBoxzdjz);

    ui.BtnConfirm = settingsButton(this, "BtnConfirm", QStringLiteral("确定(&Q)"));
    ui.BtnConfirm->setDefault(true);
    ui.BtnCancel = settingsButton(this, "BtnCancel", QStringLiteral("取消(&C)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ui.BtnConfirm);
    buttons->addWidget(ui.BtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ime);
    layout->addWidget(aux);
    layout->addWidget(other);
    layout->addLayout(buttons);

    connect(ui.button1, &QPushButton::clicked, this, &TfrmYs_SysParams::Button1Click);
    connect(ui.BtnConfirm, &QPushButton::clicked, this, &TfrmYs_SysParams::BtnConfirmClick);
    // Cancelling needs no undoing, since the entries live in the widgets and in m_colour until the
    // confirm.
    connect(ui.BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// FormShow must run once only: filling the fields again on a later show would overwrite what the
// user has typed. Spontaneous events, such as a restore after minimising, are left out for the
// same reason.
void TfrmYs_SysParams::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

// Shows what the running program uses, not what the table holds. The one exception is the
// automatic call, which is asked from the database for the logged-in employee.
void TfrmYs_SysParams::FormShow()
{
    const UserSettings s = CurrentUserSettings();
    // setCurrentText on an editable box takes a text that is not in the list as well, so an
    // unknown stored method stays visible and is refused only on confirm.
    ui.edInputMethod->setCurrentText(s.inputMethod);
    ui.edInputMethodType->setCurrentText(s.searchField);
    ui.edPPFX00->setCurrentText(MatchDirectionCaption(s.matchDirection));
    // The count is held as text. "50" shows 50, while "", "abc" and "-5" all fall back to 30;
    // "20000" passes the test and is cut to 9999 by the range of the box.
    ui.edJLS000->setValue(s.rowCount.toInt() > 0 ? s.rowCount.toInt() : 30);
    ui.ChkBoxInputBMDirect->setChecked(s.directCode == QLatin1String("Y"));
    ui.ChkYfmr->setChecked(s.dictionaryDefaults == QLatin1String("Y"));
    ui.ChkBoxXsYpsysm->setChecked(s.drugManual == QLatin1String("Y"));
    ui.ChkBoxZygsbl->setChecked(s.tcmRecord == QLatin1String("Y"));
    m_colour = s.readOnlyColour;
    PaintColourButton();
    // The scopes are read straight from WsParams because selectScope wants the character, not the
    // one-character text in s.
    selectScope(ui.CmbXcyzd, WsParams.YS_XCYCYZD);
    selectScope(ui.CmbZyzd, WsParams.YS_ZYCYZD);
    selectScope(ui.CmbJyzd, WsParams.YS_JYCYZD);
    selectScope(ui.CmbJczd, WsParams.YS_JCCYZD);
    selectScope(ui.CmbZdzd, WsParams.YS_ZDCYZD);
    // A hidden box is still given its value, but StoreUserSettings and ApplyUserSettings skip it
    // by the same switch.
    ui.CbJJMS->setVisible(s.simpleModeShown);
    ui.CbJJMS->setChecked(s.simpleMode == QLatin1String("Y"));
    ui.CbJCZLFL->setVisible(s.classificationShown);
    ui.CbJCZLFL->setChecked(s.classification == QLatin1String("Y"));
    // Starts as false, so after a failed query the box is ticked, just as it is for an employee
    // without a stored row.
    bool switchedOff = false;
    try {
        switchedOff = AutoCallSwitchedOff(m_db, Login().CurEmpNo);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    ui.CheckBoxzdjz->setChecked(!switchedOff);
}

// Shows the colour as the button's text colour only. It reads m_colour, so it has to be called
// after each change of that field.
void TfrmYs_SysParams::PaintColourButton()
{
    QPalette p = ui.button1->palette();
    p.setColor(QPalette::ButtonText, DelphiColour(m_colour));
    ui.button1->setPalette(p);
}

void TfrmYs_SysParams::Button1Click()
{
    auto* dialog = new QColorDialog(DelphiColour(m_colour), this);
    dialog->setObjectName(QStringLiteral("ColorDialog1"));
    // The chosen colour is read after the dialog has closed, and the delete below frees it.
    // Deleting on close would leave a dangling pointer for both.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = RunModal(dialog);
    if (result == QDialog::Accepted) {
        // Red sits in the lowest byte, the reverse of the usual RGB order. Red 16, green 32 and
        // blue 64 give 16 + 8192 + 4194304 = 4202512. The new number stays in m_colour and is not
        // stored before the confirm.
        const QColor c = dialog->currentColor();
        // Stored as the colour number of the settings: $00BBGGRR.
        m_colour = c.red() | (c.green() << 8) | (c.blue() << 16);
        PaintColourButton();
    }
    delete dialog;
}

// Checks run from top to bottom, and the first that fails shows its message, puts the focus on its
// field and leaves the dialog open. Nothing is written until all have passed. Storing comes before
// applying, so WsParams does not take values that the database refused.
void TfrmYs_SysParams::BtnConfirmClick()
{
    const QString method = ui.edInputMethod->currentText();
    const QString field = ui.edInputMethodType->currentText();
    if (method.isEmpty()) {
        settingsBox(QStringLiteral("请输入汉字输入法的内容!"), QStringLiteral("系统提示"));
        ui.edInputMethod->setFocus();
        return;
    }
    if (field.isEmpty()) {
        settingsBox(QStringLiteral("请输入辅助输入法的查询方式!"), QStringLiteral("系统提示"));
        ui.edInputMethodType->setFocus();
        return;
    }
    // A text of blanks passes the empty test above but is caught here, since its trimmed form is
    // not among the names InstalledInputMethods returns.
    if (!m_inputMethods.contains(method.trimmed())) {
        settingsBox(QStringLiteral("请所选择的汉字输入法不是有效的输入法,请重新输入!"), QStringLiteral("提示"));
        ui.edInputMethod->setFocus();
        return;
    }
    // Compared without trimming, so the text has to equal an entry exactly; " 名称" with a leading
    // blank is refused.
    if (!SearchFieldNames().contains(field)) {
        settingsBox(QStringLiteral("请所选择的辅助输入法的查询方式不是有效的方式,请重新输入!"), QStringLiteral("提示"));
        ui.edInputMethodType->setFocus();
        return;
    }
    // Only an empty text is refused. Any other text passes, and MatchDirectionCode turns one it
    // does not know into "X".
    if (ui.edPPFX00->currentText().trimmed().isEmpty()) {
        settingsBox(QStringLiteral("请输入匹配方向!"), QStringLiteral("系统提示"));
        ui.edPPFX00->setFocus();
        return;
    }

    UserSettings s;
    // Each of the three texts is cut to 30 characters before it is stored.
    s.inputMethod = method.trimmed().left(30);
    s.searchField = field.left(30);
    s.rowCount = QString::number(ui.edJLS000->value()).left(30);
    s.matchDirection = MatchDirectionCode(ui.edPPFX00->currentText().trimmed());
    s.directCode = checkedYN(ui.ChkBoxInputBMDirect);
    s.dictionaryDefaults = checkedYN(ui.ChkYfmr);
    s.drugManual = checkedYN(ui.ChkBoxXsYpsysm);
    s.tcmRecord = checkedYN(ui.ChkBoxZygsbl);
    s.readOnlyColour = m_colour;
    s.westernScope = scopeOf(ui.CmbXcyzd);
    s.herbalScope = scopeOf(ui.CmbZyzd);
    s.labScope = scopeOf(ui.CmbJyzd);
    s.examScope = scopeOf(ui.CmbJczd);
    s.diagnosisScope = scopeOf(ui.CmbZdzd);
    // Taken from the same WsParams switches that FormShow used for the visibility. The values of
    // hidden boxes are gathered too, but have no effect while these flags are false.
    s.simpleModeShown = WsParams.YS_SFXSJJMS;
    s.simpleMode = checkedYN(ui.CbJJMS);
    s.classificationShown = WsParams.YS_JCSSZLLRFL;
    s.classification = checkedYN(ui.CbJCZLFL);
    s.autoCall = ui.CheckBoxzdjz->isChecked();
    try {
        StoreUserSettings(m_db, Login().CurEmpNo, s);
    } catch (const DbError& e) {
        // Nothing of this confirm stays, and the program keeps the settings it had.
        ShowDetailMessage(QStringLiteral("调用用户参数存储过程出错"), e.text(), {}, false);
        return;
    }
    // Reached only after the commit, so the running program and the stored rows now agree, apart
    // from boxes not shown.
    ApplyUserSettings(s);
    accept();
}

// ---- the printer dialog ---------------------------------------------------------------

TfrmYS_SetupPrinters::TfrmYS_SetupPrinters(DbSession& db, QWidget* parent, const QStringList& printers)
    : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_SetupPrinters"));
    setWindowTitle(QStringLiteral("打印机设置"));
    // The dialog frees itself when closed, so it has to be created with new, as the registration
    // below does, and its pointer must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    ui.lvlPrinter = new QLineEdit(this);
    ui.lvlPrinter->setObjectName(QStringLiteral("lvlPrinter"));
    ui.lvlPrinter->setReadOnly(true);
    // For information only: the field is read-only and StorePrinters does not read it.
    ui.lvlPrinter->setText(Program().StartPrinterName);
    // Editable, so a printer that is stored but not in this workstation's list can still be shown
    // and kept.
    ui.cbPrinters = settingsCombo(this, "cbPrinters", printers, true);
    ui.cbPrinters_txm = settingsCombo(this, "cbPrinters_txm", printers, true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("系统默认打印机"), ui.lvlPrinter);
    form->addRow(QStringLiteral("病历打印机"), ui.cbPrinters);
    form->addRow(QStringLiteral("处方打印机"), ui.cbPrinters_txm);

    ui.BtnSave = settingsButton(this, "BtnSave", QStringLiteral("应用(&A)"));
    ui.BtnConfirm = settingsButton(this, "BtnConfirm", QStringLiteral("确定(&Q)"));
    ui.BtnExit = settingsButton(this, "BtnExit", QStringLiteral("退出(&X)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ui.BtnSave);
    buttons->addWidget(ui.BtnConfirm);
    buttons->addWidget(ui.BtnExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("提示：选择打印机后,按下确定键,系统将设置相关的打印机！"), this));
    layout->addLayout(buttons);

    connect(ui.BtnSave, &QPushButton::clicked, this, [this] { StorePrinters(); });
    // 应用 stores and leaves the dialog open whatever the result. 确定 closes only when the store
    // succeeded, so the names are not lost after an error.
    connect(ui.BtnConfirm, &QPushButton::clicked, this, [this] {
        if (StorePrinters())
            close();
    });
    connect(ui.BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

// The fields are filled on the first show only; a later one keeps the names the user has entered.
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
    // A blank record printer is replaced by the start printer, so confirming without a change
    // stores that name for the employee. The prescription printer gets no such replacement: blank
    // is a valid choice there, for which StoreUserPrinters writes no row.
    ui.cbPrinters->setCurrentText(WsParams.YS_BLPrinter.trimmed().isEmpty() ? Program().StartPrinterName
                                                                            : WsParams.YS_BLPrinter);
    ui.cbPrinters_txm->setCurrentText(WsParams.YS_CFPrinter);
}

// Passes the texts on as typed, without checking them against the printer list. WsParams is not
// set here, because StoreUserPrinters does it after its commit. False means that the error has
// already been shown.
bool TfrmYS_SetupPrinters::StorePrinters()
{
    try {
        StoreUserPrinters(m_db, Login().CurEmpNo, ui.cbPrinters->currentText(), ui.cbPrinters_txm->currentText());
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
    return true;
}

// ---- registration ---------------------------------------------------------------------

void RegisterUserSettingsWindows(DbSession& (*session)())
{
    // The lambda keeps the function pointer, not a session, and calls it when a window is created,
    // so registering needs no open session. The input methods are also read at that moment, so
    // each new dialog gets the current list.
    RegisterWindowClass(QStringLiteral("TfrmYs_SysParams"), [session](QWidget* p) -> QWidget* {
        return new TfrmYs_SysParams(session(), p, InstalledInputMethods());
    });
    // The printer names are likewise asked for each time the dialog is created.
    RegisterWindowClass(QStringLiteral("TfrmYS_SetupPrinters"), [session](QWidget* p) -> QWidget* {
        return new TfrmYS_SetupPrinters(session(), p, InstalledPrinterNames());
    });
}
