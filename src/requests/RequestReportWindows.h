#pragma once
#include "common/ResultOpening.h"

class QWidget;

// The report windows of the request pages ("文字报告", "检查结果报告单"), run modally over
// the page that opens them.
class RequestReportWindows : public IResultWindows {
public:
    explicit RequestReportWindows(QWidget* owner) : m_owner(owner) {}
    void ShowTextReport(const StoredTextReport& report) override;
    void ShowExamReport(const StoredTextReport& report) override;

private:
    QWidget* m_owner;
};
