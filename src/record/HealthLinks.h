#pragma once
#include <QString>
#include <QWidget>

class DbSession;

// The encounter window's links to the health-information services outside the system:
// the residents' health-information net (its check after a card read and the record-text
// menu item), the public-health record viewer and registers, the chronic-disease
// registration, the in-clinic appointment pages, and the maternal and child service.
// Addresses go to the web browser as one argument (core_ui/OutsideLinks.h); the libraries
// through the wrappers of outside/OutsideLibraries.h. Every value reaches SQL bound.

// The visit values a link uses, taken when the link is followed.
struct HealthLinkValues {
    QString BRID00;  // the patient id, "-1" (or empty) when none is open
    QString FBBH00;  // fee class; "3" insured
    QString ICKH00;  // the number of the patient's valid card, empty when none
    QString BRZJBH;  // the ID-card number
    QString GHH000;  // the registration number, trimmed
    QString empNo;   // the user's staff number
    QString deptNo;  // the login department
};

class HealthInfoLinks {
public:
    HealthInfoLinks(DbSession& db, QWidget* owner) : m_db(db), m_owner(owner) {}

    // TfrmYS_CFLR.EncodeDigits: each byte of the text in the Chinese code page (GBK; a
    // double-byte character gives two) as three decimal digits, then the digits swapped in
    // pairs (a last odd digit stays): "abc" gives "900789909".
    static QString EncodeDigits(const QString& text);

    // The health-net card number of the patient: fee class "3" the insurance card number
    // YBKH00 of BM_BRXXB0 (false when there is none or it is "0"); otherwise the valid
    // card's number without its first Count characters (count after the ";" of
    // JK_JMJKKHQZ, 4 when it has none). A count that is no whole number is shown as the
    // conversion error it is (false).
    bool HealthNetCardNumber(const HealthLinkValues& v, QString& card);

    // TfrmYS_CFLR.OpenResidentHealthRecord: the health-net check after a card read, the
    // prompt of WsParams.YS_JKXXWTSFS and the results page of the net in the browser.
    void OpenResidentHealthRecord(const HealthLinkValues& v);
    // TfrmYS_CFLR.N_JMJKXXWClick: the net's own page of the patient.
    void N_JMJKXXWClick(const HealthLinkValues& v);
    // TfrmYS_CFLR.BtnJWXXClick: the public-health record viewer of the patient.
    void BtnJWXXClick(const HealthLinkValues& v);
    // TfrmYS_CFLR.EcombJWXXDJChange: the register of the chosen entry ("高血压档案" …).
    void EcombJWXXDJChange(const QString& entry, const HealthLinkValues& v);
    // TfrmYS_CFLR.BtnMXBClick: the chronic-disease registration of the visit.
    void BtnMXBClick(const HealthLinkValues& v);
    // TfrmYS_CFLR.OpenInClinicAppointment and OpenAppointmentStatistics: the page
    // SF_YS_OSZJYY / SF_YS_OSTJYYTJ gives, in the web-page window; a "1:" answer is the
    // service's refusal, shown as a warning.
    void OpenInClinicAppointment(const QString& patientId, const HealthLinkValues& v);
    void OpenAppointmentStatistics(const QString& who, const QString& title, const HealthLinkValues& v);
    // TfrmYS_CFLR.BtnFYJKClick: the maternal and child service for the patient.
    void BtnFYJKClick(const HealthLinkValues& v);

    // The web-page window "TFrmYS_OSZJYY" with an address and a caption,
    // modally; its class unregistered: the unknown-name message.
    void ShowWebPage(const QString& url, const QString& caption);
    // The address in the web browser, as one argument of the browser program.
    static bool OpenInBrowser(const QString& url);

private:
    void openStoredFunctionPage(const QString& sql, const QVariantList& values, const QString& caption);

    DbSession& m_db;
    QWidget* m_owner;
};
