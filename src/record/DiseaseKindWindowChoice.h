#pragma once
#include "common/DiseaseKindChoice.h"

class DbSession;
class QWidget;

// The request pages' special-disease choice: TFrmYS_XZTSBZ over the given connection,
// run through the modal-dialog seam.
class SpecialDiseaseWindowChoice : public ISpecialDiseaseChoice {
public:
    SpecialDiseaseWindowChoice(DbSession& db, QWidget* parent) : m_db(db), m_parent(parent) {}
    std::optional<QString> Choose(const SpecialDiseaseChoiceInput& ask) override;

private:
    DbSession& m_db;
    QWidget* m_parent;
};
