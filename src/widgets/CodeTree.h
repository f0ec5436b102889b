#pragma once
#include <QString>
#include <QStringList>
#include <vector>

class DbResult;
class QTreeWidget;
class QTreeWidgetItem;

// The trees of codes (the template families, the ICD blocks) are rebuilt from rows with
// hierarchical text codes: a row hangs under the nearest row whose code begins its own. Beside the
// tree a window keeps a code list parallel to the nodes: entry i is the code of the node
// at absolute index i (its place in a depth-first, parent-before-children walk of the
// whole tree); every operation finds a node's code through it.

// One node as the tree builder lays it out, in absolute-index order.
struct TreeNode {
    QString text;
    QString code;
    int parent = -1;  // absolute index of the parent node; -1 for a top node
};

// The nodes built from (code, name) rows. With showCode a node's text is the name, "&&"
// and the code; without caseSensitive codes are compared upper-cased. A root code and a
// root name, when both are given, add one fixed top node above every row.
std::vector<TreeNode> BuildTreeNodes(const QList<QPair<QString, QString>>& codeAndName, bool showCode,
                                     bool caseSensitive, const QString& rootCode = {}, const QString& rootName = {});

// Rebuilds Tree and Codes from the rows of a query (its position is kept): name field,
// show-code flag, case flag, code list, tree, optional fixed root, code field. The first
// top node is expanded; nothing is selected.
void CreateTreeView(const DbResult& query, const QString& nameField, bool showCode, bool caseSensitive,
                    QStringList& codes, QTreeWidget* tree, const QString& rootCode, const QString& rootName,
                    const QString& codeField);

// The absolute index of a node (-1 for none) and the node at an absolute index (null
// when there is none).
int TreeAbsoluteIndex(const QTreeWidgetItem* item);
QTreeWidgetItem* TreeItemAt(QTreeWidget* tree, int absoluteIndex);
// How many nodes a node and everything below it are.
int TreeSubtreeSize(const QTreeWidgetItem* item);
// The level of a node, counted from 0 at the top.
int TreeLevel(const QTreeWidgetItem* item);
