#pragma once
#include <QDialog>
#include <QHash>
#include <QString>
#include <vector>

class QPushButton;
class QTableWidget;

// "预约信息": the changeable appointments a name and phone match, for a choice. The edit
// window hands its rows (columns by upper-case name) and reads Chosen() after the dialog
// closes Accepted.
class TFrmYYXX : public QDialog {
    Q_OBJECT
public:
    using Row = QHash<QString, QString>;
    explicit TFrmYYXX(const std::vector<Row>& rows, QWidget* parent = nullptr);

    // The row taken (double click or "确定(&D)"); -1 when none.
    int Chosen() const { return m_chosen; }

    QTableWidget* DBGridEh1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnExit = nullptr;

private:
    void take();

    int m_chosen = -1;
};
