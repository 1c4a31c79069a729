/*
 * Checks FittingLabel, a label that shrinks its font to fit its width and line count, down to a
 * minimum scale, and ends the last shown line in an ellipsis when the text still does not fit.
 * Each test builds one label through makeLabel with a 20-pixel system font, then inspects the
 * fitted font and the lines the label chose to draw. widest measures those lines in the fitted
 * font to show they stay inside the width.
 */
#include "views/FittingLabel.h"

#include "ScreenTest.h"
#include "views/SystemFont.h"

#include <QFontMetricsF>

namespace vexlo::testing {
namespace {

class FittingLabelTest : public ScreenTest
{
protected:
    FittingLabel *makeLabel(const QString &text, QSize size, int lines, bool adjusts,
                            double minimumScale = 0.0)
    {
        // Assigning a new label destroys any earlier one, so each call leaves the fixture owning
        // only the label it returns.
        label = std::make_unique<FittingLabel>();
        label->setFont(systemFont(20));
        label->setText(text);
        label->setNumberOfLines(lines);
        label->setAdjustsFontSizeToFitWidth(adjusts);
        label->setMinimumScaleFactor(minimumScale);
        label->resize(size);
        return label.get();
    }
    static double widest(const FittingLabel *label)
    {
        double widest = 0;
        // Measured with fittedFont rather than font because the lines are drawn at the shrunk size
        // and must fit at that size.
        const QFontMetricsF metrics(label->fittedFont());
        for (const QString &line : label->displayedLines())
            widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest;
    }
    std::unique_ptr<FittingLabel> label;
};

TEST_F(FittingLabelTest, TextThatFitsKeepsItsFont)
{
    FittingLabel *l = makeLabel(QStringLiteral("Thank you!"), {300, 40}, 1, true, 0.5);
    EXPECT_EQ(l->fittedFont().pixelSize(), 20);
    EXPECT_EQ(l->displayedLines(), QStringList{QStringLiteral("Thank you!")});
}

TEST_F(FittingLabelTest, AShrinkingLabelFitsItsLinesAndWidth)
{
    const QString text = QStringLiteral("Gefällt dir das Spiel? Bewerte uns jetzt gleich!");
    FittingLabel *l = makeLabel(text, {160, 60}, 2, true, 0.3);
    EXPECT_LT(l->fittedFont().pixelSize(), 20);
    EXPECT_LE(l->displayedLines().size(), 2);
    EXPECT_LE(widest(l), 160.0);
    EXPECT_FALSE(l->displayedLines().join(QLatin1Char(' ')).contains(QChar(0x2026)))
        << "nothing cut off";
}

TEST_F(FittingLabelTest, TheFontStopsAtItsSmallestScaleAndTheRestIsCutOff)
{
    const QString text =
        QStringLiteral("A rather long sentence that cannot possibly fit one short line");
    FittingLabel *l = makeLabel(text, {120, 30}, 1, true, 0.8);
    // The font may shrink no further than 20 × 0.8 = 16 pixels, so the long sentence stops at 16
    // and the rest is cut off.
    EXPECT_EQ(l->fittedFont().pixelSize(), 16);
    ASSERT_EQ(l->displayedLines().size(), 1);
    EXPECT_TRUE(l->displayedLines().first().endsWith(QChar(0x2026)));
    EXPECT_LE(widest(l), 120.0);
}

TEST_F(FittingLabelTest, WithoutShrinkingExtraLinesEndInAnEllipsis)
{
    const QString text =
        QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    FittingLabel *l = makeLabel(text, {100, 200}, 2, false);
    EXPECT_EQ(l->fittedFont().pixelSize(), 20);
    ASSERT_EQ(l->displayedLines().size(), 2);
    EXPECT_TRUE(l->displayedLines().last().endsWith(QChar(0x2026)));
    l->setLineSpacing(8);
    // font() is the 20-pixel font set in makeLabel, the same size as the fitted font here because
    // shrinking is off.
    const double lineHeight = QFontMetricsF(l->font()).height();
    EXPECT_NEAR(l->heightForWidth(100), 2 * lineHeight + 8, 1.0) << "two lines and one gap";
}

} // namespace
} // namespace vexlo::testing
