#pragma once

#include "ScreenTest.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace vexlo {
class AlertController;
class MenuViewController;
class NavigationController;
class Pack_punish;
class Pack_text;
class ViewController;
} // namespace vexlo

namespace vexlo::testing {

// The fixture of the menu, preview and language screens: the game's pictures and the real
// translation files in the bundle, configured services (so events reach analytics.jsonl),
// a content store that tests fill row by row, and the screens of the storyboard "Main"
// with stand-ins for the game and the rules screens.
class MenuScreenTest : public ScreenTest
{
protected:
    void SetUp() override;

    // Sets the interface language and loads its texts.
    void useLanguage(const QString &code);

    Pack_text *addTextPack(qint32 id, const QString &name, const QString &locale, bool selected);
    Pack_punish *addPunishPack(qint32 id, const QString &name, const QString &locale, bool selected);
    // `count` statements (or punishments) of the pack, with show counts `firstShowCount`,
    // `firstShowCount` + 1, ...; their texts are "<prefix> <n>".
    void addTexts(qint32 packId, const QString &locale, int count, int firstShowCount = 0,
                  const QString &prefix = QStringLiteral("statement"));
    void addPunishments(qint32 packId, const QString &locale, int count, int firstShowCount = 0,
                        const QString &prefix = QStringLiteral("punishment"));
    void save();

    // Registers the screens, installs a fresh environment's stand-ins, and shows the menu as
    // the root of a navigation stack in a window; the menu has appeared when it returns.
    MenuViewController *showMenu();
    NavigationController *navigation() const { return stack; }
    ViewController *topScreen() const;
    // The alert presented over the window, if there is one.
    AlertController *presentedAlert() const;

    // Events handed to the analytics client so far (the clock is advanced past their second).
    QList<QJsonObject> loggedEvents();
    QStringList loggedNames();

    // What the stand-in game screen was given.
    QList<qint32> gameTextPacks;
    QList<qint32> gamePunishPacks;
    int gamesOpened = 0;

private:
    void registerScreens();

    NavigationController *stack = nullptr;
};

} // namespace vexlo::testing
