#pragma once
#include "knowledge/KnowledgeBase.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class DbSession;
class IKnowledgeView;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;

// "知识库浏览": the knowledge-base entries of one drug or treatment item, the current
// entry's document fetched into the cache and shown. A top-level window of its own; each
// call makes a new one; closing any of them empties the cache of documents. It reads on
// the working session it is handed.
class TfrmZSKBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZSKBrowser(DbSession& db, QWidget* parent = nullptr);
    ~TfrmZSKBrowser() override;

    QGroupBox* RzgbYZMX;
    QTableView* RzDBGrid1;
    QGroupBox* RzGroupBox1;
    QLineEdit* RzEdtCZYXM0;
    QLineEdit* RzEdtCRDate;
    QPlainTextEdit* RzMmZSKZY0;
    IKnowledgeView* wbZskVer() const { return m_view.get(); }
    QString FCacheFolder;

    // Loads the item's entries and shows the first; false (after its box) when there is
    // nothing to show.
    bool Open(int kind, qint64 itemId, double orderId);
    bool LoadEntries(int kind, qint64 itemId);
    void ShowCurrentEntry();
    // Reads the FTP server of the documents into the window as the table names it now
    // (before each entry's documents); false (after its box) when none is named.
    bool LoadFtpSettings();
    bool DownloadDocument(const QString& fileName, const QString& date);
    void ShowDocument(const QString& path);

    const std::vector<KnowledgeEntry>& entries() const { return m_entries; }
    int currentEntry() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    DbSession& m_db;
    std::optional<KnowledgeFtpServer> m_ftp;
    std::vector<KnowledgeEntry> m_entries;
    QStandardItemModel* m_model;
    std::unique_ptr<IKnowledgeView> m_view;
    bool m_loading = false;
};

// Opens the browser for a drug (kind 2, YPNM00) or a treatment item (kind 1, ZLXMID);
// orderId -1 means the dictionary item itself. The window shown, or null when the item
// has nothing to show.
TfrmZSKBrowser* ShowKnowledgeBase(DbSession& db, int kind, qint64 itemId, double orderId);

// The text of the document path that stands for "no knowledge base defined".
inline constexpr const char* UndefinedKnowledgePath = "未定义知识库";
