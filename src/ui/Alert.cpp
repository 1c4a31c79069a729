/*
 * Builds the attention alert with a translated title and a single OK action that only dismisses
 * it, then presents it animated from the given screen.
 */
#include "ui/Alert.h"

#include "languages/TranslateHelper.h"
#include "screens/AlertController.h"

namespace vexlo {

AlertController *showAlert(const QString &message, ViewController *screen)
{
    // A null screen creates no alert and returns null.
    if (!screen)
        return nullptr;
    auto *alert = new AlertController(localized(QStringLiteral("attention")), message);
    alert->addAction({QStringLiteral("OK"), AlertController::Action::Style::Default, nullptr});
    screen->present(alert, true);
    return alert;
}

} // namespace vexlo
