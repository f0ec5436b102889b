/*
 * Lists the preparations matching a visit's diagnoses in a read-only grid and returns how many
 * there are. The caller runs QueryPreparations first and uses the count to decide whether the
 * dialog is worth showing; a failed query counts as none.
 */
#include "registration/TFrmYS_BYZJTS.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmYS_BYZJTS::TFrmYS_BYZJTS(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmYS_BYZJTS"));
    setWindowTitle(QStringLiteral("诊断对应的本院制剂"));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableWidget(0, 3, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("药品名称"), QStringLiteral("规格")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(DBGrid1);
    resize(520, 300);
}

int TFrmYS_BYZJTS::QueryPreparations(const QString& GHID00)
{
    DBGrid1->setRowCount(0);
    try {
        // "distinct" is needed because several diagnoses of one visit can lead to the same
        // preparation. The "exists" part does not depend on the row: it empties the whole result
        // when the login's hospital is not listed. The slashes keep ids apart, so 12 is sought as
        // "/12/" and is not found in "/112/".
        auto rows = m_db.exec(
            {QStringLiteral("select distinct a.YPBM00, a.YPMC00, a.YPGG00 from VW_YS_BYZJYPDDYZD a, YS_BRZDXX b"
                           " where a.ZDICD0=trim(b.ICD900) and b.GHID00=?"
                           " and exists(select 1 from XT_XTCS00 where NAME00='YS_TZDDYZJYYID' and strpos(VALUE0, ?)>0)"
                           " order by a.YPBM00"),
            {NumberOrNull(GHID00), u'/' + Login().DeptHospitalID + u'/'}});
        while (rows.next()) {
            const int r = DBGrid1->rowCount();
            DBGrid1->insertRow(r);
            for (int c = 0; c < 3; ++c)
                DBGrid1->setItem(r, c, new QTableWidgetItem(rows.text(c).trimmed()));
        }
    } catch (const DbError& e) {
        // A notice only: its failure is told and the registration goes on without it.
        ShowDBError(windowTitle(), e);
        // Rows added before the error are dropped again, so that the count returned is 0.
        DBGrid1->setRowCount(0);
    }
    return DBGrid1->rowCount();
}
