#pragma once
#include "prescription/InformedConsent.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ReportEngine;

// "知情同意书": the consent to special herbal decoction pieces above their largest single
// dose, for one prescription. The doctor completes the diagnosis and his telephone, saves
// (once per prescription) and may print it for the patient's signature.
class TFrmYS_CFZQTYS : public QDialog {
    Q_OBJECT
public:
    TFrmYS_CFZQTYS(QWidget* parent, DbSession& db, const QString& prescriptionNo, bool isNew,
                   const QString& operatorId);

    // Creates the form, shows it modally (RunModal) and frees it.
    static void Open(QWidget* parent, DbSession& db, const QString& prescriptionNo, bool isNew,
                     const QString& operatorId);

    bool Saved() const { return m_saved; }
    void btn_okClick();
    // Prints the consent: the layout "知情同意书.fr3" beside the program filled from the
    // form's boxes, in the preview.
    void PrintConsent();
    // The values the layout's memos take, by their names (Memo_Date, Memo_hzxm …).
    QStringList MemoNames() const;
    QStringList MemoValues() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void load();

    // The form's widgets by their names (tests find them by these object names).
    QLabel* lbl_title1 = nullptr;
    QLabel* lbl_title2 = nullptr;
    QLineEdit* edt_hzxm = nullptr;
    QLineEdit* edt_xb = nullptr;
    QLineEdit* edt_nl = nullptr;
    QLineEdit* edt_kh = nullptr;
    QLineEdit* edt_sj = nullptr;
    QLineEdit* edt_ks = nullptr;
    QLineEdit* edt_cflsh = nullptr;
    QPlainTextEdit* mmo_jbzd = nullptr;
    QPlainTextEdit* mmo_bqxy = nullptr;
    QLineEdit* edt_lxfs = nullptr;
    QLineEdit* edt_ysxm = nullptr;
    QLabel* lbl_date = nullptr;
    QPushButton* btn_ok = nullptr;     // "保存"
    QPushButton* btn_close = nullptr;  // "退出"
    QPushButton* btn_print = nullptr;  // "打印", hidden

    DbSession& m_db;
    QString m_number;
    bool m_isNew;
    QString m_operator;
    ConsentForm m_form;
    bool m_saved = false;
    bool m_loaded = false;
    bool m_closingAfterSave = false;
};
