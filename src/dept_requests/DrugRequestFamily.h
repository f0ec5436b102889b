#pragma once
#include "db/SqlIdentifier.h"

#include <QString>

// A department asks for drugs in two ways, written as two families of documents with a
// header and lines: a borrowing from a pharmacy ("借药申请", YF_YPCKD0 / YF_YPCKMX,
// document type "08") and a claim from the drug store ("领药申请", YK_YPQLD0 / YK_YPQLMX,
// type "05"). One design serves both; this record holds what differs. Every table and
// column name in it is a constant of the program (SqlIdentifier), never input.
enum class DrugRequestKind { Borrowing, Claim };

struct DrugRequestFamilyTraits {
    DrugRequestKind Kind;
    SqlIdentifier HeaderTable;        // YF_YPCKD0 / YK_YPQLD0
    SqlIdentifier LineTable;          // YF_YPCKMX / YK_YPQLMX
    SqlIdentifier NumberField;        // CKDH00 / YPQLDH
    QString DocType;                  // "08" / "05"
    SqlIdentifier StateField;         // CKZT00 / QLZT00
    SqlIdentifier ListView;           // VW_BQ_JYDXX0 / VW_BQ_LYDXX0
    SqlIdentifier DeptField;          // CKBMBH / CKQXBH: the requesting department
    SqlIdentifier DateField;          // SRRQ00 / QLRQ00: the application date
    SqlIdentifier SourceField;        // YFBMBH / YKBMBH: the pharmacy or the store
    QString ListWindow;               // frmBQ_JYSQWH / frmBQ_LYSQWH
    QString EntryWindow;              // frmBQ_JYSQLR / frmBQ_LYSQLR
    QString ModifyWindow;             // frmBQ_JYSQXG / frmBQ_LYSQXG
    QString NumberKind;               // SF_YK_GETLSH kind: YF_CKDH00 / YKYPQLDH
    SqlIdentifier LineIdField;        // YPCKPC / YPQLPC
    SqlIdentifier LineSequence;       // SQ_YF_YPCKMX_YPCKPC / SQ_YK_YPQLMX_YPQLPC
    SqlIdentifier QuantityField;      // CKSL00 / QLSL00
    SqlIdentifier UnitField;          // CKDW00 / QLDW00
    SqlIdentifier PriceField;         // LSDJ00 / QLDJ00: retail price of one unit
    QList<SqlIdentifier> LineFields;  // every column of a line, the id first
    SqlIdentifier DrugView;           // VW_BQ_YFYP00 / VW_BQ_YKYP00: the drug lookup
    SqlIdentifier StockField;         // SJKCXX / KCSLXX: the lookup's stock text

    // Texts of the family.
    QString ListCaption;        // "借药申请维护" / "领药申请维护"
    QString HeaderPanel;        // "借药申请单号(&2)" / "领药申请单号(&2)"
    QString LinePanel;          // "借药申请单据(&3)" / "领药申请单据(&3)"
    QString DeleteCaption;      // "借药申请单维护" / "领药申请单维护"
    QString SourceCaption;      // "借药药房:" / "领药药库:"
    QString SourceColumnTitle;  // "药房" / "药库"
    QString RefusedModify(const QString& number) const;
    QString RefusedDelete() const;
    QString DeleteQuestion(const QString& number) const;
    QString MissingDocument(const QString& number) const;
    bool isBorrowing() const { return Kind == DrugRequestKind::Borrowing; }
};

const DrugRequestFamilyTraits& BorrowingFamily();
const DrugRequestFamilyTraits& ClaimFamily();
const DrugRequestFamilyTraits& DrugRequestFamily(DrugRequestKind kind);

// The number of the document last chosen for modification in a family's list, kept for
// the life of the program: the modify window takes it when it shows.
QString& ChosenDocumentNumber(DrugRequestKind kind);
