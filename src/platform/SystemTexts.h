#pragma once

#include <QString>

namespace vexlo {

// The texts of the platform's own dialogs and sheets (share sheet, camera, permission
// questions, settings page), in the device's language as the phone shows them: Russian,
// German, Spanish, Italian, else English.
class SystemTexts
{
public:
    enum class Key
    {
        Copy,
        Mail,
        Cancel,
        Allow,
        DontAllow,
        NotificationsQuestion,
        NotificationsExplanation,
        Settings,
        Notifications,
        TakePhoto,
        Copied,
        Done,
    };
    static QString text(Key key);
    // The two-letter code of the language the texts are in; tests may fix it.
    static QString language();
    static void setLanguageForTesting(const QString &code);
};

} // namespace vexlo
