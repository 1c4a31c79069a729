/*
 * Checks the rate prompt on its own, built in a 390 by 844 frame. Building it clears the stored
 * close date and open counter and logs one reviews event with empty parameters. In the question
 * state it shows a two-line title, five tagged, unlit and enabled stars inside a white bordered
 * panel, and a remind-later button. A star click lights the stars up to it, turns the whole row
 * off, passes the star to selectStarAction, shrinks the panel to 220 and logs reviewsDone with the
 * amount, while remind later runs laterAction and sets the session flag. Each check of the log
 * first advances the fixture clock by a second.
 */
#include "prompts/RateAppView.h"

#include "PromptFixture.h"
#include "prompts/CommonData.h"
#include "services/AnalyticsEvents.h"
#include "settings/Defaults.h"
#include "ui/DefaultButton.h"
#include "ui/Palette.h"
#include "views/Button.h"
#include "views/FittingLabel.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace vexlo::testing {
namespace {

class RateAppViewTest : public PromptFixture
{
protected:
    // Builds the prompt in a full phone-sized frame and shows it, so that geometry checks against
    // mainView and rect() see a laid-out view; the test owns the returned view.
    std::unique_ptr<RateAppView> makePrompt()
    {
        auto view = std::make_unique<RateAppView>(QRect(0, 0, 390, 844));
        view->show();
        return view;
    }
};

TEST_F(RateAppViewTest, CreatingThePromptLogsReviewsAndResetsItsStoredValues)
{
    // Non-default values are stored first, so the test can tell that building the prompt reset
    // them rather than finding them never set.
    Defaults::setLastCloseRateAppViewDate(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
    Defaults::setCountOpenAppForRateView(7);
    auto prompt = makePrompt();
    EXPECT_FALSE(Defaults::lastCloseRateAppViewDate().has_value());
    EXPECT_EQ(Defaults::countOpenAppForRateView(), 0);
    // The log is read only after the fixture clock moves on, so a delayed write has had its chance
    // to run.
    clock().advance(1.0);
    EXPECT_EQ(loggedNames(), QStringList{events::reviews});
    EXPECT_EQ(loggedEvents().first().value(QStringLiteral("parameters")).toObject(), QJsonObject{});
}

TEST_F(RateAppViewTest, TheQuestionStateAsksWithFiveStarsAndRemindLater)
{
    auto prompt = makePrompt();
    EXPECT_EQ(prompt->titleLabel->text(), QStringLiteral("Enjoying the game? Rate us!"));
    EXPECT_EQ(prompt->titleLabel->numberOfLines(), 2);
    EXPECT_DOUBLE_EQ(prompt->titleLabel->lineSpacing(), 8.0);
    EXPECT_TRUE(prompt->titleLabel->adjustsFontSizeToFitWidth());
    EXPECT_EQ(prompt->titleLabel->font().pixelSize(), 21);
    EXPECT_EQ(prompt->actionButton->title(Button::State::Disabled),
              QStringLiteral("REMIND ME LATER"));
    EXPECT_FALSE(prompt->actionButton->isHidden());
    EXPECT_EQ(prompt->mainView->backgroundColor(), QColor(Qt::white));
    EXPECT_DOUBLE_EQ(prompt->mainView->cornerRadius(), 30.0);
    EXPECT_DOUBLE_EQ(prompt->mainView->borderWidth(), 4.0);
    EXPECT_EQ(prompt->mainView->borderColor(), turquoiseColor());

    // starButtons() comes lowest star first: index i carries tag i + 1, so stars[2] has tag 3.
    const QList<Button *> stars = prompt->starButtons();
    ASSERT_EQ(stars.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(stars[i]->property(RateAppView::tagProperty).toInt(), i + 1)
            << "tags from 1, lowest first";
        EXPECT_EQ(stars[i]->image(Button::State::Normal).name(), QStringLiteral("starUnselect"));
        EXPECT_TRUE(stars[i]->isEnabled());
        // mapTo gives each star's top-left corner in prompt coordinates, and that point must fall
        // inside the panel.
        EXPECT_TRUE(
            prompt->mainView->geometry().contains(stars[i]->mapTo(prompt.get(), QPoint(0, 0))));
    }
    EXPECT_TRUE(prompt->rect().contains(prompt->mainView->geometry()));
}

TEST_F(RateAppViewTest, StarThreeLightsTheLowerStarsDisablesTheRowAndSaysThanks)
{
    auto prompt = makePrompt();
    QList<int> handed;
    prompt->selectStarAction = [&](int star) { handed << star; };
    // Index 2 is the third star, so this selects 3: stars 1 to 3 light and stars 4 and 5 stay
    // unlit.
    prompt->starButtons().at(2)->click();

    EXPECT_EQ(prompt->selectedStar, 3);
    EXPECT_EQ(handed, QList<int>{3});
    QStringList images;
    for (Button *star : prompt->starButtons()) {
        EXPECT_FALSE(star->isEnabled());
        // The Disabled image is the one read, because the whole row is disabled as soon as a star
        // is chosen.
        images << star->image(Button::State::Disabled).name();
    }
    EXPECT_EQ(images, (QStringList{QStringLiteral("starSelect"), QStringLiteral("starSelect"),
                                   QStringLiteral("starSelect"), QStringLiteral("starUnselect"),
                                   QStringLiteral("starUnselect")}));
    EXPECT_TRUE(prompt->actionButton->isHidden());
    EXPECT_EQ(prompt->titleLabel->text(), QStringLiteral("Thank you!"));
    EXPECT_EQ(prompt->titleLabel->numberOfLines(), 1);
    EXPECT_DOUBLE_EQ(prompt->titleLabel->lineSpacing(), 0.0);
    EXPECT_EQ(prompt->titleLabel->font().pixelSize(), 25);
    // heightConstraint changes at once, but the panel's real height only follows after the clock's
    // pending tasks run.
    EXPECT_DOUBLE_EQ(prompt->heightConstraint, 220.0);
    clock().runPending();
    EXPECT_EQ(prompt->mainView->height(), 220);

    prompt->starButtons().at(4)->click(); // the row is off now
    // A click on a disabled star is ignored, so neither selectedStar nor the list of stars passed
    // to the hook changes.
    EXPECT_EQ(prompt->selectedStar, 3);
    EXPECT_EQ(handed, QList<int>{3});
    clock().advance(1.0);
    // Exactly one reviewsDone event, and its amount matches the chosen star.
    ASSERT_EQ(countLogged(events::reviewsDone), 1);
    EXPECT_EQ(loggedEvents().last().value(QStringLiteral("parameters")).toObject(),
              (QJsonObject{{QStringLiteral("amount"), 3}}));
}

TEST_F(RateAppViewTest, RemindLaterLogsBlocksTheSessionAndCallsItsHook)
{
    auto prompt = makePrompt();
    int later = 0;
    prompt->laterAction = [&] { ++later; };
    // In the question state actionButton is the remind-later button.
    prompt->actionButton->click();
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(CommonData::shared().isNeedRestartSessionToShowRateView);
    clock().advance(1.0);
    EXPECT_EQ(loggedNames(), (QStringList{events::reviews, events::reviewLater}));
}

TEST_F(RateAppViewTest, WithoutTheLitStarPictureStarsKeepTheirLookButTurnOff)
{
    // With the lit-star picture removed from the bundle and the game relaunched, a click still
    // turns every star off, but each one keeps its unlit picture.
    QFile::remove(QDir(bundleDir()).filePath(QStringLiteral("images/starSelect.svg")));
    relaunchGame();
    auto prompt = makePrompt();
    prompt->starButtons().at(4)->click();
    for (Button *star : prompt->starButtons()) {
        EXPECT_EQ(star->image(Button::State::Normal).name(), QStringLiteral("starUnselect"));
        EXPECT_FALSE(star->isEnabled());
    }
}

} // namespace
} // namespace vexlo::testing
