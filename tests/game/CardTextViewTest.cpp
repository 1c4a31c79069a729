/*
 * Builds game-sized CardTextView cards on screen and checks what they show: the picture chosen
 * from a test bundle, punishment markers resolved through a scripted random source, text fitted
 * into the title label, sizes that depend on the device model, and the dismissal animation. SetUp
 * writes a small English translation file into the bundle and selects EN, so button titles and
 * side words come from it. Bundle files are written per test with putBundleFile, and settle and
 * the test clock move the animations forward.
 */
#include "ScreenTest.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "core/Device.h"
#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "settings/Defaults.h"
#include "ui/DefaultButton.h"
#include "ui/Palette.h"
#include "ui/ScreenGlobals.h"
#include "views/ImageView.h"
#include "views/ShadowEffect.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <set>

#include <memory>

namespace vexlo::testing {
namespace {

// A valid 10 × 10 SVG; the caching test later compares against that size.
const QByteArray squareSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><rect width="10" height="10" fill="#33DDC2"/></svg>)";

// Encodes an 8 × 8 red image as PNG bytes in memory through a QBuffer, so a real PNG file can be
// written into the bundle.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The side markers take their words from onLeft and onRight, and the Next button's title comes
// from onward, upper-cased to NEXT.
const QByteArray translations = R"({"translateArray": {
    "onward": "Next", "onLeft": "On Your Left", "onRight": "On Your Right", "attention": "Attention"}})";

class CardTextViewTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        putBundleFile(QStringLiteral("translations/TranslateEN.json"), translations);
        Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    }

    // A shown card of the game's size on the current device.
    std::unique_ptr<CardTextView> makeCard(double width = 277.0)
    {
        // The height is 1.45 times the width, rounded by toRect: the default 277 gives a 277 × 402
        // card.
        auto card = std::make_unique<CardTextView>(QRectF(0, 0, width, width * 1.45).toRect());
        card->show();
        return card;
    }

    static ImageView *picture(CardTextView &card)
    {
        // Looked up by object name; the result is null when the card made no picture view, as in
        // the no-fallback test.
        return card.findChild<ImageView *>(QStringLiteral("cardImageView"));
    }
};

struct PictureCase
{
    // A null name leaves the Text with no picture set at all.
    const char *img;            // nullptr: no picture name
    const char *expectedPicture; // nullptr: the picture area is hidden
};

TEST_F(CardTextViewTest, ChoosesThePictureByItsExactSuffixAndFallsBackToTheEmptyCardImage)
{
    useGamePictures();
    putBundleFile(QStringLiteral("cards/cat.svg"), squareSvg);
    putBundleFile(QStringLiteral("cards/dog.png"), pngBytes());
    putBundleFile(QStringLiteral("cards/broken.svg"), "<svg this is not");
    Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    // Every name that does not resolve to a readable file of exactly that name and suffix ends on
    // the fallback emptyCardImage.
    const PictureCase cases[] = {
        {"cat.svg", "cat"},
        {"dog.png", "dog"},
        {"cat.SVG", "emptyCardImage"},   // the suffix test is case-sensitive
        {".svg", "emptyCardImage"},      // an empty name
        {"missing.svg", "emptyCardImage"},
        {"cat.png", "emptyCardImage"},   // looked up with the suffix's own extension
        {"cat.gif", "emptyCardImage"},
        {"broken.svg", "emptyCardImage"}, // unreadable counts as missing
        {nullptr, "emptyCardImage"},
    };
    for (const PictureCase &c : cases) {
        SCOPED_TRACE(c.img ? c.img : "(none)");
        Text text;
        if (c.img)
            text.setImg(QString::fromLatin1(c.img));
        text.setText(QStringLiteral("A statement"));
        auto card = makeCard(277.0);
        card->configureText(&text, 277.0);
        ImageView *view = picture(*card);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->image().name(), QString::fromLatin1(c.expectedPicture));
        EXPECT_FALSE(view->image().isNull());
        // The picture is a square of side width − 128 at the top-left of its container: 277 − 128
        // = 149.
        EXPECT_EQ(view->geometry(), QRect(0, 0, 149, 149)); // a square of side w - 128
        EXPECT_EQ(view->contentMode(), ImageView::ContentMode::ScaleAspectFit);
        // The picture area stays visible in every case, because the fallback image exists in this
        // bundle.
        EXPECT_TRUE(card->webViewContainer->isVisibleTo(card.get()));
    }
}

TEST_F(CardTextViewTest, APictureFileIsReadOnceForEveryCardThatShowsIt)
{
    useGamePictures();
    putBundleFile(QStringLiteral("cards/cat.svg"), squareSvg);
    Text text;
    text.setImg(QStringLiteral("cat.svg"));
    text.setText(QStringLiteral("A statement"));
    auto first = makeCard();
    first->configureText(&text, first->width());
    // The first card's rendering, so the second can be compared pixel for pixel.
    const QImage firstLook = snapshot(first.get());
    // The bundle does not change while it is in use: a file written over meanwhile is not
    // read again, and the next card looks exactly like the first.
    QFile file(QDir(bundleDir()).filePath(QStringLiteral("cards/cat.svg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(squareSvg).replace("width=\"10\" height=\"10\" viewBox=\"0 0 10 10\"",
                                             "width=\"20\" height=\"10\" viewBox=\"0 0 20 10\""));
    file.close();
    auto second = makeCard();
    second->configureText(&text, second->width());
    ASSERT_NE(picture(*second), nullptr);
    EXPECT_EQ(picture(*second)->image().size(), QSizeF(10, 10));
    EXPECT_EQ(snapshot(second.get()), firstLook);
}

TEST_F(CardTextViewTest, WithoutEvenTheFallbackThePictureAreaHidesAndTheTextKeepsItsPlace)
{
    // The fixture bundle has no pictures at all.
    Text withPicture;
    withPicture.setImg(QStringLiteral("cat.svg"));
    withPicture.setText(QStringLiteral("A statement"));
    auto card = makeCard();
    const QRect labelBefore = card->titleLabel->geometry();
    card->configureText(&withPicture, card->width());
    EXPECT_FALSE(card->webViewContainer->isVisibleTo(card.get()));
    EXPECT_EQ(picture(*card), nullptr);
    EXPECT_EQ(card->titleLabel->geometry(), labelBefore);
    EXPECT_EQ(card->titleLabel->text(), QStringLiteral("A statement"));
}

TEST_F(CardTextViewTest, PunishmentMarkersGetOneSideAndOneNumberPerCard)
{
    struct MarkerCase
    {
        // Scripted draws, one for each kind of marker present in the text. As the cases read, the
        // side is drawn first (0 gives left, 1 gives right) and then the number, which is the draw
        // plus 2.
        std::initializer_list<std::uint32_t> random;
        const char *text;
        const char *expected;
    };
    // Traced: in "{1, 0}" the side gets 1 (right) and the number gets 0 + 2 = 2. In "{0, 5}" the
    // side gets left and the number 7. Lower-case <x> and <a> are left as text and take no draws.
    const MarkerCase cases[] = {
        {{1, 0}, "Do <A> squats, then <A> more, and pass it <X>", "Do 2 squats, then 2 more, and pass it on your right"},
        {{0, 5}, "<X>: <A> <A> <X>", "on your left: 7 7 on your left"},
        {{3}, "Count to <A>", "Count to 5"},
        {{}, "No markers here", "No markers here"},
        {{}, "<x> and <a> are not markers", "<x> and <a> are not markers"},
    };
    for (const MarkerCase &c : cases) {
        SCOPED_TRACE(c.text);
        random().script(c.random);
        // The number of bounds recorded before the card is made, so the difference counts only
        // this card's draws.
        const std::size_t asked = random().bounds().size();
        Punish punish;
        punish.setText(QString::fromUtf8(c.text));
        auto card = makeCard();
        card->configurePunishment(&punish, card->width());
        EXPECT_EQ(card->titleLabel->text(), QString::fromUtf8(c.expected));
        // One draw per kind of marker, whatever the number of markers.
        EXPECT_EQ(random().bounds().size() - asked, c.random.size());
    }
}

TEST_F(CardTextViewTest, AnyMarkerNumberLiesBetweenTwoAndSeven)
{
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // Uses the real random source: 200 draws over six values miss one of them with a chance of
        // about 6 × (5/6)^200, which is negligible.
        const QString t = CardTextView::punishmentText(QStringLiteral("<A>"));
        seen.insert(t.toInt());
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5, 6, 7}));
}

TEST_F(CardTextViewTest, StatementsShowTheirTextAsWrittenMarkersAndMarkupIncluded)
{
    // The marker, the ampersand and the tags must all stay as written: statements get no marker
    // resolution, and PlainText keeps the tags from being rendered.
    const QString written = QStringLiteral("Pass to the one <X> & say <b>hi</b>");
    Text text;
    text.setText(written);
    auto card = makeCard();
    card->configureText(&text, card->width());
    EXPECT_EQ(card->titleLabel->text(), written);
    EXPECT_EQ(card->titleLabel->textFormat(), Qt::PlainText);
    // The lines split only at spaces, so joining them with spaces gives back the original text.
    EXPECT_EQ(card->titleLabel->fittedLines().join(u' '), written);

    Text empty; // a statement without text
    auto blank = makeCard();
    blank->configureText(&empty, blank->width());
    EXPECT_TRUE(blank->titleLabel->text().isEmpty());
}

TEST_F(CardTextViewTest, SetupGivesTheTranslatedTitleAndTheLabelStyle)
{
    auto card = makeCard();
    // The same upper-cased title is set for all four button states.
    for (const auto state : {Button::State::Normal, Button::State::Selected, Button::State::Highlighted,
                             Button::State::Disabled})
        EXPECT_EQ(card->nextButton->title(state), QStringLiteral("NEXT"));
    EXPECT_EQ(card->contentView->cornerRadius(), 10.0);
    EXPECT_EQ(card->contentView->backgroundColor(), QColor(Qt::white));
    // Five lines, a base size of 18 px and a minimum scale of 0.5, which sets the 9 px floor the
    // next test checks.
    EXPECT_EQ(card->titleLabel->numberOfLines(), 5);
    EXPECT_EQ(card->titleLabel->minimumScaleFactor(), 0.5);
    EXPECT_EQ(card->titleLabel->font().pixelSize(), 18);
}

TEST_F(CardTextViewTest, LongTextShrinksWithinFiveLinesThenEndsWithAnEllipsis)
{
    auto card = makeCard();
    CardTitleLabel *label = card->titleLabel;

    label->setText(QStringLiteral("Short"));
    EXPECT_EQ(label->fittedFont().pixelSize(), 18);
    EXPECT_EQ(label->fittedLines(), QStringList{QStringLiteral("Short")});

    const QString longer = QStringLiteral("I have never ").repeated(12).trimmed();
    label->setText(longer);
    EXPECT_LT(label->fittedFont().pixelSize(), 18);
    EXPECT_GE(label->fittedFont().pixelSize(), 9);
    EXPECT_LE(label->fittedLines().size(), 5);
    EXPECT_EQ(label->fittedLines().join(u' ').simplified(), longer);

    // 400 words cannot fit even at 9 px, so the label stays at the floor and ends its last line
    // with an ellipsis (U+2026).
    const QString endless = QStringLiteral("word ").repeated(400).trimmed();
    label->setText(endless);
    EXPECT_EQ(label->fittedFont().pixelSize(), 9);
    EXPECT_LE(label->fittedLines().size(), 5);
    EXPECT_TRUE(label->fittedLines().last().endsWith(QChar(0x2026)));
}

TEST_F(CardTextViewTest, LayoutFollowsTheScreenSize)
{
    {
        auto card = makeCard(277.0);
        EXPECT_EQ(card->nextButton->height(), 50);
        // QRect::bottom() is top + height − 1, so the extra − 1 gives the gap below the button,
        // here 20 px.
        EXPECT_EQ(card->height() - card->nextButton->geometry().bottom() - 1, 20);
        EXPECT_EQ(card->webViewContainer->y(), 24);
        auto *shadow = qobject_cast<ShadowEffect *>(card->nextButton->graphicsEffect());
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->color(), turquoiseColor());
    }
    // The small model switches the layout to a 40 px button, 10 px gaps and no shadow effect.
    Device::current().setModel(QStringLiteral("iPhone SE (1st generation)"));
    auto small = makeCard(192.0);
    EXPECT_EQ(small->nextButtonHeightConstraint, 40.0);
    EXPECT_EQ(small->nextButton->height(), 40);
    EXPECT_EQ(small->height() - small->nextButton->geometry().bottom() - 1, 10);
    EXPECT_EQ(small->webViewContainer->y(), 10);
    EXPECT_EQ(small->nextButton->graphicsEffect(), nullptr);
}

TEST_F(CardTextViewTest, NextButtonRunsTheActionAtOnceAndSendsTheCardAwayToTheLeft)
{
    QWidget parent;
    parent.resize(390, 844);
    // The card sits at x 56 to 333 in a 390-wide parent.
    auto *card = new CardTextView(QRect(56, 126, 277, 401), &parent);
    parent.show();
    int actions = 0;
    card->nextAction = [&actions] { ++actions; };
    card->nextButton->click();
    EXPECT_EQ(actions, 1);
    // The action runs inside the click, while the dismissal is only posted, so it starts after the
    // tap's handler returns.
    EXPECT_FALSE(card->isDismissing()); // the dismissal is posted, not run inside the tap
    QPointer<CardTextView> guard(card);
    settle(0.2);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(card->isDismissing());
    EXPECT_LT(card->center().x(), 195.0);
    // A second request does not restart the animation. The card is marked removed by about 0.4 s
    // and deleted shortly after, which clears the QPointer.
    card->dismissCard(); // a second request keeps the same course
    settle(0.2);
    EXPECT_TRUE(!guard || guard->isRemoved());
    settle(0.1);
    EXPECT_FALSE(guard);
}

TEST_F(CardTextViewTest, DismissedCardEndsHalfAScreenBeyondTheLeftEdge)
{
    QWidget parent;
    parent.resize(390, 844);
    auto *card = new CardTextView(QRect(56, 126, 277, 401), &parent);
    parent.show();
    QPointer<CardTextView> guard(card);
    card->dismissCard();
    settle(0.34);
    ASSERT_TRUE(guard);
    // After 0.34 s the card's centre is half a screen width left of the edge, within 3 px. The
    // vertical centre stays at 126 + 200.5, and the card is deleted 0.02 s later.
    EXPECT_NEAR(card->center().x(), -screenWidth() / 2.0, 3.0);
    EXPECT_EQ(card->center().y(), 126 + 401 / 2.0);
    settle(0.02);
    EXPECT_FALSE(guard);
}

} // namespace
} // namespace vexlo::testing
