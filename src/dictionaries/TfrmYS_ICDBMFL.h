#pragma once
#include "core_ui/BaseWindows.h"

class DbSession;
class TfrmICDBM;

// "国际疾病标准分类码ICD-10" as a child window of browsing: the hospital's ICD
// classification tree and the disease search of the ICD picker, under the same rules
// and for the logged-in doctor and department, but choosing nothing; Esc and 退出 close it.
class TfrmYS_ICDBMFL : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_ICDBMFL(DbSession& db, QWidget* parent = nullptr);

private:
    TfrmICDBM* m_browser = nullptr;
};
