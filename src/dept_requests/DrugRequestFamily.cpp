/*
 * Builds the two records that let one design serve both borrowing and claim documents, and
 * composes the messages that differ between them. Each record is filled once, on the first call of
 * its accessor, and then shared by reference; code that holds only a kind gets it through
 * DrugRequestFamily. The only state that changes afterwards is the chosen document number, one
 * string per kind.
 */
#include "dept_requests/DrugRequestFamily.h"

namespace {

DrugRequestFamilyTraits makeBorrowing()
{
    DrugRequestFamilyTraits f{};
    // Kind drives isBorrowing(), on which the message functions below branch, so it must agree
    // with the rest of the record.
    f.Kind = DrugRequestKind::Borrowing;
    f.HeaderTable = "YF_YPCKD0";
    f.LineTable = "YF_YPCKMX";
    f.NumberField = "CKDH00";
    f.DocType = QStringLiteral("08");
    f.StateField = "CKZT00";
    f.ListView = "VW_BQ_JYDXX0";
    f.DeptField = "CKBMBH";
    f.DateField = "SRRQ00";
    f.SourceField = "YFBMBH";
    f.ListWindow = QStringLiteral("frmBQ_JYSQWH");
    f.EntryWindow = QStringLiteral("frmBQ_JYSQLR");
    f.ModifyWindow = QStringLiteral("frmBQ_JYSQXG");
    f.NumberKind = QStringLiteral("YF_CKDH00");
    f.LineIdField = "YPCKPC";
    f.LineSequence = "SQ_YF_YPCKMX_YPCKPC";
    f.QuantityField = "CKSL00";
    f.UnitField = "CKDW00";
    f.PriceField = "LSDJ00";
    // RequestLinesModel::load copies only the columns named here, so the id, quantity, unit and
    // price fields set above must be in the list. The names stay in upper case because the model
    // looks values up that way.
    f.LineFields = {"YPCKPC", "CKDH00", "YPNM00", "YPMC00", "YPGG00", "CKDW00", "ZHL000", "LSDJ00",
                    "GJDJ00", "PFDJ00", "CKSL00", "CXBZ00", "CXCKPC", "BZ0000", "SCPH00"};
    f.DrugView = "VW_BQ_YFYP00";
    f.StockField = "SJKCXX";
    f.ListCaption = QStringLiteral("借药申请维护");
    f.HeaderPanel = QStringLiteral("借药申请单号(&2)");
    f.LinePanel = QStringLiteral("借药申请单据(&3)");
    f.DeleteCaption = QStringLiteral("借药申请单维护");
    f.SourceCaption = QStringLiteral("借药药房:");
    f.SourceColumnTitle = QStringLiteral("药房");
    return f;
}

DrugRequestFamilyTraits makeClaim()
{
    DrugRequestFamilyTraits f{};
    f.Kind = DrugRequestKind::Claim;
    f.HeaderTable = "YK_YPQLD0";
    f.LineTable = "YK_YPQLMX";
    f.NumberField = "YPQLDH";
    f.DocType = QStringLiteral("05");
    f.StateField = "QLZT00";
    f.ListView = "VW_BQ_LYDXX0";
    f.DeptField = "CKQXBH";
    f.DateField = "QLRQ00";
    f.SourceField = "YKBMBH";
    f.ListWindow = QStringLiteral("frmBQ_LYSQWH");
    f.EntryWindow = QStringLiteral("frmBQ_LYSQLR");
    f.ModifyWindow = QStringLiteral("frmBQ_LYSQXG");
    f.NumberKind = QStringLiteral("YKYPQLDH");
    f.LineIdField = "YPQLPC";
    f.LineSequence = "SQ_YK_YPQLMX_YPQLPC";
    f.QuantityField = "QLSL00";
    f.UnitField = "QLDW00";
    f.PriceField = "QLDJ00";
    // Differs from the borrowing list in more than names: PFDJ00 and SCPH00 are absent and SFSL00
    // is extra, so shared code can't count on those three.
    f.LineFields = {"YPQLPC", "YPQLDH", "YPNM00", "YPMC00", "YPGG00", "QLDW00", "ZHL000",
                    "QLDJ00", "GJDJ00", "QLSL00", "SFSL00", "CXBZ00", "CXQLPC", "BZ0000"};
    f.DrugView = "VW_BQ_YKYP00";
    f.StockField = "KCSLXX";
    f.ListCaption = QStringLiteral("领药申请维护");
    f.HeaderPanel = QStringLiteral("领药申请单号(&2)");
    f.LinePanel = QStringLiteral("领药申请单据(&3)");
    f.DeleteCaption = QStringLiteral("领药申请单维护");
    f.SourceCaption = QStringLiteral("领药药库:");
    f.SourceColumnTitle = QStringLiteral("药库");
    return f;
}

}  // namespace

// Only the borrowing text carries the number; for a claim the argument is ignored.
QString DrugRequestFamilyTraits::RefusedModify(const QString& number) const
{
    return isBorrowing() ? QStringLiteral("该") + number + QStringLiteral("号借药单已确定，不能修改")
                         : QStringLiteral("未确认的领药申请单才可以修改！");
}

QString DrugRequestFamilyTraits::RefusedDelete() const
{
    return isBorrowing() ? QStringLiteral("该借药单已确认，不能删除！")
                         : QStringLiteral("该领药申请单已确认，不能删除！");
}

QString DrugRequestFamilyTraits::DeleteQuestion(const QString& number) const
{
    return QStringLiteral("确认删除该") + number +
           (isBorrowing() ? QStringLiteral("号借药申请单吗？") : QStringLiteral("号领药申请单吗？"));
}

QString DrugRequestFamilyTraits::MissingDocument(const QString& number) const
{
    return QStringLiteral("该") + number +
           (isBorrowing() ? QStringLiteral("号借药单不存在") : QStringLiteral("号领药单不存在"));
}

const DrugRequestFamilyTraits& BorrowingFamily()
{
    static const DrugRequestFamilyTraits f = makeBorrowing();
    return f;
}

const DrugRequestFamilyTraits& ClaimFamily()
{
    static const DrugRequestFamilyTraits f = makeClaim();
    return f;
}

// Any kind but Borrowing yields the claim record, so a third kind would need its own branch here
// and in ChosenDocumentNumber.
const DrugRequestFamilyTraits& DrugRequestFamily(DrugRequestKind kind)
{
    return kind == DrugRequestKind::Borrowing ? BorrowingFamily() : ClaimFamily();
}

// Callers store a choice by assigning to the returned reference. Both strings start empty, and a
// borrowing choice leaves the claim one untouched.
QString& ChosenDocumentNumber(DrugRequestKind kind)
{
    static QString borrowing;
    static QString claim;
    return kind == DrugRequestKind::Borrowing ? borrowing : claim;
}
