/*
 * Shows the consent form for one prescription as a modal dialog, saves it and prints it on
 * request. The first show reads a ConsentForm through InformedConsent into m_form and the boxes.
 * Saving copies the edited boxes back into m_form and writes it. Printing takes its values from
 * the boxes, not from m_form or the database. m_saved links saving to closing: until it is set,
 * closing a form that has a prescription number asks for confirmation, and it also decides the
 * dialog's result.
 */
#include "prescription/TFrmYS_CFZQTYS.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "prescription/PrescriptionLayouts.h"
#include "print/ReportLayout.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Boxes start read-only, so a new one cannot be typed into unless the constructor unlocks it.
QLineEdit* ZqEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QPlainTextEdit* ZqMemo(const char* name, QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    // Tab leaves the memo instead of being typed into it; Enter still starts a new line there, so
    // Tab is the keyboard way onward.
    m->setTabChangesFocus(true);
    m->setFixedHeight(60);
    return m;
}

// Takes the date from ServerNow(), not from the workstation's clock. Month and day are padded to
// two digits: 5 March 2024 gives "2024 年 03 月 05 日".
QString ZqToday()
{
    const QDate d = ServerNow().date();
    return QStringLiteral("%1 年 %2 月 %3 日")
        .arg(d.year(), 4, 10, QChar(u'0'))
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.day(), 2, 10, QChar(u'0'));
}

}  // namespace

// Builds the widgets only; the data is read at the first show. The number is trimmed here, so one
// made of blanks becomes empty and load() turns the form away.
TFrmYS_CFZQTYS::TFrmYS_CFZQTYS(QWidget* parent, DbSession& db, const QString& prescriptionNo, bool isNew,
                               const QString& operatorId)
    : QDialog(parent), m_db(db), m_number(prescriptionNo.trimmed()), m_isNew(isNew), m_operator(operatorId)
{
    setObjectName(QStringLiteral("TFrmYS_CFZQTYS"));
    setWindowTitle(QStringLiteral("知情同意书"));
    lbl_title1 = new QLabel(this);
    lbl_title1->setObjectName(QStringLiteral("lbl_title1"));
    lbl_title1->setAlignment(Qt::AlignCenter);
    lbl_title2 = new QLabel(QStringLiteral("特殊中药饮片使用同意书"), this);
    lbl_title2->setObjectName(QStringLiteral("lbl_title2"));
    lbl_title2->setAlignment(Qt::AlignCenter);
    QFont big = lbl_title2->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lbl_title1->setFont(big);
    lbl_title2->setFont(big);

    edt_hzxm = ZqEdit("edt_hzxm", this);
    edt_xb = ZqEdit("edt_xb", this);
    edt_nl = ZqEdit("edt_nl", this);
    edt_kh = ZqEdit("edt_kh", this);
    edt_sj = ZqEdit("edt_sj", this);
    edt_ks = ZqEdit("edt_ks", this);
    edt_cflsh = ZqEdit("edt_cflsh", this);
    mmo_jbzd = ZqMemo("mmo_jbzd", this);
    mmo_bqxy = ZqMemo("mmo_bqxy", this);
    mmo_bqxy->setReadOnly(true);
    edt_lxfs = ZqEdit("edt_lxfs", this);
    // The contact and the diagnosis memo are the two boxes the doctor can edit, which is why
    // neither is in the tooltip list below.
    edt_lxfs->setReadOnly(false);
    edt_ysxm = ZqEdit("edt_ysxm", this);
    lbl_date = new QLabel(this);
    lbl_date->setObjectName(QStringLiteral("lbl_date"));
    for (QWidget* w : std::initializer_list<QWidget*>{edt_hzxm, edt_xb, edt_nl, edt_kh, edt_sj, edt_ks, edt_cflsh,
                                                      mmo_bqxy, edt_ysxm})
        w->setToolTip(QStringLiteral("只读,不能编辑"));

    auto* grid = new QGridLayout;
    auto label = [&](const char* text, int r, int c) {
        grid->addWidget(new QLabel(QString::fromUtf8(text), this), r, c);
    };
    label("患者姓名:", 0, 0);
    grid->addWidget(edt_hzxm, 0, 1);
    label("性别:", 0, 2);
    grid->addWidget(edt_xb, 0, 3);
    label("年龄:", 0, 4);
    grid->addWidget(edt_nl, 0, 5);
    label("卡  号:", 1, 0);
    grid->addWidget(edt_kh, 1, 1);
    label("时    间:", 1, 2);
    grid->addWidget(edt_sj, 1, 3);
    label("科室:", 1, 4);
    grid->addWidget(edt_ks, 1, 5);
    label("处方号:", 2, 0);
    grid->addWidget(edt_cflsh, 2, 1);
    label("疾病诊断:", 3, 0);
    grid->addWidget(mmo_jbzd, 3, 1, 1, 5);
    label("现因病情需要,使用:", 4, 0);
    grid->addWidget(mmo_bqxy, 4, 1, 1, 5);

    auto* sentence =
        new QLabel(QStringLiteral("使用过程中,患者可能会出现呼吸、循环、消化等系统不良反应,一旦出现不适症状,"
                                  "请及时就诊或联系开具药物医生,医生联系方式为:"),
                   this);
    sentence->setWordWrap(true);
    auto* contactRow = new QHBoxLayout;
    contactRow->addWidget(edt_lxfs);
    contactRow->addWidget(new QLabel(QStringLiteral("医生姓名:"), this));
    contactRow->addWidget(edt_ysxm);
    contactRow->addWidget(new QLabel(QStringLiteral("签名:"), this));
    contactRow->addStretch(1);
    auto* agree =
        new QLabel(QStringLiteral("患者已经明白治疗带来的益处及可能带来的不适.同意接受治疗,并在下面签字(请用钢笔书写"
                                  "\"志愿使用\",并签名):"),
                   this);
    agree->setWordWrap(true);

    btn_ok = new QPushButton(QStringLiteral("保存"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_close = new QPushButton(QStringLiteral("退出"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_print = new QPushButton(QStringLiteral("打印"), this);
    btn_print->setObjectName(QStringLiteral("btn_print"));
    // The button stays hidden, so on screen printing is offered by the question that follows a
    // successful save.
    btn_print->hide();
    // Without auto-default a focused button does not take Enter as a click; the key passes up to
    // keyPressEvent, which moves the focus on. Enter therefore cannot save or close the form by
    // accident.
    for (QPushButton* b : {btn_ok, btn_close, btn_print})
        b->setAutoDefault(false);
    connect(btn_ok, &QPushButton::clicked, this, &TFrmYS_CFZQTYS::btn_okClick);
    // Goes through close(), so this button meets the same unsaved-data question in closeEvent as
    // the window's own close box.
    connect(btn_close, &QPushButton::clicked, this, &QDialog::close);
    connect(btn_print, &QPushButton::clicked, this, &TFrmYS_CFZQTYS::PrintConsent);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_print);
    buttons->addWidget(btn_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_title1);
    layout->addWidget(lbl_title2);
    layout->addLayout(grid);
    layout->addWidget(sentence);
    layout->addLayout(contactRow);
    layout->addWidget(agree);
    layout->addWidget(lbl_date, 0, Qt::AlignRight);
    layout->addLayout(buttons);
    resize(640, 480);
}

void TFrmYS_CFZQTYS::Open(QWidget* parent, DbSession& db, const QString& prescriptionNo, bool isNew,
                          const QString& operatorId)
{
    auto* f = new TFrmYS_CFZQTYS(parent, db, prescriptionNo, isNew, operatorId);
    RunModal(f);
    delete f;
}

void TFrmYS_CFZQTYS::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_loaded) {
        // Set before load() runs, so a further show event, even one arriving during the load, does
        // not read again and overwrite what the doctor has typed.
        m_loaded = true;
        load();
    }
}

void TFrmYS_CFZQTYS::load()
{
    if (m_number.isEmpty()) {
        // closeEvent skips its question for an empty number, so this form closes without asking
        // and ends as Rejected.
        ShowMsgBox(QStringLiteral("没有处方号,界面不允许编辑,界面即将关闭."), IMessageBoxes::Information);
        // Closed as by its close button, once this show is over.
        QTimer::singleShot(0, this, &QDialog::close);
        return;
    }
    lbl_date->setText(ZqToday());
    m_saved = false;
    InformedConsent consent(m_db);
    try {
        // The same flag goes to Save() later, so reading and writing agree on whether the consent
        // is new or already stored.
        m_form = m_isNew ? consent.LoadNew(m_number) : consent.LoadStored(m_number);
    } catch (const DbError& e) {
        ShowDetailMessage(windowTitle(), e.text());
        return;
    }
    lbl_title1->setText(m_form.hospital);
    edt_hzxm->setText(m_form.BRXM00);
    edt_xb->setText(m_form.BRXB00);
    edt_nl->setText(m_form.age);
    edt_kh->setText(m_form.ICKH00);
    edt_sj->setText(m_form.SRRQ00);
    edt_ks->setText(m_form.BMMC00);
    edt_cflsh->setText(m_number);
    mmo_jbzd->setPlainText(m_form.diagnosis);
    mmo_bqxy->setPlainText(m_form.drugs);
    edt_lxfs->setText(m_form.contact);
    edt_ysxm->setText(m_form.ZWXM00);
    if (m_isNew && m_form.doctorWithoutPhone)
        setWindowTitle(QStringLiteral("知情同意书--(医生本院就诊卡信息里面没有联系电话,请维护！)"));
    mmo_jbzd->setFocus();
}

// Validates, saves, offers the print and closes, in that order. A refused check or a failed save
// returns early with the window open and the typed text still in place.
void TFrmYS_CFZQTYS::btn_okClick()
{
    // Both texts are trimmed for the test, so a diagnosis of blanks or line breaks counts as
    // missing.
    if (mmo_jbzd->toPlainText().trimmed().isEmpty() || edt_lxfs->text().trimmed().isEmpty()) {
        MessageBoxes().msgBox(QStringLiteral("没有疾病诊断信息或者医生联系方式！"), IMessageBoxes::Information,
                              QStringLiteral("提示"));
        return;
    }
    // m_form still holds the patient and doctor data that were loaded; only these four fields are
    // replaced. The diagnosis keeps its surrounding blanks, while the contact is stored trimmed.
    m_form.diagnosis = mmo_jbzd->toPlainText();
    m_form.contact = edt_lxfs->text().trimmed();
    m_form.drugs = mmo_bqxy->toPlainText();
    m_form.CFLSH0 = m_number;
    try {
        InformedConsent(m_db).Save(m_form, m_isNew, m_operator);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("保存知情同意书数据出错!"), QStringLiteral("保存知情同意书数据出错!"),
                          e.text());
        return;
    }
    if (MessageBoxes().question(QStringLiteral("是否进行知情同意书的打印？"), QStringLiteral("选择"), false,
                                IMessageBoxes::Yes) == IMessageBoxes::Yes)
        PrintConsent();
    // Must be set before close(), because closeEvent reads it to skip the unsaved-data question
    // and to choose the result.
    m_saved = true;
    close();
}

// Pairs with MemoValues() by position, 13 entries each. A memo added or moved here needs the same
// change there, or later values land in the wrong memos. For example, the tenth name, Memo_cfmx,
// takes the text of mmo_bqxy.
QStringList TFrmYS_CFZQTYS::MemoNames() const
{
    return {QStringLiteral("Memo_Date"), QStringLiteral("Memo_hzxm"),  QStringLiteral("Memo_XB"),
            QStringLiteral("Memo_NL"),   QStringLiteral("Memo_kh"),    QStringLiteral("Memo_sj"),
            QStringLiteral("Memo_ks"),   QStringLiteral("Memo_cflsh"), QStringLiteral("Memo_jbzd"),
            QStringLiteral("Memo_cfmx"), QStringLiteral("Memo_lxfs"),  QStringLiteral("Memo_ysxm"),
            QStringLiteral("Memo_Title")};
}

QStringList TFrmYS_CFZQTYS::MemoValues() const
{
    // The date is asked for again here and not taken from lbl_date, so the print carries the
    // server's day at printing time.
    return {ZqToday(),        edt_hzxm->text(), edt_xb->text(),    edt_nl->text(),          edt_kh->text(),
            edt_sj->text(),   edt_ks->text(),   edt_cflsh->text(), mmo_jbzd->toPlainText(), mmo_bqxy->toPlainText(),
            edt_lxfs->text(), edt_ysxm->text(), lbl_title1->text()};
}

void TFrmYS_CFZQTYS::PrintConsent()
{
    ReportEngine report;
    // Without its layout nothing is printed and the method just returns; a save made before it
    // stands.
    if (!LoadPrescriptionLayout(report, QStringLiteral("知情同意书.fr3")))
        return;
    report.SetPaperSize(int(WsParams.YS_BLPAGEWIDTH), int(WsParams.YS_BLPAGEHEIGHT));
    SetLayoutValues(report, MemoNames(), MemoValues());
    // YS_BLPrinter is used when it is set; if it is empty or blank, YS_CFPrinter takes its place.
    const QString printer = !QString(WsParams.YS_BLPrinter).trimmed().isEmpty() ? QString(WsParams.YS_BLPrinter)
                                                                                : QString(WsParams.YS_CFPrinter);
    report.ShowReport(this, printer);
}

void TFrmYS_CFZQTYS::closeEvent(QCloseEvent* e)
{
    // Any answer other than Yes keeps the window open, a dismissed question included.
    if (!m_saved && !m_number.isEmpty() &&
        MessageBoxes().question(QStringLiteral("请注意知情同意书界面数据未进行保存,将会影响打印,请问是否要退出？"),
                                QStringLiteral("提示"), false, IMessageBoxes::No) != IMessageBoxes::Yes) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
    // The base handler ends a visible dialog as Rejected, so the result is set again afterwards; a
    // saved form then ends as Accepted.
    done(m_saved ? QDialog::Accepted : QDialog::Rejected);
}

void TFrmYS_CFZQTYS::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next field and does not reach QDialog, which would otherwise look for a
    // default button to press.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
