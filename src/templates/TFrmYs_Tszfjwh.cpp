/*
 * Edits the special-character palette as one rich-text document. The constructor builds the
 * toolbar and editor, loads the stored RTF if there is any and marks it unmodified; the save
 * button hands the document to RecordTemplateStore, while save-as goes through the toolbar and
 * leaves the dialog open.
 */
#include "templates/TFrmYs_Tszfjwh.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "templates/RecordTemplateStore.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QSpinBox>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The session is kept by reference and used again at save time, so it must outlive the dialog.
TFrmYs_Tszfjwh::TFrmYs_Tszfjwh(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmYs_Tszfjwh"));
    setWindowTitle(QStringLiteral("特殊字符集维护"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    m_ui.RichBar = new RichTextToolbar(this);
    // The palette keeps fonts and styles only: no alignment, bullets or palette of its own.
    m_ui.RichBar->HideParagraphButtons();
    m_ui.RichBar->SetFontSizeValue(12);
    m_ui.SaveButton = m_ui.RichBar->NewBarButton(QStringLiteral("SaveButton"), QStringLiteral("保存"));
    m_ui.SaveAsButton = m_ui.RichBar->NewBarButton(QStringLiteral("SaveAsButton"), QStringLiteral("另存为"));
    // The two buttons made above get their place on the toolbar here, beside its open button.
    m_ui.RichBar->InsertAfterOpen({m_ui.SaveButton, m_ui.SaveAsButton});
    layout->addWidget(m_ui.RichBar);
    m_ui.PublicREdit = new QTextEdit(this);
    m_ui.PublicREdit->setObjectName(QStringLiteral("PublicREdit"));
    m_ui.PublicREdit->setAcceptRichText(true);
    m_ui.PublicREdit->document()->setDocumentMargin(6);
    layout->addWidget(m_ui.PublicREdit, 1);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("宋体")});
    f.setFontPointSize(12);
    m_ui.PublicREdit->setCurrentCharFormat(f);
    m_ui.RichBar->SetTarget(m_ui.PublicREdit);
    connect(m_ui.SaveButton, &QToolButton::clicked, this, [this] { SaveButtonClick(); });
    connect(m_ui.SaveAsButton, &QToolButton::clicked, this, [this] { SaveAsButtonClick(); });
    // The palette is kept byte for byte until it is edited.
    if (const auto stored = RecordTemplateStore(m_db).Palette())
        LoadStoredRtf(*m_ui.PublicREdit->document(), *stored);
    // Set a second time because loading can leave the cursor with the format of the loaded text;
    // new characters should start in 宋体 at 12 points. With no stored palette the editor simply
    // stays empty.
    m_ui.PublicREdit->setCurrentCharFormat(f);
    // Comes last so that neither the loading nor the format setup counts as an edit.
    m_ui.PublicREdit->document()->setModified(false);
}

void TFrmYs_Tszfjwh::SaveButtonClick()
{
    // Converted before the try block, which covers only the database write.
    const QByteArray palette = StoredRtf(*m_ui.PublicREdit->document());
    try {
        RecordTemplateStore(m_db).SavePalette(palette);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    accept();
}

void TFrmYs_Tszfjwh::SaveAsButtonClick()
{
    // The palette goes out as rich text: a name without an extension becomes .rtf.
    m_ui.RichBar->SaveButtonClick(QStringLiteral("rtf"));
}
