#pragma once
#include <QByteArray>
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// The two windows that show a request's stored report, each created for one showing and
// run modally by its caller (common/ResultOpening.h is the road that fills them).

// "文字报告": the findings, the conclusion and the rich-text report, read only.
class TFrmYs_wzbg : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYs_wzbg(QWidget* parent = nullptr);
    void ShowReport(const QString& findings, const QString& conclusion, const QByteArray& rtf);

    QPlainTextEdit* mmo_jcsj = nullptr;  // 检查所见
    QPlainTextEdit* mmo_zdjg = nullptr;  // 诊断结果
    QTextEdit* DBREdtjgbg = nullptr;     // 结果报告
    QPushButton* btnclose = nullptr;
};

// "检查结果报告单": the stored report alone, without word wrap.
class TfrmYs_JCBG : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYs_JCBG(QWidget* parent = nullptr);
    void ShowReport(const QByteArray& rtf);

    QTextEdit* RichEdit1 = nullptr;
};
