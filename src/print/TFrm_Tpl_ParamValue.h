#pragma once
#include "print/PrintTemplate.h"

#include <QDialog>
#include <vector>

class QFrame;
class QPushButton;
class QWidget;
class TExpandComboBox;
class TFormKey;

// The template parameter dialog ("自定义参数"): one input per parameter, built at run
// time from its input kind, turned back into each parameter's display text and value;
// also offers the template's alternative grid queries.
class TFrm_Tpl_ParamValue : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Tpl_ParamValue(QWidget* parent = nullptr);
    ~TFrm_Tpl_ParamValue() override;

    QFrame* PnlCtrl = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    TExpandComboBox* EcmbOtherSQLs = nullptr;

    // One control per parameter of Params[0..HighIndex] (template field names get none).
    void BuildControls(std::vector<TSqlParamList>& Params, int HighIndex, int TempId);
    // Each parameter with a control takes its display text and value from it.
    void ReadValues(std::vector<TSqlParamList>& Params, int HighIndex) const;
    // The control of parameter i (null when it has none).
    QWidget* Control(int i) const;

    // The date the date inputs of template TempId start on: yesterday when the system
    // parameter XT_ZDYBBMRRQWQYTDDBBID lists the template (system code and number written
    // together), else today.
    static QDate DefaultDate(int TempId);

private:
    // The input its edit type asks for, placed at (x, y) on the panel; null for an unknown type.
    QWidget* createParamControl(const TSqlParam& p, int x, int y, int TempId);
    void BtnOkClick();

    std::vector<TSqlParamList>* m_params = nullptr;
    int m_high = -1;
    std::vector<QWidget*> m_controls;
    TFormKey* m_formKey = nullptr;
};

// Asks for the parameters of a template. Returns false when the user cancels (nothing is
// changed); true after OK with every display text and value filled in and AltSql set to
// the chosen alternative grid query (empty when none).
bool ShowParamDialog(const QString& TemplateName, std::vector<TSqlParamList>& Params, int HighIndex, int TempId,
                     QString& AltSql, const std::vector<SqlListRow>& SqlList);
// The same as the template's parameter dialog.
bool ShowParamDialog(ParamDialogRequest& request);
