#include "AppDelegate.h"
#include "Animation.h"
#include "GameViewController.h"
#include "NotificationViewController.h"
#include "OtherAppsViewController.h"
#include "RuleViewController.h"
#include "Storyboard.h"
#include "TextRuleViewController.h"
#include "ViewController.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vexlo {
namespace {

// The root screen until the menu takes its place.
class PlaceholderRootViewController : public ViewController
{
protected:
    void viewDidLoad() override
    {
        forceLightAppearance();
        auto *label = new QLabel(QStringLiteral("Vexlo"), this);
        label->setObjectName(QStringLiteral("titleLabel"));
        label->setAlignment(Qt::AlignCenter);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label);
    }
};

} // namespace

void registerMainStoryboard()
{
    Storyboard &main = Storyboard::named(QStringLiteral("Main"));
    main.registerViewController<PlaceholderRootViewController>(mainRootIdentifier);
    main.registerViewController<NotificationViewController>(NotificationViewController::viewControllerIdentifier);
    main.registerViewController<OtherAppsViewController>(OtherAppsViewController::viewControllerIdentifier);
    main.registerViewController<RuleViewController>(RuleViewController::viewControllerIdentifier);
    main.registerViewController<TextRuleViewController>(TextRuleViewController::viewControllerIdentifier);
    main.registerViewController<GameViewController>(GameViewController::screenIdentifier);
}

} // namespace vexlo
