#include "Alert.h"

#include "AlertController.h"
#include "TranslateHelper.h"

namespace vexlo {

AlertController *showAlert(const QString &message, ViewController *screen)
{
    if (!screen)
        return nullptr;
    auto *alert = new AlertController(localized(QStringLiteral("attention")), message);
    alert->addAction({QStringLiteral("OK"), AlertController::Action::Style::Default, nullptr});
    screen->present(alert, true);
    return alert;
}

} // namespace vexlo
