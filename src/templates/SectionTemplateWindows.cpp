#include "templates/SectionTemplateWindows.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DbError.h"
#include "core/DbResult.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "templates/CategoryTree.h"
#include "templates/RecordTemplateDialogs.h"
#include "widgets/CodeTree.h"
#include "widgets/GridRoutines.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const TScopeTreeFamily& SectionFamily()
{
    static const TScopeTreeFamily family{"YS_BQDXMB", "MBBH00", "MBMC00", "SYDXBH", "YXFW00", "SP_YS_DXMBWH", 6,
                                         RecordTemplateTexts()};
    return family;
}

const char* const kSectionNames[] = {"病史(初诊)", "体格检查", "辅助检查", "处理", "病情变化(复诊)"};

QLabel* SecPanel(QStatusBar* bar, int i)
{
    const QString name = QStringLiteral("SbPanel%1").arg(i);
    if (auto* l = bar->findChild<QLabel*>(name))
        return l;
    auto* l = new QLabel(bar);
    l->setObjectName(name);
    l->setMinimumWidth(140);
    if (i == 1)
        l->setAlignment(Qt::AlignCenter);
    bar->addWidget(l);
    return l;
}

}  // namespace

TScopeTreeTexts RecordTemplateTexts()
{
    return {QStringLiteral("未选中具体的模板，不能增加！"),
            QStringLiteral("模板深度最多为6级，不能增加！"),
            QStringLiteral("没有选中模板，不能修改"),
            QStringLiteral("没有选中模板，不能保存"),
            QStringLiteral("模板名称不能为空，不能保存"),
            QStringLiteral("没有选中模板，不能删除"),
            QStringLiteral("选中模板顶级类别，不能删除"),
            QStringLiteral("您确定要删除模板"),
            QStringLiteral("以及子模板和相关的模板？"),
            QStringLiteral("模板"),
            QStringLiteral("模板"),
            QStringLiteral("模板编号必须唯一，不能重复！")};
}

void ShowEditorCaret(QStatusBar* bar, int line, int column)
{
    SecPanel(bar, 0)->setText(QString::asprintf("行: %3d   列: %3d", line, column));
}

void ShowEditorModified(QStatusBar* bar, bool modified)
{
    SecPanel(bar, 0);
    SecPanel(bar, 1)->setText(modified ? QStringLiteral("修改") : QString());
}

void RunSpecialCharacterPicker(QWidget* parent)
{
    TfrmYs_Tszfyy picker(parent);
    RunModal(&picker);
}

TSectionTemplateWindow::TSectionTemplateWindow(const TScopeTreeMember& member, const QString& saveAsCaption,
                                               QWidget* parent)
    : TScopeTreeWindow(SectionFamily(), member, "TrVwDxmb", "EdtMbmc", QStringLiteral("模板名称："), parent)
{
    EdtMbmc = NameBox;
    TBtnSaveAs->setText(saveAsCaption);
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == TBtnSaveAs)
            a->setVisible(true);

    auto* right = new QWidget;
    auto* l = new QVBoxLayout(right);
    l->setContentsMargins(2, 2, 2, 2);
    RichBar = new TRichTextToolbar(right);
    RichBar->ShowSaveButton(true);
    l->addWidget(RichBar);
    REdtMbnr = new QTextEdit(right);
    REdtMbnr->setObjectName(QStringLiteral("REdtMbnr"));
    REdtMbnr->setAcceptRichText(true);
    REdtMbnr->setAttribute(Qt::WA_InputMethodEnabled, true);
    REdtMbnr->setProperty("imeName", WsParams.HZSRF0);
    l->addWidget(REdtMbnr, 1);
    SetContent(right);

    // New text: 宋体 at the record's size.
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("宋体")});
    f.setFontPointSize(WsParams.YS_BLFONTSIZE > 0 ? WsParams.YS_BLFONTSIZE : 11);
    REdtMbnr->setCurrentCharFormat(f);
    RichBar->showCaret = [this](int line, int column) { ShowEditorCaret(Sb, line, column); };
    RichBar->showModified = [this](bool modified) { ShowEditorModified(Sb, modified); };
    RichBar->runSpecialCharacters = [this] { RunSpecialCharacterPicker(this); };
    RichBar->SetTarget(REdtMbnr);
    REdtMbnr->installEventFilter(this);
    connect(TBtnSaveAs, &QToolButton::clicked, this, [this] { TBtnSaveAsClick(); });
}

void TSectionTemplateWindow::CreateRootNode()
{
    const TScopeTreeMember& m = Member();
    DbSession& db = Db();
    auto ensure = [&](const QString& code, const QString& name, const QString& section) {
        try {
            UnitOfWork work(db);
            if (db.scalar(QStringLiteral("select count(*) from YS_BQDXMB where SYDXBH=? and MBBH00=? and YXFW00=?"),
                          {m.owner, code, m.scope})
                    .toInt() == 0)
                db.exec(QStringLiteral("insert into YS_BQDXMB (MBBH00,SYDXBH,MBMC00,CZY000,YXFW00,MBLB00,WBSM00,PYSM00,"
                                       "CJRQ00,CJSJ00) values (?,?,?,?,?,?,' ',' ',to_char(localtimestamp,'YYYYMMDD'),"
                                       "to_char(localtimestamp,'HH24:MI:SS'))"),
                        {code, m.owner, name, Login().CurEmpNo, m.scope, section});
            work.commit();
        } catch (const DbError&) {
            ShowWarning(m.rootWarning);
        }
    };
    ensure(m.scope, m.rootName, QStringLiteral("0"));
    for (int i = 0; i < 5; ++i)
        ensure(m.scope + QString::number(i), QString::fromUtf8(kSectionNames[i]), QString::number(i));
}

void TSectionTemplateWindow::NodeChanged(QTreeWidgetItem* node, const QString& code)
{
    if (!node || node->text(0).isEmpty() || code.isEmpty())
        return;
    REdtMbnr->clear();
    try {
        DbResult q = Db().exec(QStringLiteral("select MBNR00 from YS_BQDXMB where YXFW00=? and SYDXBH=? and MBBH00=?"),
                               {Member().scope, Member().owner, code});
        // The template's text is kept byte for byte until it is edited: a rename or a save
        // without an edit stores what another program wrote.
        QByteArray stored;
        if (q.next() && !q.value(0).isNull())
            stored = q.value(0).toByteArray();
        LoadStoredRtf(*REdtMbnr->document(), stored);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    REdtMbnr->document()->setModified(false);
}

void TSectionTemplateWindow::ClearEditors()
{
    REdtMbnr->clear();
}

void TSectionTemplateWindow::SetEditorsEditable(bool editable)
{
    REdtMbnr->setReadOnly(!editable);
    QPalette p = REdtMbnr->palette();
    p.setColor(QPalette::Base, editable ? QApplication::palette().color(QPalette::Base)
                                        : DelphiColour(WsParams.YS_READONLYCOLOR));
    REdtMbnr->setPalette(p);
}

bool TSectionTemplateWindow::SaveContent(DbSession& db, const QString& result)
{
    db.exec(QStringLiteral("update YS_BQDXMB set MBNR00=? where MBBH00=? and SYDXBH=? and YXFW00=?"),
            {StoredRtf(*REdtMbnr->document()), result, Member().owner, Member().scope});
    return true;
}

void TSectionTemplateWindow::NameBoxEnter()
{
    REdtMbnr->setFocus();
}

bool TSectionTemplateWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == REdtMbnr && e->type() == QEvent::FocusIn)
        RichBar->SetTarget(REdtMbnr);
    return TScopeTreeWindow::eventFilter(watched, e);
}

void TSectionTemplateWindow::TBtnSaveAsClick()
{
    QTreeWidgetItem* node = Tree->currentItem();
    const QString code = node ? NodeCode(node) : QString();
    if (!node || code.isEmpty())
        return;
    int section = 0;
    if (code.size() > 1 && code.at(1) >= u'0' && code.at(1) <= u'4')
        section = code.at(1).digitValue();
    TfrmYs_SaveAsBldxmb dialog(this);
    dialog.SetSection(section, node->text(0) + QStringLiteral("另存为"), StoredRtf(*REdtMbnr->document()));
    dialog.EdtMbmc->setText(node->text(0));
    RunModal(&dialog);
}

TfrmYs_GrBldxmbwh::TfrmYs_GrBldxmbwh(QWidget* parent)
    : TSectionTemplateWindow({QStringLiteral("个人病历单项模板维护"), QStringLiteral("frmYs_GrBldxmbwh"),
                              QStringLiteral("0"), Login().CurEmpNo, Login().CurEmpName + QStringLiteral("单项模板"),
                              QStringLiteral("生成个人单项模板时发生错误！")},
                             QStringLiteral("另存(&K)"), parent)
{
}

TfrmYs_KsBldxmbwh::TfrmYs_KsBldxmbwh(QWidget* parent)
    : TSectionTemplateWindow({QStringLiteral("科室病历单项模板维护"), QStringLiteral("frmYs_KsBldxmbwh"),
                              QStringLiteral("1"), Login().CurDeptNo, Login().CurDeptName + QStringLiteral("单项模板"),
                              QStringLiteral("生成科室单项模板时发生错误！")},
                             QStringLiteral("另存为(&K)"), parent)
{
}

TfrmYs_QyBldxmbwh::TfrmYs_QyBldxmbwh(QWidget* parent)
    : TSectionTemplateWindow({QStringLiteral("全院病历单项模板维护"), QStringLiteral("frmYs_QyBldxmbwh"),
                              QStringLiteral("2"), 0, Login().HospitalShortName + QStringLiteral("单项模板"),
                              QStringLiteral("生成医院单项模板时发生错误！")},
                             QStringLiteral("另存为(&K)"), parent)
{
}
