#pragma once
#include <QString>
#include <QStringList>

// A department asks for drugs in two ways, written as two families of documents with a
// header and lines: a borrowing from a pharmacy ("借药申请", YF_YPCKD0 / YF_YPCKMX,
// document type "08") and a claim from the drug store ("领药申请", YK_YPQLD0 / YK_YPQLMX,
// type "05"). One design serves both; this record holds what differs. Every name in it
// is a constant of the program, never input.
enum class TDrugRequestKind { Borrowing, Claim };

struct TDrugRequestFamily {
    TDrugRequestKind Kind;
    QString HeaderTable;     // YF_YPCKD0 / YK_YPQLD0
    QString LineTable;       // YF_YPCKMX / YK_YPQLMX
    QString NumberField;     // CKDH00 / YPQLDH
    QString DocType;         // "08" / "05"
    QString StateField;      // CKZT00 / QLZT00
    QString ListView;        // VW_BQ_JYDXX0 / VW_BQ_LYDXX0
    QString DeptField;       // CKBMBH / CKQXBH: the requesting department
    QString DateField;       // SRRQ00 / QLRQ00: the application date
    QString SourceField;     // YFBMBH / YKBMBH: the pharmacy or the store
    QString ListWindow;      // frmBQ_JYSQWH / frmBQ_LYSQWH
    QString EntryWindow;     // frmBQ_JYSQLR / frmBQ_LYSQLR
    QString ModifyWindow;    // frmBQ_JYSQXG / frmBQ_LYSQXG
    QString NumberKind;      // SF_YK_GETLSH kind: YF_CKDH00 / YKYPQLDH
    QString LineIdField;     // YPCKPC / YPQLPC
    QString LineSequence;    // SQ_YF_YPCKMX_YPCKPC / SQ_YK_YPQLMX_YPQLPC
    QString QuantityField;   // CKSL00 / QLSL00
    QString UnitField;       // CKDW00 / QLDW00
    QString PriceField;      // LSDJ00 / QLDJ00: retail price of one unit
    QStringList LineFields;  // every column of a line, the id first
    QString DrugView;        // VW_BQ_YFYP00 / VW_BQ_YKYP00: the drug lookup
    QString StockField;      // SJKCXX / KCSLXX: the lookup's stock text

    // Texts of the family.
    QString ListCaption;       // "借药申请维护" / "领药申请维护"
    QString HeaderPanel;       // "借药申请单号(&2)" / "领药申请单号(&2)"
    QString LinePanel;         // "借药申请单据(&3)" / "领药申请单据(&3)"
    QString DeleteCaption;     // "借药申请单维护" / "领药申请单维护"
    QString SourceCaption;     // "借药药房:" / "领药药库:"
    QString SourceColumnTitle; // "药房" / "药库"
    QString RefusedModify(const QString& number) const;
    QString RefusedDelete() const;
    QString DeleteQuestion(const QString& number) const;
    QString MissingDocument(const QString& number) const;
    bool isBorrowing() const { return Kind == TDrugRequestKind::Borrowing; }
};

const TDrugRequestFamily& BorrowingFamily();
const TDrugRequestFamily& ClaimFamily();
const TDrugRequestFamily& DrugRequestFamily(TDrugRequestKind kind);

// The number of the document last chosen for modification in a family's list, kept for
// the life of the program: the modify window takes it when it shows.
QString& ChosenDocumentNumber(TDrugRequestKind kind);
