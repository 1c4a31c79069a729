#pragma once

#include "content/CardFile.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vexlo {

class CoreDataManager;
class OwnCardEntity;

// What an import of a card file would do: the cards it adds, in file order, and how many
// of the file's cards the player has already (same kind, same text once normalised).
struct OwnCardImportPlan
{
    std::vector<CardFileCard> newCards;
    int alreadyThere = 0;
};

struct OwnCardImportResult
{
    int added = 0;
    int alreadyThere = 0;
    CardFileProblem problem; // when set, nothing was added
};

// The result of adding a card: the card, or why it was not added (`BlankCard`,
// `CardTooLong`, or `WriteFailed` when the store could not save it).
struct OwnCardChange
{
    OwnCardEntity *card = nullptr;
    CardFileError error = CardFileError::None;
};

// The cards the player wrote, and the ticks of their two own packs. They live in tables of
// their own in the content store (`OwnText`, `OwnPunish`, `OwnPack`), which a new content
// version never wipes, and after every change also in a file of their own beside the store
// (`mirrorFileName`, the card file format with each card's id, time and count and the
// ticks), written whole or not at all. A store set aside as damaged, or lost, gets them back
// from that file when it is opened again.
class OwnCards
{
public:
    explicit OwnCards(CoreDataManager &manager);
    // Over the shared content store.
    OwnCards();

    static constexpr const char *mirrorFileName = "own_cards.json";
    QString mirrorFilePath() const;

    // The cards of one kind, newest first.
    std::vector<OwnCardEntity *> cards(OwnCardKind kind);
    int count(OwnCardKind kind) { return int(cards(kind).size()); }

    // The text is kept cleaned (`cleanCardText`); a blank one or one that does not fit is
    // refused. Every change is saved at once. A new card starts at `showCount` (the deck's
    // lowest count, so that it comes up soon without jumping the queue for ever).
    OwnCardChange add(OwnCardKind kind, const QString &text, bool adult,
                      const CardFitCheck &fits = {}, qint32 showCount = 0);
    CardFileError update(OwnCardEntity *card, const QString &text, bool adult,
                         const CardFitCheck &fits = {});
    // Deletes the card and returns what it held (id, time and count included) for `restore`;
    // nothing for a card that is already deleted. A deletion the store could not save stays
    // pending and goes with the next save.
    std::optional<CardFileCard> remove(OwnCardEntity *card);
    // Brings a deleted card back as it was (undo).
    OwnCardEntity *restore(const CardFileCard &card);

    // A pack that was never ticked is not: a player who writes no card plays as before.
    bool isSelected(OwnCardKind kind);
    bool setSelected(OwnCardKind kind, bool selected);

    // What importing the file's cards would add (for the confirmation). Changes nothing.
    OwnCardImportPlan planImport(const CardFileContents &contents);
    // Adds every new card of the file in one save, or none; `NoCards` for a file without
    // cards. New cards start at the show count `startingCount` gives for their kind (none:
    // 0), as a card the player writes does.
    using StartingCount = std::function<qint32(OwnCardKind)>;
    OwnCardImportResult importCards(const CardFileContents &contents,
                                    const StartingCount &startingCount = {});

    // The cards of one kind, or of both, for sharing (oldest first, as they were written).
    CardFileContents exportContents(std::optional<OwnCardKind> kind = std::nullopt);
    CardFileProblem exportToFile(const QString &path,
                                 std::optional<OwnCardKind> kind = std::nullopt);

    // Called once the store is open. When the store lost what earlier runs saved, the cards
    // and ticks come back from the kept file; otherwise the kept file is brought up to date
    // with the store (a run ended between the two writes, or counts changed since).
    void storeOpened(bool storeLost);

private:
    CardFileContents keptContents();
    bool saveAndKeep();
    void writeMirror();
    void restoreFromMirror();
    OwnCardEntity *insert(OwnCardKind kind);
    qint32 nextId(OwnCardKind kind);

    CoreDataManager &manager;
};

} // namespace vexlo
