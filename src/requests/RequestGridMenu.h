#pragma once
#include "requests/RequestRecords.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class DbSession;
class IEncounterFrame;
class QAction;
class QMenu;
class QAbstractItemView;
class QWidget;
struct LisConnection;

// The items the request grids of the encounter's request pages share: the reports of a
// charged request, the laboratory's report, the appointment library, the in-house
// knowledge base, pricing, detail items and the own department's execution of one line.

// One line of a request grid as the shared items read it.
struct RequestMenuLine {
    QString YJDJH0, ZLXMID, ZLXMJC, XMZT00, YJKSBH, KDYS00, LBBH00, SL0000, ZJE000;
    bool isEmpty() const { return YJDJH0.trimmed().isEmpty() || YJDJH0.trimmed() == u"0"; }
    // Charged, executed or reported: its results can be asked for.
    bool reported() const;
};

// The menu's line of row Row of a page's request lines (LabLine, ExamLine …), of item
// class Kind; empty outside the lines.
template <class Line> RequestMenuLine RequestMenuLineAt(const std::vector<Line>& lines, int row, const QString& kind)
{
    if (row < 0 || row >= int(lines.size()))
        return {};
    const Line& l = lines[size_t(row)];
    return RequestMenuLine{
        l.YJDJH0, l.ZLXMID, l.ZLXMJC, l.XMZT00, l.YJKSBH, l.KDYS00, kind, l.SL0000, QString::number(l.ZJE000)};
}
// The row of request Number among the lines, or -1.
template <class Line> int RequestRowOf(const std::vector<Line>& lines, const QString& number)
{
    int found = -1;
    for (int r = 0; r < int(lines.size()); ++r)
        if (lines[size_t(r)].YJDJH0 == number)
            found = r;
    return found;
}

// "LIS检验报告" is offered for a reported line while the laboratory's report viewer is in
// use (WsParams.YS_SFXSLISCXJG "Y" or the vendor XT_LISCJDM "4" and later); labOnly asks
// the line to be a lab item too (the catalogue list).
bool LisReportOffered(const RequestMenuLine& line, bool labOnly);
// MnuLISJYBGClick: the laboratory's report of the request through the result viewer
// (kind "2") for the visit. Database errors reach the caller.
void OpenLisRequestReport(DbSession& db, const RequestVisit& visit, const QString& YJDJH0);
// "图文报告" (kind "0") and "图象浏览" (kind "1") of a request for the visit.
void OpenRequestImages(DbSession& db, const RequestVisit& visit, const QString& YJDJH0, const QString& kind);
// "文字报告" of a request, over Owner.
void OpenRequestTextReport(DbSession& db, const QString& YJDJH0, QWidget* owner);
// "检查治疗预约": the appointment library for the open visit, else the information box
// "本操作只针对已经开具的单据进行预约,请先读卡!" captioned "提示".
void OpenExamAppointment(const RequestVisit& visit);
// "院内字典知识库": the knowledge base of the line's treatment item (nothing without one).
void OpenItemKnowledgeBase(DbSession& db, const QString& ZLXMID);
// "执行诊疗申请" on one line: the login department executes it, and it is charged ("2"),
// or priced ("1") when the visit's registration class is "1".
bool OwnExecutionOffered(const RequestMenuLine& line, const RequestVisit& visit);
// "诊疗申请单估价" of a line: only the doctor's own ("不是医师本人自己开的项目，不能计价！"),
// only below "2" (ChargedText); the single pricing window captioned Kind, the quoted item
// name and "定价". True when it was confirmed (the caller lists again).
bool PriceRequestLine(DbSession& db, const RequestMenuLine& line, const RequestVisit& visit, const QString& kind,
                      const QString& chargedText, QWidget* owner);
// "诊疗申请单明细维护" of a saved line: an item is needed ("诊疗项目不完整不能进行明细维护");
// the detail items' window. True when confirmed.
bool MaintainRequestDetails(DbSession& db, const RequestMenuLine& line, QWidget* owner);

// The popup of a catalogue page's request list (PMenuYj_LN), the lab and the exam
// catalogue page alike, each looking at its own list: pricing, detail items, the line's
// execution, the reports, the lab sheet, the laboratory's report, the appointment, the
// knowledge base, the own department's execution of the page and, while the laboratory
// was not told something, its sending again.
class CatalogueRequestMenu : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<IEncounterFrame*()> frame;
        std::function<RequestMenuLine()> current;  // the list's current line
        std::function<RequestVisit()> visit;
        std::function<void(const QString& number)> reload;  // the list again, on the request
        std::function<void()> printSheets;                  // the lab sheet (none: not offered)
        std::function<void()> ownDepartment;                // "执行本科室项目"
        std::function<void()> executed;                     // after a line's execution
        const LisConnection* lab = nullptr;                 // the laboratory (none: no resend)
    };
    CatalogueRequestMenu(QAbstractItemView* grid, Hooks hooks);

    QMenu* menu() const { return m_menu; }
    // The items' visibility for the current line (the popup's opening).
    void Prepare();
    QAction* item(const char* name) const;

private:
    QAction* add(const char* name, const QString& caption, std::function<void()> run);

    QAbstractItemView* m_grid;
    Hooks m_hooks;
    QMenu* m_menu;
};
