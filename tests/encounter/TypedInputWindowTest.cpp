// What a doctor types is read as typed: a registration number typed by a Chinese input
// method in its full-width mode ("８１００１") opens the visit as "81001" would, in the field
// itself and through the one routine every number field goes through.
#include "VisitFixture.h"
#include "core/TextRoutines.h"
#include "support/FindWidget.h"
#include "widgets/NumberFieldTyping.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

namespace {

class TypedInputWindowTest : public VisitFixture {
protected:
    // Each character as the input method hands it over: a key press carrying it.
    static void typeWide(QWidget* w, const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &release);
        }
    }
};

TEST_F(TypedInputWindowTest, FullWidthDigitsOfTheRegistrationNumberOpenTheVisit)
{
    registerToday(1, 7100001);
    TfrmYS_CFLR& w = openWindow();
    auto* ghh = Find<QLineEdit>(&w, "EditGHH");
    ghh->setFocus();
    ghh->clear();
    typeWide(ghh, QStringLiteral("８１００１"));
    EXPECT_EQ(ghh->text(), QStringLiteral("81001")) << "the field holds the ordinary digits";
    QTest::keyClick(ghh, Qt::Key_Return);
    EXPECT_EQ(boxes.pending(), 0u) << "no \"该挂号号无效！\"";
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QStringLiteral("81001"));
    EXPECT_EQ(visit().CurBrxx.BRXM00, QStringLiteral("张三"));
}

// The shared routine and the fields it serves: number fields read full-width digits and
// ideographic spaces as the ordinary ones; a text field keeps what was typed.
TEST_F(TypedInputWindowTest, NumberFieldsReadFullWidthDigitsAndTextFieldsKeepThem)
{
    EXPECT_EQ(OrdinaryDigits(QStringLiteral("９０００１４")), QStringLiteral("900014"));
    EXPECT_EQ(OrdinaryDigits(QStringLiteral("１２．５　")), QStringLiteral("12.5 "));
    EXPECT_EQ(OrdinaryDigits(QStringLiteral("头痛３天")), QStringLiteral("头痛3天"));

    QWidget host;
    auto* marked = new QLineEdit(&host);
    MarkNumberField(marked);
    auto* text = new QLineEdit(&host);
    auto* spin = new QSpinBox(&host);
    spin->setRange(0, 999);
    host.show();
    typeWide(marked, QStringLiteral("９０　１"));
    EXPECT_EQ(marked->text(), QStringLiteral("90 1"));
    typeWide(text, QStringLiteral("３　天"));
    EXPECT_EQ(text->text(), QStringLiteral("３　天")) << "a text field keeps the ideographic space";
    spin->setFocus();
    spin->selectAll();
    typeWide(spin, QStringLiteral("１２"));
    EXPECT_EQ(spin->value(), 12);
}

}  // namespace
