#pragma once

#include "ScreenTest.h"
#include "app/AppDelegate.h"
#include "languages/TranslateHelper.h"
#include "settings/Defaults.h"

#include <memory>

namespace vexlo::testing {

// The application delegate launched on an English device, as the program launches it, on the
// manual clock.
class LaunchedGameTest : public ScreenTest
{
protected:
    void TearDown() override
    {
        delegate.reset();
        ScreenTest::TearDown();
    }

    // A fresh run whose player chose `language` (empty: none yet), launched and settled.
    void launch(const QString &language)
    {
        delegate.reset();
        relaunch();
        if (!language.isEmpty())
            Defaults::setSelectedAppTranslate(language);
        TranslateHelper::shared().setPreferredLanguagesSource(
            [] { return QStringList{QStringLiteral("en-US")}; });
        delegate = std::make_unique<AppDelegate>();
        delegate->installsCrashReporter = false;
        delegate->launchApplication();
        clock().runPending();
    }

    std::unique_ptr<AppDelegate> delegate;
};

} // namespace vexlo::testing
