/*
 * Lets the user set up one to four card readers and puts the choice into force. The first
 * showEvent runs FormShow, which fills the controls from the run-time settings and two code
 * tables; picking another reader count stores it and runs FormShow again. BitBtn3Click gathers the
 * controls into an IckChoice, which ApplyCardReaderSettings turns into semicolon-separated lists,
 * run-time settings and ini entries. A row's position in a TExpandComboBox must equal its code's
 * position in Values, as the lookups from code to row rely on it.
 */
#include "widgets/TfrmICK_DKJXX.h"
#include "login/ProgramSettings.h"
#include "widgets/InputControls.h"
#include "outside/CardReading.h"
#include "db/DbSession.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "login/MessageBoxes.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kIck = QStringLiteral("ICK");

bool isInsuranceReader(const QString& model)
{
    return model.trimmed() == QLatin1String(InsuranceReaderModel);
}

// Takes off one semicolon at most: "1;100;" becomes "1;100", while "A;;" becomes "A;" and so still
// shows that the second entry is empty.
QString withoutLastSemicolon(QString text)
{
    if (text.endsWith(u';'))
        text.chop(1);
    return text;
}

// Selects the entry whose code is the reader's card-type text, or that text's first
// type; the first entry when neither is listed.
void selectCardType(TExpandComboBox* box, const QString& text)
{
    // The whole text is tried before its first part. With Values "1", "2" and the text "2,5", the
    // whole is not found, then "2" gives row 1. An empty box gets -1, no selection.
    int i = int(box->Values.indexOf(text.trimmed()));
    if (i < 0)
        i = int(box->Values.indexOf(text.section(u',', 0, 0).trimmed()));
    box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
}

void fillCodeNames(TExpandComboBox* box, const std::vector<CodeName>& rows,
                   const std::function<bool(const CodeName&)>& take)
{
    // Clearing and adding rows changes the current index, which for a model box would call
    // ReaderModelChange while the list is half built. The caller therefore has to refresh whatever
    // depends on the selection.
    const QSignalBlocker block(box);
    box->clear();
    box->Values.clear();
    for (const CodeName& r : rows) {
        // A refused row is left out of both lists, which keeps box rows and Values in step.
        if (!take(r))
            continue;
        box->addItem(r.name);
        box->Values << r.code;
    }
}

}  // namespace

int ReaderPortItem(int reader, int count, int& port)
{
    // A port from 1 to 4 is kept as it is, so 3 gives item 2. A 7 gives item 4 and rewrites port
    // to 100. A 0 gives item 0 either way, but port becomes 1 for reader 1 of 2 and stays 0 for
    // reader 2 of 2, since reader counts from 0.
    if (port >= 1 && port <= 4)
        return port - 1;
    if (port >= 5) {
        port = UsbReaderPort;
        return 4;
    }
    port = (reader == 0 || reader < count) ? 1 : 0;
    return 0;
}

std::vector<CodeName> ReaderModels(DbSession& db)
{
    std::vector<CodeName> rows;
    // SYBZ00 does two jobs: zero takes a model out of the list, and other values give its place in
    // it. The first row matters, because it is the fallback selection.
    auto q = db.exec(QStringLiteral("select KJDH00,KJMC00 from IC_KJDM00 where SYBZ00 <> 0 order by SYBZ00"));
    while (q.next())
        rows.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), {}});
    return rows;
}

std::vector<CodeName> CardTypesInUse(DbSession& db)
{
    std::vector<CodeName> rows;
    // KLLB00 goes into kind, which the insurance filters in FormShow and fillTypes compare with
    // "1".
    auto q = db.exec(QStringLiteral("select KLDH00,KLWBMC,KLLB00 from IC_KLDM00 where SYBZ00 <> 0 order by SYBZ00"));
    while (q.next())
        rows.push_back(
            {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
    return rows;
}

bool ApplyCardReaderSettings(const IckChoice& choice)
{
    // The limits match the four entries of choice.readers, so the loop below cannot run past the
    // array. A count of 0, which an unchecked radio group would give, becomes 1.
    const int count = std::clamp(choice.count, 1, 4);
    Program().IckSettings.COMIN = choice.portHeld ? QStringLiteral("1") : QStringLiteral("0");
    CardReaderState().CardReaderCount = count;
    QString com, models, types;
    for (int k = 0; k < count; ++k) {
        const CardReaderChoice& r = choice.readers[size_t(k)];
        // Each entry ends with a semicolon, the last one too: two readers on COM1 and USB give
        // "1;100;". The three lists are built in the same pass, so entry k of each belongs to
        // reader k.
        com += QString::number(r.port) + u';';
        models += r.model + u';';
        types += r.cardType + u';';
    }
    // These strings and CardReaderCount have to be in place before BuildCardSettings runs, as it
    // works from them.
    Program().IckSettings.COM = com;
    Program().IckSettings.ICKJ = models;
    Program().IckSettings.BRKL = types;
    Program().IckSettings.YGKL = choice.staffType;
    Program().IckSettings.YBKL = choice.insuranceType;
    // Exactly as at login: the readers, their models and card types, the first reader current.
    BuildCardSettings();

    IniFile ini(LoginIniPath());
    ini.writeString(kIck, QStringLiteral("COM"), withoutLastSemicolon(Program().IckSettings.COM));
    ini.writeString(kIck, QStringLiteral("ICKJ"), withoutLastSemicolon(Program().IckSettings.ICKJ));
    ini.writeString(kIck, QStringLiteral("BRKL"), withoutLastSemicolon(Program().IckSettings.BRKL));
    ini.writeString(kIck, QStringLiteral("YGKL"), Program().IckSettings.YGKL);
    // The window has no control for this value, so it is written back from the run-time settings.
    // When it is empty the key is not touched.
    if (!Program().IckSettings.YGKL2.isEmpty())
        ini.writeString(kIck, QStringLiteral("YGKL2"), Program().IckSettings.YGKL2);
    ini.writeString(kIck, QStringLiteral("YBKL"), Program().IckSettings.YBKL);
    // Only the file can fail here: the run-time settings were already replaced above, so false
    // does not mean that nothing changed.
    return ini.save(LoginIniPath());
}

// ---------------------------------------------------------------- RadioGroup

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)), m_items(items)
{
    auto* layout = new QHBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        m_group->addButton(b, i);
        layout->addWidget(b);
    }
    // idClicked reports clicks by the user, not setChecked(). That lets FormShow call setItemIndex
    // on RdGroupKJS without starting RdGroupKJSClick, which would call FormShow again.
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

int RadioGroup::ItemIndex() const
{
    // The ids are the item positions given in the constructor; with no button checked the result
    // is -1.
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index without a button leaves the present choice as it was.
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
}

// ---------------------------------------------------------------- TfrmICK_DKJXX

TfrmICK_DKJXX::TfrmICK_DKJXX(DbSession& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmICK_DKJXX"));
    setWindowTitle(QStringLiteral("读卡设置"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    RdGroupCOMIN =
        new RadioGroup(QStringLiteral("串口占用状态"), {QStringLiteral("关闭"), QStringLiteral("占用")}, this);
    RdGroupCOMIN->setObjectName(QStringLiteral("RdGroupCOMIN"));
    RdGroupKJS =
        new RadioGroup(QStringLiteral("卡具数"),
                       {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, this);
    RdGroupKJS->setObjectName(QStringLiteral("RdGroupKJS"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const QStringList ports{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                            QStringLiteral("COM4"), QStringLiteral("USB")};
    // All four pages are built once, and FormShow only hides those beyond the count. The arrays
    // count from 0 and the object names from 1, so RadioGroupKJ[0] is named "RadioGroupKJ1".
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::number(k + 1);
        auto* page = new QWidget(PageControl1);
        page->setObjectName(QStringLiteral("TabSheetKJ") + n);
        TabSheetKJ[size_t(k)] = page;
        auto* port = new RadioGroup(QStringLiteral("串口"), ports, page);
        port->setObjectName(QStringLiteral("RadioGroupKJ") + n);
        RadioGroupKJ[size_t(k)] = port;
        auto* model = new TExpandComboBox(page);
        model->setObjectName(QStringLiteral("EpCmbBoxKJ") + n);
        EpCmbBoxKJ[size_t(k)] = model;
        auto* types = new TExpandComboBox(page);
        types->setObjectName(QStringLiteral("EpCmbBoxBRKL") + n);
        EpCmbBoxBRKL[size_t(k)] = types;
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("卡具类型："), model);
        form->addRow(QStringLiteral("病人卡："), types);
        auto* v = new QVBoxLayout(page);
        v->addWidget(port);
        v->addLayout(form);
        PageControl1->addTab(page, QStringLiteral("卡具") + n);
        // k is captured by value, so each box keeps reporting its own reader after the loop has
        // moved on.
        connect(model, &QComboBox::currentIndexChanged, this, [this, k] { ReaderModelChange(k); });
    }

    EpCmbBoxYGKL = new TExpandComboBox(this);
    EpCmbBoxYGKL->setObjectName(QStringLiteral("EpCmbBoxYGKL"));
    EpCmbBoxYBKL = new TExpandComboBox(this);
    EpCmbBoxYBKL->setObjectName(QStringLiteral("EpCmbBoxYBKL"));
    auto* cards = new QFormLayout;
    cards->addRow(QStringLiteral("员工卡："), EpCmbBoxYGKL);
    cards->addRow(QStringLiteral("医保卡："), EpCmbBoxYBKL);

    BitBtn3 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn4);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RdGroupCOMIN);
    layout->addWidget(RdGroupKJS);
    layout->addWidget(PageControl1);
    layout->addLayout(cards);
    layout->addLayout(buttons);

    connect(RdGroupKJS, &RadioGroup::itemClicked, this, [this] { RdGroupKJSClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmICK_DKJXX::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmICK_DKJXX::BitBtn4Click);
}

void TfrmICK_DKJXX::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    // Set before FormShow and never reset, so showing the window again keeps what the user has
    // entered. ReaderModelChange also ignores changes until this is true.
    m_shown = true;
    // Centred on the main window, where the reader's prompt is looked for.
    if (!qobject_cast<QMdiSubWindow*>(parentWidget()) && parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    FormShow();
}

void TfrmICK_DKJXX::FormShow()
{
    // Any value other than "1" counts as closed and is normalised to "0" in the run-time settings.
    if (Program().IckSettings.COMIN == QLatin1String("1")) {
        RdGroupCOMIN->setItemIndex(1);
    } else {
        RdGroupCOMIN->setItemIndex(0);
        Program().IckSettings.COMIN = QStringLiteral("0");
    }
    const int count = std::clamp(CardReaderState().CardReaderCount, 1, 4);
    RdGroupKJS->setItemIndex(count - 1);
    for (int k = 0; k < 4; ++k)
        PageControl1->setTabVisible(k, k < count);
    // ReaderPortItem writes through its reference, so this also normalises CardPorts. With a count
    // of 2 and ports 3, 0, 0, 0 the items are 2, 0, 0, 0 and the ports become 3, 1, 0, 0.
    for (int k = 0; k < 4; ++k)
        RadioGroupKJ[size_t(k)]->setItemIndex(ReaderPortItem(k, count, CardReaderState().CardPorts[size_t(k)]));

    m_models = ReaderModels(m_db);
    m_types = CardTypesInUse(m_db);
    // Hidden pages are filled as well, since BitBtn3Click reads all four. With a count of 2 the
    // insurance model is missing from page 1 (2 <= 1 is false) and offered from page 2 on.
    for (int k = 0; k < 4; ++k) {
        TExpandComboBox* box = EpCmbBoxKJ[size_t(k)];
        // The insurance reader can only be the last one.
        fillCodeNames(box, m_models, [&](const CodeName& m) { return !isInsuranceReader(m.code) || count <= k + 1; });
        // The selection is made silently because fillTypes is called directly below. It must come
        // after setCurrentIndex, as it reads the selected model.
        const QSignalBlocker block(box);
        const int i = int(box->Values.indexOf(CardReaderState().CardReaders[size_t(k)].trimmed()));
        box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
        fillTypes(k);
    }
    // The insurance box offers kind "1" only, while the staff box takes all card types in use.
    fillCodeNames(EpCmbBoxYBKL, m_types, [](const CodeName& t) { return t.kind == QLatin1String("1"); });
    EpCmbBoxYBKL->selectValue(Program().IckSettings.YBKL.trimmed());
    fillCodeNames(EpCmbBoxYGKL, m_types, [](const CodeName&) { return true; });
    EpCmbBoxYGKL->selectValue(Program().IckSettings.YGKL.trimmed());
    PageControl1->setCurrentIndex(0);
}

void TfrmICK_DKJXX::fillTypes(int reader)
{
    TExpandComboBox* types = EpCmbBoxBRKL[size_t(reader)];
    const bool insuranceOnly = isInsuranceReader(EpCmbBoxKJ[size_t(reader)]->currentValue());
    fillCodeNames(types, m_types, [&](const CodeName& t) { return !insuranceOnly || t.kind == QLatin1String("1"); });
    // The selection comes from the configured text, not from what the box showed before, so
    // changing the model brings back the configured type if the new list has it.
    selectCardType(types, CardReaderState().CardTypeTexts[size_t(reader)]);
}

void TfrmICK_DKJXX::ReaderModelChange(int reader)
{
    // The limits guard the four-element arrays that fillTypes indexes.
    if (reader < 0 || reader > 3 || !m_shown)
        return;
    fillTypes(reader);
}

void TfrmICK_DKJXX::RdGroupKJSClick()
{
    // Stored first because FormShow takes the count from CardReaderState, not from the radio
    // group. The refill then decides anew which pages are visible and which of them offer the
    // insurance model.
    CardReaderState().CardReaderCount = RdGroupKJS->ItemIndex() + 1;
    FormShow();
}

void TfrmICK_DKJXX::BitBtn3Click()
{
    IckChoice choice;
    choice.portHeld = RdGroupCOMIN->ItemIndex() == 1;
    choice.count = RdGroupKJS->ItemIndex() + 1;
    // All four readers are collected whatever the count; ApplyCardReaderSettings uses only the
    // first count of them. Item 4 becomes port 100, the others item + 1, so item 2 is COM3.
    for (int k = 0; k < 4; ++k) {
        const int item = RadioGroupKJ[size_t(k)]->ItemIndex();
        choice.readers[size_t(k)] = {item == 4 ? UsbReaderPort : item + 1, EpCmbBoxKJ[size_t(k)]->currentValue(),
                                     EpCmbBoxBRKL[size_t(k)]->currentValue()};
    }
    choice.staffType = EpCmbBoxYGKL->currentValue();
    choice.insuranceType = EpCmbBoxYBKL->currentValue();
    // A failed save only warns, and the window closes all the same, because the new settings
    // already apply to this run.
    if (!ApplyCardReaderSettings(choice))
        ShowWarning(QStringLiteral("读卡设置无法写入") + LoginIniPath() +
                    QStringLiteral("，本次运行仍按新的设置读卡！"));
    closeForm();
}

void TfrmICK_DKJXX::BitBtn4Click()
{
    closeForm();
}

void TfrmICK_DKJXX::closeForm()
{
    // Opened by name the window sits in a child frame of the main window: the frame goes.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}
