#pragma once
#include "medtech/MedTechRules.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QCheckBox;
class QTableWidget;
class QToolButton;

// "医技项目执行错误信息": after a multiple execution, the requests that failed and, on
// demand, those that were executed; printed (the failures) or saved as a text file.
class TFrmErrMsg : public QDialog {
    Q_OBJECT
public:
    TFrmErrMsg(DbSession& db, QStringList executed, std::vector<ExecFailure> failures, QWidget* parent = nullptr);

    void FormShow();
    void ChkBoxYZXClick();
    void SpeedButton1Click();  // print
    void SpeedButton2Click();  // save
    // The text the save writes (every grid row).
    QString SaveText() const;
    // The text lines the print draws (the failures only).
    QStringList PrintLines() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The window's widgets, found by their object names from outside.
    struct Ui {
        QTableWidget* SG = nullptr;
        QCheckBox* ChkBoxYZX = nullptr;
        QToolButton* SpeedButton1 = nullptr;
        QToolButton* SpeedButton2 = nullptr;
        QToolButton* SpeedButton3 = nullptr;
    };
    Ui m_ui;

    DbSession& m_db;
    void addExecutedRows();
    QString rowText(int row) const;

    QStringList m_executed;
    std::vector<ExecFailure> m_failures;
    bool m_executedShown = false;
    bool m_shown = false;
};
