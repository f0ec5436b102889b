/*
 * Lets the employee pick a skin, showing each choice at once and storing it only on OK. The
 * constructor reads the stored name through the working session, fills the list and preselects the
 * match; from then on list changes go to ApplySkin and OK goes to SaveUserSkin. The journal
 * session is kept by reference, so it must outlive the window.
 */
#include "core_ui/TfrmSetSkin.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/UserSkin.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSetSkin::TfrmSetSkin(DbSession& db, DbSession& journal, QWidget* parent) : QDialog(parent), m_journal(journal)
{
    setObjectName(QStringLiteral("frmSetSkin"));
    setWindowTitle(QStringLiteral("皮肤设置"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    BitBtn2 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("选择皮肤"), this));
    row->addWidget(ComboBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    // The stored skin is selected; one whose file is gone shows "无".
    const QString current = ReadUserSkinName(db, Login().CurEmpNo);
    const QString currentFile = SkinStyleSheetFile(current);
    const QStringList choices = SkinChoices();
    ComboBox1->addItems(choices);
    int selected = 0;
    // Compares style sheet files, not names. Index 0 is the fallback, so the search starts at 1
    // and is skipped when the stored skin has no file.
    for (int i = 1; i < choices.size() && !currentFile.isEmpty(); ++i)
        if (SkinStyleSheetFile(choices[i]) == currentFile) {
            selected = i;
            break;
        }
    ComboBox1->setCurrentIndex(selected);

    // Connected after the preselection, so opening the window does not apply a skin by itself.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmSetSkin::ComboBox1Change);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmSetSkin::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetSkin::ComboBox1Change()
{
    ApplySkin(ComboBox1->currentText());
}

void TfrmSetSkin::BitBtn2Click()
{
    try {
        SaveUserSkin(m_journal, Login().CurEmpNo, ComboBox1->currentText());
    } catch (const DbError& e) {
        // The window stays open after a failed save, so the employee can try again or cancel.
        ShowDetailMessage(QStringLiteral("出错"), e.text());
        return;
    }
    accept();
}

void ShowSkinChooser(DbSession& db, DbSession& journal)
{
    // The constructor reads the database and may throw; then no window exists and only the error
    // is shown.
    TfrmSetSkin* w = nullptr;
    try {
        w = new TfrmSetSkin(db, journal, QApplication::activeWindow());
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("出错"), e.text());
        return;
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    RunModal(w);
}
