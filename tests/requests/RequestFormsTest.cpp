// Request forms of the request pages: the form made from its type's template, filled,
// edited and stored compressed, shared by the visit's requests of one type, made without
// the doctor at a save, and browsed.
#include "RequestFixture.h"
#include "login/ProgramSettings.h"
#include "common/StoredDocument.h"
#include "templates/ReportControl.h"
#include "templates/RequestFormEditor.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "requests/RequestForms.h"

#include <QDir>
#include <QFile>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>
#include <QPushButton>

namespace requestformstest {

using namespace reqtest;

// Drives RequestForms against the test database, from one template and one medical record that
// SetUp puts in place. Most tests hand it recordingEditor() instead of the real editor, so that
// edits shows how often an editor was asked for and with which flags, while storedForm() and
// storedText() show what reached YS_XMSQD0. Two tests run the program's own editor, one through
// its dialog and one silently. A request is tied to its form by SQID00 in YJ_YW0000, which is why
// the tests read that column first.
class RequestFormsTest : public RequestDb {
protected:
    void SetUp() override
    {
        RequestDb::SetUp();
        Program().TemplateDir = dir.path() + "/Templet/";
        QByteArray tpl = QByteArray("<form>{姓名} {性别} {检查项目} {主诉} {急诊} {门诊号}</form>");
        // Compresses tpl in place, so this must come before the insert: SQDNR0 holds the
        // compressed form of the text.
        CompressStream(tpl, StoreDefault);
        admin().exec("delete from YS_SQDGS0");
        admin().exec({"insert into YS_SQDGS0 (SQDID0, SQDMC0, SQDNR0, SYBZ00) values (71, '放射检查申请单', ?, 'Y')", {tpl}});
        admin().exec("delete from YS_BRBQB0");
        // The complaint has a line break on purpose: the filled form keeps it, while ZS0000 of the
        // stored form must come out on one line.
        admin().exec({"insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000) values (9601, 96200, '96200', ?)",
                     {QStringLiteral("咳嗽\r\n两周")}});
        v = visit();
        // With this switch off, EditRequestForm returns true without making a form, so the other
        // tests need it on.
        WsParams.YS_YSXMSQD = true;
    }
    RequestFormLine line(const QString& no, int item = 96004)
    {
        RequestFormLine l;
        l.YJDJH0 = no;
        l.ZLXMID = QString::number(item);
        // Name and form type come from the item dictionary, not from the request row, so the line
        // describes the item passed here, 96004 unless told otherwise.
        l.ZLXMJC = committed("select ZLXMJC from BM_ZLZD00 where ZLXMID = ?", {item});
        l.SQDID0 = committed("select SQDID0 from BM_ZLZD00 where ZLXMID = ?", {item});
        l.JZBZ00 = "Y";
        return l;
    }
    QString storedForm(const QString& sqid)
    {
        auto q = admin().exec({"select SQDNR0 from YS_XMSQD0 where SQID00 = ?", {sqid}});
        QByteArray doc;
        // Without a row doc stays empty and the result is an empty string, so a missing form fails
        // a text comparison instead of stopping the test.
        if (q.next())
            ExpandStoredDocument(q.value(0).toByteArray(), doc);
        return QString::fromUtf8(doc);
    }
    // The stored form's text as the report control shows it.
    QString storedText(const QString& sqid)
    {
        TBrimoReport shown;
        const QString file = dir.path() + "/stored.XML";
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(storedForm(sqid).toUtf8());
        // Closed before loading, so that the buffered text is on disk when the report control
        // opens the file by name.
        f.close();
        shown.LoadFromFile(file);
        return shown.PlainText();
    }
    // An editor that records what it was asked and saves the file with a mark.
    RequestFormEditorFn recordingEditor(bool saves = true)
    {
        // The lambda holds this and writes to edits, so a RequestForms that uses it must not
        // outlive the fixture.
        return [this, saves](const RequestFormEdit& e) {
            edits.push_back(e);
            // Stands for a doctor who closes without saving: the call is recorded but the file is
            // left untouched.
            if (!saves)
                return false;
            QFile f(e.fileName);
            QString text;
            if (f.open(QIODevice::ReadOnly))
                text = QString::fromUtf8(f.readAll());
            f.close();
            // Placeholders are filled only when the caller asks for it, by plain text replacement
            // of each key in the context.
            if (e.fillPatientData && e.context)
                for (const auto& [key, value] : e.context->values)
                    text.replace(key, value);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            // Each save adds one more mark, so a trailing # proves that the stored text passed
            // through this editor.
            f.write((text + "#").toUtf8());
            return true;
        };
    }
    RequestVisit v;
    // One entry for each editor call, in call order; an unchanged size shows that a call was
    // refused or skipped before reaching the editor.
    std::vector<RequestFormEdit> edits;
};

TEST_F(RequestFormsTest, FileNamesStayInTheWorkFolder)
{
    EXPECT_EQ(RequestFormFileName("T/", "陈明", "胸部正位片"), "T/陈明__胸部正位片.XML");
    // Slashes, the backslash and the colon become underscores, which turns ../../etc into
    // .._.._etc; the leading dot is then replaced too, giving _._.._etc. No part of a name can
    // lead out of the folder.
    EXPECT_EQ(RequestFormFileName("T", "../../etc", "a/b\\c:d"), "T/_._.._etc__a_b_c_d.XML");
}

TEST_F(RequestFormsTest, ANewFormIsMadeFromTheTemplateEditedAndStored)
{
    request("0000003001", 96004, "0");
    request("0000003002", 96004, "0");
    RequestForms forms(db);
    // Registered before OpenLineForm, because the dialog runs inside that call and the handler has
    // to do the doctor's work there.
    dialogs.expect("TfrmYS_XMLSQD", [&](QWidget* w) {
        auto* editor = static_cast<TfrmYS_XMLSQD*>(w);
        EXPECT_EQ(editor->windowTitle(), "陈明__胸部正位片");
        EXPECT_EQ(editor->BrimoReport1->PlainText(), "陈明 男 胸部正位片,   胸部正位片 咳嗽\n两周 急诊 96200")
            << "the placeholders filled from the visit, the record and the requests of the form's type";
        EXPECT_FALSE(editor->BtnSave->isEnabled()) << "the form opens browsing";
        editor->BtnEdit->click();
        QTextEdit* text = editor->BrimoReport1->Editor();
        // Typing goes in at the cursor, so it is moved behind 96200 first; the stored text is
        // later expected to end with 96200 ok.
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, " ok");
        editor->BtnSave->click();
        editor->TBtnExit->click();
        return editor->result();
    });
    ASSERT_TRUE(forms.OpenLineForm(v, line("0000003001"), ReadRecordTexts(db, DbId(Visit)), "0", "6001"));
    EXPECT_FALSE(db.inTransaction());
    const QString sqid = committed("select SQID00 from YJ_YW0000 where YJDJH0 = '0000003001'");
    ASSERT_FALSE(sqid.isEmpty());
    // In PostgreSQL a NULL in any of the joined columns makes the whole string NULL, so this
    // comparison also proves that every column was filled.
    EXPECT_EQ(committed("select GHID00 || '|' || trim(GHH000) || '|' || SQDID0 || '|' || SQDMC0 || '|' || ZS0000 || '|' "
                        "|| length(SQSJ00) from YS_XMSQD0"),
              "96200|96200|71|放射检查申请单|咳嗽两周|6")
        << "the complaint on one line, the time as six digits";
    EXPECT_TRUE(storedText(sqid).endsWith("96200 ok")) << storedText(sqid).toStdString();

    // The second request of the same type edits the same form and is linked to it.
    RequestForms recorded(db, recordingEditor());
    ASSERT_TRUE(recorded.OpenLineForm(v, line("0000003002"), {}, "0", "6001"));
    EXPECT_EQ(committed("select count(*) from YS_XMSQD0"), "1");
    EXPECT_EQ(committed("select SQID00 from YJ_YW0000 where YJDJH0 = '0000003002'"), sqid);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_TRUE(edits[0].editable);
    EXPECT_TRUE(storedForm(sqid).endsWith("#")) << "the form as the editor saved it";
    // The words typed in the first dialog are still there, so the second request started from the
    // stored form and not from the template.
    EXPECT_TRUE(storedForm(sqid).contains("96200 ok"));
}

TEST_F(RequestFormsTest, RefusalsAndReadOnlyForms)
{
    request("0000003011", 96004, "4");
    request("0000003012", 96001, "0");
    RequestForms forms(db, recordingEditor(false));
    // The last argument is the doctor who ordered the request; 6002 is refused, while 6001 gets
    // past this check in the calls below.
    EXPECT_FALSE(forms.OpenLineForm(v, line("0000003011"), {}, "0", "6002"));
    boxes.expectOne(IMessageBoxes::Warning, "不是医师本人自己开的项目，不能增加或修改申请单");
    EXPECT_FALSE(forms.OpenLineForm(v, line("0000003012", 96001), {}, "0", "6001"));
    boxes.expectOne(IMessageBoxes::Warning, "该诊疗项目没有对应申请单，或对应的申请单无效！");
    EXPECT_FALSE(forms.OpenLineForm(v, line("0000003011"), {}, "4", "6001"));
    // Only the third call reached the editor; both refusals came before it.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_FALSE(edits[0].editable) << "a reported request's new form is read-only";
    EXPECT_EQ(committed("select count(*) from YS_XMSQD0"), "0") << "closed without saving: nothing stored";
    // SetUp stored the form type with Y; switched off, it gets the same warning as an item without
    // a form.
    admin().exec("update YS_SQDGS0 set SYBZ00 = 'N'");
    EXPECT_FALSE(forms.OpenLineForm(v, line("0000003012"), {}, "0", "6001"));
    boxes.expectOne(IMessageBoxes::Warning, "该诊疗项目没有对应申请单，或对应的申请单无效！");
}

TEST_F(RequestFormsTest, UnattendedFormsAtTheSave)
{
    request("0000003021", 96004, "0");
    request("0000003022", 96004, "0");
    RequestForms forms(db, recordingEditor());
    EXPECT_TRUE(forms.EditRequestForm(v, line("0000003021"), {}));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_TRUE(edits[0].silentSave);
    const QString sqid = committed("select SQID00 from YJ_YW0000 where YJDJH0 = '0000003021'");
    EXPECT_FALSE(sqid.isEmpty());
    EXPECT_TRUE(forms.EditRequestForm(v, line("0000003021"), {}));
    EXPECT_EQ(edits.size(), 1u) << "YS_SFCXSCSQD 1: a request with a form keeps it";
    WsParams.YS_SFCXSCSQD = "0";
    EXPECT_TRUE(forms.EditRequestForm(v, line("0000003021"), {}));
    EXPECT_EQ(edits.size(), 2u) << "any other value makes it again";
    WsParams.YS_YSXMSQD = false;
    // Still true, so a save is not held up when forms are off.
    EXPECT_TRUE(forms.EditRequestForm(v, line("0000003022"), {}));
    EXPECT_EQ(edits.size(), 2u) << "forms off";
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(RequestFormsTest, TheUnattendedSaveRunsTheEditorWithoutShowingIt)
{
    request("0000003025", 96004, "0");
    RequestForms forms(db);  // the program's editor; a dialog shown would fail the test
    EXPECT_TRUE(forms.EditRequestForm(v, line("0000003025"), {}));
    const QString sqid = committed("select SQID00 from YJ_YW0000 where YJDJH0 = '0000003025'");
    ASSERT_FALSE(sqid.isEmpty());
    // The empty record texts passed above leave the complaint blank, hence the two spaces before
    // 急诊. With a single request of this type the item name also stands just once.
    EXPECT_EQ(storedText(sqid), "陈明 男 胸部正位片  急诊 96200") << "every placeholder filled";
    QFile f(forms.Context().fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(storedForm(sqid).toUtf8(), f.readAll()) << "the file the editor wrote, stored as it is";
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(RequestFormsTest, BrowsingShowsTheStoredFormReadOnly)
{
    request("0000003031", 96004, "2");
    RequestForms forms(db, recordingEditor(false));
    forms.BrowseForm(v, "0000003031");
    boxes.expectOne(IMessageBoxes::Warning, "该项目没有申请单！");
    QByteArray doc("<form>已填写</form>");
    CompressStream(doc, StoreDefault);
    // Written directly and already compressed, so browsing is checked without relying on the code
    // that makes forms.
    admin().exec({"insert into YS_XMSQD0 (SQID00, GHID00, SQDID0, SQDNR0) values (901, 96200, 71, ?)", {doc}});
    admin().exec("update YJ_YW0000 set SQID00 = 901 where YJDJH0 = '0000003031'");
    forms.BrowseForm(v, "0000003031");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_FALSE(edits[0].editable);
    // A stored form is already filled, so browsing must not put patient data into it again.
    EXPECT_FALSE(edits[0].fillPatientData);
    QFile f(edits[0].fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "<form>已填写</form>");
}

TEST_F(RequestFormsTest, TheDepartmentSwitch)
{
    EXPECT_TRUE(RequestForms::DepartmentTakesPart(Clinic)) << "every department by default";
    WsParams.YS_KZDZJCSQKS = "N;6102,6103";
    WsParams.YS_KZDZJCSQKS_LIST = "6102,6103";
    EXPECT_FALSE(RequestForms::DepartmentTakesPart(Clinic));
    // Only the list changes here and the answer turns, so the list decides while the setting above
    // it stays the same.
    WsParams.YS_KZDZJCSQKS_LIST = "6101,6103";
    EXPECT_TRUE(RequestForms::DepartmentTakesPart(Clinic));
}

}  // namespace requestformstest
