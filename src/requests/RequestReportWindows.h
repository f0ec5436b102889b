#pragma once
#include "common/ResultOpening.h"

class QWidget;

// The report windows of the request pages ("文字报告", "检查结果报告单"), run modally over
// the page that opens them.
class TRequestReportWindows : public IResultWindows {
public:
    explicit TRequestReportWindows(QWidget* owner) : m_owner(owner) {}
    void ShowTextReport(const TTextReport& report) override;
    void ShowExamReport(const TTextReport& report) override;

private:
    QWidget* m_owner;
};
