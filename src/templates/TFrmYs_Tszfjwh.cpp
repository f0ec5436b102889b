#include "templates/TFrmYs_Tszfjwh.h"

#include "common/DbErrorText.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/DbResult.h"
#include "core/DbSession.h"
#include "core/UnitOfWork.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QSpinBox>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFrmYs_Tszfjwh::TFrmYs_Tszfjwh(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYs_Tszfjwh"));
    setWindowTitle(QStringLiteral("特殊字符集维护"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    RichBar = new TRichTextToolbar(this);
    // The palette keeps fonts and styles only: no alignment, bullets or palette of its own.
    for (QToolButton* b : {RichBar->LeftAlign, RichBar->CenterAlign, RichBar->RightAlign, RichBar->BulletsButton,
                           RichBar->SpecCharButton})
        for (QAction* a : RichBar->StandardToolBar->actions())
            if (RichBar->StandardToolBar->widgetForAction(a) == b)
                a->setVisible(false);
    RichBar->FontSize->setValue(12);
    SaveButton = new QToolButton(RichBar->StandardToolBar);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setText(QStringLiteral("保存"));
    SaveButton->setToolTip(QStringLiteral("保存"));
    SaveAsButton = new QToolButton(RichBar->StandardToolBar);
    SaveAsButton->setObjectName(QStringLiteral("SaveAsButton"));
    SaveAsButton->setText(QStringLiteral("另存为"));
    SaveAsButton->setToolTip(QStringLiteral("另存为"));
    QAction* first = RichBar->StandardToolBar->actions().value(1);
    RichBar->StandardToolBar->insertWidget(first, SaveButton);
    RichBar->StandardToolBar->insertWidget(first, SaveAsButton);
    layout->addWidget(RichBar);
    PublicREdit = new QTextEdit(this);
    PublicREdit->setObjectName(QStringLiteral("PublicREdit"));
    PublicREdit->setAcceptRichText(true);
    PublicREdit->document()->setDocumentMargin(6);
    layout->addWidget(PublicREdit, 1);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("宋体")});
    f.setFontPointSize(12);
    PublicREdit->setCurrentCharFormat(f);
    RichBar->SetTarget(PublicREdit);
    connect(SaveButton, &QToolButton::clicked, this, [this] { SaveButtonClick(); });
    connect(SaveAsButton, &QToolButton::clicked, this, [this] { SaveAsButtonClick(); });
    if (frmDB) {
        DbResult q = frmDB->DBHis.exec(QStringLiteral("select ZFJ000 from XT_TSZF00 limit 1"));
        // The palette is kept byte for byte until it is edited.
        if (q.next() && !q.value(0).isNull())
            LoadStoredRtf(*PublicREdit->document(), q.value(0).toByteArray());
        PublicREdit->setCurrentCharFormat(f);
    }
    PublicREdit->document()->setModified(false);
}

void TFrmYs_Tszfjwh::SaveButtonClick()
{
    const QByteArray palette = StoredRtf(*PublicREdit->document());
    try {
        DbSession& db = frmDB->DBHis;
        UnitOfWork work(db);
        if (db.scalar(QStringLiteral("select count(*) from XT_TSZF00")).toInt() <= 0)
            db.exec(QStringLiteral("insert into XT_TSZF00 (ZFJ000) values (?)"), {palette});
        else
            db.exec(QStringLiteral("update XT_TSZF00 set ZFJ000=?"), {palette});
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    accept();
}

void TFrmYs_Tszfjwh::SaveAsButtonClick()
{
    RichBar->SaveButtonClick();
}
