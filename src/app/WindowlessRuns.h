#pragma once

#include <QString>

namespace vexlo {

// The runs that print and exit without a window; each returns the program's exit code.

// `--list-devices`: one line per device model, its screen in points and its diagonal.
int listDevices();

// `--import-cards FILE`: the file's new cards go into the store without a window. The data
// directory is held for the few moments it takes, so that no game starts on the store
// meanwhile. While a game runs on it, nothing is written: the game holds the cards in its
// own view of the store and writes their copy beside it, and would not see cards written
// behind its back, or would overwrite them in that copy. The player is told to import there.
// The font configuration must have been read: cards are measured on the game's card.
int importCardsWithoutWindow(const QString &data, const QString &resources, const QString &file);

// `--edit-own-cards N`, for the kill tests: N changes of the player's own cards (add, edit,
// delete, at random), each announced before it starts and reported once its save returned:
//     own adding <kind> <text>            own saved <kind> <id> <text>
//     own updating <kind> <id> <text>     own saved <kind> <id> <text>
//     own deleting <kind> <id>            own deleted <kind> <id>
// The font configuration must have been read, as for the import.
int editOwnCardsWithoutWindow(const QString &data, const QString &resources, int edits);

} // namespace vexlo
