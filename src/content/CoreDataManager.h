#pragma once

#include "content/EntityDescription.h"
#include "content/ManagedObjectContext.h"
#include "content/PersistentStore.h"

#include <QString>

#include <memory>
#include <optional>

namespace vexlo {

// Owner of the content store: the model, the store file and its one context, all opened
// on first use. A store file that cannot be used is moved aside and a fresh one opened,
// so a damaged file never stops the game from starting.
class CoreDataManager
{
public:
    CoreDataManager();
    ~CoreDataManager();

    // The shared instance of the current environment.
    static CoreDataManager &shared();

    static constexpr const char *storeFileName = "SingleViewCoreData.sqlite";

    QString applicationDocumentsDirectory() const;
    const ManagedObjectModel &managedObjectModel() const;
    PersistentStore &persistentStoreCoordinator();
    ManagedObjectContext &mainContext();

    // Saves the context when it has changes. A failure is logged as "Unresolved error ..."
    // and returned as false; the store file keeps its last saved state and the changes stay
    // in the context for the next save.
    bool saveContext();
    // The same save, for changes made often on the interface thread (a deal's count): it is
    // committed at once, so a crash of the program loses nothing, but the wait for the disk
    // is left to a background task that syncs the store's log right after. A power cut in
    // that moment can lose the last such save, never the store's consistency.
    bool saveContextSyncingLater();
    // Marks every row of the entity deleted; nothing is saved.
    void deleteAllObjects(const QString &entityName);
    // Creates the rows of the four content files ("pack_text", "pack_punish", "text",
    // "punish_task") and saves them, with any pending deletions, in one transaction. A file
    // that is missing or malformed is skipped. False when the save failed (ContentImport.cpp).
    bool importContent();

    // True when this run's store does not hold what earlier runs saved: the file was moved
    // aside as damaged, or could not be opened and the store lives in memory. The launch
    // sequence then imports the content again.
    bool storeWasReset() const { return reset; }
    // True when this run's store file had to be set up from nothing: it was missing or held
    // no bytes. At any launch but the first that too means the content must be loaded again.
    bool storeWasCreated() const { return created; }
    QString storeFilePath() const;
    // True when the store holds any pack or card row (saved, not counting this run's changes).
    bool storeHoldsContent();
    // The application version whose content the store holds: the import records it in the
    // same transaction as its rows (ContentImport.cpp). Nothing for a store that no import
    // of a versioned bundle has filled.
    std::optional<QString> contentVersion();
    static constexpr const char *contentVersionName = "contentVersion";

private:
    void openStore();

    std::unique_ptr<PersistentStore> store;
    std::unique_ptr<ManagedObjectContext> context;
    bool reset = false;
    bool created = false;
};

// The entities of the content store: Pack_text, Pack_punish, Text and Punish, which the
// content import fills, and OwnText, OwnPunish and OwnPack, the player's own (OwnCards.h).
const ManagedObjectModel &vexloModel();

} // namespace vexlo
