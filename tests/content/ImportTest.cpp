/*
 * Tests the import of the bundled content JSON files into the store: how ids and fields are read
 * from each row, how pack names and locales are resolved, that a file malformed anywhere gives
 * none of its rows while the other files still load, that the parser reads a file to its very last
 * byte, that an import commits once, and when updateContentIfVersionChanged imports again, judged
 * by the bundle version, its settings marker, the version the store records and whether the store
 * was reset. ImportTest writes content into the bundle, relaunches and reads rows back in the
 * order they were created; ContentFilesTest runs the import on the shipped resources in every
 * language.
 */
#include "VexloTest.h"
#include "content/ContentImport.h"
#include "content/CoreDataManager.h"
#include "content/Pack_punish.h"
#include "content/Pack_text.h"
#include "content/Punish.h"
#include "content/Text.h"
#include "languages/AppLanguage.h"
#include "settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <SQLiteCpp/Database.h>
#include <limits>
#include <map>
#include <set>
#include <sqlite3.h>

namespace vexlo::testing {
namespace {

// A small content set: two statement packs and one punishment pack in English, one pack in
// Russian, three statements, two punishments.
const QByteArray packText =
    R"([{"id": "10", "name": "general_en"}, {"id": "19", "name": "trash_en"},
                                {"id": "10", "name": "general_ru"}])";
// A pack_id of "-1" puts a card in no pack, in the shared pool that checkKind expects to be
// non-empty.
const QByteArray packPunish = R"([{"id": "15", "name": "general_en"}])";
const QByteArray texts = R"([
  {"id": "2001", "pack_id": "10", "level": "1", "category_id": "1", "locale": "en", "text": "Never have I ever sung."},
  {"id": "2002", "pack_id": "19", "level": "3", "category_id": "1", "locale": "en", "text": "Never have I ever lied."},
  {"id": "2003", "pack_id": "-1", "level": "1", "category_id": "1", "locale": "en", "text": "Never have I ever flown."}
])";
const QByteArray punishments = R"([
  {"id": "2001", "pack_id": "15", "level": "1", "category_id": "1", "locale": "en", "text": "Hop <A> times."},
  {"id": "2002", "pack_id": "-1", "level": "1", "category_id": "2", "locale": "en", "text": "Kiss the one <X>."}
])";

class ImportTest : public VexloTest
{
protected:
    void SetUp() override
    {
        VexloTest::SetUp();
        // Every test starts with English selected, so pack names are resolved against a known
        // translation table.
        Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    }

    CoreDataManager &manager() { return CoreDataManager::shared(); }

    // Writes content files into the bundle, without the relaunch of `putBundleFile` for each.
    void putContent(const std::map<QString, QByteArray> &files)
    {
        // All files are written before the single relaunch; Truncate makes sure a shorter file
        // leaves nothing of the previous one behind.
        QDir(bundleDir()).mkpath(QStringLiteral("content"));
        for (const auto &[name, contents] : files) {
            QFile file(QDir(bundleDir())
                           .filePath(QStringLiteral("content/") + name + QLatin1String(".json")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(contents);
        }
        relaunch();
    }
    void putSmallContentSet()
    {
        putContent({{QStringLiteral("pack_text"), packText},
                    {QStringLiteral("pack_punish"), packPunish},
                    {QStringLiteral("text"), texts},
                    {QStringLiteral("punish_task"), punishments}});
    }

    // The rows of an entity in the order they were created.
    template <class T> std::vector<T *> rows()
    {
        // The fetch names only the entity, and the tests compare rows by position, relying on the
        // order of creation.
        FetchResult<T> result =
            manager().mainContext().fetch<T>({T::entityDescription().name, {}, {}});
        EXPECT_TRUE(result.ok());
        return result.objects;
    }
    std::vector<int> counts()
    {
        return {int(rows<Pack_text>().size()), int(rows<Pack_punish>().size()),
                int(rows<Text>().size()), int(rows<Punish>().size())};
    }

    QString marker(const char *version)
    {
        // Each version has its own marker key in the settings, so markers for earlier versions
        // stay next to the new one.
        return Defaults::currentVersionUpdatedKey(QLatin1String(version));
    }
    QVariant storedMarker(const char *version)
    {
        // Gives an invalid QVariant when no marker is stored for that version.
        return Environment::current().userDefaults().object(marker(version));
    }

    // What a player changes while playing: a pack unticked, a card dealt.
    void play()
    {
        // Takes the first pack and the first statement, so playedStateKept looks at the same rows
        // only as long as the import keeps its order.
        rows<Pack_text>().front()->setIs_select(false);
        rows<Text>().front()->setShow_count(5);
        ASSERT_TRUE(manager().saveContext());
    }
    bool playedStateKept()
    {
        return !rows<Pack_text>().front()->is_select() && rows<Text>().front()->show_count() == 5;
    }

    // Counts the transactions the store commits from now on.
    int *countCommits()
    {
        // The counter is static so the pointer handed to SQLite outlives this call; each call
        // resets it and installs the hook on the store's current connection.
        static int commits;
        commits = 0;
        sqlite3_commit_hook(
            manager().persistentStoreCoordinator().database().getHandle(),
            [](void *count) {
                ++*static_cast<int *>(count);
                return 0; // let the commit go ahead
            },
            &commits);
        return &commits;
    }
};

TEST_F(ImportTest, IntegersAreTakenOnlyFromStringsOfDecimalDigitsWithin32Bits)
{
    // Only a quoted string made of one optional sign and decimal digits that fits in 32 bits gives
    // a number, leading zeros allowed; anything else, JSON numbers of any size included, gives -1.
    const std::pair<const char *, qint32> cases[] = {
        {R"("+7")", 7},
        {R"("7a")", -1},
        {R"("")", -1},
        {R"("2147483647")", std::numeric_limits<qint32>::max()},
        {R"("2147483648")", -1},
        {R"("-2147483648")", std::numeric_limits<qint32>::min()},
        {R"("-2147483649")", -1},
        {R"("99999999999999999999999")", -1},
        {R"("00000000000000000000000000042")", 42},
        {R"("007")", 7},
        {R"("-0")", 0},
        {R"(" 7")", -1},
        {R"("7 ")", -1},
        {R"("+")", -1},
        {R"("-")", -1},
        {R"("+-7")", -1},
        {R"("0x1F")", -1},
        {R"("1e3")", -1},
        {R"("7.0")", -1},
        {"\"\xef\xbc\x97\"", -1}, // a full-width seven
        {"7", -1},                // a JSON number counts as missing
        // ... whatever its size: none of these may cost the file its other rows
        {"99999999999999999999", -1},
        {"-99999999999999999999", -1},
        {"18446744073709551616", -1},
        {"1e400", -1},
        {"-1e400", -1},
        {"1e-400", -1},
        {"123456789012345678901234567890.5E+999", -1},
        {"true", -1},
        {"null", -1},
        {R"(["7"])", -1},
    };
    // Each case becomes one row holding only an id; the final row has no id at all, so the file
    // holds std::size(cases) + 1 rows.
    QByteArray file = "[";
    for (const auto &[json, expected] : cases)
        file += QByteArray(R"({"id": )") + json + "},";
    file += "{}]"; // no id at all
    putContent({{QStringLiteral("text"), file}});

    ASSERT_TRUE(manager().importContent());
    const std::vector<Text *> imported = rows<Text>();
    // A row with a bad id is still imported with -1, so the counts match row for row.
    ASSERT_EQ(imported.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(imported[i]->text_id(), cases[i].second) << cases[i].first;
    EXPECT_EQ(imported.back()->text_id(), -1);
}

TEST_F(ImportTest, CardsTakeEveryFieldAndDefaultWhatIsMissingOrOfAnotherType)
{
    putContent({{QStringLiteral("punish_task"), QByteArray(R"([
      {"id": "5001", "level": "3", "pack_id": "17", "category_id": "2", "img": "kiss.svg",
       "locale": "it", "text": "Bacia chi sta <X> \"per <A> secondi\"\n😀", "extra": {"deep": [1, true, null]}},
      {"id": "5002", "pack_id": 12, "img": 5, "locale": null, "text": ["x"], "level": 1e400,
       "category_id": -99999999999999999999, "extra": [1e999, {"n": 99999999999999999999}]},
      {"id": "5003", "text": ""},
      12,
      "a string",
      null
    ])")}});
    ASSERT_TRUE(manager().importContent());
    // The rows are read back after a relaunch, which shows what was saved in the file rather than
    // what stayed in memory.
    relaunch(); // what was saved, read back from the file

    const std::vector<Punish *> p = rows<Punish>();
    // Six rows: the number, the string and the null in the array each become a row of defaults
    // too.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0]->punish_id(), 5001);
    EXPECT_EQ(p[0]->level(), 3);
    EXPECT_EQ(p[0]->pack_id(), 17);
    EXPECT_EQ(p[0]->category_id(), 2);
    EXPECT_EQ(p[0]->img(), QStringLiteral("kiss.svg"));
    EXPECT_EQ(p[0]->locale(), QStringLiteral("it"));
    EXPECT_EQ(p[0]->text(), QStringLiteral("Bacia chi sta <X> \"per <A> secondi\"\n😀"));
    EXPECT_EQ(p[0]->show_count(), 0);

    EXPECT_EQ(p[1]->punish_id(), 5002);
    EXPECT_EQ(p[1]->pack_id(), -1); // the JSON number 12 counts as missing
    EXPECT_EQ(p[1]->level(), -1);   // so do numbers beyond any range
    EXPECT_EQ(p[1]->category_id(), -1);
    EXPECT_TRUE(p[1]->img().isNull());
    EXPECT_TRUE(p[1]->locale().isNull());
    EXPECT_TRUE(p[1]->text().isNull());

    EXPECT_FALSE(p[2]->text().isNull()); // an empty text is a text
    EXPECT_TRUE(p[2]->text().isEmpty());

    for (size_t i = 3; i < p.size(); ++i) { // not objects: a row of defaults each
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i]->punish_id(), -1);
        EXPECT_EQ(p[i]->level(), -1);
        EXPECT_EQ(p[i]->pack_id(), -1);
        EXPECT_EQ(p[i]->category_id(), -1);
        EXPECT_TRUE(p[i]->img().isNull() && p[i]->locale().isNull() && p[i]->text().isNull());
    }
}

TEST_F(ImportTest, PackNamesResolveThroughTheTextsAndTheTableOfTheirLanguage)
{
    putBundleFile(QStringLiteral("TranslateEN.json"),
                  R"({"translateArray": {"punish": "Punishment", "sex": "general"}})");
    struct Case
    {
        const char *element;
        qint32 id;
        QString name, locale;
    };
    // Going by these cases, the locale is what follows the last underscore, keeping its case,
    // "unknown" when there is no underscore or no string name, and empty after a trailing one; an
    // unusable pack id gives 0, not the -1 of cards, and a name is replaced only when the key
    // before the locale has an entry, matched with its case.
    const Case cases[] = {
        {R"({"id": "10", "name": "general_en"})", 10, QStringLiteral("General"),
         QStringLiteral("en")},
        {R"({"id": "11", "name": "general_RU"})", 11, QStringLiteral("Разное"),
         QStringLiteral("RU")},
        {R"({"id": "12", "name": "newyear"})", 12, QStringLiteral("newyear"),
         QStringLiteral("unknown")},
        {R"({"id": "x", "name": "ero_de"})", 0, QStringLiteral("Erotisch"), QStringLiteral("de")},
        {R"({"id": "+3", "name": 5})", 3, QStringLiteral(""), QStringLiteral("unknown")},
        {R"({})", 0, QStringLiteral(""), QStringLiteral("unknown")},
        {R"({"id": "13", "name": "childhood_de"})", 13, QStringLiteral("childhood_de"),
         QStringLiteral("de")},
        {R"({"id": "14", "name": "flugegeheimen_es"})", 14, QStringLiteral("flugegeheimen_es"),
         QStringLiteral("es")},
        {R"({"id": "15", "name": "General_en"})", 15, QStringLiteral("General_en"),
         QStringLiteral("en")},
        {R"({"id": "16", "name": "mass_fr"})", 16, QStringLiteral("mass_fr"), QStringLiteral("fr")},
        {R"({"id": "17", "name": "ero_b_it"})", 17, QStringLiteral("Erotico"),
         QStringLiteral("it")},
        {R"({"id": "18", "name": "general_"})", 18, QStringLiteral("general_"), QStringLiteral("")},
        // The key is looked up as a text first: "punish" has a text, "sex" reads as "general".
        {R"({"id": "19", "name": "punish_en"})", 19, QStringLiteral("punish_en"),
         QStringLiteral("en")},
        {R"({"id": "20", "name": "sex_en"})", 20, QStringLiteral("General"), QStringLiteral("en")},
        {R"(7)", 0, QStringLiteral(""), QStringLiteral("unknown")},
    };
    QByteArray file = "[";
    // Elements are joined by commas and the last one closes the array.
    for (const Case &c : cases)
        file += QByteArray(c.element) + (&c == &cases[std::size(cases) - 1] ? "]" : ",");
    putContent({{QStringLiteral("pack_punish"), file}});

    ASSERT_TRUE(manager().importContent());
    const std::vector<Pack_punish *> packs = rows<Pack_punish>();
    ASSERT_EQ(packs.size(), std::size(cases));
    for (size_t i = 0; i < packs.size(); ++i) {
        SCOPED_TRACE(cases[i].element);
        EXPECT_EQ(packs[i]->pack_punish_id(), cases[i].id);
        EXPECT_EQ(packs[i]->name(), cases[i].name);
        // A missing or non-string name is stored as an empty string, never as null.
        EXPECT_FALSE(packs[i]->name().isNull());
        EXPECT_EQ(packs[i]->locale(), cases[i].locale);
        // Every imported pack starts out selected.
        EXPECT_TRUE(packs[i]->is_select());
    }
}

TEST_F(ImportTest, AFileThatIsMissingOrMalformedAnywhereGivesNoRowsAndTheOthersStillLoad)
{
    // Several cases break only a key the importer never reads, so the whole file must be valid
    // JSON before any of its rows are used.
    const std::pair<const char *, QByteArray> cases[] = {
        {"top level an object", R"({"0": {"id": "1"}})"},
        {"top level a string", R"("[{\"id\": \"1\"}]")"},
        {"cut short", R"([{"id": "1"}, {"id": "2")"},
        {"two arrays", R"([{"id": "1"}] [{"id": "2"}])"},
        {"text after the array", R"([{"id": "1"}] x)"},
        {"a bad literal in an unused key", R"([{"id": "1"}, {"id": "2", "seen": tru}])"},
        {"a bad number in an unused key", R"([{"id": "1"}, {"id": "2", "size": 1.2.3}])"},
        {"a number with a leading zero", R"([{"id": "1"}, {"id": "2", "size": 012}])"},
        {"a number without fraction digits", R"([{"id": "1"}, {"id": 2.}])"},
        {"a number without exponent digits", R"([{"id": "1"}, {"id": "2", "size": 1e+}])"},
        {"a lone minus", R"([{"id": "1"}, {"id": "2", "size": -}])"},
        {"a number glued to a letter", R"([{"id": "1"}, {"id": 1e400x}])"},
        {"a bad escape", R"([{"id": "1"}, {"id": "2", "text": "\q"}])"},
        {"not UTF-8", "[{\"id\": \"1\"}, {\"id\": \"2\", \"text\": \"\xff\xfe\"}]"},
        {"empty", ""},
        {"an empty array", "[]"},
    };
    for (const auto &[what, contents] : cases) {
        SCOPED_TRACE(what);
        // The small set is written again for each case, then text.json is replaced with the broken
        // contents.
        putSmallContentSet();
        putContent({{QStringLiteral("text"), contents}});
        // Deleting every row first means the counts come from this import alone.
        for (const char *entity : {"Pack_text", "Pack_punish", "Text", "Punish"})
            manager().deleteAllObjects(QLatin1String(entity));
        ASSERT_TRUE(manager().importContent());
        // No statements, while the packs and punishments from the other files still load.
        EXPECT_EQ(counts(), (std::vector<int>{3, 1, 0, 2}));
    }

    putSmallContentSet();
    // With pack_text.json gone there are no statement packs, but its three statements still load.
    QFile::remove(QDir(bundleDir()).filePath(QStringLiteral("content/pack_text.json")));
    relaunch();
    for (const char *entity : {"Pack_text", "Pack_punish", "Text", "Punish"})
        manager().deleteAllObjects(QLatin1String(entity));
    ASSERT_TRUE(manager().importContent());
    EXPECT_EQ(counts(), (std::vector<int>{0, 1, 3, 2}));
}

TEST_F(ImportTest, AByteOrderMarkAndTrailingWhiteSpaceAreAccepted)
{
    putContent(
        {{QStringLiteral("text"), "\xef\xbb\xbf[{\"id\": \"1\"}, {\"id\": \"2\"}]\r\n\t \n"}});
    ASSERT_TRUE(manager().importContent());
    EXPECT_EQ(rows<Text>().size(), 2u);
}

TEST_F(ImportTest, AFileIsReadWholeWhereverItEndsOnItsLastPage)
{
    // The parser reads a little past the end of the text: a file ending well before a page
    // boundary, just before one and exactly on one all give every card, and the last byte
    // of the file still counts.
    for (const int room : {2000, 64, 63, 1, 0}) {
        const QByteArray cards = "[{\"id\": \"1\"}, {\"id\": \"2\"}]";
        // The file ends room bytes before the 8192 boundary: cards, then spaces, then a newline in
        // the last byte; with room 0 it fills 8192 bytes exactly.
        QByteArray file = cards + QByteArray(8192 - room - cards.size() - 1, ' ') + '\n';
        ASSERT_EQ(file.size(), 8192 - room);
        putContent({{QStringLiteral("text"), file}});
        for (const char *entity : {"Pack_text", "Pack_punish", "Text", "Punish"})
            manager().deleteAllObjects(QLatin1String(entity));
        ASSERT_TRUE(manager().importContent()) << room;
        EXPECT_EQ(rows<Text>().size(), 2u) << room;

        file.chop(1);
        // The last byte is now a second closing bracket, so the file is malformed only if that
        // byte is actually read.
        file.append(']'); // one bracket too many, in the very last byte
        putContent({{QStringLiteral("text"), file}});
        for (const char *entity : {"Pack_text", "Pack_punish", "Text", "Punish"})
            manager().deleteAllObjects(QLatin1String(entity));
        // The result is not checked; what counts is that no statement from a malformed file is
        // kept.
        manager().importContent();
        EXPECT_TRUE(rows<Text>().empty()) << room;
    }
}

TEST_F(ImportTest, TheWholeImportIsOneTransaction)
{
    putSmallContentSet();
    int *commits = countCommits();
    ASSERT_TRUE(manager().importContent());
    // One commit for all four files, rather than one per file or per row.
    EXPECT_EQ(*commits, 1);
    EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));

    setBundleInfo(
        QJsonObject{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.5")}});
    commits = countCommits();
    // The wipe of the old rows and the import of the new ones share that single commit.
    ASSERT_TRUE(updateContentIfVersionChanged()); // wipe and import: still one transaction
    EXPECT_EQ(*commits, 1);
    EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
}

TEST_F(ImportTest, OneVersionImportsOnceAndANewVersionStartsOver)
{
    putSmallContentSet();
    // First launch of 2.4.
    ASSERT_TRUE(manager().importContent());
    // Writes the marker for the current bundle version, 2.4 here.
    markContentVersion();
    EXPECT_EQ(storedMarker("2.4"), QVariant(true));
    play();

    // Second launch of 2.4: nothing happens.
    relaunch();
    // Neither the same version nor a relaunch brings a new import, so the played state survives.
    EXPECT_FALSE(updateContentIfVersionChanged());
    EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
    EXPECT_TRUE(playedStateKept());

    // First launch of 2.5: every row replaced, ticks and deal counters start over.
    setBundleInfo(
        QJsonObject{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.5")}});
    // A new version replaces every row, so the selections and show counts go back to their
    // defaults.
    EXPECT_TRUE(updateContentIfVersionChanged());
    EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
    for (Pack_text *pack : rows<Pack_text>())
        EXPECT_TRUE(pack->is_select());
    for (Text *text : rows<Text>())
        EXPECT_EQ(text->show_count(), 0);
    EXPECT_EQ(storedMarker("2.5"), QVariant(true));
    EXPECT_EQ(storedMarker("2.4"), QVariant(true)); // earlier markers stay

    relaunch();
    EXPECT_FALSE(updateContentIfVersionChanged());
    EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
}

TEST_F(ImportTest, TheStoreKnowsItsVersionWhenTheSettingsLoseTheMarker)
{
    putSmallContentSet();
    ASSERT_TRUE(manager().importContent());
    markContentVersion();
    play();

    // The settings file is gone: the store still holds this version's content, ticks and all.
    const QString settingsFile = Environment::current().userDefaults().filePath();
    Environment::install(nullptr);
    ASSERT_TRUE(QFile::remove(settingsFile));
    relaunch();
    ASSERT_FALSE(storedMarker("2.4").isValid());
    // The store itself still records 2.4, so no import happens and the marker is written back.
    EXPECT_FALSE(updateContentIfVersionChanged());
    EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
    EXPECT_TRUE(playedStateKept());
    EXPECT_EQ(storedMarker("2.4"), QVariant(true)); // written again for the next launch

    // A new version is still a new version, with or without its marker in the settings.
    setBundleInfo(
        QJsonObject{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.5")}});
    play();
    EXPECT_TRUE(updateContentIfVersionChanged());
    EXPECT_FALSE(playedStateKept());
    play();
    // With the 2.5 marker gone, the store's record of 2.5 alone is enough to skip the import.
    Environment::current().userDefaults().removeObject(marker("2.5"));
    relaunch();
    EXPECT_FALSE(updateContentIfVersionChanged());
    EXPECT_TRUE(playedStateKept());

    // Back on 2.4 with its marker gone: the store holds 2.5's content, so 2.4's comes back.
    setBundleInfo(
        QJsonObject{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.4")}});
    Environment::current().userDefaults().removeObject(marker("2.4"));
    relaunch();
    // The store records 2.5, not the bundle's 2.4, so the content is imported again even though
    // the marker is missing.
    EXPECT_TRUE(updateContentIfVersionChanged());
    EXPECT_FALSE(playedStateKept());
}

TEST_F(ImportTest, AMarkerThatIsNotTheBooleanTrueMeansTheVersionIsNotLoaded)
{
    putSmallContentSet();
    ASSERT_TRUE(manager().importContent());
    for (const QVariant &value :
         {QVariant(false), QVariant(QStringLiteral("true")), QVariant(qint64(1))}) {
        for (const bool storeNamesVersion : {true, false}) {
            SCOPED_TRACE(value.toString().toStdString() +
                         (storeNamesVersion ? ", store named" : ""));
            // A store filled before the store kept its version has only the marker to go by.
            if (!storeNamesVersion) {
                // Clearing the store's version metadata leaves only the marker to decide.
                manager().persistentStoreCoordinator().setMetadata(
                    QLatin1String(CoreDataManager::contentVersionName), std::nullopt);
                ASSERT_TRUE(manager().saveContext());
            }
            Environment::current().userDefaults().setObject(marker("2.4"), value);
            play();
            relaunch();
            // A marker that is not the boolean true means an import only when the store gives no
            // version; either way the marker ends up true.
            EXPECT_EQ(updateContentIfVersionChanged(), !storeNamesVersion);
            EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
            EXPECT_EQ(playedStateKept(), storeNamesVersion);
            EXPECT_EQ(storedMarker("2.4"), QVariant(true));
        }
    }
}

TEST_F(ImportTest, WithoutAVersionTheFirstImportStandsForever)
{
    // Bundle info without a short version string: markContentVersion writes no marker key, and no
    // later launch imports again.
    setBundleInfo(QJsonObject{{QStringLiteral("CFBundleName"), QStringLiteral("Vexlo")}});
    putSmallContentSet();
    ASSERT_TRUE(manager().importContent());
    markContentVersion();
    // Reads the raw settings file, an empty string when it cannot be opened.
    const QString settings = QString::fromUtf8([&] {
        QFile f(Environment::current().userDefaults().filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    EXPECT_FALSE(settings.contains(Defaults::keyCurrentVersionUpdatedPrefix));
    play();

    for (int launch = 0; launch < 2; ++launch) {
        relaunch();
        EXPECT_FALSE(updateContentIfVersionChanged());
        EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
        EXPECT_TRUE(playedStateKept());
    }
}

TEST_F(ImportTest, AStoreThatWasResetIsFilledAgainWhateverTheMarkerSays)
{
    for (const bool withVersion : {true, false}) {
        SCOPED_TRACE(withVersion);
        if (!withVersion)
            setBundleInfo(QJsonObject{});
        putSmallContentSet();
        // Each round starts from an empty data directory, so the first import fills a new store.
        Environment::install(nullptr);
        QDir(dataDir()).removeRecursively();
        relaunch();
        ASSERT_TRUE(manager().importContent());
        markContentVersion();

        // The store file is damaged between two launches: it is moved aside, a new one opened.
        Environment::install(nullptr);
        QFile store(QDir(dataDir()).filePath(QLatin1String(CoreDataManager::storeFileName)));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Eight kilobytes of filler put where the store file was, so the next launch cannot open
        // it as a store.
        store.write(QByteArray(8192, 'x'));
        store.close();
        relaunch();

        EXPECT_TRUE(updateContentIfVersionChanged());
        // The manager reports the reset, and the import happens whatever the marker says.
        EXPECT_TRUE(manager().storeWasReset());
        EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
        relaunch();
        // The fresh store now records its content, so the next launch skips the import.
        EXPECT_FALSE(updateContentIfVersionChanged()); // the new file holds it now
        EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
    }
}

TEST_F(ImportTest, AReloadWhoseSaveFailsIsTriedAgainAtTheNextLaunch)
{
    putSmallContentSet();
    ASSERT_TRUE(manager().importContent());
    markContentVersion();
    play();
    setBundleInfo(
        QJsonObject{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.5")}});

    // Another writer holds the file: the save cannot take its lock.
    manager().mainContext();
    // A busy timeout of 0 makes the save fail at once while the other connection holds the write
    // lock taken by BEGIN IMMEDIATE.
    sqlite3_busy_timeout(manager().persistentStoreCoordinator().database().getHandle(), 0);
    {
        SQLite::Database other(manager().storeFilePath().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN IMMEDIATE");
        EXPECT_FALSE(updateContentIfVersionChanged());
        // A failed save writes no marker, so the next launch tries again.
        EXPECT_FALSE(storedMarker("2.5").isValid());
        other.exec("ROLLBACK");
    }

    relaunch(); // the file still holds the old rows, untouched
    // The failed reload was rolled back whole: the old rows and their played state are still
    // there.
    EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
    EXPECT_TRUE(playedStateKept());
    EXPECT_TRUE(updateContentIfVersionChanged());
    EXPECT_EQ(counts(), (std::vector<int>{3, 1, 3, 2}));
    EXPECT_FALSE(playedStateKept());
    EXPECT_EQ(storedMarker("2.5"), QVariant(true));
}

// The content the game ships with, imported as a first launch in each interface language.
class ContentFilesTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // Copies the shipped resources into the bundle, so the import reads the real content
        // files.
        ASSERT_TRUE(copyTree(QStringLiteral(VEXLO_SOURCE_RESOURCES),
                             QDir(bundleDir()).filePath(QStringLiteral("resources"))));
        relaunch();
    }

    template <class Pack, class Card>
    void checkKind(const QString &locale, int minPacks, int minCards, const char *kind)
    {
        SCOPED_TRACE(kind);
        std::set<qint32> packIds;
        for (Pack *pack : rows<Pack>())
            if (pack->locale() == locale) {
                EXPECT_TRUE(packIds.insert(pack->packId()).second)
                    << "pack id twice: " << pack->packId();
                // A display name, not the raw "key_language".
                EXPECT_FALSE(pack->name().isEmpty() || pack->name().contains(u'_'))
                    << pack->name().toStdString();
            }
        EXPECT_GE(int(packIds.size()), minPacks);

        std::map<qint32, int> perPack;
        for (Card *card : rows<Card>())
            if (card->locale() == locale) {
                EXPECT_FALSE(card->text().trimmed().isEmpty());
                EXPECT_TRUE(card->pack_id() == -1 || packIds.count(card->pack_id()))
                    << "card in no pack: " << card->pack_id();
                ++perPack[card->pack_id()];
            }
        for (qint32 id : packIds)
            EXPECT_GE(perPack[id], minCards) << "pack " << id;
        // perPack[-1] is also 0 when no card of this locale is in the shared pool.
        EXPECT_GT(perPack[-1], 0) << "no shared-pool cards";
    }
};

TEST_F(ContentFilesTest, EveryLanguageHasNamedPacksFullOfCards)
{
    for (AppLanguage language : AppLanguage::allLanguages) {
        SCOPED_TRACE(language.rawValue().toStdString());
        // Each interface language starts from an empty store, so its import alone fills it.
        Environment::install(nullptr);
        QDir(dataDir()).removeRecursively();
        relaunch();
        Defaults::setSelectedAppTranslate(language.rawValue());
        ASSERT_TRUE(manager().importContent());
        // Every pack gets its name whatever the interface language at the import.
        for (AppLanguage content : AppLanguage::allLanguages) {
            SCOPED_TRACE(content.contentLocale().toStdString());
            checkKind<Pack_text, Text>(content.contentLocale(), 3, 30, "statements");
            checkKind<Pack_punish, Punish>(content.contentLocale(), 2, 20, "punishments");
        }
    }
}

TEST_F(ContentFilesTest, EveryLanguageHasAdultCardsAndPunishmentsWithBothMarkers)
{
    ASSERT_TRUE(manager().importContent());
    for (AppLanguage language : AppLanguage::allLanguages) {
        const QString locale = language.contentLocale();
        SCOPED_TRACE(locale.toStdString());
        int adultStatements = 0, adultPunishments = 0, sides = 0, numbers = 0;
        for (Text *text : rows<Text>())
            adultStatements += text->locale() == locale && text->level() >= 3;
        for (Punish *punish : rows<Punish>())
            if (punish->locale() == locale) {
                adultPunishments += punish->category_id() == 2;
                // Each locale needs punishments using the <X> marker and the <A> marker, at least
                // three of each.
                sides += punish->text().contains(QLatin1String("<X>"));
                numbers += punish->text().contains(QLatin1String("<A>"));
            }
        EXPECT_GE(adultStatements, 5);
        EXPECT_GE(adultPunishments, 3);
        EXPECT_GE(sides, 3);
        EXPECT_GE(numbers, 3);
    }
}

TEST_F(ContentFilesTest, CardIdsAreUniqueWithinEachFile)
{
    ASSERT_TRUE(manager().importContent());
    std::set<qint32> textIds, punishIds;
    for (Text *text : rows<Text>())
        EXPECT_TRUE(textIds.insert(text->text_id()).second) << text->text_id();
    for (Punish *punish : rows<Punish>())
        EXPECT_TRUE(punishIds.insert(punish->punish_id()).second) << punish->punish_id();
    // -1 is what an unreadable id becomes, so no shipped card may carry it.
    EXPECT_FALSE(textIds.count(-1) || punishIds.count(-1));
}

} // namespace
} // namespace vexlo::testing
