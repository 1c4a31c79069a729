/*
 * Checks the shared NotificationCenter. post calls the observers of that name at once, in the
 * order they were added. An observation token removes its observer when destroyed or reset, and
 * moving the token carries the registration with it. An observer tied to an owner QObject goes
 * away when the owner is destroyed. Observers removed or added during a post are handled as the
 * tests below show. After a relaunch, which replaces the centre, old tokens and owners must be
 * harmless.
 */
#include "core/NotificationCenter.h"

#include "VexloTest.h"

#include <QObject>

#include <memory>
#include <vector>

namespace vexlo::testing {
namespace {

// Only the name matters to the centre; these are reused so that two distinct names can be tested.
const QString languageChanged = QStringLiteral("VexloAppLanguageChangedNotif");
const QString bannerShown = QStringLiteral("VexloAdsBannerDidShowNotif");

class NotificationCenterTest : public VexloTest
{
protected:
    // Looked up on every call because relaunch replaces the default centre.
    NotificationCenter &center() { return NotificationCenter::defaultCenter(); }
    // Each observer appends its own number, so both which observers ran and their order can be
    // compared.
    std::vector<int> calls;
};

TEST_F(NotificationCenterTest, PostCallsTheObserversOfThatNameAtOnceInOrder)
{
    // The tokens are kept in locals; while they live, their observers stay registered.
    auto first = center().addObserver(languageChanged, [&] { calls.push_back(1); });
    auto other = center().addObserver(bannerShown, [&] { calls.push_back(9); });
    auto second = center().addObserver(languageChanged, [&] { calls.push_back(2); });
    center().post(languageChanged);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // Posting a name that nobody observes calls nothing and leaves the count at two.
    center().post(QStringLiteral("VexloNobodyListensNotif"));
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(NotificationCenterTest, AnObserverGoesWithItsToken)
{
    {
        auto scoped = center().addObserver(languageChanged, [&] { calls.push_back(1); });
        // After the move, only moved holds the registration, so the observer runs once, not twice.
        NotificationCenter::Observation moved = std::move(scoped);
        center().post(languageChanged);
        EXPECT_TRUE(moved.isActive());
        EXPECT_FALSE(scoped.isActive());
    }
    // moved has been destroyed at the end of the block, so this post reaches no one and the count
    // for the name drops to zero.
    center().post(languageChanged);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_EQ(center().observerCount(languageChanged), 0);
}

TEST_F(NotificationCenterTest, AnObserverGoesWithItsOwner)
{
    auto owner = std::make_unique<QObject>();
    // The returned token is discarded; the registration lives as long as the owner.
    center().addObserver(owner.get(), languageChanged, [&] { calls.push_back(1); });
    center().addObserver(owner.get(), bannerShown, [&] { calls.push_back(2); });
    center().post(languageChanged);
    // Destroying the owner removes both of its observers, one per name.
    owner.reset();
    center().post(languageChanged);
    center().post(bannerShown);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_EQ(center().observerCount(bannerShown), 0);
}

TEST_F(NotificationCenterTest, ObserversChangedDuringAPostAreHonoured)
{
    // The first observer closes the screen of the second (its owner) and adds a third.
    auto screen = std::make_unique<QObject>();
    // Declared before the first observer so that the token it assigns outlives the post.
    NotificationCenter::Observation added;
    auto first = center().addObserver(languageChanged, [&] {
        calls.push_back(1);
        screen.reset();
        added = center().addObserver(languageChanged, [&] { calls.push_back(3); });
    });
    // The second observer is registered before the post but belongs to the screen that the first
    // observer destroys.
    center().addObserver(screen.get(), languageChanged, [&] { calls.push_back(2); });
    center().post(languageChanged);
    // During this post, neither the observer whose owner was destroyed nor the one added is
    // called.
    EXPECT_EQ(calls, (std::vector<int>{1}));
    // Removing the first observer leaves only the one it added, which the next post calls.
    first.reset();
    center().post(languageChanged);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST_F(NotificationCenterTest, TokensAndOwnersMayOutliveTheCentre)
{
    auto owner = std::make_unique<QObject>();
    auto token = center().addObserver(languageChanged, [&] { calls.push_back(1); });
    center().addObserver(owner.get(), languageChanged, [&] { calls.push_back(2); });
    // After the relaunch the old token is inactive; resetting it and destroying the owner must not
    // touch the new centre, which has no observers.
    relaunch(); // a new environment, a new centre
    EXPECT_FALSE(token.isActive());
    token.reset();
    owner.reset();
    center().post(languageChanged);
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace vexlo::testing
