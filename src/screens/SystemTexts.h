#pragma once

#include <QString>

namespace vexlo {

// The texts of the platform's own dialogs and sheets (share sheet, camera, permission
// questions, settings page). They are shown inside the game's window, so they speak the
// language the player chose for the game, once the program has said which; until then the
// device's: Russian, German, Spanish, Italian, else English.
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
        TrackingQuestion,
        TrackingExplanation,
        AskAppNotToTrack,
    };
    static QString text(Key key);
    // The two-letter code of the language the texts are in; tests may fix it.
    static QString language();
    static void setLanguageForTesting(const QString &code);
    // The game's interface language (its two-letter code, in either case), kept for the
    // current environment; empty goes back to the device's language.
    static void setInterfaceLanguage(const QString &code);
};

} // namespace vexlo
