#pragma once

#include "ScreenTest.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace vexlo {
class NavigationController;
} // namespace vexlo

namespace vexlo::testing {

// The prompts' fixture: the game's pictures, small English and German translations, a
// deployment with a review link and five other-apps rows, configured services (so events
// reach the analytics log) and the interface in English.
class PromptFixture : public ScreenTest
{
protected:
    void SetUp() override;

    // Replaces the deployment settings and relaunches with configured services.
    void useDeployment(const QJsonObject &settings);
    // A new launch over the same data directory, services configured.
    void relaunchGame();
    // A window whose root is a navigation stack over a plain first screen, as the game's.
    NavigationController *showNavigationWindow();

    // How often an event was handed to the analytics client so far (the clock must have
    // passed its one-second delay).
    int countLogged(const QString &name) const;

    static QJsonObject defaultDeployment();
    static const QString reviewLink;
};

} // namespace vexlo::testing
