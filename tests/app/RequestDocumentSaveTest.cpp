// The hidden file menu's "保存" of the main window while a request document is edited in
// place: the document window writes the file, the file goes into the request's form row.
#include "app/MainWindow.h"
#include "common/RequestDocument.h"
#include "common/StoredDocument.h"
#include "MainWindowFixture.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <stdexcept>

namespace {

// The document window of the request pages as the main window sees it.
class DocumentWindow : public QWidget, public IInPlaceDocumentWindow {
public:
    EditedRequestDocument& RequestDocument() override { return document; }

    EditedRequestDocument document;
    QByteArray content = "request document, first version";
    bool failing = false;
    QStringList savedTo;

    void SaveOleDocument(const QString& fileName) override
    {
        if (failing)
            throw std::runtime_error("disk full");
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error(f.errorString().toStdString());
        f.write(content);
        savedTo << fileName;
        setWindowTitle(fileName);
    }
};

class RequestDocumentSaveTest : public MainWindowFixture {
protected:
    RequestDocumentSaveTest() : MainWindowFixture(QStringLiteral("request_document_rows")) {}
    void SetUp() override
    {
        logIn(1001, QStringLiteral("张医生"));
        db.exec("delete from YS_XMSQD0 where YJDJH0 = 880001");
        window = new TfrmMain(frmDB->DBHis, frmDB->Journal);
        document = new DocumentWindow;
        document->document.No = QStringLiteral("880001");
        document->document.FormId = QStringLiteral("12");
        document->document.FormName = QStringLiteral("CT申请单");
        document->document.FileName = folder.filePath(QStringLiteral("request.doc"));
        window->mdiArea()->addSubWindow(document);
        document->show();
        window->mdiArea()->setActiveSubWindow(window->mdiArea()->subWindowList().first());
    }
    void TearDown() override
    {
        delete window;
        db.exec("delete from YS_XMSQD0 where YJDJH0 = 880001");
        logOut();
    }
    void clickSave() { window->findChild<QAction*>(QStringLiteral("NSave"))->trigger(); }
    QByteArray stored()
    {
        const QVariant v = db.scalar("select SQDNR0 from YS_XMSQD0 where YJDJH0 = 880001");
        QByteArray document;
        EXPECT_TRUE(ExpandStoredDocument(v.toByteArray(), document));
        return document;
    }

    TfrmMain* window = nullptr;
    DocumentWindow* document = nullptr;
};

TEST_F(RequestDocumentSaveTest, SaveWritesTheDocumentAndStoresItInTheRequestsFormRow)
{
    clickSave();
    EXPECT_EQ(document->savedTo, QStringList{document->document.FileName});
    EXPECT_EQ(db.scalar("select count(*) from YS_XMSQD0 where YJDJH0 = 880001 and SQDID0 = 12").toInt(), 1);
    EXPECT_EQ(db.scalar("select SQDMC0 from YS_XMSQD0 where YJDJH0 = 880001").toString(), QStringLiteral("CT申请单"));
    EXPECT_EQ(stored(), QByteArray("request document, first version"));
    EXPECT_TRUE(document->document.Inserted);
    EXPECT_FALSE(dm.DBHis.inTransaction());

    // A second save writes no second row: it replaces the stored document.
    document->content = "request document, second version";
    clickSave();
    EXPECT_EQ(db.scalar("select count(*) from YS_XMSQD0 where YJDJH0 = 880001").toInt(), 1);
    EXPECT_EQ(stored(), QByteArray("request document, second version"));

    // The document cannot be written: told, and the row keeps what it had.
    document->failing = true;
    document->content = "never stored";
    clickSave();
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("保存失败disk full"));
    EXPECT_EQ(stored(), QByteArray("request document, second version"));
}

}  // namespace
