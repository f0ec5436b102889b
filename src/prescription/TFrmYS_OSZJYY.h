#pragma once
#include <QDialog>
#include <memory>

class IWebPageView;
class QLineEdit;
class QWidget;

// One web page of an outside service (the in-clinic appointment page "诊间预约", the
// appointment statistics, the examination results): the opener sets PageUrl and
// PageCaption and shows the window modally. The address box is hidden; F12 shows or hides
// it. A page that cannot be shown is told in a plain message with the error's text.
class TFrmYS_OSZJYY : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString PageUrl MEMBER PageUrl)
    Q_PROPERTY(QString PageCaption MEMBER PageCaption)
public:
    explicit TFrmYS_OSZJYY(QWidget* parent = nullptr);
    ~TFrmYS_OSZJYY() override;

    QString PageUrl;
    QString PageCaption;

    IWebPageView& WebBrowser1() { return *m_view; }

    // F12: the address panel appears or goes.
    void ToggleAddressPanel();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<IWebPageView> m_view;

    // The window's widgets by their names (tests find them by these object names).
    QWidget* Panel1 = nullptr;   // the address panel
    QLineEdit* Edit1 = nullptr;  // the address
};

// The prescription folder's windows that other windows open by class name: the web-page
// window "TFrmYS_OSZJYY" and the health-net prompt "TfrmYS_JKWTS0".
void RegisterPrescriptionWindows();
