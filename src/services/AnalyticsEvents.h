#pragma once

#include <QString>

namespace vexlo::events {

// The names and parameters of every event the game reports. The spelling is what the
// analytics reports are keyed on ("Language_choosed", "Alko_clicked", "18_clicked" and all).
inline const QString sessionStart = QStringLiteral("Session_start");
inline const QString launchFirstTime = QStringLiteral("Launch_first_time");
inline const QString openScreen = QStringLiteral("openScreenIOSAppEvent");
inline const QString startGame = QStringLiteral("startGameIOSAppEvent");
inline const QString playClicked = QStringLiteral("Play_clicked");
inline const QString tabChanged = QStringLiteral("Tab_changed");
inline const QString onboardingClicked = QStringLiteral("Onboarding_clicked");
inline const QString flagClicked = QStringLiteral("Flag_clicked");
inline const QString packageView = QStringLiteral("packageViewIOSAppEvent");
inline const QString openPack = QStringLiteral("Open_pack");
inline const QString adult = QStringLiteral("adultIOSAppEvent");
inline const QString adultClicked = QStringLiteral("18_clicked");
inline const QString drunk = QStringLiteral("drunkIOSAppEvent");
inline const QString alkoClicked = QStringLiteral("Alko_clicked");
inline const QString share = QStringLiteral("shareIOSAppEvent");
inline const QString shareClicked = QStringLiteral("Share_clicked");
inline const QString photo = QStringLiteral("photoIOSAppEvent");
inline const QString cameraClicked = QStringLiteral("Camera_clicked");
inline const QString punishment = QStringLiteral("punishmentIOSAppEvent");
inline const QString punishmentClicked = QStringLiteral("Punishment_clicked");
inline const QString nextTask = QStringLiteral("nextTaskIOSAppEvent");
inline const QString backFromGame = QStringLiteral("backFromGameIOSAppEvent");
inline const QString backClicked = QStringLiteral("Back_clicked");
inline const QString otherGames = QStringLiteral("Other_games");
inline const QString languageChoosed = QStringLiteral("Language_choosed");
inline const QString reviews = QStringLiteral("Reviews");
inline const QString reviewLater = QStringLiteral("Review_later");
inline const QString reviewsDone = QStringLiteral("Reviews_done");
inline const QString otherGamesOpened = QStringLiteral("Other_games_opened");
// The player's own cards: what happened and how many, never a card's text.
inline const QString ownCardsImported = QStringLiteral("Own_cards_imported");
inline const QString ownCardsExported = QStringLiteral("Own_cards_exported");
inline const QString ownCardAdded = QStringLiteral("Own_card_added");
inline const QString ownCardDeleted = QStringLiteral("Own_card_deleted");

// Parameter names.
inline const QString screenName = QStringLiteral("screen_name");
inline const QString packageName = QStringLiteral("package_name");
inline const QString packName = QStringLiteral("pack_name");
inline const QString lang = QStringLiteral("lang");
inline const QString amount = QStringLiteral("amount");
inline const QString game = QStringLiteral("game");
// "statement" or "punishment": which of the player's own packs.
inline const QString kind = QStringLiteral("kind");

// Values of "screen_name".
inline const QString screenMenu = QStringLiteral("Menu");
inline const QString screenGame = QStringLiteral("Game");
inline const QString screenPackView = QStringLiteral("PackView");
inline const QString screenChooseLanguage = QStringLiteral("ChooseLanguage");
inline const QString screenRule = QStringLiteral("Rule");
inline const QString screenOtherApps = QStringLiteral("OtherApps");

// Suffixes of "package_name" by the kind of pack.
inline const QString textPackSuffix = QStringLiteral("_textPack");
inline const QString punishPackSuffix = QStringLiteral("_punishPack");
// The pack name reported for the player's own pack of either kind.
inline const QString ownPackName = QStringLiteral("own");

} // namespace vexlo::events
