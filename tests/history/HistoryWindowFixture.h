#pragma once
#include <QApplication>
#include "support/FindWidget.h"
#include <QInputMethodEvent>
// A history window on the screen, driven as the doctor drives it: numbers typed and
// Enter, buttons clicked, tabs chosen; the texts shown and the rows listed are read back.
#include "HistoryFixture.h"
#include "history/HistoryWindows.h"
#include "history/VisitRecordTab.h"
#include "history/HistoryControls.h"
#include "widgets/DataGrids.h"
#include "support/UserTyping.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

namespace historytest {

class HistoryWindowTest : public HistoryDb {
protected:
    void TearDown() override
    {
        delete m_window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Showing a visit stores its composed record text: the suite's visits go back to
        // the texts they were given.
        admin().exec("DELETE FROM YS_BRBL00 WHERE GHH000 NOT IN ('720001', '720004')");
        admin().exec({"UPDATE YS_BRBL00 SET BLNR00 = ?, CZYS00 = 7001 WHERE GHH000 = '720001'",
                     {rtf(u("门诊病历 周一 头痛三天"))}});
        admin().exec("UPDATE YS_BRBQB0 SET SFHC00 = '0'");
        HistoryDb::TearDown();
    }

    template <typename W>
    W* open(const std::function<void(W*)>& before = {})
    {
        auto* w = new W(db);
        m_window = w;
        if (before)
            before(w);
        w->resize(1100, 700);
        w->show();
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    static void click(QAbstractButton* b)
    {
        ASSERT_TRUE(b->isVisible()) << b->objectName().toStdString();
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types a text into an edit as the keyboard does (Chinese through the input method).
    static void type(QWidget* w, const QString& text) { typeAsUser(w, text); }
    // Types a text into an edit and presses Enter.
    static void enter(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->clear();
        type(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // The values of a field over a grid's rows, as it shows them.
    static QStringList column(QTableView* grid, const char* field)
    {
        QStringList out;
        const QAbstractItemModel* m = grid->model();
        int c = -1;
        for (int i = 0; i < m->columnCount(); ++i)
            if (m->headerData(i, Qt::Horizontal, Qt::UserRole).toString().compare(QLatin1String(field),
                                                                                  Qt::CaseInsensitive) == 0)
                c = i;
        if (c < 0)
            return {QStringLiteral("<no field>")};
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, c), Qt::DisplayRole).toString();
        return out;
    }
    // The titles of the grid's shown columns, left to right.
    static QStringList titles(QTableView* grid)
    {
        QStringList out;
        const QHeaderView* h = grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (!grid->isColumnHidden(c))
                out << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        return out;
    }
    // The footer under a grid's column of a field.
    static QString footer(TDBGridEh* grid, const char* field)
    {
        const QAbstractItemModel* m = grid->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(QLatin1String(field),
                                                                                  Qt::CaseInsensitive) == 0)
                return grid->FooterText(c);
        return QStringLiteral("<no field>");
    }
    static bool tabShown(QTabWidget* tabs, QWidget* page) { return tabs->isTabVisible(tabs->indexOf(page)); }
    static int rowOf(QTableView* grid, const char* field, const QString& value)
    {
        return int(column(grid, field).indexOf(value));
    }
    // Clicks the first shown cell of a row.
    static void clickRow(QTableView* grid, int row)
    {
        int c = 0;
        while (c < grid->model()->columnCount() && (grid->isColumnHidden(c) || grid->columnWidth(c) == 0))
            ++c;
        const QRect r = grid->visualRect(grid->model()->index(row, c));
        ASSERT_TRUE(grid->viewport()->rect().contains(r.center())) << "row " << row << " is not in sight";
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    static QString plainOf(QTextEdit* e) { return e->toPlainText().trimmed(); }
    // The department's window showing the patient's visits without the date condition,
    // on the record tab.
    TfrmYS_Bscx* deptOnRecordTab(const QString& regNo)
    {
        auto* w = open<TfrmYS_Bscx>([](TfrmYS_Bscx* x) { x->SetQueryMode(QString::fromUtf8(kScopeDepartment)); });
        Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(false);
        enter(Find<QLineEdit>(w, "EditGHH"), regNo);
        Find<QTabWidget>(w, "PgConCF")->setCurrentWidget(Find<VisitRecordTab>(w, "tsJBXX"));
        return w;
    }
    // Puts the focus in the other-visits list and moves its cursor onto a row, as the
    // arrow keys do (a row the cursor already stands on is left and come back to).
    static void chooseOtherVisit(HistoryWindow* w, int row)
    {
        TDBGridEh* g = Find<TDBGridEh>(w, "DBGridEhHisGh");
        g->setFocus();
        if (g->currentIndex().row() == row)
            QTest::keyClick(g, row == 0 ? Qt::Key_Down : Qt::Key_Up);
        while (g->currentIndex().row() < row)
            QTest::keyClick(g, Qt::Key_Down);
        while (g->currentIndex().row() > row)
            QTest::keyClick(g, Qt::Key_Up);
    }

    ScriptedMessageBoxes boxes;

private:
    QPointer<QWidget> m_window;
};

}  // namespace historytest
