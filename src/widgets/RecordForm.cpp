/*
 * Builds the two tab pages of an outpatient record form from the makers and captions in a
 * RecordFormLook, and returns structs of pointers to the widgets made. Each sheet starts with
 * sheetBody, adds its sections from top to bottom and joins the tabs last. Both share examination
 * and vitalsLine, told apart by object names; the first visit also goes through SectionColumn,
 * which hides whether captions stand beside or above. The section, vital, combo, complaint and
 * diagnoses makers are called without a test, so they must be set.
 */
#include "widgets/RecordForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace RecordForm {

namespace {

// "T_____℃,P____次/分,R____次/分,BP____/____<unit>", the edits on the blanks.
QWidget* vitalsLine(QWidget* parent, const QString& prefix, const RecordFormLook& look, VitalEdits& edits)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // The edits must be filled before the order array below copies their pointers. With the prefix
    // "UEdt" the first edit is named "UEdtWd", and with "UEdtFz" it is "UEdtFzWd", which keeps the
    // two sheets apart.
    edits.temperature = look.vital(line, prefix + QStringLiteral("Wd"), 0);
    edits.pulse = look.vital(line, prefix + QStringLiteral("Xl"), 1);
    edits.breathing = look.vital(line, prefix + QStringLiteral("Hx"), 2);
    edits.systolic = look.vital(line, prefix + QStringLiteral("Ssy"), 3);
    edits.diastolic = look.vital(line, prefix + QStringLiteral("Szy"), 4);
    // Each caption closes the blank before it and opens the next: "℃,P" ends the temperature and
    // starts the pulse. The pressure unit has no edit after it, so it is added behind the loop.
    const QString captions[] = {QStringLiteral("T"), QStringLiteral("℃,P"), QStringLiteral("次/分,R"),
                                QStringLiteral("次/分,BP"), QStringLiteral("/")};
    QLineEdit* const order[] = {edits.temperature, edits.pulse, edits.breathing, edits.systolic, edits.diastolic};
    for (int i = 0; i < 5; ++i) {
        row->addWidget(new QLabel(captions[i], line));
        row->addWidget(order[i]);
    }
    row->addWidget(new QLabel(look.pressureUnit, line));
    row->addStretch(1);
    return line;
}

// The object names of one sheet's examination.
struct ExaminationNames {
    // Only a prefix, which vitalsLine completes with an ending for each edit; the other names are
    // used whole.
    const char* vitalsPrefix;
    const char* panel;
    const char* tongue;
    const char* coating;
    const char* pulse;
    const char* text;
    int textHeight;
};

// The vitals line, "舌质 … 舌苔 … 脉 …" on its panel, and the examination text, one under
// the other in the container given.
Examination examination(QWidget* container, const ExaminationNames& n, const RecordFormLook& look)
{
    // Holds pointers only: the widgets belong to the container's tree and go when it is destroyed.
    Examination exam;
    auto* rows = new QVBoxLayout(container);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(vitalsLine(container, QString::fromLatin1(n.vitalsPrefix), look, exam.vitals));

    exam.tonguePanel = new QWidget(container);
    exam.tonguePanel->setObjectName(QLatin1String(n.panel));
    auto* tongueRow = new QHBoxLayout(exam.tonguePanel);
    tongueRow->setContentsMargins(0, 0, 0, 0);
    exam.tongue = look.combo(exam.tonguePanel, n.tongue);
    exam.coating = look.combo(exam.tonguePanel, n.coating);
    exam.pulse = look.combo(exam.tonguePanel, n.pulse);
    tongueRow->addWidget(new QLabel(QStringLiteral("舌质"), exam.tonguePanel));
    tongueRow->addWidget(exam.tongue);
    tongueRow->addWidget(new QLabel(QStringLiteral("舌苔"), exam.tonguePanel));
    tongueRow->addWidget(exam.coating);
    tongueRow->addWidget(new QLabel(QStringLiteral("脉"), exam.tonguePanel));
    tongueRow->addWidget(exam.pulse);
    tongueRow->addStretch(1);
    rows->addWidget(exam.tonguePanel);

    exam.text = look.section(container, n.text, n.textHeight);
    rows->addWidget(exam.text);
    return exam;
}

// A sheet's page on the tabs: a scroll area over the body the sections stand on.
QWidget* sheetBody(QTabWidget* tabs, const char* pageName, const QString& scrollName, QWidget** page,
                   QScrollArea** scroll)
{
    *page = new QWidget(tabs);
    (*page)->setObjectName(QLatin1String(pageName));
    auto* outer = new QVBoxLayout(*page);
    outer->setContentsMargins(0, 0, 0, 0);
    *scroll = new QScrollArea(*page);
    if (!scrollName.isEmpty())
        (*scroll)->setObjectName(scrollName);
    (*scroll)->setWidgetResizable(true);
    outer->addWidget(*scroll);
    auto* body = new QWidget(*scroll);
    (*scroll)->setWidget(body);
    // The body comes back without a layout; the caller installs one, through SectionColumn or
    // directly.
    return body;
}

// The first visit's sections one under the other, each under its caption or beside it.
class SectionColumn {
public:
    // Sets exactly one of m_grid and m_column, and the methods that place widgets choose their
    // branch by m_grid. Column 1 takes the stretch, so the fields get the free width and the
    // captions keep their own.
    SectionColumn(QWidget* body, const RecordFormLook& look) : m_body(body), m_look(look)
    {
        if (look.captionsBeside) {
            m_grid = new QGridLayout(body);
            m_grid->setColumnStretch(1, 1);
        } else {
            m_column = new QVBoxLayout(body);
        }
    }

    // A section whose caption starts its row, with what stands after the field.
    void addInline(const QString& caption, QWidget* field, const RowFiller& after)
    {
        // The row has no parent widget until addLayout, so the filler is given m_body as the
        // parent for what it makes.
        auto* row = new QHBoxLayout;
        if (m_grid) {
            m_grid->addWidget(label(caption), m_row, 0, Qt::AlignTop);
            row->addWidget(field, 1);
            if (after)
                after(m_body, row, true);
            // The caption and this row share one grid row, so m_row moves on only when both are
            // placed.
            m_grid->addLayout(row, m_row++, 1);
            return;
        }
        row->addWidget(label(caption));
        row->addWidget(field, 1);
        if (after)
            after(m_body, row, true);
        m_column->addLayout(row);
    }

    // A section's caption, what stands after it in its row, then (addField) its field:
    // made in this order, the keys go through them in it.
    void addCaption(const QString& caption, const RowFiller& after = {})
    {
        if (m_grid) {
            // m_row stays as it is: the addField that must follow puts the field into column 1 of
            // this same row and then moves on. A second caption before that would land in the same
            // cell.
            m_grid->addWidget(label(caption), m_row, 0, Qt::AlignTop);
            return;
        }
        if (!after) {
            m_column->addWidget(label(caption));
            return;
        }
        auto* row = new QHBoxLayout;
        row->addWidget(label(caption));
        after(m_body, row, true);
        row->addStretch(1);
        m_column->addLayout(row);
    }

    void addField(QWidget* field)
    {
        if (m_grid)
            m_grid->addWidget(field, m_row++, 1);
        else
            m_column->addWidget(field);
    }

    void addSection(const QString& caption, QWidget* field)
    {
        addCaption(caption);
        addField(field);
    }

    void addRow(QLayout* row)
    {
        // A row without a caption of its own spans both grid columns.
        if (m_grid)
            m_grid->addLayout(row, m_row++, 0, 1, 2);
        else
            m_column->addLayout(row);
    }

private:
    QLabel* label(const QString& caption) const { return new QLabel(caption + m_look.captionEnd, m_body); }

    QWidget* m_body;
    // A reference, so the look must outlive the column, which it does while the column is a local
    // of AddFirstVisitSheet.
    const RecordFormLook& m_look;
    QGridLayout* m_grid = nullptr;
    QVBoxLayout* m_column = nullptr;
    // The next free row of the grid; it stays 0 when the captions stand above.
    int m_row = 0;
};

}  // namespace

FirstVisitSheet AddFirstVisitSheet(QTabWidget* tabs, const RecordFormLook& look)
{
    FirstVisitSheet sheet;
    QWidget* body = sheetBody(tabs, "TsCz", look.firstVisitScrollName, &sheet.page, &sheet.scroll);
    SectionColumn column(body, look);

    // The complaint is made before addInline calls besideHead, so by Qt's default order the Tab
    // key reaches it before what stands beside it.
    sheet.complaint = look.complaint(body);
    column.addInline(QStringLiteral("主诉"), sheet.complaint, look.besideHead);
    sheet.history = look.section(body, "REdtBs", look.historyHeight);
    column.addSection(QStringLiteral("病史"), sheet.history);

    // A container of its own lets the vitals, the tongue panel and the text go into the column as
    // one field under one caption.
    auto* exam = new QWidget(body);
    sheet.examination = examination(exam, {"UEdt", "PnlSxmx", "ECmbSz", "ECmbSt", "EcmbMx", "REdtTgjc", 80}, look);
    column.addSection(QStringLiteral("体格检查"), exam);

    // Caption and field are added in two steps, so that anything besideDiagnosisCaption adds is
    // made before the diagnoses panel.
    column.addCaption(QStringLiteral("诊断"), look.besideDiagnosisCaption);
    sheet.diagnoses = look.diagnoses(body, true);
    column.addField(sheet.diagnoses);

    sheet.auxiliary = look.section(body, "REdtJyjc", 60);
    column.addSection(look.auxiliaryCaption, sheet.auxiliary);
    sheet.handling = look.section(body, "REdtCl", 80);
    column.addSection(QStringLiteral("处理"), sheet.handling);
    if (look.footer)
        column.addRow(look.footer(body, true));
    tabs->addTab(sheet.page, QStringLiteral("初诊"));
    return sheet;
}

FollowUpSheet AddFollowUpSheet(QTabWidget* tabs, const RecordFormLook& look)
{
    FollowUpSheet sheet;
    QWidget* body = sheetBody(tabs, "TsFz", look.followUpScrollName, &sheet.page, &sheet.scroll);
    auto* column = new QVBoxLayout(body);

    auto* caption = new QLabel(QStringLiteral("病情变化简要辩证分析") + look.captionEnd, body);
    if (look.besideHead) {
        auto* top = new QHBoxLayout;
        top->addWidget(caption);
        // The stretch pushes what besideHead adds to the right end. On the first visit the
        // complaint field takes that free width instead.
        top->addStretch(1);
        look.besideHead(body, top, false);
        column->addLayout(top);
    } else {
        column->addWidget(caption);
    }
    sheet.change = look.section(body, "REdtBqbh", 100);
    column->addWidget(sheet.change);

    auto* ticks = new QHBoxLayout;
    sheet.examinationTick = new QCheckBox(QStringLiteral("体格检查"), body);
    sheet.examinationTick->setObjectName(QStringLiteral("ChkTgjc"));
    sheet.diagnosesTick = new QCheckBox(QStringLiteral("补充更正诊断"), body);
    sheet.diagnosesTick->setObjectName(QStringLiteral("ChkBczd"));
    ticks->addWidget(sheet.examinationTick);
    ticks->addWidget(sheet.diagnosesTick);
    ticks->addStretch(1);
    column->addLayout(ticks);

    // The follow-up examination and diagnoses start hidden.
    sheet.examinationPanel = new QWidget(body);
    sheet.examinationPanel->setObjectName(QStringLiteral("PnlFzTgjc"));
    sheet.examination = examination(
        sheet.examinationPanel,
        {"UEdtFz", "PnlFzSxmx", "ECmbFzSz", "ECmbFzst", "ECmbFzMx", "REdtFztgjc", look.followUpExaminationHeight},
        look);
    column->addWidget(sheet.examinationPanel);
    // An explicit hide() outlasts the showing of the page, so the panel stays away until something
    // shows it, and meanwhile it takes no room in the column.
    sheet.examinationPanel->hide();
    // The maker must return a widget and not null, since hide() is called on it below.
    sheet.diagnoses = look.diagnoses(body, false);
    column->addWidget(sheet.diagnoses);
    sheet.diagnoses->hide();
    // Both boxes start unticked and both panels hidden, so the toggled signal alone keeps them in
    // step. Without ticksShowPanels a tick has no effect here, and showing the panels is left to
    // the form's user.
    if (look.ticksShowPanels) {
        QObject::connect(sheet.examinationTick, &QCheckBox::toggled, sheet.examinationPanel, &QWidget::setVisible);
        QObject::connect(sheet.diagnosesTick, &QCheckBox::toggled, sheet.diagnoses, &QWidget::setVisible);
    }

    column->addWidget(new QLabel(QStringLiteral("处理") + look.captionEnd, body));
    sheet.handling = look.section(body, "REdtFzcl", 100);
    // Above a last row the handling takes the free height; without one the space stays
    // below it.
    if (look.footer) {
        column->addWidget(sheet.handling, 1);
        column->addLayout(look.footer(body, false));
    } else {
        column->addWidget(sheet.handling);
        column->addStretch(1);
    }
    tabs->addTab(sheet.page, QStringLiteral("复诊"));
    return sheet;
}

}  // namespace RecordForm
