/*
 * Shows a message in a window that blocks the application until it is closed, and reports whether
 * the button closed it. SetMessage comes before exec(), because the text is laid out when the
 * window is shown. exec() waits in a local event loop; hiding or destroying the window ends that
 * loop through m_loop.
 */
#include "app/TfrmYS_YZBTS0.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

TfrmYS_YZBTS0::TfrmYS_YZBTS0(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYS_YZBTS0"));
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("门诊医生工作站"));
    label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("label2"));
    btn1 = new QPushButton(QStringLiteral("确定"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->resize(75, 25);
    // The whole window previews keys, so a space never reaches the button.
    installEventFilter(this);
    btn1->installEventFilter(this);
}

TfrmYS_YZBTS0::~TfrmYS_YZBTS0()
{
    // Lets an exec() still waiting on the loop return when the window is destroyed from elsewhere.
    if (m_loop)
        m_loop->quit();
}

int TfrmYS_YZBTS0::exec()
{
    // Freed here after the loop, never by a deferred delete while exec is still running.
    const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    m_result = 0;
    // The window may be deleted while the loop runs. The guard is then null, and exec() returns 0
    // without touching a member.
    QPointer<TfrmYS_YZBTS0> guard(this);
    QEventLoop loop;
    m_loop = &loop;
    show();
    // A window that did not become visible would send no hide event, and the loop would have
    // nothing to end it.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!guard)
        return 0;
    m_loop = nullptr;
    const int result = m_result;
    if (deleteOnClose)
        delete this;
    return result;
}

void TfrmYS_YZBTS0::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (!e->spontaneous())
        PlaceControls();
}

void TfrmYS_YZBTS0::PlaceControls()
{
    label2->setText(m_message);
    label2->adjustSize();
    label2->move(20, 50);
    // A label of 200 by 20 gives a window of 240 by 170, with the button at x 82 and y 100, below
    // the text that ends at y 70.
    resize(label2->width() + 40, label2->height() + 150);
    if (QScreen* screen = this->screen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    setWindowTitle(QStringLiteral("门诊医生工作站分系统"));
    btn1->move((width() - btn1->width()) / 2, height() - btn1->height() - 45);
}

void TfrmYS_YZBTS0::hideEvent(QHideEvent* e)
{
    TfrmQueryModel::hideEvent(e);
    if (m_loop)
        m_loop->quit();
}

bool TfrmYS_YZBTS0::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space)
            return true;
    }
    if (watched == btn1 && e->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(e);
        if (btn1->rect().contains(me->position().toPoint())) {
            // Set before close(), since hiding the window ends the loop and exec() then reads the
            // result.
            m_result = 1;
            close();
        }
    }
    return TfrmQueryModel::eventFilter(watched, e);
}
