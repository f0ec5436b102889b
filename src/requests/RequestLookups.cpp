/*
 * Builds pinyin lookup edits from short column descriptions and closes a grid's open cell editor
 * on demand. The column list is the single source for both the option text of the edit and the
 * field order by which its selected values are read. The two list functions must therefore be
 * given the same columns.
 */
#include "requests/RequestLookups.h"

#include "widgets/InputEditBDE.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

QStringList LookupFieldList(std::initializer_list<LookupColumn> columns)
{
    QStringList list;
    // Each column adds four entries in a fixed order: {"ZDMC00", "诊断名称", 180, true} gives
    // "ZDMC00", "诊断名称", "180", "是".
    for (const LookupColumn& c : columns)
        list << QString::fromLatin1(c.field) << QString::fromUtf8(c.caption) << QString::number(c.width)
             << (c.shown ? QStringLiteral("是") : QStringLiteral("否"));
    return list;
}

QStringList LookupFields(std::initializer_list<LookupColumn> columns)
{
    QStringList fields;
    for (const LookupColumn& c : columns)
        fields << QString::fromLatin1(c.field);
    return fields;
}

void CommitGridEditor(QAbstractItemView* grid)
{
    if (!grid)
        return;
    // The focus the window keeps for its editor (also while the window is not active).
    QWidget* editor = grid->window()->focusWidget();
    // Focus may sit on an inner part of the editor, so climb until the direct child of the
    // viewport. If the focus is outside this grid, the climb ends at null.
    while (editor && editor->parentWidget() != grid->viewport())
        editor = editor->parentWidget();
    // Fallback without focus in the grid: a visible input widget lying directly on the viewport;
    // with several, the last one wins.
    if (!editor)
        for (QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() &&
                (w->inherits("QLineEdit") || w->inherits("QAbstractSpinBox") || w->inherits("QComboBox")))
                editor = w;
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(grid->currentIndex());
    if (!delegate)
        return;
    // Commit must precede close, since closing discards the editor and the text in it. NoHint
    // keeps the view from opening a neighbouring cell.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

TInputEditBDE* NewPinyinLookup(QWidget* parent, const char* name, const QString& table, const QString& filter,
                               std::initializer_list<LookupColumn> columns, const char* codeField,
                               const char* nameField)
{
    auto* edit = new TInputEditBDE(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->DataBaseName = QStringLiteral("His_DB");
    edit->InputFieldIndex = svPYM;
    TQueryOption o;
    o.TableName = table;
    o.FilterStr = filter;
    o.FieldList = LookupFieldList(columns);
    // Counts columns, not list entries: four columns make 16 entries in FieldList but 4 here.
    o.FieldNumber = int(columns.size());
    o.InputFieldBM = QString::fromLatin1(codeField);
    o.InputFieldMC = QString::fromLatin1(nameField);
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    edit->setQueryOption(o);
    return edit;
}
