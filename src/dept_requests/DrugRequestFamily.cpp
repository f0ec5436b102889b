#include "dept_requests/DrugRequestFamily.h"

namespace {

TDrugRequestFamily makeBorrowing()
{
    TDrugRequestFamily f{};
    f.Kind = TDrugRequestKind::Borrowing;
    f.HeaderTable = QStringLiteral("YF_YPCKD0");
    f.LineTable = QStringLiteral("YF_YPCKMX");
    f.NumberField = QStringLiteral("CKDH00");
    f.DocType = QStringLiteral("08");
    f.StateField = QStringLiteral("CKZT00");
    f.ListView = QStringLiteral("VW_BQ_JYDXX0");
    f.DeptField = QStringLiteral("CKBMBH");
    f.DateField = QStringLiteral("SRRQ00");
    f.SourceField = QStringLiteral("YFBMBH");
    f.ListWindow = QStringLiteral("frmBQ_JYSQWH");
    f.EntryWindow = QStringLiteral("frmBQ_JYSQLR");
    f.ModifyWindow = QStringLiteral("frmBQ_JYSQXG");
    f.NumberKind = QStringLiteral("YF_CKDH00");
    f.LineIdField = QStringLiteral("YPCKPC");
    f.LineSequence = QStringLiteral("SQ_YF_YPCKMX_YPCKPC");
    f.QuantityField = QStringLiteral("CKSL00");
    f.UnitField = QStringLiteral("CKDW00");
    f.PriceField = QStringLiteral("LSDJ00");
    f.LineFields = {QStringLiteral("YPCKPC"), QStringLiteral("CKDH00"), QStringLiteral("YPNM00"),
                    QStringLiteral("YPMC00"), QStringLiteral("YPGG00"), QStringLiteral("CKDW00"),
                    QStringLiteral("ZHL000"), QStringLiteral("LSDJ00"), QStringLiteral("GJDJ00"),
                    QStringLiteral("PFDJ00"), QStringLiteral("CKSL00"), QStringLiteral("CXBZ00"),
                    QStringLiteral("CXCKPC"), QStringLiteral("BZ0000"), QStringLiteral("SCPH00")};
    f.DrugView = QStringLiteral("VW_BQ_YFYP00");
    f.StockField = QStringLiteral("SJKCXX");
    f.ListCaption = QStringLiteral("借药申请维护");
    f.HeaderPanel = QStringLiteral("借药申请单号(&2)");
    f.LinePanel = QStringLiteral("借药申请单据(&3)");
    f.DeleteCaption = QStringLiteral("借药申请单维护");
    f.SourceCaption = QStringLiteral("借药药房:");
    f.SourceColumnTitle = QStringLiteral("药房");
    return f;
}

TDrugRequestFamily makeClaim()
{
    TDrugRequestFamily f{};
    f.Kind = TDrugRequestKind::Claim;
    f.HeaderTable = QStringLiteral("YK_YPQLD0");
    f.LineTable = QStringLiteral("YK_YPQLMX");
    f.NumberField = QStringLiteral("YPQLDH");
    f.DocType = QStringLiteral("05");
    f.StateField = QStringLiteral("QLZT00");
    f.ListView = QStringLiteral("VW_BQ_LYDXX0");
    f.DeptField = QStringLiteral("CKQXBH");
    f.DateField = QStringLiteral("QLRQ00");
    f.SourceField = QStringLiteral("YKBMBH");
    f.ListWindow = QStringLiteral("frmBQ_LYSQWH");
    f.EntryWindow = QStringLiteral("frmBQ_LYSQLR");
    f.ModifyWindow = QStringLiteral("frmBQ_LYSQXG");
    f.NumberKind = QStringLiteral("YKYPQLDH");
    f.LineIdField = QStringLiteral("YPQLPC");
    f.LineSequence = QStringLiteral("SQ_YK_YPQLMX_YPQLPC");
    f.QuantityField = QStringLiteral("QLSL00");
    f.UnitField = QStringLiteral("QLDW00");
    f.PriceField = QStringLiteral("QLDJ00");
    f.LineFields = {QStringLiteral("YPQLPC"), QStringLiteral("YPQLDH"), QStringLiteral("YPNM00"),
                    QStringLiteral("YPMC00"), QStringLiteral("YPGG00"), QStringLiteral("QLDW00"),
                    QStringLiteral("ZHL000"), QStringLiteral("QLDJ00"), QStringLiteral("GJDJ00"),
                    QStringLiteral("QLSL00"), QStringLiteral("SFSL00"), QStringLiteral("CXBZ00"),
                    QStringLiteral("CXQLPC"), QStringLiteral("BZ0000")};
    f.DrugView = QStringLiteral("VW_BQ_YKYP00");
    f.StockField = QStringLiteral("KCSLXX");
    f.ListCaption = QStringLiteral("领药申请维护");
    f.HeaderPanel = QStringLiteral("领药申请单号(&2)");
    f.LinePanel = QStringLiteral("领药申请单据(&3)");
    f.DeleteCaption = QStringLiteral("领药申请单维护");
    f.SourceCaption = QStringLiteral("领药药库:");
    f.SourceColumnTitle = QStringLiteral("药库");
    return f;
}

}  // namespace

QString TDrugRequestFamily::RefusedModify(const QString& number) const
{
    return isBorrowing() ? QStringLiteral("该") + number + QStringLiteral("号借药单已确定，不能修改")
                         : QStringLiteral("未确认的领药申请单才可以修改！");
}

QString TDrugRequestFamily::RefusedDelete() const
{
    return isBorrowing() ? QStringLiteral("该借药单已确认，不能删除！") : QStringLiteral("该领药申请单已确认，不能删除！");
}

QString TDrugRequestFamily::DeleteQuestion(const QString& number) const
{
    return QStringLiteral("确认删除该") + number +
           (isBorrowing() ? QStringLiteral("号借药申请单吗？") : QStringLiteral("号领药申请单吗？"));
}

QString TDrugRequestFamily::MissingDocument(const QString& number) const
{
    return QStringLiteral("该") + number + (isBorrowing() ? QStringLiteral("号借药单不存在") : QStringLiteral("号领药单不存在"));
}

const TDrugRequestFamily& BorrowingFamily()
{
    static const TDrugRequestFamily f = makeBorrowing();
    return f;
}

const TDrugRequestFamily& ClaimFamily()
{
    static const TDrugRequestFamily f = makeClaim();
    return f;
}

const TDrugRequestFamily& DrugRequestFamily(TDrugRequestKind kind)
{
    return kind == TDrugRequestKind::Borrowing ? BorrowingFamily() : ClaimFamily();
}

QString& ChosenDocumentNumber(TDrugRequestKind kind)
{
    static QString borrowing;
    static QString claim;
    return kind == TDrugRequestKind::Borrowing ? borrowing : claim;
}
