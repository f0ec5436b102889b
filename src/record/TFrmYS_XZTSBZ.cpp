/*
 * Lets the user pick one special disease from a combo and confirm it with the button or the Enter
 * key. Each time the dialog is shown, FormShow refills the combo and may preselect the patient's
 * last choice, so PatientId has to be set before that. Both ways of confirming run BitBtn1Click,
 * which keeps the selected value in m_chosen and accepts; closing the dialog otherwise leaves
 * m_chosen unchanged.
 */
#include "record/TFrmYS_XZTSBZ.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TFrmYS_XZTSBZ::TFrmYS_XZTSBZ(DbSession& db, const QString& ybzxlb, qint64 deptNo, QWidget* parent)
    : QDialog(parent), m_db(db), m_ybzxlb(ybzxlb.trimmed()), m_deptNo(deptNo)
{
    setObjectName(QStringLiteral("FrmYS_XZTSBZ"));
    setWindowTitle(QStringLiteral("特殊病种"));
    auto* label = new QLabel(QStringLiteral("特殊病种："), this);
    EComboTSBZ = new TExpandComboBox(this);
    EComboTSBZ->setObjectName(QStringLiteral("EComboTSBZ"));
    EComboTSBZ->setMinimumWidth(220);
    label->setBuddy(EComboTSBZ);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // With auto-default off, the button does not become the dialog's default on focus; Enter in
    // the combo is handled by eventFilter.
    BitBtn1->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(EComboTSBZ, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(row);
    all->addWidget(BitBtn1, 0, Qt::AlignRight);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmYS_XZTSBZ::BitBtn1Click);
    EComboTSBZ->installEventFilter(this);
}

void TFrmYS_XZTSBZ::FormShow()
{
    EComboTSBZ->setFocus(Qt::OtherFocusReason);
    try {
        // The department's own list of special diseases, when it keeps one.
        QStringList listed;
        // The MC0000 values read here are matched against BH0000 of BM_TSBZB0 below.
        DbResult dept =
            m_db.exec({QStringLiteral("select MC0000 from BM_TYZD00 where ZDMC00='科室特殊病种目录' and BH0000=?"),
                       {QString::number(m_deptNo)}});
        while (dept.next())
            listed << dept.value(0).toString().trimmed();
        QString where = QStringLiteral("YBZXLB=? order by pxzd00");
        QVariantList values{m_ybzxlb};
        // An empty list must add no condition: = ANY over an empty array matches no row, and a
        // department without a list would see no diseases.
        if (!listed.isEmpty()) {
            where = QStringLiteral("BH0000 = ANY(CAST(? AS text[])) and ") + where;
            // The new condition stands in front of YBZXLB=?, so its value has to move to the front
            // as well.
            values.prepend(QVariant(listed));
        }
        FillExpandComboBoxEx(EComboTSBZ, "BM_TSBZB0", where, "MC0000", "BH0000", 0, true, QStringLiteral("无"), values,
                             &m_db);
        // The patient's last special disease, proposed when the setting asks for it.
        const QString patient = PatientId.trimmed();
        QString last;
        // "0" and "-1" count as no patient, like an empty id, and text that is no number is
        // skipped too.
        if (!patient.isEmpty() && patient != QStringLiteral("0") && patient != QStringLiteral("-1")) {
            bool number = false;
            const qint64 id = patient.toLongLong(&number);
            if (number) {
                DbResult q = m_db.exec(
                    {QStringLiteral("select TSBZBH from XT_YBTSBZ where BRID00=? order by CZRQ00 desc limit 1"), {id}});
                if (q.next())
                    last = q.value(0).toString().trimmed();
            }
        }
        if (WsParams.YS_XZTSBZMRBZ && !last.isEmpty()) {
            // The lookup needs the filled combo, so it comes after the fill. A last disease that
            // is not among the entries offered falls back to the first entry.
            const int at = int(EComboTSBZ->Values.indexOf(last));
            EComboTSBZ->setCurrentIndex(at >= 0 ? at : 0);
        }
    } catch (const DbError& e) {
        // After a database error the dialog stays open with whatever was loaded by then.
        ShowDBError(windowTitle(), e);
    }
}

void TFrmYS_XZTSBZ::BitBtn1Click()
{
    // The value is stored before accept, which closes the dialog and lets a waiting caller go on
    // to read it.
    m_chosen = EComboTSBZ->currentValue();
    accept();
}

void TFrmYS_XZTSBZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

bool TFrmYS_XZTSBZ::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == EComboTSBZ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn1Click();
            // Returning true consumes the key, so the combo and the dialog do not act on the same
            // Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
