// The content import: the input is read as a content file and, when it gives elements,
// imported as packs and as cards into a store in memory and saved, as a launch would.
// One row per element must come out of every import.

#include "ContentImport.h"
#include "CoreDataManager.h"
#include "Environment.h"
#include "Pack_punish.h"
#include "Pack_text.h"
#include "PersistentStore.h"
#include "Punish.h"
#include "Text.h"
#include "TranslateHelper.h"

#include <QDir>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

using namespace vexlo;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "content_import_fuzzer: %s\n", what);
    std::abort();
}

qint64 rowCount(PersistentStore &store, const EntityDescription &entity)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quotedIdentifier(entity.name);
    SQLite::Statement count(store.database(), sql.toStdString());
    if (!count.executeStep())
        fail("no row count");
    return count.getColumn(0).getInt64();
}

// One store in memory for the whole process; every run empties the tables it filled, so
// each import starts from an empty store, as the first launch's does.
PersistentStore &store()
{
    static const std::unique_ptr<PersistentStore> store = [] {
        StoreError error;
        PersistentStore::OpenFailure failure;
        auto opened = PersistentStore::open(QStringLiteral(":memory:"), vexloModel(), error, failure);
        if (!opened)
            fail("the store in memory did not open");
        return opened;
    }();
    return *store;
}

template <class Pack, class Card>
void importAndCheck(const ContentElements &elements, void (Pack::*setPackId)(qint32),
                    void (Card::*setCardId)(qint32))
{
    {
        ManagedObjectContext context(store());
        importPacks(context, elements, setPackId);
        importCards(context, elements, setCardId);
        if (context.save())
            fail("the import was not saved");
    }
    const auto expected = qint64(elements.size());
    if (rowCount(store(), Pack::entityDescription()) != expected
        || rowCount(store(), Card::entityDescription()) != expected)
        fail("the rows do not match the elements");
    for (const EntityDescription *entity : {&Pack::entityDescription(), &Card::entityDescription()}) {
        const QString sql = QStringLiteral("DELETE FROM ") + quotedIdentifier(entity->name);
        store().database().exec(sql.toStdString());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The pack names come from the shipped translations; the data directory is this
    // process's own and goes when it ends.
    static QTemporaryDir temp;
    if (!temp.isValid())
        fail("no temporary directory");
    Environment::install(std::make_unique<Environment>(
        QDir(temp.path()).filePath(QStringLiteral("data")), QStringLiteral(VEXLO_RESOURCES_DIR),
        std::make_unique<QtScheduler>(), std::make_unique<SystemRandom>()));
    TranslateHelper &translations = TranslateHelper::shared();
    translations.setPreferredLanguagesSource([] { return QStringList{QStringLiteral("en")}; });
    translations.loadTranslations();
    if (translations.translations().isEmpty())
        fail("no translations in " VEXLO_RESOURCES_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<ContentElements> elements =
        parseContentElements(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!elements)
        return 0;
    // The statement and the punishment entities differ in their id attribute only; the
    // input's length picks one pair, so both are covered without doubling every run.
    if (size % 2 == 0)
        importAndCheck(*elements, &Pack_text::setPack_text_id, &Text::setText_id);
    else
        importAndCheck(*elements, &Pack_punish::setPack_punish_id, &Punish::setPunish_id);
    return 0;
}
