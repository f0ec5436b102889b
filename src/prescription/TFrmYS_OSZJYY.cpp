/*
 * Shows one web page in a dialog and registers the window classes that can be created by name. The
 * opener fills PageUrl and PageCaption before showing; showEvent then checks the address and
 * passes it to the view built in the constructor.
 */
#include "prescription/TFrmYS_OSZJYY.h"
#include "login/MessageBoxes.h"
#include "core_ui/WindowRegistry.h"
#include "prescription/NoticeWindows.h"
#include "prescription/WebPageView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmYS_OSZJYY::TFrmYS_OSZJYY(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmYS_OSZJYY"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1000, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(new QLabel(QStringLiteral("地址"), Panel1));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    row->addWidget(Edit1, 1);
    Panel1->hide();
    layout->addWidget(Panel1);
    m_view = CreateWebPageView(this);
    m_view->widget()->setObjectName(QStringLiteral("WebBrowser1"));
    // Covers failures the view reports while loading; an unusable address is caught earlier, in
    // showEvent.
    m_view->onLoadError = [](const QString& error) { ShowMsgBox(error, IMessageBoxes::Plain); };
    layout->addWidget(m_view->widget(), 1);
    // The window sees F12 before the page does, wherever the focus is.
    auto* f12 = new QAction(this);
    f12->setObjectName(QStringLiteral("actAddress"));
    f12->setShortcut(QKeySequence(Qt::Key_F12));
    f12->setShortcutContext(Qt::WindowShortcut);
    addAction(f12);
    connect(f12, &QAction::triggered, this, &TFrmYS_OSZJYY::ToggleAddressPanel);
}

// Defined here because the header only forward-declares IWebPageView, and unique_ptr needs the
// full type to delete it.
TFrmYS_OSZJYY::~TFrmYS_OSZJYY() = default;

void TFrmYS_OSZJYY::ToggleAddressPanel()
{
    Panel1->setVisible(!Panel1->isVisible());
}

void TFrmYS_OSZJYY::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, such as a restore after minimising. Skipping
    // them keeps the current page instead of navigating back to PageUrl.
    if (e->spontaneous())
        return;
    setWindowTitle(PageCaption);
    // Filled before the check, so F12 can also reveal an address that was refused.
    Edit1->setText(PageUrl);
    QString error;
    const QUrl url = WebPageAddress(PageUrl, &error);
    if (!url.isValid()) {
        ShowMsgBox(error, IMessageBoxes::Plain);
        return;
    }
    m_view->navigate(url);
}

// Must run before a window is opened by either name.
void RegisterPrescriptionWindows()
{
    RegisterWindowClass(QStringLiteral("TFrmYS_OSZJYY"),
                        [](QWidget* parent) -> QWidget* { return new TFrmYS_OSZJYY(parent); });
    RegisterWindowClass(QStringLiteral("TfrmYS_JKWTS0"),
                        [](QWidget* parent) -> QWidget* { return new TfrmYS_JKWTS0(parent); });
}
