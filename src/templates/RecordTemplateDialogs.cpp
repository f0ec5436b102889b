#include "templates/RecordTemplateDialogs.h"

#include "common/DbErrorText.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/DbResult.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "core/UnitOfWork.h"
#include "core_ui/MainFrame.h"
#include "core_ui/WindowRegistry.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "templates/RecordTemplateForm.h"
#include "templates/SectionTemplateWindows.h"
#include "widgets/CardInputControls.h"
#include "widgets/CodeTree.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

DbSession& RtdDb()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

QPushButton* RtdButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QTreeWidget* RtdTree(QWidget* parent, const char* name, const QString& heading)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setHeaderLabel(heading);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

QString RtdCode(const QStringList& codes, QTreeWidgetItem* item)
{
    const int i = TreeAbsoluteIndex(item);
    return i >= 0 && i < codes.size() ? codes.at(i) : QString();
}

// The visit's date and hour ("YYYYMMDDHH…" digits) as the date box shows them.
QString RtdVisitTime(const QString& digits)
{
    if (digits.size() < 8)
        return digits;
    QString t = digits.left(4) + QStringLiteral("年") + digits.mid(4, 2) + QStringLiteral("月") + digits.mid(6, 2) +
                QStringLiteral("日");
    if (digits.size() >= 10)
        t += digits.mid(8, 2) + QStringLiteral("时");
    return t;
}

QString RtdText(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

TTemplateOwner TemplateOwnerOfCode(const QString& code)
{
    const QChar first = code.isEmpty() ? QChar(u'2') : code.at(0);
    if (first == u'0')
        return {Login().CurEmpNo, QStringLiteral("0")};
    if (first == u'1')
        return {Login().CurDeptNo, QStringLiteral("1")};
    return {0, QStringLiteral("2")};
}

void EnsureRecordTemplateRoots(DbSession& db)
{
    const struct {
        const char* scope;
        qint64 owner;
        QString name;
    } roots[] = {{"0", Login().CurEmpNo, Login().CurEmpName}, {"1", Login().CurDeptNo, Login().CurDeptName}, {"2", 0, Login().HospitalShortName}};
    for (const auto& r : roots) {
        const QString scope = QString::fromLatin1(r.scope);
        try {
            UnitOfWork work(db);
            if (db.scalar(QStringLiteral("select count(*) from YS_BQMB00 where SYDXBH=? and MBBH00=? and YXFW00=?"),
                          {r.owner, scope, scope})
                    .toInt() == 0)
                db.exec(QStringLiteral("insert into YS_BQMB00 (MBID00,MBBH00,SYDXBH,MBMC00,CZY000,YXFW00,WBSM00,PYSM00,"
                                       "CJRQ00,CJSJ00) values (nextval('SQ_YS_BQMB00_MBID00'),?,?,?,?,?,' ',' ',"
                                       "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'))"),
                        {scope, r.owner, r.name + QStringLiteral("病历模板"), Login().CurEmpNo, scope});
            work.commit();
        } catch (const DbError&) {
            ShowWarning(QStringLiteral("生成根类别时发生错误！"));
        }
    }
}

void EnsureSectionTemplateFrames(DbSession& db)
{
    static const char* const sections[] = {"病史(初诊)", "体格检查", "辅助检查", "处理", "病情变化(复诊)"};
    const struct {
        const char* scope;
        qint64 owner;
        QString name;
        const char* warning;
    } trees[] = {{"0", Login().CurEmpNo, Login().CurEmpName, "生成个人单项模板时发生错误！"},
                 {"1", Login().CurDeptNo, Login().CurDeptName, "生成科室单项模板时发生错误！"},
                 {"2", 0, Login().HospitalShortName, "生成医院单项模板时发生错误！"}};
    for (const auto& t : trees) {
        const QString scope = QString::fromLatin1(t.scope);
        try {
            UnitOfWork work(db);
            auto ensure = [&](const QString& code, const QString& name, const QString& section) {
                if (db.scalar(QStringLiteral("select count(*) from YS_BQDXMB where SYDXBH=? and MBBH00=? and YXFW00=?"),
                              {t.owner, code, scope})
                        .toInt() == 0)
                    db.exec(QStringLiteral("insert into YS_BQDXMB (MBBH00,SYDXBH,MBMC00,YXFW00,MBLB00,CZY000,CJRQ00,CJSJ00,"
                                           "PYSM00,WBSM00) values (?,?,?,?,?,?,to_char(localtimestamp,'YYYYMMDD'),"
                                           "to_char(localtimestamp,'HH24:MI:SS'),' ',' ')"),
                            {code, t.owner, name, scope, section, Login().CurEmpNo});
            };
            ensure(scope, t.name + QStringLiteral("单项模板"), scope);
            for (int i = 0; i < 5; ++i)
                ensure(scope + QString::number(i), QString::fromUtf8(sections[i]), QString::number(i));
            work.commit();
        } catch (const DbError&) {
            ShowWarning(QString::fromUtf8(t.warning));
        }
    }
}

// ---- phrases ------------------------------------------------------------------------------

TfrmYs_Dyzdyy::TfrmYs_Dyzdyy(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYs_Dyzdyy"));
    setWindowTitle(QStringLiteral("引用短语字典"));
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    TrvwDyzd = RtdTree(split, "TrvwDyzd", QStringLiteral("短语类别"));
    DBGridEh1 = new QTableWidget(0, 1, split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("短语内容")});
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(split, 1);
    layout->addWidget(new QLabel(QStringLiteral("选中短语"), this));
    REdtDynr = new QTextEdit(this);
    REdtDynr->setObjectName(QStringLiteral("REdtDynr"));
    REdtDynr->setAcceptRichText(false);
    REdtDynr->setMaximumHeight(90);
    layout->addWidget(REdtDynr);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnConfirm = RtdButton(this, "BtnConfirm", QStringLiteral("确定(Q)"));
    BtnConfirm->setDefault(true);
    BtnExit = RtdButton(this, "BtnExit", QStringLiteral("退出(&X)"));
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);

    TrvwDyzd->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
    connect(TrvwDyzd, &QTreeWidget::currentItemChanged, this, [this] { TrvwDyzdChange(); });
    connect(TrvwDyzd, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) { AddNodeText(i); });
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { AddPhrase(row); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
    connect(BtnExit, &QPushButton::clicked, this, [this] {
        m_result.clear();
        reject();
    });
    LoadTree();
}

void TfrmYs_Dyzdyy::LoadTree()
{
    DbResult q = RtdDb().exec(QStringLiteral("Select DYBH00,DYMC00 from YS_BLDY00 where (YXFW00='2' or (YXFW00='1' and"
                                             " SYDXBH=?) or (YXFW00='0' and SYDXBH=?)) order by DYBH00"),
                              {Login().CurDeptNo, Login().CurEmpNo});
    CreateTreeView(q, QStringLiteral("DYMC00"), false, false, m_codes, TrvwDyzd, {}, {}, QStringLiteral("DYBH00"));
    REdtDynr->clear();
    m_result.clear();
}

void TfrmYs_Dyzdyy::TrvwDyzdChange()
{
    DBGridEh1->setRowCount(0);
    const QString code = RtdCode(m_codes, TrvwDyzd->currentItem());
    if (code.isEmpty())
        return;
    DbResult q = RtdDb().exec(QStringLiteral("Select DYMC00 from YS_BLDYNR where trim(DYBH00)=? and (SYDXBH=0 or"
                                             " SYDXBH=? or SYDXBH=?) order by DYMC00"),
                              {code, Login().CurDeptNo, Login().CurEmpNo});
    while (q.next()) {
        const int r = DBGridEh1->rowCount();
        DBGridEh1->insertRow(r);
        DBGridEh1->setItem(r, 0, new QTableWidgetItem(q.value(0).toString()));
    }
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentCell(0, 0);
}

void TfrmYs_Dyzdyy::AddNodeText(QTreeWidgetItem* item)
{
    if (!item || TreeLevel(item) == 0)
        return;
    REdtDynr->moveCursor(QTextCursor::End);
    REdtDynr->insertPlainText(item->childCount() > 0 ? item->text(0) : item->text(0) + QStringLiteral("，"));
}

void TfrmYs_Dyzdyy::AddPhrase(int row)
{
    if (row < 0 || row >= DBGridEh1->rowCount())
        return;
    REdtDynr->setPlainText(REdtDynr->toPlainText() + QStringLiteral(" ") + DBGridEh1->item(row, 0)->text());
    REdtDynr->moveCursor(QTextCursor::End);
}

void TfrmYs_Dyzdyy::BtnConfirmClick()
{
    m_result.clear();
    if (!REdtDynr->document()->isEmpty()) {
        for (const QString& line : REdtDynr->toPlainText().split(u'\n'))
            m_result += line + QStringLiteral("\r\n");
        accept();
        return;
    }
    reject();
}

bool TfrmYs_Dyzdyy::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (watched == TrvwDyzd) {
                AddNodeText(TrvwDyzd->currentItem());
                return true;
            }
            if (watched == DBGridEh1) {
                AddPhrase(DBGridEh1->currentRow());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

// ---- physical-exam items ------------------------------------------------------------------

TfrmYs_Tjzdyy::TfrmYs_Tjzdyy(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYs_Tjzdyy"));
    setWindowTitle(QStringLiteral("引用体检字典"));
    resize(560, 460);
    auto* layout = new QVBoxLayout(this);
    TrvwTjzd = RtdTree(this, "TrvwTjzd", QStringLiteral("体检项目"));
    layout->addWidget(TrvwTjzd, 1);
    REdtTjnr = new QTextEdit(this);
    REdtTjnr->setObjectName(QStringLiteral("REdtTjnr"));
    REdtTjnr->setAcceptRichText(false);
    REdtTjnr->setMaximumHeight(90);
    layout->addWidget(REdtTjnr);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnConfirm = RtdButton(this, "BtnConfirm", QStringLiteral("确定"));
    BtnExit = RtdButton(this, "BtnExit", QStringLiteral("退出(&X)"));
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);
    TrvwTjzd->installEventFilter(this);
    connect(TrvwTjzd, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) { AddNodeText(i); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] {
        m_result = REdtTjnr->toPlainText().remove(u'\n');
        accept();
    });
    connect(BtnExit, &QPushButton::clicked, this, [this] {
        m_result.clear();
        reject();
    });
    DbResult q = RtdDb().exec(
        QStringLiteral("Select TJXMBH,TJXMMC,KSBMBH from XT_TJXM00 where (KSBMBH=? or KSBMBH=0) order by TJXMBH"),
        {Login().CurDeptNo});
    CreateTreeView(q, QStringLiteral("TJXMMC"), false, false, m_codes, TrvwTjzd, {}, {}, QStringLiteral("TJXMBH"));
}

void TfrmYs_Tjzdyy::AddNodeText(QTreeWidgetItem* item)
{
    if (!item)
        return;
    REdtTjnr->moveCursor(QTextCursor::End);
    REdtTjnr->insertPlainText(item->childCount() > 0 ? item->text(0) : item->text(0) + QStringLiteral("，"));
}

bool TfrmYs_Tjzdyy::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == TrvwTjzd && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            AddNodeText(TrvwTjzd->currentItem());
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// ---- special characters -------------------------------------------------------------------

TfrmYs_Tszfyy::TfrmYs_Tszfyy(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYs_Tszfyy"));
    setWindowTitle(QStringLiteral("特殊字符引用"));
    resize(520, 360);
    auto* layout = new QVBoxLayout(this);
    PublicREdit = new QTextEdit(this);
    PublicREdit->setObjectName(QStringLiteral("PublicREdit"));
    PublicREdit->setReadOnly(true);
    PublicREdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(PublicREdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnConfirm = RtdButton(this, "BtnConfirm", QStringLiteral("确定(&Q)"));
    buttons->addWidget(BtnConfirm);
    layout->addLayout(buttons);
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
    DbResult q = RtdDb().exec(QStringLiteral("select ZFJ000 from XT_TSZF00 limit 1"));
    if (q.next() && !q.value(0).isNull())
        RtfToDocument(q.value(0).toByteArray(), *PublicREdit->document());
}

void TfrmYs_Tszfyy::BtnConfirmClick()
{
    if (!PublicREdit->textCursor().hasSelection())
        return;
    PublicREdit->copy();
    accept();
}

// ---- single-section templates ------------------------------------------------------------

TfrmYs_Bldxmbyy::TfrmYs_Bldxmbyy(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYs_Bldxmbyy"));
    setWindowTitle(QStringLiteral("引用病历单项模板"));
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    TrvwDxmb = RtdTree(split, "TrvwDxmb", QStringLiteral("模板"));
    REdtdxmbnr = new QTextEdit(split);
    REdtdxmbnr->setObjectName(QStringLiteral("REdtdxmbnr"));
    REdtdxmbnr->setReadOnly(true);
    layout->addWidget(split, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnConfirm = RtdButton(this, "BtnConfirm", QStringLiteral("确定(&Q)"));
    BtnExit = RtdButton(this, "BtnExit", QStringLiteral("退出(&X)"));
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);
    connect(TrvwDxmb, &QTreeWidget::currentItemChanged, this, [this] { TrvwDxmbChange(); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] {
        m_chosen = !REdtdxmbnr->document()->isEmpty();
        close();
    });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmYs_Bldxmbyy::SetSection(int section, const QString& caption)
{
    m_section = section;
    if (!caption.isEmpty())
        setWindowTitle(caption);
    m_chosen = false;
    LoadTree();
}

void TfrmYs_Bldxmbyy::LoadTree()
{
    DbResult q = RtdDb().exec(
        QStringLiteral("Select MBBH00,MBMC00 from YS_BQDXMB where (YXFW00='2' or (YXFW00='1' and SYDXBH=?) or"
                       " (YXFW00='0' and SYDXBH=?)) and (MBLB00=? or MBBH00 in ('0','1','2')) order by MBBH00"),
        {Login().CurDeptNo, Login().CurEmpNo, QString::number(m_section)});
    CreateTreeView(q, QStringLiteral("MBMC00"), false, false, m_codes, TrvwDxmb, {}, {}, QStringLiteral("MBBH00"));
}

void TfrmYs_Bldxmbyy::TrvwDxmbChange()
{
    REdtdxmbnr->clear();
    const QString code = RtdCode(m_codes, TrvwDxmb->currentItem());
    if (code.isEmpty())
        return;
    const TTemplateOwner o = TemplateOwnerOfCode(code);
    const QVariant content = RtdDb().scalar(
        QStringLiteral("select MBNR00 from YS_BQDXMB where MBBH00=? and SYDXBH=? and YXFW00=?"), {code, o.owner, o.scope});
    LoadStoredRtf(*REdtdxmbnr->document(), content.isNull() ? QByteArray() : content.toByteArray());
}

QByteArray TfrmYs_Bldxmbyy::ChosenSection() const
{
    return StoredRtf(*REdtdxmbnr->document());
}

// ---- record pickers -----------------------------------------------------------------------

TRecordPickerBase::TRecordPickerBase(QWidget* parent) : QDialog(parent)
{
    Form = new TRecordTemplateForm(false, this);
    Form->SetEditorsEditable(false);
    // No check boxes for the follow-up examination and diagnosis correction here.
    Form->ChkTgjc->hide();
    Form->ChkBczd->hide();
    PgConBl = Form->PgConBl;
    TsCz = Form->TsCz;
    TsFz = Form->TsFz;
    BtnConfirm = RtdButton(this, "BtnConfirm", QStringLiteral("引用(&R)"));
    TBtnExit = RtdButton(this, "TBtnExit", QStringLiteral("退  出(&X)"));
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { reject(); });
    showContent(TRecordContent{}, false);
}

void TRecordPickerBase::showContent(const TRecordContent& content, bool found)
{
    m_content = content;
    if (!found)
        m_content.firstVisit = false;
    Form->ShowContent(m_content, found);
}

void TRecordPickerBase::BtnConfirmClick()
{
    if (!confirmable())
        return;
    const bool firstShown = PgConBl->currentWidget() == TsCz;
    if (m_position == 0 && !firstShown) {
        ShowWarning(QStringLiteral("正在书写的是初诊病历，不能引用复诊病历模板"));
        return;
    }
    if (m_position != 0 && firstShown) {
        ShowWarning(QStringLiteral("正在书写的是复诊病历，不能引用初诊病历模板"));
        return;
    }
    done(1);
}

TfrmYS_Blwzmbyy::TfrmYS_Blwzmbyy(QWidget* parent) : TRecordPickerBase(parent)
{
    setObjectName(QStringLiteral("TfrmYS_Blwzmbyy"));
    setWindowTitle(QStringLiteral("引用完整病历模板"));
    resize(1100, 720);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    TrvwBlwzmb = RtdTree(split, "TrvwBlwzmb", QStringLiteral("模板"));
    split->addWidget(Form);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(TBtnExit);
    layout->addLayout(buttons);
    connect(TrvwBlwzmb, &QTreeWidget::currentItemChanged, this, [this] { LoadSelectedTemplate(); });
    DbResult q = RtdDb().exec(QStringLiteral("Select MBBH00,MBMC00 from YS_BQMB00 where (YXFW00='2' or (YXFW00='1' and"
                                             " SYDXBH=?) or (YXFW00='0' and SYDXBH=?)) order by MBBH00"),
                              {Login().CurDeptNo, Login().CurEmpNo});
    CreateTreeView(q, QStringLiteral("MBMC00"), false, false, m_codes, TrvwBlwzmb, {}, {}, QStringLiteral("MBBH00"));
}

void TfrmYS_Blwzmbyy::LoadSelectedTemplate()
{
    const QString code = RtdCode(m_codes, TrvwBlwzmb->currentItem());
    if (code.isEmpty())
        return;
    DbSession& db = RtdDb();
    const TTemplateOwner o = TemplateOwnerOfCode(code);
    DbResult q = db.exec(QStringLiteral("select * from YS_BQMB00 where MBBH00=? and SYDXBH=? and YXFW00=?"),
                         {code, o.owner, o.scope});
    if (!q.next()) {
        showContent(TRecordContent{}, true);
        return;
    }
    const QVariant id = q.value(QStringLiteral("MBID00"));
    const bool saved = !RtdText(q, "SFCZ00").isEmpty();
    TRecordContent c = saved ? RecordContentOfRow(q) : TRecordContent{};
    c.western = RecordDiagnosesOf(db.exec(
        QStringLiteral("select ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD from YS_ZDMB00 where SFXYZD='1' and MBID00=?"), {id}));
    c.tcm = RecordDiagnosesOf(db.exec(
        QStringLiteral("select ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD from YS_ZDMB00 where SFXYZD='0' and MBID00=?"), {id}));
    showContent(c, saved);
}

TfrmYS_Jwblyy::TfrmYS_Jwblyy(QWidget* parent) : TRecordPickerBase(parent)
{
    setObjectName(QStringLiteral("TfrmYS_Jwblyy"));
    setWindowTitle(QStringLiteral("既往病历引用"));
    resize(1100, 720);
    m_readCard = [](QString& faceNo, QString& patientId) {
        QString cardNo;
        int empNo = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, empNo, patientId, faceNo);
    };
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ChkBLH = new QCheckBox(QStringLiteral("病历号："), this);
    ChkBLH->setObjectName(QStringLiteral("ChkBLH"));
    ChkBLH->setChecked(true);
    ChkGhh = new QCheckBox(QStringLiteral("挂号号："), this);
    ChkGhh->setObjectName(QStringLiteral("ChkGhh"));
    EditBLH = new QLineEdit(this);
    EditBLH->setObjectName(QStringLiteral("EditBLH"));
    EditGHH = new QLineEdit(this);
    EditGHH->setObjectName(QStringLiteral("EditGHH"));
    EditGHH->hide();
    EditBRXX = new QLineEdit(this);
    EditBRXX->setObjectName(QStringLiteral("EditBRXX"));
    EditBRXX->setReadOnly(true);
    QPalette green = EditBRXX->palette();
    green.setColor(QPalette::Text, Qt::darkGreen);
    EditBRXX->setPalette(green);
    EditBRFB = new QLineEdit(this);
    EditBRFB->setObjectName(QStringLiteral("EditBRFB"));
    EditBRFB->setReadOnly(true);
    EdtKh = new QLineEdit(this);
    EdtKh->setObjectName(QStringLiteral("EdtKh"));
    EdtKh->installEventFilter(this);
    TBtnReadICK = RtdButton(this, "TBtnReadICK", QStringLiteral("读卡"));
    top->addWidget(ChkBLH);
    top->addWidget(ChkGhh);
    top->addWidget(EditBLH);
    top->addWidget(EditGHH);
    top->addWidget(new QLabel(QStringLiteral("卡号："), this));
    top->addWidget(EdtKh);
    top->addWidget(TBtnReadICK);
    top->addWidget(EditBRXX, 2);
    top->addWidget(EditBRFB);
    layout->addLayout(top);
    auto* visit = new QHBoxLayout;
    for (auto [edit, name, label] : {std::tuple{&MEdtJzrq, "MEdtJzrq", "就诊日期："},
                                     std::tuple{&EdtJzksmc, "EdtJzksmc", "就诊科室："},
                                     std::tuple{&EdtJzysmc, "EdtJzysmc", "就诊医师："}}) {
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(QLatin1String(name));
        (*edit)->setReadOnly(true);
        visit->addWidget(new QLabel(QString::fromUtf8(label), this));
        visit->addWidget(*edit);
    }
    visit->addStretch(1);
    layout->addLayout(visit);
    // The past record's examination and diagnosis correction are shown with the rest.
    Form->PnlFzTgjc->show();
    Form->PnlFzzd->show();
    auto* split = new QSplitter(this);
    DBGridEhGh = new QTableWidget(0, 3, split);
    DBGridEhGh->setObjectName(QStringLiteral("DBGridEhGH"));
    DBGridEhGh->setHorizontalHeaderLabels({QStringLiteral("挂号号"), QStringLiteral("挂号日期"), QStringLiteral("挂号科室")});
    DBGridEhGh->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhGh->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(Form);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnConfirm->setText(QStringLiteral("引用(&I)"));
    TBtnExit->setText(QStringLiteral("退 出(&X)"));
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(TBtnExit);
    layout->addLayout(buttons);
    // The two search keys exclude each other; only the ticked one's box shows.
    connect(ChkBLH, &QCheckBox::clicked, this, [this](bool on) {
        ChkGhh->setChecked(!on);
        EditBLH->setVisible(on);
        EditGHH->setVisible(!on);
    });
    connect(ChkGhh, &QCheckBox::clicked, this, [this](bool on) {
        ChkBLH->setChecked(!on);
        EditGHH->setVisible(on);
        EditBLH->setVisible(!on);
    });
    connect(EditBLH, &QLineEdit::returnPressed, this, [this] { EditBLHKeyDown(); });
    connect(EditGHH, &QLineEdit::returnPressed, this, [this] { EditGHHKeyDown(); });
    connect(DBGridEhGh, &QTableWidget::currentCellChanged, this, [this](int row) { ShowVisit(row); });
    connect(TBtnReadICK, &QPushButton::clicked, this, [this] {
        try {
            TBtnReadICKClick();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    });
    SetCardInputControls(TBtnReadICK, EdtKh, QApplication::palette().color(QPalette::ToolTipBase),
                         HasPatientICCardTypes(), GetMagCardMode());
    ClearRecord();
}

void TfrmYS_Jwblyy::ClearRecord()
{
    MEdtJzrq->clear();
    EdtJzksmc->setText(Login().CurDeptName);
    EdtJzysmc->setText(Login().CurEmpName);
}

void TfrmYS_Jwblyy::TBtnReadICKClick()
{
    ClearPatient();
    EdtKh->clear();
    QString faceNo, patientId;
    if (!m_readCard || !m_readCard(faceNo, patientId))
        return;
    EdtKh->setText(faceNo);
    ShowCardPatient(patientId);
}

void TfrmYS_Jwblyy::ShowCardPatient(const QString& patientId)
{
    DbResult q = RtdDb().exec(QStringLiteral("select BRID00 from VW_YS_BRXXB0 where BRID00::text=?"),
                              {patientId.trimmed()});
    if (patientId.trimmed().isEmpty() || !q.next()) {
        ClearPatient();
        ShowWarning(QStringLiteral("此卡记录不存在,检查是否把卡插反或非本院卡！"));
        return;
    }
    ShowPatient(q.value(0));
}

bool TfrmYS_Jwblyy::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == EdtKh && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!k->text().isEmpty()) {
            // A card swiped in: the patient shown before goes at the first key.
            ClearPatient();
            QChar key = k->text().at(0);
            try {
                if (ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), EdtKh, key))
                    ShowCardPatient(CardPatientID);
            } catch (const DbError& error) {
                ShowDBError(windowTitle(), error);
            }
        }
    }
    return TRecordPickerBase::eventFilter(watched, e);
}

void TfrmYS_Jwblyy::SetRecordNumber(const QString& recordNo)
{
    EditBLH->setText(recordNo.trimmed());
}

void TfrmYS_Jwblyy::ClearPatient()
{
    m_patient.clear();
    EditBRXX->clear();
    EditBRFB->clear();
    DBGridEhGh->setRowCount(0);
    showContent(TRecordContent{}, true);
}

void TfrmYS_Jwblyy::EditBLHKeyDown()
{
    const QString number = EditBLH->text().trimmed();
    ClearPatient();
    EdtKh->clear();
    EditBLH->setText(number);
    if (number.isEmpty()) {
        EditBLH->setFocus();
        return;
    }
    const QVariant id = RtdDb().scalar(
        QStringLiteral("select BRID00 from VW_YS_BRXXB0 where trim(BRBLH0)=? and trim(BRBLH0)<>'0'"), {number});
    if (!id.isValid() || id.isNull()) {
        ShowWarning(QStringLiteral("该病历号病人不存在！"));
        EditBLH->selectAll();
        EditBLH->setFocus();
        return;
    }
    ShowPatient(id);
}

void TfrmYS_Jwblyy::EditGHHKeyDown()
{
    const QString number = EditGHH->text().trimmed();
    ClearPatient();
    EditGHH->setText(number);
    if (number.isEmpty())
        return;
    const QVariant id = RtdDb().scalar(QStringLiteral("select BRID00 from SF_BRXXB0 where trim(GHH000)=?"), {number});
    if (!id.isValid() || id.isNull()) {
        ShowWarning(QStringLiteral("该挂号号不存在！"));
        EditGHH->selectAll();
        EditGHH->setFocus();
        return;
    }
    ShowPatient(id);
}

void TfrmYS_Jwblyy::ShowPatient(const QVariant& patientId)
{
    DbResult q = RtdDb().exec(QStringLiteral("select * from VW_YS_BRXXB0 where BRID00=?"), {patientId});
    if (!q.next())
        return;
    m_patient = RtdText(q, "BRID00");
    EditBRFB->setText(RtdText(q, "FBMC00"));
    EditBLH->setText(RtdText(q, "BRBLH0"));
    QString summary = QStringLiteral("姓名:") + RtdText(q, "BRXM00") + QStringLiteral(" 性别:") + RtdText(q, "BRXB00") +
                      QStringLiteral(" 年龄:") + RtdText(q, "BRNL00");
    summary += RtdText(q, "FBBH00") == QStringLiteral("3") ? QStringLiteral(" 医保:") + RtdText(q, "YBMC00")
                                                           : QStringLiteral(" 费别:") + RtdText(q, "FBMC00");
    EditBRXX->setText(summary);
    LoadVisits();
}

void TfrmYS_Jwblyy::LoadVisits()
{
    DBGridEhGh->setRowCount(0);
    if (m_patient.isEmpty()) {
        showContent(TRecordContent{}, true);
        return;
    }
    // Every registration of the patient with a known treating department, the open one too.
    DbResult q = RtdDb().exec(QStringLiteral("select a.GHH000,a.GHRQ00,b.BMMC00,a.GHID00 from SF_BRXXB0 a,BM_BMBM00 b"
                                             " where a.BRID00=CAST(? AS numeric) and a.JZKS00=b.BMBH00"
                                             " order by a.GHID00 desc"),
                              {m_patient});
    while (q.next()) {
        const int r = DBGridEhGh->rowCount();
        DBGridEhGh->insertRow(r);
        auto* first = new QTableWidgetItem(RtdText(q, "GHH000"));
        first->setData(Qt::UserRole, q.value(QStringLiteral("GHID00")));
        DBGridEhGh->setItem(r, 0, first);
        DBGridEhGh->setItem(r, 1, new QTableWidgetItem(RtdText(q, "GHRQ00")));
        DBGridEhGh->setItem(r, 2, new QTableWidgetItem(RtdText(q, "BMMC00")));
    }
    if (DBGridEhGh->rowCount() > 0)
        DBGridEhGh->setCurrentCell(0, 0);
    else
        showContent(TRecordContent{}, true);
}

void TfrmYS_Jwblyy::ShowVisit(int row)
{
    if (row < 0 || row >= DBGridEhGh->rowCount()) {
        showContent(TRecordContent{}, false);
        return;
    }
    DbSession& db = RtdDb();
    const QVariant visit = DBGridEhGh->item(row, 0)->data(Qt::UserRole);
    DbResult q = db.exec(QStringLiteral("select * from YS_BRBQB0 where GHID00=?"), {visit});
    const bool found = q.next();
    ClearRecord();
    if (found) {
        MEdtJzrq->setText(RtdVisitTime(RtdText(q, "JZRQSJ")));
        EdtJzksmc->setText(DBGridEhGh->item(row, 2)->text());
        EdtJzysmc->setText(RtdText(q, "JZYSXM"));
    }
    // Without a case row the first-visit page shows the diagnoses alone.
    TRecordContent c = found ? RecordContentOfRow(q) : TRecordContent{};
    c.western = RecordDiagnosesOf(db.exec(
        QStringLiteral("select ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD from YS_BRZDXX where SFXYZD='1' and GHID00=?"
                       " order by ZZDBZ0,ZDXXID"),
        {visit}));
    c.tcm = RecordDiagnosesOf(db.exec(
        QStringLiteral("select ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD from YS_BRZDXX where SFXYZD='0' and GHID00=?"
                       " order by ZZDBZ0,ZDXXID"),
        {visit}));
    showContent(c, true);
}

bool TfrmYS_Jwblyy::confirmable() const
{
    return DBGridEhGh->currentRow() >= 0;
}

// ---- saving as templates ------------------------------------------------------------------

TfrmYs_SaveAsBlwzmb::TfrmYs_SaveAsBlwzmb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYs_SaveAsBlwzmb"));
    setWindowTitle(QStringLiteral("另存完整病历模板维护"));
    resize(1100, 760);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(split);
    auto* tl = new QHBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    TrVwBlmb = RtdTree(top, "TrVwBlmb", QStringLiteral("模板类别"));
    tl->addWidget(TrVwBlmb, 1);
    auto* nameBox = new QVBoxLayout;
    nameBox->addWidget(new QLabel(QStringLiteral("模板名称："), top));
    EdtMbmc = new QLineEdit(top);
    EdtMbmc->setObjectName(QStringLiteral("EdtMbmc"));
    EdtMbmc->setMaxLength(60);
    nameBox->addWidget(EdtMbmc);
    BtnSave = RtdButton(top, "BtnSave", QStringLiteral("保存(&S)"));
    nameBox->addWidget(BtnSave);
    nameBox->addStretch(1);
    tl->addLayout(nameBox, 1);
    // The record handed over, editable in its own layout until it is saved.
    Form = new TRecordTemplateForm(true, split);
    Form->RichBar->runSpecialCharacters = [this] { RunSpecialCharacterPicker(this); };
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    connect(BtnSave, &QPushButton::clicked, this, [this] {
        try {
            BtnSaveClick();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    });
    EnsureRecordTemplateRoots(RtdDb());
    LoadTree();
}

void TfrmYs_SaveAsBlwzmb::LoadTree()
{
    // The doctor's own tree always; the department's and the hospital's only for who may
    // keep templates of that scope (the rights of their maintenance windows).
    QString sql = QStringLiteral("Select MBBH00,MBMC00 from YS_BQMB00 where (SYDXBH=? and YXFW00='0')");
    QVariantList values{Login().CurEmpNo};
    if (MainCommandEnabled(QStringLiteral("YS_S_KSBLMBWH"))) {
        sql += QStringLiteral(" or (SYDXBH=? and YXFW00='1')");
        values << Login().CurDeptNo;
    }
    if (MainCommandEnabled(QStringLiteral("YS_S_QYBLMBWH")))
        sql += QStringLiteral(" or (SYDXBH=0 and YXFW00='2')");
    DbResult q = RtdDb().exec(sql + QStringLiteral(" order by MBBH00"), values);
    CreateTreeView(q, QStringLiteral("MBMC00"), false, false, m_codes, TrVwBlmb, {}, {}, QStringLiteral("MBBH00"));
    if (TrVwBlmb->topLevelItemCount() > 0)
        TrVwBlmb->setCurrentItem(TrVwBlmb->topLevelItem(0));
}

void TfrmYs_SaveAsBlwzmb::SetContent(const TRecordContent& content)
{
    // The page of the record's kind alone: it decides the kind saved. The TCM grids stay
    // shown here, so their rows are saved with the rest.
    Form->ShowContent(content, true);
    Form->ShowTcmPanels(true);
}

void TfrmYs_SaveAsBlwzmb::BtnSaveClick()
{
    const QString code = RtdCode(m_codes, TrVwBlmb->currentItem());
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("没有选中模板，不能保存"));
        return;
    }
    const QString name = EdtMbmc->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("模板名称不能为空，不能保存"));
        return;
    }
    Form->FinishGridEdits();
    if (!Form->CheckDiagnoses())
        return;
    DbSession& db = RtdDb();
    const TTemplateOwner o = TemplateOwnerOfCode(code);
    bool writing = false;
    TRecordTemplateForm::WriteStep step = TRecordTemplateForm::WriteStep::Diagnoses;
    try {
        UnitOfWork work(db);
        const QVariant id = db.scalar(QStringLiteral("select PZXJG00 from SP_YS_BLMBWH(?,?,NULL,?,?,'A',?,'N')"),
                                      {o.owner, code, name, o.scope, Login().CurEmpNo});
        writing = true;
        Form->WriteTemplate(db, id, step);
        work.commit();
    } catch (const DbError& e) {
        if (writing)
            ShowRecordTemplateWriteError(windowTitle(), e, step);
        else if (e.sqlState() == QStringLiteral("23505"))
            ShowDetailMessage(windowTitle(), QStringLiteral("模板编号必须唯一，不能重复！"), e.text(), false);
        else
            ShowDBError(windowTitle(), e);
        return;
    }
    ShowInfo(QStringLiteral("模板\"") + name + QStringLiteral("\"增加成功!"));
    accept();
}

TfrmYs_SaveAsBldxmb::TfrmYs_SaveAsBldxmb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYs_SaveAsBldxmb"));
    setWindowTitle(QStringLiteral("病历单项模板另存为"));
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("模板名称："), this));
    EdtMbmc = new QLineEdit(this);
    EdtMbmc->setObjectName(QStringLiteral("EdtMbmc"));
    EdtMbmc->setMaxLength(60);
    top->addWidget(EdtMbmc, 1);
    TBtnSave = RtdButton(this, "TBtnSave", QStringLiteral("保存(&S)"));
    TBtnExit = RtdButton(this, "TBtnExit", QStringLiteral("退出(&X)"));
    top->addWidget(TBtnSave);
    top->addWidget(TBtnExit);
    layout->addLayout(top);
    auto* split = new QSplitter(this);
    TrVwDxmb = RtdTree(split, "TrVwDxmb", QStringLiteral("模板"));
    REdtMbnr = new QTextEdit(split);
    REdtMbnr->setObjectName(QStringLiteral("REdtMbnr"));
    layout->addWidget(split, 1);
    connect(EdtMbmc, &QLineEdit::returnPressed, this, [this] { REdtMbnr->setFocus(); });
    connect(TBtnSave, &QPushButton::clicked, this, [this] {
        try {
            TBtnSaveClick();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { reject(); });
    EnsureSectionTemplateFrames(RtdDb());
}

void TfrmYs_SaveAsBldxmb::SetSection(int section, const QString& caption, const QByteArray& rtf)
{
    m_section = section;
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // The section is kept byte for byte unless the doctor edits it here.
    LoadStoredRtf(*REdtMbnr->document(), rtf);
    LoadTree();
}

void TfrmYs_SaveAsBldxmb::LoadTree()
{
    // The doctor's own tree always; the department's and the hospital's only for who may
    // keep section templates of that scope (the rights of their maintenance windows).
    QString scopes = QStringLiteral("(YXFW00='0' and SYDXBH=?)");
    QVariantList values{Login().CurEmpNo};
    if (MainCommandEnabled(QStringLiteral("YS_S_KSBLDXMBWH"))) {
        scopes += QStringLiteral(" or (YXFW00='1' and SYDXBH=?)");
        values << Login().CurDeptNo;
    }
    if (MainCommandEnabled(QStringLiteral("YS_S_QYBLDXMBWH")))
        scopes += QStringLiteral(" or YXFW00='2'");
    values << QString::number(m_section);
    DbResult q = RtdDb().exec(QStringLiteral("Select MBBH00,MBMC00 from YS_BQDXMB where (") + scopes +
                                  QStringLiteral(") and (MBLB00=? or MBBH00 in ('0','1','2')) order by MBBH00"),
                              values);
    CreateTreeView(q, QStringLiteral("MBMC00"), false, false, m_codes, TrVwDxmb, {}, {}, QStringLiteral("MBBH00"));
    if (TrVwDxmb->topLevelItemCount() > 0)
        TrVwDxmb->setCurrentItem(TrVwDxmb->topLevelItem(0));
}

void TfrmYs_SaveAsBldxmb::TBtnSaveClick()
{
    const QString code = RtdCode(m_codes, TrVwDxmb->currentItem());
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("没有选中模板，不能保存"));
        return;
    }
    const QString name = EdtMbmc->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("模板名称不能为空，不能保存"));
        return;
    }
    DbSession& db = RtdDb();
    const TTemplateOwner o = TemplateOwnerOfCode(code);
    try {
        UnitOfWork work(db);
        const QString added = db.scalar(QStringLiteral("select PZXJG00 from SP_YS_DXMBWH(?,?,NULL,?,?,'A',?,'N')"),
                                        {o.owner, code, name, o.scope, Login().CurEmpNo})
                                  .toString();
        db.exec(QStringLiteral("update YS_BQDXMB set MBNR00=? where MBBH00=? and SYDXBH=? and YXFW00=?"),
                {StoredRtf(*REdtMbnr->document()), added, o.owner, o.scope});
        work.commit();
    } catch (const DbError& e) {
        if (e.sqlState() == QStringLiteral("23505"))
            ShowDetailMessage(windowTitle(), QStringLiteral("模板编号必须唯一，不能重复！"), e.text(), false);
        else
            ShowDBError(windowTitle(), e);
        return;
    }
    LoadTree();
    ShowInfo(QStringLiteral("模板\"") + name + QStringLiteral("\"增加成功!"));
    accept();
}

void RegisterRecordTemplateDialogs()
{
    RegisterWindowClass(QString::fromLatin1(RecordTemplateDialog::PhraseDictionary),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Dyzdyy(p); });
    RegisterWindowClass(QString::fromLatin1(RecordTemplateDialog::ExamDictionary),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Tjzdyy(p); });
    RegisterWindowClass(QString::fromLatin1(RecordTemplateDialog::SpecialCharacters),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Tszfyy(p); });
    RegisterWindowClass(QString::fromLatin1(RecordTemplateDialog::SectionTemplate),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_Bldxmbyy(p); });
    RegisterWindowClass(QString::fromLatin1(RecordTemplateDialog::WholeRecordTemplate),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_Blwzmbyy(p); });
    RegisterWindowClass(QString::fromLatin1(RecordTemplateDialog::PastRecord),
                        [](QWidget* p) -> QWidget* { return new TfrmYS_Jwblyy(p); });
    RegisterWindowClass(QString::fromLatin1(RecordTemplateDialog::SaveWholeRecord),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_SaveAsBlwzmb(p); });
    RegisterWindowClass(QString::fromLatin1(RecordTemplateDialog::SaveSection),
                        [](QWidget* p) -> QWidget* { return new TfrmYs_SaveAsBldxmb(p); });
}
