/*
 * Turns flat rows of codes and names into a tree, and converts between a tree item and its place
 * in the parallel code list. BuildTreeNodes works without widgets: it sorts the rows, then finds
 * each one's parent in a single pass. CreateTreeView feeds it the query's rows and makes one item
 * and one code per node in the order returned, which keeps the list and the tree in step.
 * TreeAbsoluteIndex and TreeItemAt are inverses that count nodes with TreeSubtreeSize, so the
 * numbers hold only while items and codes change together.
 */
#include "widgets/CodeTree.h"

#include "db/DbResult.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace {

// The deepest path the builder follows, as the tree builder always did.
constexpr int kTreePathLevels = 20;

struct TreeSortRow {
    QString key;   // compared code, "#", name: the text the rows are sorted by
    QString code;  // as stored
    QString name;
};

}  // namespace

std::vector<TreeNode> BuildTreeNodes(const QList<QPair<QString, QString>>& codeAndName, bool showCode,
                                     bool caseSensitive, const QString& rootCode, const QString& rootName)
{
    std::vector<TreeNode> nodes;
    auto textOf = [showCode](const QString& name, const QString& code) {
        return showCode ? name + QStringLiteral("&&") + code : name;
    };
    int fixedRoot = -1;
    // Both texts are needed for the fixed node. It takes index 0 and becomes the parent of each
    // row that finds none on the path, whatever its own code is.
    if (!rootCode.isEmpty() && !rootName.isEmpty()) {
        nodes.push_back({textOf(rootName, rootCode), rootCode, -1});
        fixedRoot = 0;
    }
    if (codeAndName.isEmpty())
        return nodes;

    std::vector<TreeSortRow> rows;
    rows.reserve(size_t(codeAndName.size()));
    for (const auto& r : codeAndName) {
        const QString compared = caseSensitive ? r.first : r.first.toUpper();
        rows.push_back({compared + u'#' + r.second, r.first, r.second});
    }
    // A code sorts before every longer code that begins with it ("#" sorts before digits
    // and letters); rows with equal codes follow their names.
    std::stable_sort(rows.begin(), rows.end(), [](const TreeSortRow& a, const TreeSortRow& b) {
        return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
    });

    struct Level {
        QString code;
        int node;
    };
    // The chain of possible parents for the next row, outermost first. After A, A01 and A01.1 it
    // holds all three; A02 then matches only A, so the chain is cut to A and A02 is added.
    std::vector<Level> path;
    for (const TreeSortRow& r : rows) {
        const QString code = caseSensitive ? r.code : r.code.toUpper();
        int parent = fixedRoot;
        size_t keep = 0;
        // Searched from the deepest entry so that the longest matching code wins. A row repeating
        // the code just before it hangs under that row, since a code begins with itself.
        for (size_t k = path.size(); k-- > 0;) {
            if (code.startsWith(path[k].code)) {
                parent = path[k].node;
                keep = k + 1;
                break;
            }
        }
        // A parent is added before its children, so its index is always smaller than theirs;
        // CreateTreeView relies on this.
        nodes.push_back({textOf(r.name, r.code), r.code, parent});
        path.resize(keep);
        // With the path full, a deeper row still gets its node but can't become a parent: its own
        // descendants hang beside it under the last level kept.
        if (path.size() < size_t(kTreePathLevels))
            path.push_back({code, int(nodes.size()) - 1});
    }
    return nodes;
}

void CreateTreeView(const DbResult& query, const QString& nameField, bool showCode, bool caseSensitive,
                    QStringList& codes, QTreeWidget* tree, const QString& rootCode, const QString& rootName,
                    const QString& codeField)
{
    codes.clear();
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    tree->clear();
    QList<QPair<QString, QString>> rows;
    const int nameColumn = query.indexOf(nameField);
    const int codeColumn = query.indexOf(codeField);
    // If either field is missing, no rows are read and only the fixed root, if given, is shown.
    if (nameColumn >= 0 && codeColumn >= 0) {
        for (int r = 0; r < query.size(); ++r) {
            const QVariant code = query.valueAt(r, codeColumn);
            const QVariant name = query.valueAt(r, nameColumn);
            // Blanks around a code would spoil the prefix test: "A01 " does not begin "A011".
            rows.append(
                {code.isNull() ? QString() : code.toString().trimmed(), name.isNull() ? QString() : name.toString()});
        }
    }
    const std::vector<TreeNode> nodes = BuildTreeNodes(rows, showCode, caseSensitive, rootCode, rootName);
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    std::vector<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    for (const TreeNode& n : nodes) {
        QTreeWidgetItem* item = n.parent < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(items[size_t(n.parent)]);
        item->setText(0, n.text);
        item->setIcon(0, closed);
        items.push_back(item);
        codes << n.code;
    }
    if (tree->topLevelItemCount() > 0)
        tree->topLevelItem(0)->setExpanded(true);
}

// Climbs from the item to the top. With A holding A01 and A02, then B holding B01, the index of
// B01 is 1 for B plus 3 for the branch of A, giving 4.
int TreeAbsoluteIndex(const QTreeWidgetItem* item)
{
    if (!item || !item->treeWidget())
        return -1;
    // The nodes before it: every earlier sibling's whole branch, then the parent's place.
    int index = 0;
    const QTreeWidgetItem* node = item;
    while (node) {
        const QTreeWidgetItem* parent = node->parent();
        const int at = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(node))
                              : node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
        for (int i = 0; i < at; ++i)
            index += TreeSubtreeSize(parent ? parent->child(i) : node->treeWidget()->topLevelItem(i));
        if (parent)
            index += 1;
        node = parent;
    }
    return index;
}

// Skips whole branches until the index falls inside one, then steps into it. Index 4 in a tree of
// A (3 nodes) and B (2 nodes) leaves 1 after A; stepping past B itself leaves 0, its first child.
QTreeWidgetItem* TreeItemAt(QTreeWidget* tree, int absoluteIndex)
{
    if (!tree || absoluteIndex < 0)
        return nullptr;
    int left = absoluteIndex;
    QTreeWidgetItem* parent = nullptr;
    for (;;) {
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* child = parent ? parent->child(i) : tree->topLevelItem(i);
            const int size = TreeSubtreeSize(child);
            if (left < size) {
                found = child;
                break;
            }
            left -= size;
        }
        if (!found)
            return nullptr;
        if (left == 0)
            return found;
        left -= 1;
        parent = found;
    }
}

int TreeSubtreeSize(const QTreeWidgetItem* item)
{
    if (!item)
        return 0;
    int size = 1;
    for (int i = 0; i < item->childCount(); ++i)
        size += TreeSubtreeSize(item->child(i));
    return size;
}

// A null item gives 0, the same as a top node.
int TreeLevel(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}
