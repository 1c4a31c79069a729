/*
 * Feeds each of a list of awkward texts to the in-game card view and to the menu's preview card
 * cell. It checks that both show the text as plain text that fits inside the label and the card.
 * The list covers markup, very long texts with and without spaces, right-to-left scripts, emoji
 * sequences, invisible and direction-control characters, and several kinds of line break. The game
 * card is measured by its label's fitted lines and fitted font, the preview cell by its label's
 * own text and font.
 */
#include "ScreenTest.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "menu/CardItemProtocol.h"
#include "menu/SmallCardCollectionViewCell.h"
#include "ui/DefaultButton.h"
#include "ui/ScreenGlobals.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include <memory>

namespace vexlo::testing {
namespace {

// Texts a content file can hold that a card must still show as written, as plain text,
// inside its own bounds.
struct HostileText
{
    // Labels the case in SCOPED_TRACE output.
    const char *name;
    QString text;
};

std::vector<HostileText> hostileTexts()
{
    return {
        {"markup", QStringLiteral("<b>Never</b> have I <i>ever</i> <a href=\"x\">clicked</a> &amp; "
                                  "<br><img src=\"x\">")},
        {"2 000 characters of words",
         QStringLiteral("never have I ever ").repeated(111).left(2000)},
        {"2 000 characters without a break", QString(2000, u'W')},
        {"Arabic",
         QStringLiteral(
             "\u0644\u0645 \u0623\u0641\u0639\u0644 \u0630\u0644\u0643 \u0642\u0637\u060C "
             "\u0647\u0644 \u0641\u0639\u0644\u062A\u061F")},
        {"Hebrew with digits",
         QStringLiteral(
             "\u05DE\u05E2\u05D5\u05DC\u05DD \u05DC\u05D0 3 \u05E4\u05E2\u05DE\u05D9\u05DD?")},
        {"long right-to-left",
         QStringLiteral("\u0644\u0645 \u0623\u0641\u0639\u0644 \u0630\u0644\u0643 ").repeated(80)},
        {"emoji with joiners", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D"
                                              "\U0001F466 \U0001F3F3\uFE0F\u200D\U0001F308 "
                                              "\U0001F44D\U0001F3FD \U0001F37B\U0001F525")},
        {"zero-width characters",
         QStringLiteral("never\u200Bhave\u200CI\u200Dever\u2060").repeated(40)},
        {"direction overrides",
         QStringLiteral("\u202Eever I have never\u202C and \u2067isolated\u2069")},
        {"line breaks of every kind", QStringLiteral("one\ntwo\r\nthree\u2029four\u2028five\rsix")},
    };
}

class HostileCardTextTest : public ScreenTest
{};

TEST_F(HostileCardTextTest, TheGameCardShowsEveryTextAsPlainTextWithinItsLabel)
{
    for (const HostileText &hostile : hostileTexts()) {
        SCOPED_TRACE(hostile.name);
        Text text;
        text.setText(hostile.text);
        // The game card is 277 wide and 1.45 times as tall.
        const QSizeF size(277.0, 277.0 * 1.45);
        auto card = std::make_unique<CardTextView>(QRectF(QPointF(), size).toRect());
        card->show();
        card->configureText(&text, card->width());
        CardTitleLabel *label = card->titleLabel;

        // Plain text format keeps markup from being interpreted, so the text must come back
        // exactly as set.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), hostile.text);
        // The fitted lines must be non-empty and no more than numberOfLines allows. The 0.5
        // margins below allow for rounding of fractional font metrics.
        const QStringList lines = label->fittedLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), label->numberOfLines());
        const QFontMetricsF metrics(label->fittedFont());
        EXPECT_LE(lines.size() * metrics.lineSpacing(), label->height() + 0.5);
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), label->width() + 0.5) << line.toStdString();
        // For the markup case, the tags must appear literally in the wrapped lines; the lines are
        // joined with spaces because wrapping can split at a space.
        if (hostile.text.contains(u'<')) {
            EXPECT_TRUE(lines.join(u' ').contains(QLatin1String("<b>Never</b>")));
        }

        // The label keeps its place between the picture and the next button, inside the card.
        EXPECT_TRUE(card->contentView->rect().contains(label->geometry()));
        EXPECT_LE(label->geometry().bottom(), card->nextButton->geometry().top());
        EXPECT_GE(label->geometry().top(), card->webViewContainer->geometry().bottom());

        // Something of it shows.
        QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        label->render(&image);
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(painted);
    }
}

TEST_F(HostileCardTextTest, ThePreviewCardShowsEveryTextAsPlainTextWithinItsLabel)
{
    // The cell is the screen width less 52 wide, as in the preview tests.
    const double width = screenWidth() - 52;
    for (const HostileText &hostile : hostileTexts()) {
        SCOPED_TRACE(hostile.name);
        Punish card;
        card.setText(hostile.text);
        SmallCardCollectionViewCell cell;
        cell.resize(int(width), 300);
        cell.configureCard(CardItemProtocol(&card), width);
        QLabel *label = cell.titleLabel;

        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // The preview shows the text as CardItemProtocol::capitalized returns it.
        EXPECT_EQ(cell.text(), CardItemProtocol::capitalized(hostile.text));
        // At most five lines, none wider than the label (so the label never wraps or clips
        // one), and the label tall enough for all of them.
        const QStringList lines = label->text().split(u'\n');
        EXPECT_LE(lines.size(), SmallCardCollectionViewCell::maximumLines);
        const QFontMetricsF metrics(label->font());
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), label->width() + 0.5) << line.toStdString();
        // heightForWidth at the current width must not exceed the height, so no line is cut off at
        // the bottom.
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
        EXPECT_TRUE(cell.rect().contains(label->geometry()));
    }
}

} // namespace
} // namespace vexlo::testing
