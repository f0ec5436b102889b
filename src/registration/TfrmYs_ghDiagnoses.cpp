// The diagnosis panel of the registration window: its layout, the grids' appended rows and
// word lookups, the earlier visits it browses, the physiology boxes, and the checks and
// writes of the confirm's diagnoses under the reserved visit.
#include "registration/TfrmYs_gh.h"
#include "common/DiagnosisKinds.h"
#include "registration/RegistrationDeskStore.h"
#include "registration/TfrmYs_ghShared.h"

#include "common/ReportCardOpening.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "record/DiagnosisGrids.h"
#include "record/DiagnosisLists.h"
#include "record/InfectiousPrompts.h"
#include "registration/TFrmYS_BYZJTS.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The detail box of a failed diagnosis insert: a repeated name and a missing value have
// their own texts, anything else the database's.
void showDiagnosisWriteError(const QString& caption, const DbError& e)
{
    // 23505 and 23502 are the SQLSTATE codes of a unique violation and a not-null violation, so
    // the two texts follow the kind of failure and not the wording of the database's message.
    if (e.sqlState() == QStringLiteral("23505"))
        ShowDetailMessage(caption, QStringLiteral("诊断名称不能重复！"), e.text());
    else if (e.sqlState() == QStringLiteral("23502"))
        ShowDetailMessage(caption, QStringLiteral("诊断名称，诊断类别不能为空！"), e.text());
    else
        ShowDBError(caption, e);
}

// Yes and M count the same here. EnsureDefaultRows and EnsureTcmCategoryRows both ask this, so the
// two agree on when a disease row needs a syndrome row beside it.
bool ghTcmNeedsBothKinds()
{
    const YesNoM rule = WsParams.TcmDiagnosisPairRule;
    return rule == YesNoM::Yes || rule == YesNoM::M;
}

// The position/body-part and remark lookups: a word, its code and its initials.
TInputEditBDE* ghWordLookup(QWidget* parent, const char* name, const QString& table, const QString& nameField,
                            const QString& nameTitle, const QString& codeField, const QString& codeTitle)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QString::fromLatin1(name));
    TQueryOption o;
    o.TableName = table;
    o.FieldList = {nameField,
                   nameTitle,
                   QStringLiteral("160"),
                   QStringLiteral("是"),
                   codeField,
                   codeTitle,
                   QStringLiteral("60"),
                   QStringLiteral("是"),
                   QStringLiteral("PYSM00"),
                   QStringLiteral("拼音码"),
                   QStringLiteral("80"),
                   QStringLiteral("是")};
    // FieldList holds four entries per column, beginning with the field name and its title, so its
    // twelve entries make these three columns. A column added above has to raise this count too.
    o.FieldNumber = 3;
    o.InputFieldBM = codeField;
    o.InputFieldMC = nameField;
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
    // Stays hidden until showWordLookup lays it over a grid cell; wordChosen hides it again.
    e->hide();
    return e;
}

}  // namespace

// The onset date, the complaint, the earlier-visit buttons, the diagnosis grids with their
// word lookups and the popup menu of their sources.
void TfrmYs_gh::buildDiagnosisPanel(QVBoxLayout* layout)
{
    ui.DiagnosisPanel = new QWidget(this);
    ui.DiagnosisPanel->setObjectName(QStringLiteral("DiagnosisPanel"));
    auto* panel = new QVBoxLayout(ui.DiagnosisPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* record = new QHBoxLayout;
    record->addWidget(new QLabel(QStringLiteral("发病日期："), this));
    ui.edtFBRQ00 = new QDateEdit(this);
    ui.edtFBRQ00->setObjectName(QStringLiteral("edtFBRQ00"));
    ui.edtFBRQ00->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ui.edtFBRQ00->setCalendarPopup(true);
    // The lowest date is "no onset date": shown blank, the doctor must pick one.
    ui.edtFBRQ00->setMinimumDate(ghNoOnset);
    // A single space, because Qt shows the special text in place of the minimum date only when
    // that text is not empty.
    ui.edtFBRQ00->setSpecialValueText(QStringLiteral(" "));
    record->addWidget(ui.edtFBRQ00);
    record->addWidget(new QLabel(QStringLiteral(" 主述："), this));
    ui.REdtZs = new QLineEdit(this);
    ui.REdtZs->setObjectName(QStringLiteral("REdtZs"));
    record->addWidget(ui.REdtZs, 1);
    ui.TBtnPrev = new QPushButton(QStringLiteral("上一诊(&F)"), this);
    ui.TBtnPrev->setObjectName(QStringLiteral("TBtnPrev"));
    ui.TBtnLast = new QPushButton(QStringLiteral("下一诊(&L)"), this);
    ui.TBtnLast->setObjectName(QStringLiteral("TBtnLast"));
    // Both start disabled; refreshBrowseButtons enables each one when the patient has a recorded
    // visit on that side of m_browse.
    ui.TBtnPrev->setEnabled(false);
    ui.TBtnLast->setEnabled(false);
    record->addWidget(ui.TBtnPrev);
    record->addWidget(ui.TBtnLast);
    panel->addLayout(record);
    connect(ui.TBtnPrev, &QPushButton::clicked, this, [this] { TBtnPrevClick(true); });
    connect(ui.TBtnLast, &QPushButton::clicked, this, [this] { TBtnPrevClick(false); });
    // The grids are built on a reference to these lists, so the lists must exist first and stay
    // the same object. Later loads refill or clear them in place and do not replace them.
    m_lists = std::make_unique<DiagnosisLists>(WsParams);
    ui.Grids = new DiagnosisGrids(*m_lists, this);
    ui.Grids->setObjectName(QStringLiteral("Grids"));
    panel->addWidget(ui.Grids, 1);
    layout->addWidget(ui.DiagnosisPanel, 1);
    // Reaches through ui.Grids, so it is set once the grids exist.
    m_lists->onEditingChanged = [this] { ui.Grids->EditingChanged(); };
    chainAppendedCategories(ui.Grids->WesternGrid(), true);
    chainAppendedCategories(ui.Grids->TcmGrid(), false);
    // The word lookups are children of ui.Grids, not of a single grid, because both grids share
    // them. showWordLookup computes its coordinates for that parent.
    ui.InpEdtTYZD = ghWordLookup(ui.Grids, "InpEdtTYZD", QStringLiteral("VW_YS_ZDFWBW"), QStringLiteral("MC0000"),
                                 QStringLiteral("方位"), QStringLiteral("BH0000"), QStringLiteral("编码"));
    ui.InpEdtXYZDBWMS =
        ghWordLookup(ui.Grids, "InpEdtXYZDBWMS", QStringLiteral("VW_YS_GHZDBZMS"), QStringLiteral("ZDMSMC"),
                     QStringLiteral("部位名称"), QStringLiteral("ZDMSH0"), QStringLiteral("部位码"));
    // Enter in a word lookup is taken here: passed on, it would press the dialog's default
    // button.
    ui.InpEdtTYZD->installEventFilter(this);
    ui.InpEdtXYZDBWMS->installEventFilter(this);
    // Installed after chainAppendedCategories, which makes this the outer key handler: a key that
    // opens a lookup never reaches the category step or the grid's own handler, and the other keys
    // pass through both.
    placeWordLookups(ui.Grids->WesternGrid(), true);
    placeWordLookups(ui.Grids->TcmGrid(), false);
    ui.edtFBRQ00->installEventFilter(this);
    ui.REdtZs->installEventFilter(this);
    ui.PMenu_ZD = new QMenu(this);
    ui.PMenu_ZD->setObjectName(QStringLiteral("PMenu_ZD"));
    ui.MitemGrcyzd = ui.PMenu_ZD->addAction(QStringLiteral("个人常用诊断字典"));
    ui.MitemKscyzd = ui.PMenu_ZD->addAction(QStringLiteral("科室常用诊断字典"));
    ui.MitemGrcyzd->setObjectName(QStringLiteral("MitemGrcyzd"));
    ui.MitemKscyzd->setObjectName(QStringLiteral("MitemKscyzd"));
    for (QAction* item : {ui.MitemGrcyzd, ui.MitemKscyzd}) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { MitemGrcyzdClick(item); });
    }
    for (DictGrid* g : {ui.Grids->WesternGrid(), ui.Grids->TcmGrid()}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            // Sets the ticks and the enabled state just before the menu opens, so they match the
            // current parameters whichever grid was clicked.
            PMenu_ZDPopup();
            // For scroll areas Qt reports the context menu position in viewport coordinates, hence
            // the mapping from the viewport and not from the grid itself.
            ui.PMenu_ZD->popup(g->viewport()->mapToGlobal(at));
        });
    }
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TfrmYs_gh::SwitchWesternDictionary);
}

// A row the grid's Enter appends after the last one takes the category that follows the
// category of the row it came from.
void TfrmYs_gh::chainAppendedCategories(DictGrid* grid, bool western)
{
    // Runs one grid action and compares the list before and after it. With three rows and the
    // cursor on row 2, an action that leaves four rows has appended row 3, which then gets the
    // category following row 2's. The action's own result is handed back unchanged.
    auto follow = [this, grid, western](auto&& step) {
        CachedRowsModel& list = western ? m_lists->Western() : m_lists->Tcm();
        const int before = list.rowCount();
        const int from = grid->currentIndex().row();
        // Read before the step runs, because the step may move the current cell. Without a current
        // cell the row is -1 and the category stays empty.
        const QString category =
            from >= 0 && from < before ? list.value(from, QStringLiteral("ZZDBZ0")).toString().trimmed() : QString();
        auto result = step();
        // Exactly one more row, coming from the last row of a list that was not empty. A deletion,
        // a move within the list or the first row of an empty list changes no category.
        if (before > 0 && from == before - 1 && list.rowCount() == before + 1) {
            const QString next = FollowingCategory(category);
            if (!next.isEmpty())
                list.setValue(before, QStringLiteral("ZZDBZ0"), next);
        }
        return result;
    };
    // The installed handler is copied first and called from inside its replacement. Calling
    // grid->onKey there instead would make the new handler call itself without end.
    auto key = grid->onKey;
    grid->onKey = [follow, key](QKeyEvent* e) { return follow([&] { return key(e); }); };
    auto editorEnter = grid->onEditorEnter;
    // The editor's handler returns nothing while follow passes a result on, so the inner function
    // returns a true that nobody reads.
    grid->onEditorEnter = [follow, editorEnter] {
        follow([&] {
            editorEnter();
            return true;
        });
    };
}

// A key in the western position or body-part column opens the word lookup of that list with
// the key; Space in a remark opens the remark phrases (unless YS_ZDBZSRSFXSBW is "N").
void TfrmYs_gh::placeWordLookups(DictGrid* grid, bool western)
{
    auto key = grid->onKey;
    grid->onKey = [this, grid, western, key](QKeyEvent* e) {
        const QString t = e->text();
        CachedRowsModel& list = western ? m_lists->Western() : m_lists->Tcm();
        const QModelIndex at = grid->currentIndex();
        // The order of the tests matters: the cell and the text are known to exist before the
        // column and t[0] are read. Enter, Tab and similar keys may carry text but are neither
        // letter, digit nor space, so they go on to the grid, as do keys pressed with Ctrl, Alt or
        // Shift.
        if (m_walkIn || !m_lists->Editing() || !at.isValid() || t.isEmpty() ||
            (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) ||
            (!t[0].isLetterOrNumber() && t[0] != u' '))
            return key(e);
        const QString column = list.columns().at(at.column()).field;
        if (western && (column == u"FWMC00" || column == u"BWMC00")) {
            // One lookup serves both columns, so its filter is set anew at each opening; otherwise
            // the body-part column could offer the positions left from the opening before.
            ui.InpEdtTYZD->QueryOption().FilterStr = QStringLiteral("ZDMC00=?");
            ui.InpEdtTYZD->QueryOption().FilterValues = {column == u"FWMC00" ? QStringLiteral("诊断方位")
                                                                             : QStringLiteral("诊断部位")};
            // Trimming turns Space into an empty text, which opens the lookup without a search,
            // while a letter such as "a" is passed on as the first character of one.
            showWordLookup(ui.InpEdtTYZD, grid, at, t.trimmed());
            return true;
        }
        // This applies to both grids. Only Space opens the phrases; a letter or digit in the
        // remark goes to the grid as ordinary input.
        if (column == u"ZDMSMC" && t == u" " && WsParams.YS_ZDBZSRSFXSBW != YesNoM::No) {
            showWordLookup(ui.InpEdtXYZDBWMS, grid, at, QString());
            return true;
        }
        return key(e);
    };
}

// Lays the lookup over the cell, gives it the focus and remembers the grid and cell, which
// wordChosen needs to write the word back.
void TfrmYs_gh::showWordLookup(TInputEditBDE* edit, DictGrid* grid, const QModelIndex& at, const QString& text)
{
    m_wordGrid = grid;
    // A plain QModelIndex does not follow inserted or removed rows, so wordChosen uses just its
    // row and column and compares the row with the list's length before writing.
    m_wordCell = at;
    // A choice left from the previous opening would otherwise still be there for wordChosen to
    // write into this cell.
    edit->SelectedValues.clear();
    const QRect cell = grid->visualRect(at);
    // visualRect answers in viewport coordinates, but the lookup is placed inside ui.Grids. mapTo
    // needs ui.Grids to be an ancestor of the grid's viewport.
    const QPoint topLeft = grid->viewport()->mapTo(ui.Grids, cell.topLeft());
    // Small cells are widened to stay usable: a cell of 80 by 20 gives a lookup of 123 by 24, one
    // of 200 by 30 gives 203 by 32.
    edit->setGeometry(QRect(topLeft, QSize(std::max(cell.width(), 120) + 3, std::max(cell.height(), 22) + 2)));
    edit->setText(text);
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(int(text.size()));
    // The grid took the real key press, and setText produces no key event, so the lookup is sent a
    // key release as if the character had been typed into it. Key_A is the same for every
    // character; the typed one is in the text. sendEvent delivers at once and takes no ownership,
    // so the event can live on the stack.
    if (!text.isEmpty()) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &release);
    }
}

// Closes the lookup, writes the chosen word into the remembered cell if there is one, and returns
// the focus to that cell.
void TfrmYs_gh::wordChosen(TInputEditBDE* edit)
{
    // Makes a repeated call harmless: after the first one the lookup is hidden and m_wordGrid is
    // null.
    if (!edit->isVisible() || !m_wordGrid)
        return;
    auto* list = qobject_cast<CachedRowsModel*>(m_wordGrid->model());
    const QStringList v = edit->SelectedValues;
    // Without a selection, with the text emptied, outside editing or when the row has gone, the
    // cell keeps its value and the lookup just closes.
    if (list && m_lists->Editing() && !v.isEmpty() && !edit->text().trimmed().isEmpty() &&
        m_wordCell.row() < list->rowCount())
        list->setValue(m_wordCell.row(), list->columns().at(m_wordCell.column()).field, v[0].trimmed());
    edit->hide();
    edit->clear();
    // m_wordGrid is cleared before the focus moves, so a call triggered by the focus change
    // returns at the guard above.
    DictGrid* grid = m_wordGrid;
    m_wordGrid = nullptr;
    grid->setFocus();
    grid->GoTo(m_wordCell.row(), m_wordCell.column());
}

QString TfrmYs_gh::FollowingCategory(const QString& category) const
{
    if (WsParams.YS_ZDSHBXZZD)
        return QString();
    // The two grids use different codes, 1 and 2 for TCM and 3 to 5 for western, so the code alone
    // tells which rule applies. Appending below "1" gives "2" and then "1" again; below "3" it
    // gives "4", and "4" from then on.
    if (category == u"1")
        return QStringLiteral("2");
    if (category == u"2")
        return QStringLiteral("1");
    if (category == u"3" || category == u"4" || category == u"5")
        return QStringLiteral("4");
    return QString();
}

void TfrmYs_gh::loadGrids()
{
    const DbId last = m_visit->State.LastOwnVisitGhid;
    try {
        if (WsParams.YS_SFXSSCZD && !last.isNone())
            m_lists->Load(m_db, last, WsParams.YS_XSSCGHZDRQ, true);
        else
            m_lists->Clear();
    } catch (const DbError& e) {
        // A load that fails part way could leave some of the old visit's rows, so the lists are
        // emptied before the message. The default rows below are then added as for a patient
        // without an earlier visit.
        m_lists->Clear();
        ShowDBError(windowTitle(), e);
    }
    EnsureDefaultRows();
}

void TfrmYs_gh::EnsureDefaultRows()
{
    // Each list is judged by itself: loaded western rows stay as they are while an empty TCM list
    // still gets its default. The append calls return the new row's index, which setValue needs.
    if (m_lists->Western().rowCount() == 0)
        m_lists->Western().setValue(m_lists->AppendWestern(), QStringLiteral("ZZDBZ0"),
                                    WesternDiagnosisCode(WesternDiagnosisKind::Main));
    if (m_lists->Tcm().rowCount() == 0) {
        const TcmCategory first = FirstTcmCategory(WsParams.TcmSyndromeFirst);
        CachedRowsModel& tcm = m_lists->Tcm();
        tcm.setValue(m_lists->AppendTcm(), QStringLiteral("ZZDBZ0"), TcmCategoryCode(first));
        if (ghTcmNeedsBothKinds())
            tcm.setValue(m_lists->AppendTcm(), QStringLiteral("ZZDBZ0"), TcmCategoryCode(OtherTcmCategory(first)));
    }
}

void TfrmYs_gh::EnsureTcmCategoryRows()
{
    if (!ghTcmNeedsBothKinds())
        return;
    CachedRowsModel& tcm = m_lists->Tcm();
    // A missing kind is appended at the end and present rows are not touched: two rows of "1" are
    // followed by one new "2", and an empty list gets "1" and then "2".
    for (const QString& kind : {QStringLiteral("1"), QStringLiteral("2")}) {
        bool present = false;
        for (int r = 0; r < tcm.rowCount(); ++r)
            present = present || tcm.value(r, QStringLiteral("ZZDBZ0")).toString().trimmed() == kind;
        if (!present)
            tcm.setValue(m_lists->AppendTcm(), QStringLiteral("ZZDBZ0"), kind);
    }
}

// Needs m_visit to be set. Database errors are left to the caller; TBtnPrevClick calls it inside
// its try block.
void TfrmYs_gh::refreshBrowseButtons()
{
    ui.TBtnPrev->setEnabled(HasRecordedVisit(m_db, m_visit->CurBrxx.BRID00, m_browse, true));
    ui.TBtnLast->setEnabled(HasRecordedVisit(m_db, m_visit->CurBrxx.BRID00, m_browse, false));
}

void TfrmYs_gh::TBtnPrevClick(bool earlier)
{
    if (!m_visit)
        return;
    try {
        const DbId found = AdjacentRecordedVisit(m_db, m_visit->CurBrxx.BRID00, m_browse, earlier);
        // When there is no further visit, the position and the rows on screen stay as they are,
        // and the refresh below disables the button that led nowhere.
        if (!found.isNone()) {
            m_browse = found;
            ShowBrzd(m_browse);
        }
        refreshBrowseButtons();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TfrmYs_gh::ShowBrzd(DbId ghid)
{
    DbSession& db = m_db;
    m_lists->Load(db, ghid, WsParams.YS_XSSCGHZDRQ, true);
    // Whether this doctor saw the visit is looked up only when the parameter is on.
    const bool othersOnlyShown = WsParams.OthersDiagnosesReadOnly && !VisitSeenBy(db, ghid, Login().CurEmpNo);
    if (othersOnlyShown) {
        QString text = QStringLiteral("以下诊断为病人当时诊断记录,仅供查看:");
        bool any = false;
        // Adds a title and its rows for a list that has some. With both lists empty, any stays
        // false and no box appears.
        auto add = [&](CachedRowsModel& list, const QString& title) {
            if (list.rowCount() == 0)
                return;
            any = true;
            text += QStringLiteral("\n\n") + title;
            for (int r = 0; r < list.rowCount(); ++r)
                text += QStringLiteral("\n\n  ") + list.value(r, QStringLiteral("ICD900")).toString().trimmed() +
                        QStringLiteral("  ") + list.value(r, QStringLiteral("ZDMC00")).toString().trimmed();
        };
        add(m_lists->Western(), QStringLiteral("西医诊断:"));
        add(m_lists->Tcm(), QStringLiteral("中医诊断:"));
        // The text is complete before the lists are cleared, and the default rows are in place
        // before the box opens, so another doctor's diagnoses are not left in the grids behind it.
        m_lists->Clear();
        EnsureDefaultRows();
        if (any)
            ShowMsgBox(text, IMessageBoxes::Information);
    } else {
        // The category rows come first. Under the pair rule an empty TCM list gets both kinds here
        // and EnsureDefaultRows then has just the western list to look at; without the rule this
        // call does nothing and the default row comes from the next one.
        EnsureTcmCategoryRows();
        EnsureDefaultRows();
    }
    // Runs in both cases, so the complaint and onset are taken over even from a visit whose
    // diagnoses were only shown. The complaint is replaced even by an empty one, the date only by
    // a valid one.
    if (const auto record = ReadVisitOnset(db, ghid)) {
        ui.REdtZs->setText(record->complaint);
        if (record->onset.isValid())
            ui.edtFBRQ00->setDate(record->onset);
    }
}

void TfrmYs_gh::ChangeGHZdQueryOption(QChar western)
{
    ui.Grids->SetDiagnosisPickerFilter(western);
}

void TfrmYs_gh::ChangeGHZYZdQueryOption(QChar tcm)
{
    ui.Grids->SetTcmDiseasePickerSource(tcm, Login().CurEmpName, Login().CurDeptName);
}

void TfrmYs_gh::PMenu_ZDPopup()
{
    const bool offered = WsParams.YS_SFXSGXZD != Yn::No;
    ui.MitemGrcyzd->setEnabled(offered);
    ui.MitemKscyzd->setEnabled(offered);
    // The ticks follow YS_XCYCYZD, which MitemGrcyzdClick writes. A value other than 2 or 1 leaves
    // both items unticked, which stands for the hospital's dictionary.
    if (offered) {
        ui.MitemGrcyzd->setChecked(WsParams.YS_XCYCYZD == u'2');
        ui.MitemKscyzd->setChecked(WsParams.YS_XCYCYZD == u'1');
    }
}

void TfrmYs_gh::MitemGrcyzdClick(QAction* item)
{
    // The action has toggled itself; the two sources exclude each other.
    QAction* other = item == ui.MitemGrcyzd ? ui.MitemKscyzd : ui.MitemGrcyzd;
    // setChecked emits toggled but not triggered, so unticking the other item does not run this
    // handler a second time.
    if (item->isChecked())
        other->setChecked(false);
    // The values for no ticked item: the hospital's western dictionary and every TCM disease.
    // Unticking the active item comes back to these.
    QChar western = u'0', tcm = u'1';
    if (item->isChecked()) {
        // The two codings differ: the personal item means western 2 and TCM 0, the department item
        // western 1 and TCM 2.
        western = item == ui.MitemGrcyzd ? u'2' : u'1';
        tcm = item == ui.MitemGrcyzd ? u'0' : u'2';
    }
    WsParams.YS_XCYCYZD = char(western.toLatin1());
    ChangeGHZdQueryOption(western);
    ChangeGHZYZdQueryOption(tcm);
}

QString TfrmYs_gh::WesternLookupTable() const
{
    return ui.Grids->WesternLookup()->QueryOption().TableName;
}

void TfrmYs_gh::SwitchWesternDictionary()
{
    // A reference into the lookup's own options, so the assignment below takes effect on the
    // lookup itself. A copy would change nothing.
    QString& table = ui.Grids->WesternLookup()->QueryOption().TableName;
    // Any table other than VW_YS_JBZDZD_BM, compared without regard to case, switches to that one;
    // pressing F5 again leads to VW_YS_JBZDZD.
    table = table.compare(QStringLiteral("VW_YS_JBZDZD_BM"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("VW_YS_JBZDZD")
                : QStringLiteral("VW_YS_JBZDZD_BM");
}

void TfrmYs_gh::LoadPhysiologyBoxes()
{
    t_TSBSL states;
    try {
        const DbId patient = m_visit->CurBrxx.BRID00;
        LoadPhysiologicalStates(states, patient, LastRecordedVisit(m_db, patient));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    ui.CheckBox1->setChecked(false);
    ui.CheckBox2->setChecked(false);
    ui.CheckBox3->setChecked(states.LiverImpaired);
    ui.CheckBox4->setChecked(states.KidneyImpaired);
}

bool TfrmYs_gh::infectiousReported()
{
    auto lines = [](const CachedRowsModel& list) {
        QList<DiagnosisLine> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << DiagnosisLine{list.value(r, QStringLiteral("ICD900")).toString().trimmed(),
                                 list.value(r, QStringLiteral("ZDMC00")).toString().trimmed()};
        return out;
    };
    DbSession& db = m_db;
    if (!m_walkIn)
        return CheckInfectiousReported(db, m_visit->CurBrxx.BRID00.value(), m_visit->State.ReservedGhid.value(),
                                       lines(m_lists->Western()), lines(m_lists->Tcm()));
    // The walk-in window asks for a card of the patient's within the reporting window (any
    // card for a disease reported once only), never for a card of one visit.
    const QStringList codes = CollectInfectiousDiagnosisCodes(
        db, lines(m_lists->Tcm()), CollectInfectiousDiagnosisCodes(db, lines(m_lists->Western()), {}));
    if (codes.isEmpty())
        return true;
    ReportWindow window = ReportWindow::AnyTime;
    // One code on the no-repeat list is enough to widen the search for all of them: with two
    // diagnoses of which one is reported once only, a card from any time is accepted for both.
    if (GetNoRepeatInfectiousICDs(db, codes).isEmpty())
        window = WsParams.InfectiousWindowYearBack ? ReportWindow::LastYear : ReportWindow::ThisYear;
    return !InfectiousUnreported(db, codes, m_visit->CurBrxx.BRID00, window);
}

bool TfrmYs_gh::reportCardsComplete()
{
    const DbId patient = m_visit->CurBrxx.BRID00;
    const DbId reserved = m_visit->State.ReservedGhid;
    // With the rule off, or without a patient or a reserved visit, there is nothing to check and
    // the confirm goes on.
    if (!WsParams.YS_CRBDJSFQZSR || patient.isNone() || reserved.isNone())
        return true;
    try {
        if (infectiousReported())
            return true;
        ShowReportCard(ReportCardFromRegistration(reserved, patient), this);
        // The diagnoses are checked again after the card window, because what counts is whether a
        // card is now found and not how the window was closed.
        if (infectiousReported())
            return true;
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
    MessageBoxes().msgBox(QStringLiteral("输入的诊断为含有未报告的传染病信息，请先填写传染病报告信息后再保存！"),
                          IMessageBoxes::Information, QStringLiteral("提示"));
    return false;
}

void TfrmYs_gh::showPreparations()
{
    TFrmYS_BYZJTS notice(m_db, this);
    // The reserved id is used while there is one; otherwise the id of the visit's registration
    // record.
    const DbId visit = m_visit->State.ReservedGhid.isNone() ? m_visit->CurGhxx.GHID00 : m_visit->State.ReservedGhid;
    if (notice.QueryPreparations(visit.toString()) > 0)
        RunModal(&notice);
}

void TfrmYs_gh::MarkOrganImpairmentFromDiagnoses()
{
    const QStringList liver = GeneralDictionaryNames(m_db, QStringLiteral("肝功对应的诊断"));
    const QStringList kidney = GeneralDictionaryNames(m_db, QStringLiteral("肾功对应的诊断"));
    if (liver.isEmpty() && kidney.isEmpty())
        return;
    // Boxes are only ever ticked here, so a tick the doctor has set stays even when no diagnosis
    // matches. The whole trimmed name has to equal a dictionary entry; a longer name that merely
    // contains one does not count.
    for (CachedRowsModel* list : {&m_lists->Western(), &m_lists->Tcm()})
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString name = list->value(r, QStringLiteral("ZDMC00")).toString().trimmed();
            if (name.isEmpty())
                continue;
            if (liver.contains(name))
                ui.CheckBox3->setChecked(true);
            if (kidney.contains(name))
                ui.CheckBox4->setChecked(true);
        }
}

bool TfrmYs_gh::checkDiagnoses(const QString&)
{
    try {
        // YS_SFBXYZDCNBCGH "Y": the registration needs a diagnosis.
        const bool required = WsParams.RegistrationDiagnosisRule == YesNoM::Yes;
        // The check reports the place of a problem through this callback, which puts the cursor
        // into that row and column of the right grid.
        return m_lists->CheckRegistrationDiagnoses(m_db, required, [this](const DiagnosisLists::CheckPlace& at) {
            if (at.tcm)
                ui.Grids->FocusTcm(at.row, at.column);
            else
                ui.Grids->FocusWestern(at.row, at.column);
        });
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
}

// The complaint and the diagnoses go under the reserved visit id and are committed; the
// category's diagnosis restriction (SF_YS_GHZDXZ) judges them first. The restriction reads
// the rows it judges, so they are written once in a unit that is rolled back, and only
// after its answer (a warning, a refusal or a question) are they written for good: no box
// is shown while rows are written and not committed.
bool TfrmYs_gh::writeDiagnoses(const QString& onset)
{
    DbSession& db = m_db;
    SaveVisitValues target;
    target.GHID00 = m_visit->State.ReservedGhid;
    target.GHH000 = m_visit->State.ReservedGhh;
    target.doctorId = QString::number(Login().CurEmpNo);
    target.deptId = QString::number(Login().CurDeptNo);
    target.empName = Login().CurEmpName;
    m_lists->SetWriter({target.doctorId, target.empName, target.deptId, target.GHID00, target.GHH000});
    // Rows loaded from an earlier visit may still carry that visit's id and number. All rows are
    // restamped before the first save, so the trial and the final write both store them under the
    // reserved visit.
    for (CachedRowsModel* list : {&m_lists->Western(), &m_lists->Tcm()})
        for (int r = 0; r < list->rowCount(); ++r) {
            list->setValue(r, QStringLiteral("GHID00"), target.GHID00.toDb());
            list->setValue(r, QStringLiteral("GHH000"), target.GHH000);
            // Rows quoted from an earlier visit become this doctor's diagnoses.
            list->setValue(r, QStringLiteral("JZYS00"), target.doctorId);
            list->setValue(r, QStringLiteral("JZYSXM"), target.empName);
            list->setValue(r, QStringLiteral("JZKS00"), target.deptId);
        }
    // Stays empty for the walk-in window, which skips the trial. An empty answer matches none of
    // the cases below, so the writing simply goes on.
    QString verdict;
    if (!m_walkIn) {
        try {
            // Never committed: the unit ends with the try block, and after an exception it is
            // destroyed before the handler runs, so the error box too opens with no unit left
            // open.
            UnitOfWork trial(db);
            m_lists->SavePageLines(db, target);
            verdict = DiagnosisRestriction(db, ui.CmbGHLB->currentData().toString(), Login().CurEmpNo, target.GHID00);
        } catch (const DbError& e) {
            showDiagnosisWriteError(windowTitle(), e);
            return false;
        }
    }
    // The first character is the answer and the rest its text. 1 warns and goes on, 2 refuses, 3
    // asks and stops on a no; another answer goes on silently.
    const QString message = verdict.mid(1);
    if (verdict.startsWith(u'1')) {
        ShowWarning(message);
    } else if (verdict.startsWith(u'2')) {
        ShowDetailMessage(windowTitle(), message);
        EnsureTcmCategoryRows();
        return false;
    } else if (verdict.startsWith(u'3')) {
        if (!ShowYesNo(message, QStringLiteral("询问")))
            return false;
    }
    try {
        if (!m_walkIn)
            MarkOrganImpairmentFromDiagnoses();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
    // No unit is open here: the report card window writes and commits its card for the
    // reserved visit id itself.
    if (!reportCardsComplete())
        return false;
    try {
        UnitOfWork work(db);
        // The ids of this second save are the ones that count. They are handed to the lists after
        // the commit, so that rows are not taken as stored when the unit fails.
        const QStringList ids = m_lists->SavePageLines(db, target);
        // In the same unit as the diagnoses, so either both are stored or neither is. The
        // complaint is cut to its first 100 characters: of 130 typed, the last 30 are dropped.
        InsertComplaintRow(db, {target.GHID00, target.GHH000, ui.REdtZs->text().trimmed().left(100), Login().CurEmpName,
                                onset, Login().CurEmpNo});
        if (!m_walkIn && !WsParams.YS_YQBGBZSFKYXG)
            MarkReportedIfCarded(db, target.GHID00, m_visit->CurBrxx.BRID00, Login().CurEmpNo);
        work.commit();
        m_lists->Stored(ids);
    } catch (const DbError& e) {
        showDiagnosisWriteError(windowTitle(), e);
        return false;
    }
    return true;
}
