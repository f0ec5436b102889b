/*
 * Turns a visit's values into calls to outside health services: browser addresses, register
 * libraries and pages in a modal web window. The click handlers first test the settings and the
 * patient values they depend on, and stop silently or with a message when these do not fit. Two of
 * the browser links share HealthNetCardNumber to find the number that identifies the patient. The
 * appointment pages get their address from a database function, whose answer may be a refusal. No
 * state is kept between calls apart from the connection and the owner window.
 */
#include "record/HealthLinks.h"
#include "login/ProgramSettings.h"
#include "common/PatientCover.h"
#include "common/OutsideCalls.h"
#include "common/StartupPaths.h"
#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/WindowRegistry.h"
#include "outside/OutsideLibraries.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QStringEncoder>
#include <memory>

namespace {

// Patient "0" passes this test; N_JMJKXXWClick excludes it on its own.
bool HlHasPatient(const HealthLinkValues& v)
{
    const QString id = v.BRID00.trimmed();
    return !id.isEmpty() && id != QLatin1String("-1");
}

// The bytes of a text in the Chinese code page of the health services.
QByteArray HlCodePageBytes(const QString& text)
{
    // Falls back to UTF-8 when the Qt build has no GBK converter or a character has no GBK form.
    // The error flag is read after the bytes are stored, because encode does its work when its
    // result is converted to a QByteArray.
    QStringEncoder gbk("GBK");
    if (gbk.isValid()) {
        const QByteArray bytes = gbk.encode(text);
        if (!gbk.hasError())
            return bytes;
    }
    return text.toUtf8();
}

}  // namespace

QString HealthInfoLinks::EncodeDigits(const QString& text)
{
    QString digits;
    // The cast to unsigned char keeps bytes above 127 positive: 0xD6 becomes "214", not a negative
    // number. The zero padding gives three digits per byte, without which the digits could not be
    // split into bytes again.
    for (const char byte : HlCodePageBytes(text))
        digits += QStringLiteral("%1").arg(int(static_cast<unsigned char>(byte)), 3, 10, QChar(u'0'));
    // "A1" has the bytes 65 and 49, so the digits "065049" become "600594". The bound i + 1 leaves
    // the last digit of an odd length in place.
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2)
        std::swap(digits[i], digits[i + 1]);
    return digits;
}

bool HealthInfoLinks::OpenInBrowser(const QString& url)
{
    QString browser;
    GetIEPath(browser);
    return StartOutsideProgram(browser, {url});
}

// The card is emptied first, so a false answer leaves no number of an earlier patient behind. An
// insured patient's number comes from the database, anyone else's from the card value handed in.
bool HealthInfoLinks::HealthNetCardNumber(const HealthLinkValues& v, QString& card)
{
    card.clear();
    if (IsInsuranceFeeClass(v.FBBH00)) {
        DbResult r =
            m_db.exec({QStringLiteral("select ybkh00 from bm_brxxb0 where brid00=?::numeric"), {v.BRID00.trimmed()}});
        if (!r.next())
            return false;
        const QString insured = r.value(0).toString().trimmed();
        if (insured.isEmpty() || insured == QLatin1String("0"))
            return false;
        card = insured;
        return true;
    }
    // The setting reads as a prefix, then ";" and a count; just the count is used here. "AB;6"
    // drops six characters, while "AB", "AB;" and "N" drop four.
    QString prefix = WsParams.ResidentHealthCardPrefix;
    if (prefix == QLatin1String("N"))
        prefix.clear();
    const qsizetype semi = prefix.indexOf(u';');
    QString count = semi < 0 ? QString() : prefix.mid(semi + 1).trimmed();
    if (count.isEmpty())
        count = QStringLiteral("4");
    bool ok = false;
    const int drop = count.toInt(&ok);
    if (!ok) {
        ShowError(QStringLiteral("'") + count + QStringLiteral("' is not a valid integer value"));
        return false;
    }
    // With a count of 4, "0001234567" gives "234567". A negative count drops nothing, since mid
    // would otherwise treat it differently from 0.
    card = v.ICKH00.trimmed().mid(std::max(0, drop));
    return true;
}

// The mode decides how the user is asked before the results page opens: "Y" tells and then opens,
// "YY" and "YN" ask with Yes or No preset, "YYY" and "YYN" both run the registered prompt window.
// Any other value except "N" opens the page without a prompt. The checks run from cheap to costly,
// settings before the card number and that before the outside check.
void HealthInfoLinks::OpenResidentHealthRecord(const HealthLinkValues& v)
{
    const QString mode = WsParams.YS_JKXXWTSFS.trimmed();
    if (mode == QLatin1String("N") || !WsParams.HealthNetOn)
        return;
    QString card;
    if (!HealthNetCardNumber(v, card))
        return;
    if (!CheckHealthExam(card, v.BRZJBH, WsParams.HealthRecordPromptParams))
        return;
    const QString found = QStringLiteral("患者在健康网存在就诊资料");
    if (mode == QLatin1String("Y")) {
        ShowWarning(found + u'!');
    } else if (mode == QLatin1String("YY") || mode == QLatin1String("YN")) {
        const IMessageBoxes::Answer preset = mode == QLatin1String("YY") ? IMessageBoxes::Yes : IMessageBoxes::No;
        if (MessageBoxes().question(found + QStringLiteral(",是否打开？"), QStringLiteral("询问"), false, preset) !=
            IMessageBoxes::Yes)
            return;
    } else if (mode == QLatin1String("YYY") || mode == QLatin1String("YYN")) {
        // The pointer deletes the window on every way out, although m_owner is passed as its
        // owner; a deleted QObject takes itself off its parent.
        std::unique_ptr<QWidget> prompt(CreateRegisteredWindow(QStringLiteral("TfrmYS_JKWTS0"), m_owner));
        auto* dialog = qobject_cast<QDialog*>(prompt.get());
        if (!dialog) {
            ShowError(UnregisteredWindowText(QStringLiteral("frmYS_JKWTS0")));
            return;
        }
        if (RunModal(dialog) != QDialog::Accepted)
            return;
    }
    // The values are sent as digits from EncodeDigits, so they need no URL escaping; the type is
    // sent as plain text.
    OpenInBrowser(WsParams.YS_JCJYJGDZ.text() + QStringLiteral("org=") + EncodeDigits(WsParams.YS_JKXXDZ_NEW_2) +
                  QStringLiteral("&user=") + EncodeDigits(WsParams.YS_JKXXDZ_NEW_3) + QStringLiteral("&key=") +
                  EncodeDigits(WsParams.YS_JKXXDZ_NEW_4) + QStringLiteral("&ssid=") + EncodeDigits(card) +
                  QStringLiteral("&idno=") + EncodeDigits(v.BRZJBH) + QStringLiteral("&type=jyjc"));
}

void HealthInfoLinks::N_JMJKXXWClick(const HealthLinkValues& v)
{
    if (!HlHasPatient(v) || v.BRID00.trimmed() == QLatin1String("0"))
        return;
    QString card;
    if (!HealthNetCardNumber(v, card))
        return;
    // The number is appended directly, so the configured address must end exactly where the card
    // number belongs.
    const QString address = WsParams.ExamAppointmentUrl.trimmed();
    if (address.isEmpty() || card == QLatin1String("0"))
        return;
    OpenInBrowser(address + card);
}

void HealthInfoLinks::BtnJWXXClick(const HealthLinkValues& v)
{
    // The setting holds address, user and password separated by ";", or "N" when the viewer is not
    // set up. Further parameters are joined on with "&", so the address must already contain its
    // "?" part.
    const QString& setting = WsParams.HealthRecordViewAddress;
    if (setting == QLatin1String("N")) {
        ShowWarning(QStringLiteral("调阅地址维护有误，请联系管理员！"));
        return;
    }
    const QString address = setting.section(u';', 0, 0);
    const QString user = setting.section(u';', 1, 1);
    // The password is everything after the second ";", a ";" of its own included.
    const QString password = setting.section(u';', 2);
    // The digest of the password's bytes in the services' code page, as they compute it.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(HlCodePageBytes(password), QCryptographicHash::Md5).toHex());
    OpenInBrowser(address + QStringLiteral("&userid=") + user + QStringLiteral("&passwd=") + digest +
                  QStringLiteral("&idcardno=") + v.BRZJBH);
}

// An empty entry is ignored without a message, before the visit is tested. The entry must match a
// table text exactly, surrounding spaces included; one that matches none does nothing.
void HealthInfoLinks::EcombJWXXDJChange(const QString& entry, const HealthLinkValues& v)
{
    static const struct {
        const char* entry;
        bool (*call)(const OutsideConnection&, const QString&, const QString&, qint64, const QString&, const QString&);
    } kRegisters[] = {
        {"高血压档案", JwRegisterGXYDJ},          {"糖尿病档案", JwRegisterTNBDJ},
        {"脑血管档案", JwRegisterNXGDJ},          {"冠心病档案", JwRegisterGXBDJ},
        {"恶性肿瘤档案", JwRegisterEXZLDJ},       {"慢阻肺病档案", JwRegisterMZFBDJ},
        {"重性精神疾病档案", JwRegisterZXJSJBDJ},
    };
    if (entry.trimmed().isEmpty())
        return;
    if (!HlHasPatient(v) || v.GHH000.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("无效挂号,无法进行登记！"));
        return;
    }
    // The table holds UTF-8 bytes, hence fromUtf8 for the comparison; a new register needs a row
    // with its text and a function of the same signature.
    for (const auto& r : kRegisters)
        if (entry == QString::fromUtf8(r.entry)) {
            r.call(OutsideConnectionOf(m_db), v.BRID00.trimmed(), v.GHH000.trimmed(), OutsideWindowHandle(), v.empNo,
                   v.deptNo);
            return;
        }
}

// Needs the registration number alone; without one the click has no effect.
void HealthInfoLinks::BtnMXBClick(const HealthLinkValues& v)
{
    if (!v.GHH000.trimmed().isEmpty())
        ChronicRegister(v.GHH000.trimmed());
}

void HealthInfoLinks::ShowWebPage(const QString& url, const QString& caption)
{
    std::unique_ptr<QWidget> window(CreateRegisteredWindow(QStringLiteral("TFrmYS_OSZJYY"), m_owner));
    auto* dialog = qobject_cast<QDialog*>(window.get());
    if (!dialog) {
        ShowError(UnregisteredWindowText(QStringLiteral("FrmYS_OSZJYY")));
        return;
    }
    // Address and caption travel as dynamic properties, because the window is created by name and
    // its class is not known here. They are set before the modal run, which returns once the
    // window is closed.
    dialog->setProperty("PageUrl", url);
    dialog->setProperty("PageCaption", caption);
    RunModal(dialog);
}

// An answer such as "1:Closed today" is shown as the warning "Closed today", cut to 200
// characters; anything else is taken as the address to open.
void HealthInfoLinks::openStoredFunctionPage(const QString& sql, const QVariantList& values, const QString& caption)
{
    const QString url = m_db.scalar({sql, values}).toString();
    if (url.startsWith(QLatin1String("1:"))) {
        ShowWarning(url.mid(2, 200));
        return;
    }
    ShowWebPage(url, caption);
}

void HealthInfoLinks::OpenInClinicAppointment(const QString& patientId, const HealthLinkValues& v)
{
    if (!WsParams.InClinicAppointmentOn)
        return;
    // The values are bound by position: patient, staff number, department.
    openStoredFunctionPage(QStringLiteral("select SF_YS_OSZJYY(?::numeric, ?::numeric, ?::numeric) URL000"),
                           {patientId.trimmed(), v.empNo, v.deptNo}, QStringLiteral("诊间预约"));
}

void HealthInfoLinks::OpenAppointmentStatistics(const QString& who, const QString& title, const HealthLinkValues& v)
{
    if (!WsParams.InClinicAppointmentOn)
        return;
    openStoredFunctionPage(QStringLiteral("select SF_YS_OSTJYYTJ(?::numeric, ?::numeric) URL000"), {who, v.deptNo},
                           title);
}

// The patient id is passed on as a number, so empty text, "-1" and "0" all end in the request to
// read a card first.
void HealthInfoLinks::BtnFYJKClick(const HealthLinkValues& v)
{
    if (!WsParams.MaternalChildOn) {
        ShowWarning(QStringLiteral("妇幼接口地址维护有误，请联系管理员！"));
        return;
    }
    bool ok = false;
    const double patient = v.BRID00.trimmed().toDouble(&ok);
    if (!ok || patient <= 0) {
        ShowWarning(QStringLiteral("请先读卡！"));
        return;
    }
    CallMaternalChild(patient, v.empNo.toDouble(), Program().SystemCode);
}
