#pragma once
#include <QString>
#include <functional>

class QMdiArea;
class QWidget;

// What the main window hands to windows of subsystems above it, which it can only create
// by class name: the mode setters those windows implement and the scope values they read
// when they show.

// The registration edit windows (TfrmMZSF_BRGH00_Edit00, TfrmMZYS_BRGH00_Edit00): the
// mode ("挂号退号", "挂号修改") set on a new window before it shows.
class RegistrationModeWindow {
public:
    virtual ~RegistrationModeWindow() = default;
    virtual void SetMode(const QString& mode) = 0;
};

// The patient-history query window (TfrmYS_Bscx): its scope text ("全院病史查询",
// "科室病史查询", "本医生病史查询").
class HistoryQueryModeWindow {
public:
    virtual ~HistoryQueryModeWindow() = default;
    virtual void SetQueryMode(const QString& mode) = 0;
};

// The diagnosis windows: the disease-diagnosis query window TfrmYJ_QueryJB ("QY"
// hospital-wide, "KS" own department, "YS" own patients) and the inpatient-diagnosis
// window TFrmYS_CYBRXXXX ("QY"), given their scope before they show.
class DiagnosisScopeWindow {
public:
    virtual ~DiagnosisScopeWindow() = default;
    virtual void SetDiagnosisScope(const QString& scope) = 0;
};

// A new child window of the registered class in the area, at every call (windows that
// may be open several times). setup runs on the new window before it shows. An unknown
// class shows the unknown-name message (the class name without its "T") and opens
// nothing. Returns the window, or null.
QWidget* ShowNewMdiWindow(QMdiArea* area, const QString& className, const std::function<void(QWidget*)>& setup = {});

// A new window of the registered class run modally (through RunModal) and freed. An
// unknown class shows the unknown-name message. Returns the dialog's result, -1 when
// nothing was shown.
int RunRegisteredModal(const QString& className, QWidget* parent);
// The same for a window its opener created (with the arguments it needs when it opens).
int RunModalWindow(QWidget* window);
