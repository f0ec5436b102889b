/*
 * Gives the record page its phrase, exam-item, special-character and section-template pickers,
 * makes sure the logged-in user's template trees have their root rows, and registers eight dialogs
 * by name. A picker is a constant PickerShape handed to TemplatePicker, which calls back through
 * virtual hooks when a node changes or is entered and when the window is confirmed or left.
 * RecordTemplateStore supplies the rows, and the chosen text gathers in the picker's own editor.
 * The caller reads the result after closing, from a string, from the document itself or, for
 * special characters, from the clipboard.
 */
#include "templates/RecordTemplateDialogs.h"

#include "db/DbError.h"
#include "db/DbResult.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/MainFrame.h"
#include "core_ui/WindowRegistry.h"
#include "widgets/CodeTree.h"
#include "widgets/RtfCodec.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

const PickerShape kPhrasePicker{
    .objectName = "TfrmYs_Dyzdyy",
    .title = "引用短语字典",
    .size = {720, 480},
    .treeName = "TrvwDyzd",
    .treeHeading = "短语类别",
    .textName = "REdtDynr",
    .textLabel = "选中短语",
    .textRich = false,
    .textMaxHeight = 90,
    .confirmCaption = "确定(Q)",
    .confirmDefault = true,
    .exitCaption = "退出(&X)",
};

const PickerShape kExamItemPicker{
    .objectName = "TfrmYs_Tjzdyy",
    .title = "引用体检字典",
    .size = {560, 460},
    .treeName = "TrvwTjzd",
    .treeHeading = "体检项目字典",
    .textName = "REdtTjnr",
    .textLabel = "体检内容",
    .textRich = false,
    .textMaxHeight = 90,
    .confirmCaption = "确定",
    .confirmDefault = true,
    .exitCaption = "退出(&X)",
};

// No tree and no exit caption are set here, so those members keep the defaults of PickerShape;
// this picker shows one read-only text to select from.
const PickerShape kPalettePicker{
    .objectName = "TfrmYs_Tszfyy",
    .title = "特殊字符引用",
    .size = {520, 360},
    .textName = "PublicREdit",
    .textReadOnly = true,
    .confirmCaption = "确定(&Q)",
};

const PickerShape kSectionPicker{
    .objectName = "TfrmYs_Bldxmbyy",
    .title = "引用病历单项模板",
    .size = {760, 480},
    .treeName = "TrvwDxmb",
    .treeHeading = "模板",
    .textName = "REdtdxmbnr",
    .textBeside = true,
    .textReadOnly = true,
    .confirmCaption = "确定(&Q)",
    .exitCaption = "退出(&X)",
};

// A node's name added to the text: a node without children followed by "，".
void RtdAddNodeName(QTextEdit* text, QTreeWidgetItem* item)
{
    // The caret goes to the end first, so a name is appended wherever the user had clicked and a
    // selected passage is not replaced. A leaf "头痛" adds "头痛，", a parent "内科" adds just "内科".
    text->moveCursor(QTextCursor::End);
    text->insertPlainText(item->childCount() > 0 ? item->text(0) : item->text(0) + QStringLiteral("，"));
}

}  // namespace

ScopeRights RecordTemplateSaveRights(const char* departmentCommand, const char* hospitalCommand)
{
    // The order matters: the department right comes first, the hospital right second. The personal
    // scope has no command to ask about.
    return {MainCommandEnabled(QString::fromLatin1(departmentCommand)),
            MainCommandEnabled(QString::fromLatin1(hospitalCommand))};
}

void EnsureRecordTemplateRoots(DbSession& db)
{
    // One row per scope: "0" belongs to the employee, "1" to the department, "2" to the hospital
    // with owner 0.
    const struct {
        const char* scope;
        qint64 owner;
        QString name;
    } roots[] = {{"0", Login().CurEmpNo, Login().CurEmpName},
                 {"1", Login().CurDeptNo, Login().CurDeptName},
                 {"2", 0, Login().HospitalShortName}};
    RecordTemplateStore store(db);
    for (const auto& r : roots) {
        // The catch sits inside the loop, so a failure in one scope is reported and the remaining
        // scopes are still attempted.
        try {
            store.EnsureWholeRecordRoot(r.owner, QString::fromLatin1(r.scope), r.name + QStringLiteral("病历模板"));
        } catch (const DbError&) {
            ShowWarning(QStringLiteral("生成根类别时发生错误！"));
        }
    }
}

void EnsureSectionTemplateFrames(DbSession& db)
{
    // Same scopes and owners as the whole-record roots, but each tree carries its own warning text
    // so the user learns which one failed.
    const struct {
        const char* scope;
        qint64 owner;
        QString name;
        const char* warning;
    } trees[] = {{"0", Login().CurEmpNo, Login().CurEmpName, "生成个人单项模板时发生错误！"},
                 {"1", Login().CurDeptNo, Login().CurDeptName, "生成科室单项模板时发生错误！"},
                 {"2", 0, Login().HospitalShortName, "生成医院单项模板时发生错误！"}};
    RecordTemplateStore store(db);
    for (const auto& t : trees) {
        try {
            store.EnsureSectionTree(t.owner, QString::fromLatin1(t.scope), t.name + QStringLiteral("单项模板"));
        } catch (const DbError&) {
            ShowWarning(QString::fromUtf8(t.warning));
        }
    }
}

// ---- phrases ------------------------------------------------------------------------------

TfrmYs_Dyzdyy::TfrmYs_Dyzdyy(DbSession& db, QWidget* parent)
    : TemplatePicker(kPhrasePicker, makeGrid(), 0, parent), m_store(db)
{
    // makeGrid runs while the base class is still being constructed, before m_ui exists, so the
    // grid cannot be stored there and is looked up again by its object name. Changing the name in
    // one place leaves this pointer null.
    m_ui.DBGridEh1 = findChild<QTableWidget*>(QStringLiteral("DBGridEh1"));
    m_ui.DBGridEh1->installEventFilter(this);
    connect(m_ui.DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { AddPhrase(row); });
    // Loading comes after the grid pointer is set, because TrvwDyzdChange uses the grid without
    // checking it.
    LoadTree();
}

QTableWidget* TfrmYs_Dyzdyy::makeGrid()
{
    auto* grid = new QTableWidget(0, 1);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setHorizontalHeaderLabels({QStringLiteral("短语内容")});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

void TfrmYs_Dyzdyy::LoadTree()
{
    showTree(m_store.PhraseCategories(Login().CurDeptNo, Login().CurEmpNo), QStringLiteral("DYMC00"),
             QStringLiteral("DYBH00"));
    // A reload starts a new collection: text gathered from the former tree and an earlier result
    // are both dropped.
    text()->clear();
    m_result.clear();
}

void TfrmYs_Dyzdyy::TrvwDyzdChange()
{
    // Emptied before the code is checked, so a node without a code leaves no phrases of the
    // previous category behind.
    m_ui.DBGridEh1->setRowCount(0);
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    for (const QString& phrase : m_store.PhrasesForLogin(code, Login().CurDeptNo, Login().CurEmpNo)) {
        const int r = m_ui.DBGridEh1->rowCount();
        m_ui.DBGridEh1->insertRow(r);
        m_ui.DBGridEh1->setItem(r, 0, new QTableWidgetItem(phrase));
    }
    // Selecting the first row lets Enter in the grid add a phrase at once; without a current row
    // eventFilter would pass -1 to AddPhrase.
    if (m_ui.DBGridEh1->rowCount() > 0)
        m_ui.DBGridEh1->setCurrentCell(0, 0);
}

void TfrmYs_Dyzdyy::AddNodeText(QTreeWidgetItem* item)
{
    // Nodes at level 0 add no text; the exam-item picker has no such exception.
    if (!item || TreeLevel(item) == 0)
        return;
    RtdAddNodeName(text(), item);
}

void TfrmYs_Dyzdyy::AddPhrase(int row)
{
    // Also catches the -1 that currentRow gives when no row is current.
    if (row < 0 || row >= m_ui.DBGridEh1->rowCount())
        return;
    // The blank precedes the first phrase too: an empty text plus "咳嗽" becomes " 咳嗽". Replacing
    // the whole text puts the caret at the start, hence the move to the end afterwards.
    text()->setPlainText(text()->toPlainText() + QStringLiteral(" ") + m_ui.DBGridEh1->item(row, 0)->text());
    text()->moveCursor(QTextCursor::End);
}

void TfrmYs_Dyzdyy::BtnConfirmClick()
{
    m_result.clear();
    if (!text()->document()->isEmpty()) {
        // Every line gets a closing break, the last one included: "a\nb" becomes "a\r\nb\r\n". An
        // empty document skips this and rejects with an empty result.
        for (const QString& line : text()->toPlainText().split(u'\n'))
            m_result += line + QStringLiteral("\r\n");
        accept();
        return;
    }
    reject();
}

void TfrmYs_Dyzdyy::exit()
{
    m_result.clear();
    reject();
}

bool TfrmYs_Dyzdyy::nodeEntered(QTreeWidgetItem* node)
{
    AddNodeText(node);
    return true;
}

bool TfrmYs_Dyzdyy::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_ui.DBGridEh1 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Enter is consumed here; passed on, it could travel from the grid to the dialog and press
        // its default button.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            AddPhrase(m_ui.DBGridEh1->currentRow());
            return true;
        }
    }
    return TemplatePicker::eventFilter(watched, e);
}

// ---- physical-exam items ------------------------------------------------------------------

TfrmYs_Tjzdyy::TfrmYs_Tjzdyy(DbSession& db, QWidget* parent) : TemplatePicker(kExamItemPicker, nullptr, 0, parent)
{
    // The store is a temporary because the tree is read once, at construction.
    showTree(RecordTemplateStore(db).ExamItems(Login().CurDeptNo), QStringLiteral("TJXMMC"), QStringLiteral("TJXMBH"));
}

void TfrmYs_Tjzdyy::AddNodeText(QTreeWidgetItem* item)
{
    if (!item)
        return;
    RtdAddNodeName(text(), item);
}

bool TfrmYs_Tjzdyy::nodeEntered(QTreeWidgetItem* node)
{
    AddNodeText(node);
    return true;
}

void TfrmYs_Tjzdyy::confirm()
{
    // Lines are joined with nothing between them, "a\nb" giving "ab". An empty text is accepted as
    // well and hands over an empty string.
    m_result = text()->toPlainText().remove(u'\n');
    accept();
}

void TfrmYs_Tjzdyy::exit()
{
    m_result.clear();
    reject();
}

// ---- special characters -------------------------------------------------------------------

TfrmYs_Tszfyy::TfrmYs_Tszfyy(DbSession& db, QWidget* parent) : TemplatePicker(kPalettePicker, nullptr, 0, parent)
{
    // Selecting by mouse and keyboard stays possible while editing does not; the selection is what
    // BtnConfirmClick needs.
    text()->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (const auto palette = RecordTemplateStore(db).Palette())
        RtfToDocument(*palette, *text()->document());
}

void TfrmYs_Tszfyy::BtnConfirmClick()
{
    // Without a selection the dialog stays open and the clipboard keeps its content.
    if (!text()->textCursor().hasSelection())
        return;
    text()->copy();
    accept();
}

// ---- single-section templates ------------------------------------------------------------

TfrmYs_Bldxmbyy::TfrmYs_Bldxmbyy(DbSession& db, QWidget* parent)
    : TemplatePicker(kSectionPicker, nullptr, 0, parent), m_store(db)
{
}

// Has to be called before the dialog is shown: the constructor loads no tree, and LoadTree reads
// m_section. An earlier choice is forgotten, and an empty caption keeps the present title.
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
    showTree(m_store.SectionTree(Login().CurDeptNo, Login().CurEmpNo, m_section), QStringLiteral("MBMC00"),
             QStringLiteral("MBBH00"));
}

void TfrmYs_Bldxmbyy::TrvwDxmbChange()
{
    // Clearing first means a node without a code shows an empty text, which confirm then treats as
    // no choice.
    text()->clear();
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    LoadStoredRtf(*text()->document(), m_store.SectionOfNode(code));
}

QByteArray TfrmYs_Bldxmbyy::ChosenSection() const
{
    return StoredRtf(*text()->document());
}

void TfrmYs_Bldxmbyy::confirm()
{
    // The window closes either way; the caller tells the cases apart by SectionTemplateChosen and
    // not by the dialog result.
    m_chosen = !text()->document()->isEmpty();
    close();
}

namespace {

template <typename W> QWidget* RtdMake(QWidget* parent)
{
    // The session is fetched when a dialog is made, not when it is registered. Each class in the
    // table therefore needs a constructor taking a session and a parent.
    return new W(TemplateSession(), parent);
}

}  // namespace

void RegisterRecordTemplateDialogs()
{
    const std::pair<const char*, QWidget* (*)(QWidget*)> dialogs[] = {
        {RecordTemplateDialog::PhraseDictionary, RtdMake<TfrmYs_Dyzdyy>},
        {RecordTemplateDialog::ExamDictionary, RtdMake<TfrmYs_Tjzdyy>},
        {RecordTemplateDialog::SpecialCharacters, RtdMake<TfrmYs_Tszfyy>},
        {RecordTemplateDialog::SectionTemplate, RtdMake<TfrmYs_Bldxmbyy>},
        {RecordTemplateDialog::WholeRecordTemplate, RtdMake<TfrmYS_Blwzmbyy>},
        {RecordTemplateDialog::PastRecord, RtdMake<TfrmYS_Jwblyy>},
        {RecordTemplateDialog::SaveWholeRecord, RtdMake<TfrmYs_SaveAsBlwzmb>},
        {RecordTemplateDialog::SaveSection, RtdMake<TfrmYs_SaveAsBldxmb>},
    };
    for (const auto& [name, make] : dialogs)
        RegisterWindowClass(QString::fromLatin1(name), make);
}
