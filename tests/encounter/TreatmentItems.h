#pragma once
// Treatment items for the other-items sheet ("检查手术治疗等(&6)"), committed through an
// autocommit session, and the pick of one in the sheet's grid as the doctor makes it:
//   96001 静脉注射 (jmzs), 5 yuan, executed by 202 治疗室;
//   96006 清创缝合 (qcfh), 30 yuan, by 202, with its fixed detail item 96061 清创.
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "requests/OtherItemsPage.h"
#include "support/FindWidget.h"
#include "widgets/DataGrids.h"
#include "widgets/InputEditBDE.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

inline void DeleteTreatmentItems(DbSession& s)
{
    for (const char* sql : {"delete from XT_ZLSFGX where ZLXMID between 96001 and 96099",
                            "delete from BM_YYSFXM where SFXMID between 97001 and 97099",
                            "delete from BM_ZLXMMX where SJXMID between 96001 and 96099",
                            "delete from BM_ZLZD00 where ZLXMID between 96001 and 96099",
                            "delete from BM_BMBM00 where BMBH00 = 202"})
        s.exec(QString::fromLatin1(sql));
}

inline void InsertTreatmentItems(DbSession& s)
{
    DeleteTreatmentItems(s);
    s.exec(QStringLiteral("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (202, '治疗室', '5')"));
    s.exec(QStringLiteral("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, JCLBID, DW0000, PYSM00, DLKSZX, "
                          "ZXKS00) values (96001, '静脉注射', 'ZL01', '1', '5', 0, '次', 'JMZS', 'N', 202), "
                          "(96006, '清创缝合', 'ZL04', '1', '5', 0, '次', 'QCFH', 'N', 202), "
                          "(96061, '清创', 'ZL0401', '1', '5', 0, '次', 'QC', 'N', 0)"));
    s.exec(QStringLiteral("insert into BM_ZLXMMX (SJXMID, ZXMID0, ZXMBH0, GDXMBZ) values (96006, 96061, '01', 'Y')"));
    s.exec(QStringLiteral("insert into BM_YYSFXM (SFXMID, XMMC00, SFJE00, JSXM00) values (97001, '静脉注射费', 5, '0'), "
                          "(97009, '清创缝合费', 30, '0')"));
    s.exec(QStringLiteral("insert into XT_ZLSFGX (ZLXMID, SFXMID, MZZYBZ) values (96001, 97001, '2'), (96006, 97009, '2')"));
}

// The first letter typed into the sheet's grid opens the item lookup; the item's row of
// the lookup's view is chosen with Enter.
inline void PickTreatmentItem(OtherItemsPage* p, DbSession& db, const QString& typed, int item)
{
    QTest::keyClicks(Find<QAbstractItemView>(p, "DBgEHYW"), typed.left(1));
    ASSERT_TRUE(Find<TInputEditBDE>(p, "IptEdtZLXMMC")->isVisible());
    auto q = db.exec({QStringLiteral("select ZLXMJC, ZLXMID, DW0000, ZLXMBH, PYSM00, WBSM00, BZ0000, SFJE00, ZFBL00, "
                                    "YBLBMC, BH0000, NBLBMC, NBZFBL, LBBH00, JCLBID from VW_BQ_FBFYYZ where ZLXMID = ?"),
                     {item}});
    ASSERT_TRUE(q.next());
    QStringList values;
    for (int c = 0; c < 15; ++c)
        values << q.text(c);
    Find<TInputEditBDE>(p, "IptEdtZLXMMC")->SelectedValues = values;
    QTest::keyClick(Find<TInputEditBDE>(p, "IptEdtZLXMMC"), Qt::Key_Return);
}
