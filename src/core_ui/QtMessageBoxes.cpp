/*
 * Shows the program's message boxes with Qt, or writes each as one line to stderr when the
 * environment asks for it. Each public method tests that switch first, itself or through askWith,
 * so no window is made in that mode. Plain boxes and questions go through RunModal, while the
 * detail box and the timed prompt have windows of their own. Both question methods share askWith,
 * which turns Qt's button codes into the interface's answers.
 */
#include "core_ui/QtMessageBoxes.h"
#include "core_ui/MainFrame.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/TfrmMessage.h"
#include "core_ui/TimedPrompt.h"
#include "db/OpenWorkWatch.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <cstdio>

namespace {
// Writes caption|text as a single line, line breaks spelled out as a backslash and n. The pair CR
// LF is replaced first, otherwise it would give two marks: caption "T" with "A", CR LF, "B" prints
// T|A\nB. Flushed at once, so the line is out even if the program ends abruptly afterwards.
void printBox(const QString& caption, const QString& text)
{
    QString oneLine = text;
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    oneLine.replace(u'\n', QStringLiteral("\\n"));
    oneLine.replace(u'\r', QStringLiteral("\\n"));
    const QByteArray line = (caption + u'|' + oneLine + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

// The texts keep their line breaks as stored and written (CR LF); a lone carriage return breaks the line too.
QString shownText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString captionOrTitle(const QString& caption)
{
    return caption.isEmpty() ? ApplicationTitle() : caption;
}

// A box sizes itself to its text; with a short text the window manager then elides the
// caption ("门诊… 系统"). A spacer under the buttons keeps the box as wide as its caption,
// with room for the title bar's icon and buttons.
void keepCaptionWhole(QMessageBox& box)
{
    // The layout's actual type is Qt's own affair; when it is no grid, the box simply keeps its
    // natural width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // Measured in bold, so that a bold title bar fits too. A caption 200 pixels wide asks for a
    // box of at least 340.
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 140;
    // Added in the row after the last one and across all columns, with no height, so it widens the
    // box without moving its contents.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
}  // namespace

bool QtMessageBoxes::toStderr()
{
    return qEnvironmentVariable("MZYS_BOXES_TO_STDERR") == QStringLiteral("1");
}

void QtMessageBoxes::msgBox(const QString& text, int kind, const QString& caption)
{
    if (toStderr())
        return printBox(caption, text);
    // A kind not listed below shows the box without an icon.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case Warning:
        icon = QMessageBox::Warning;
        break;
    case Error:
        icon = QMessageBox::Critical;
        break;
    case Information:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox box(icon, caption, shownText(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    keepCaptionWhole(box);
    RunModal(&box);
}

IMessageBoxes::Answer QtMessageBoxes::question(const QString& text, const QString& caption, bool withCancel,
                                               Answer defaultAnswer)
{
    return askWith(QMessageBox::Question, text, caption, withCancel, defaultAnswer);
}

IMessageBoxes::Answer QtMessageBoxes::informationQuestion(const QString& text, const QString& caption)
{
    return askWith(QMessageBox::Information, text, caption, false, Yes);
}

IMessageBoxes::Answer QtMessageBoxes::askWith(int icon, const QString& text, const QString& caption, bool withCancel,
                                              Answer defaultAnswer)
{
    if (toStderr()) {
        printBox(captionOrTitle(caption), text);
        // Nobody can be asked in this mode, so the answer is No whatever default the caller gave;
        // callers must be able to go on from a No.
        return No;
    }
    const auto buttons =
        withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(QMessageBox::Icon(icon), captionOrTitle(caption), shownText(text), buttons,
                    QApplication::activeWindow());
    // Yes is preset unless the caller asks for No, or for Cancel on a box that has that button; a
    // Cancel default without the button falls back to Yes.
    QMessageBox::StandardButton preset = QMessageBox::Yes;
    if (defaultAnswer == No)
        preset = QMessageBox::No;
    else if (defaultAnswer == Cancel && withCancel)
        preset = QMessageBox::Cancel;
    box.setDefaultButton(preset);
    keepCaptionWhole(box);
    // Escape never means Yes: it cancels where Cancel is offered, otherwise it is No.
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (RunModal(&box)) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::Cancel:
        return Cancel;
    // Anything but the Yes and Cancel button codes counts as No. A modal handler must therefore
    // return QMessageBox::Yes to agree: QDialog::Accepted is 1 and ends up here.
    default:
        return No;
    }
}

void QtMessageBoxes::detailBox(const QString& caption, const QString& shortText, const QString& details,
                               bool showDetails)
{
    if (toStderr())
        return printBox(caption, shortText);
    TfrmMessage dlg(QApplication::activeWindow());
    dlg.setMessage(caption, shortText, details, showDetails);
    // This box runs its own exec(), so the report of open work and the HandlerWait that RunModal
    // makes for other dialogs are made here. The HandlerWait needs its name: as an unnamed
    // temporary it would be gone before exec() starts.
    ReportWaitUnderOpenWork(shortText);
    const HandlerWait waiting;
    dlg.exec();
}

void QtMessageBoxes::timedPrompt(QWidget* mainForm, const QString& text, const QString& position, int seconds)
{
    if (toStderr())
        return printBox(QStringLiteral("友情提示"), text);
    // Without a form from the caller, the prompt goes to the installed main window, else to the
    // active window.
    ShowTimedPromptWindow(mainForm ? mainForm : MainFormWidget(), text, position, seconds);
}
