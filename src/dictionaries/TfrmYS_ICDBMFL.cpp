/*
 * Fills the window with one TfrmICDBM made for the logged-in employee and department, and gives
 * its browse-only mode a callback that closes this window.
 */
#include "dictionaries/TfrmYS_ICDBMFL.h"

#include "login/Session.h"
#include "record/TfrmICDBM.h"

#include <QVBoxLayout>

TfrmYS_ICDBMFL::TfrmYS_ICDBMFL(DbSession& db, QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_ICDBMFL"));
    setWindowTitle(QStringLiteral("国际疾病标准分类码ICD-10"));
    m_browser = new TfrmICDBM(db, Login().CurEmpNo, Login().CurDeptNo, this);
    m_browser->SetBrowseOnly([this] { close(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}
