// What the content import costs: a generated content set of 100 000 cards in five
// languages loaded into a fresh store by `CoreDataManager::importContent`, beside a
// reference that reads the same files with simdjson's on-demand parser and inserts the same
// rows through a bare prepared-statement loop in one transaction, with the same PRAGMAs and
// the same schema. Both start from an opened, empty store; reading the files is part of both.
#include "content/ContentImport.h"
#include "content/CoreDataManager.h"
#include "content/PersistentStore.h"
#include "core/Environment.h"
#include "languages/TranslateHelper.h"
#include "settings/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <simdjson.h>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <vector>

using namespace vexlo;

namespace {

// With 8 text and 4 punishment pack keys in each of five locales, writeContentSet makes 80 000 +
// 20 000 card rows plus 5 × (8 + 4) = 60 pack rows, 100 060 in all.
constexpr int statementCount = 80000;
constexpr int punishmentCount = 20000;
// Row i of words is in the language of locales[i], since both are indexed by the same language
// number.
const char *const locales[] = {"ru", "en", "de", "es", "it"};
const char *const textPackKeys[] = {"general", "sex",  "trash",     "ero",
                                    "mass",    "secr", "pruriency", "spree"};
const char *const punishPackKeys[] = {"general", "trash", "debauchery", "sexualappetite"};

// Words to build card texts of a realistic length and alphabet.
const char *const words[][12] = {
    {"никогда", "не", "целовал", "друга", "на", "вечеринке", "в", "три", "часа", "ночи", "тайком",
     "смеялся"},
    {"never", "have", "I", "ever", "kissed", "a", "friend", "at", "the", "party", "secretly",
     "laughed"},
    {"ich", "hab", "noch", "nie", "einen", "Freund", "auf", "der", "Party", "heimlich", "geküsst",
     "gelacht"},
    {"yo", "nunca", "he", "besado", "a", "un", "amigo", "en", "la", "fiesta", "a escondidas",
     "reído"},
    {"non", "ho", "mai", "baciato", "un", "amico", "alla", "festa", "di", "nascosto", "riso",
     "ballato"},
};

// A xorshift generator with a fixed nonzero seed, so every run writes the same content set and
// both benchmarks read identical files.
struct Generator
{
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return std::uint32_t(state);
    }
    // Adds random words until the text reaches length bytes, so multibyte Cyrillic words give
    // fewer words per sentence; one text in four ends with a tag and escaped quotes, which both
    // readers have to unescape.
    std::string sentence(int language, int length)
    {
        std::string s;
        while (int(s.size()) < length) {
            if (!s.empty())
                s += ' ';
            s += words[language][next() % 12];
        }
        s += next() % 4 == 0 ? " <X> \\\"ok\\\"" : ".";
        return s;
    }
};

// Writes the value between quotes with no escaping, so values must already be valid JSON string
// contents; numbers too are written as strings, which is why integer reads strings.
void append(std::string &out, const char *key, const std::string &value, bool last = false)
{
    out += "    \"";
    out += key;
    out += "\": \"";
    out += value;
    out += last ? "\"\n" : "\",\n";
}

// Writes the four content files, pretty-printed like the application's own, and the info
// dictionary. Returns the number of rows they make.
int writeContentSet(const QString &directory)
{
    Generator g;
    std::string packText = "[\n", packPunish = "[\n", text = "[\n", punish = "[\n";
    int rows = 0;
    // The output starts as "[\n", two bytes, so a longer string means an element is already there
    // and this one needs a comma first.
    const auto pack = [&](std::string &out, int id, const std::string &name) {
        if (out.size() > 2)
            out += ",\n";
        out += "  {\n";
        append(out, "id", std::to_string(id));
        append(out, "name", name, true);
        out += "  }";
        ++rows;
    };
    // Every pack key appears once per locale with the same id, e.g. ids 10 to 17 for the text
    // packs in each of ru, en, de, es and it, named like general_de.
    for (int l = 0; l < 5; ++l) {
        for (int p = 0; p < int(std::size(textPackKeys)); ++p)
            pack(packText, 10 + p, std::string(textPackKeys[p]) + '_' + locales[l]);
        for (int p = 0; p < int(std::size(punishPackKeys)); ++p)
            pack(packPunish, 30 + p, std::string(punishPackKeys[p]) + '_' + locales[l]);
    }
    const auto card = [&](std::string &out, int id, int language, int packId, int level,
                          int category) {
        if (out.size() > 2)
            out += ",\n";
        out += "  {\n";
        append(out, "id", std::to_string(id));
        append(out, "pack_id", std::to_string(packId));
        append(out, "level", std::to_string(level));
        append(out, "category_id", std::to_string(category));
        // About one card in eight gets an img field; the others leave it out, and the reference
        // binds those as NULL.
        if (g.next() % 8 == 0)
            append(out, "img", "card_" + std::to_string(g.next() % 40) + ".svg");
        append(out, "locale", locales[language]);
        append(out, "text", g.sentence(language, 40 + int(g.next() % 80)), true);
        out += "  }";
        ++rows;
    };
    for (int i = 0; i < statementCount; ++i) {
        const int language = i % 5;
        // One draw more than there are keys: a result of 8 for the text packs means pack_id -1, so
        // about one statement in nine belongs to no pack.
        const int packIndex = int(g.next() % (std::size(textPackKeys) + 1));
        card(text, 100000 + i, language,
             packIndex == int(std::size(textPackKeys)) ? -1 : 10 + packIndex, 1 + int(g.next() % 3),
             1);
    }
    for (int i = 0; i < punishmentCount; ++i) {
        const int language = i % 5;
        const int packIndex = int(g.next() % (std::size(punishPackKeys) + 1));
        card(punish, 200000 + i, language,
             packIndex == int(std::size(punishPackKeys)) ? -1 : 30 + packIndex, 1,
             1 + int(g.next() % 3));
    }
    // Closes the array; a file that cannot be opened aborts the whole program, since nothing could
    // be measured without it.
    const auto write = [&](const char *name, std::string &contents) {
        contents += "\n]\n";
        QFile file(QDir(directory).filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(contents.data(), qint64(contents.size()));
    };
    QDir().mkpath(directory);
    write("pack_text.json", packText);
    write("pack_punish.json", packPunish);
    write("text.json", text);
    write("punish_task.json", punish);
    std::string info = R"({"CFBundleShortVersionString": "9.9"})";
    write("Info.json", info);
    return rows;
}

// One temporary folder for the whole process, holding the bundle and every run's data folder; it
// is removed when the program exits.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}
QString bundleDir()
{
    return workDir().filePath(QStringLiteral("bundle"));
}
// Set in main before any benchmark runs, so that both benchmarks can report rows per second.
int totalRows = 0;

// A fresh, opened store in a new data directory, as at a first launch.
void installFreshEnvironment(int run)
{
    // Uninstalls whatever environment is current before the new data folder is cleared and a fresh
    // one installed.
    Environment::install(nullptr);
    const QString data = workDir().filePath(QStringLiteral("app-%1").arg(run));
    QDir(data).removeRecursively();
    Environment::install(std::make_unique<Environment>(
        data, bundleDir(), std::make_unique<QtScheduler>(), std::make_unique<SystemRandom>()));
    Defaults::setSelectedAppTranslate(QStringLiteral("EN"));
    // Opening the main context here opens the store outside the timed part, so the import starts
    // from an opened, empty store.
    CoreDataManager::shared().mainContext();
}

void BM_ImportContent(benchmark::State &state)
{
    // run starts at 0 on each call of this function, so folder names repeat between rounds, which
    // is why installFreshEnvironment removes any folder an earlier round left.
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        installFreshEnvironment(run++);
        state.ResumeTiming();
        // A failed import is marked as an error, and the reporter leaves runs with errors out of
        // the medians.
        if (!CoreDataManager::shared().importContent())
            state.SkipWithError("the import's save failed");
        state.PauseTiming();
        Environment::install(nullptr); // the 100 000 objects go away untimed
        state.ResumeTiming();
    }
    // Items per second then read as rows per second: two iterations count as 2 × 100 060 rows.
    state.SetItemsProcessed(state.iterations() * totalRows);
}

// The reference: bare SQLite and simdjson on-demand, with the pack names of the same tables.
struct Reference
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *packText = nullptr, *packPunish = nullptr, *text = nullptr, *punish = nullptr;
    std::unordered_map<std::string, std::string> packNames; // "general_en" -> "General"

    // Lets the application's store opening create the schema first, then opens a bare connection
    // on the same file; all of this and the name lookups run while timing is paused.
    explicit Reference(const std::string &path)
    {
        // The application's own schema, so both write the same tables and index.
        {
            StoreError error;
            PersistentStore::OpenFailure failure;
            if (!PersistentStore::open(QString::fromStdString(path), vexloModel(), error, failure))
                std::abort();
        }
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL", nullptr, nullptr,
                     nullptr);
        // Statements are prepared as persistent since each is reused row after row; one that fails
        // to prepare, e.g. against a missing column, aborts the program.
        const auto prepare = [&](const char *sql, sqlite3_stmt **s) {
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, s, nullptr) != SQLITE_OK)
                std::abort();
        };
        prepare("INSERT INTO Pack_text (pack_text_id, name, locale, is_select) VALUES (?, ?, ?, 1)",
                &packText);
        prepare(
            "INSERT INTO Pack_punish (pack_punish_id, name, locale, is_select) VALUES (?, ?, ?, 1)",
            &packPunish);
        // Seven placeholders: 1 to 4 take id, pack_id, level and category_id, 5 to 7 take img,
        // locale and text, as bound in cards.
        prepare("INSERT INTO Text (text_id, pack_id, level, category_id, img, locale, text, "
                "show_count) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
                &text);
        prepare("INSERT INTO Punish (punish_id, pack_id, level, category_id, img, locale, text, "
                "show_count) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
                &punish);
        // The same display names the import gives, looked up once beforehand.
        const TranslateHelper names;
        for (const char *locale : locales) {
            const auto add = [&](const char *key) {
                const std::optional<QString> name =
                    names.packName(QLatin1String(locale), QLatin1String(key));
                // Only non-empty display names are kept; packs falls back to the raw name for the
                // rest.
                if (name && !name->isEmpty())
                    packNames[std::string(key) + '_' + locale] = name->toStdString();
            };
            for (const char *key : textPackKeys)
                add(key);
            for (const char *key : punishPackKeys)
                add(key);
        }
    }
    ~Reference()
    {
        for (sqlite3_stmt *s : {packText, packPunish, text, punish})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }

    // Reads a number stored as a JSON string: "42" gives 42 and "+7" gives 7, while "4x", "" or a
    // value that is not a string give fallback, because from_chars has to consume every character.
    static int integer(simdjson::ondemand::value value, int fallback)
    {
        std::string_view s;
        if (value.get_string().get(s))
            return fallback;
        if (!s.empty() && s[0] == '+')
            s.remove_prefix(1);
        int v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && end == s.data() + s.size() ? v : fallback;
    }

    // A file that cannot be loaded adds no rows; a pack without an id gets 0, and one without a
    // string name gets an empty name.
    void packs(const char *file, sqlite3_stmt *insert)
    {
        simdjson::padded_string json;
        if (simdjson::padded_string::load(
                QDir(bundleDir()).filePath(QLatin1String(file)).toStdString())
                .get(json))
            return;
        simdjson::ondemand::parser parser;
        simdjson::ondemand::document doc = parser.iterate(json);
        for (simdjson::ondemand::value element : doc.get_array()) {
            int id = 0;
            std::string_view name;
            simdjson::ondemand::object object;
            if (!element.get_object().get(object))
                for (auto field : object) {
                    const std::string_view key = field.unescaped_key();
                    if (key == "id")
                        id = integer(field.value(), 0);
                    else if (key == "name" && field.value().get_string().get(name))
                        name = {};
                }
            // The locale is what follows the last underscore: "general_en" gives "en", and a name
            // without one gives "unknown".
            const size_t split = name.rfind('_');
            const std::string_view locale = split == std::string_view::npos
                                                ? std::string_view("unknown")
                                                : name.substr(split + 1);
            const auto known = packNames.find(std::string(name));
            const std::string display =
                known != packNames.end() ? known->second : std::string(name);
            sqlite3_bind_int(insert, 1, id);
            // SQLITE_TRANSIENT makes SQLite copy the text, since display is destroyed at the end
            // of the iteration and locale points into the parser's buffers.
            sqlite3_bind_text(insert, 2, display.data(), int(display.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, locale.data(), int(locale.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }

    void cards(const char *file, sqlite3_stmt *insert)
    {
        simdjson::padded_string json;
        if (simdjson::padded_string::load(
                QDir(bundleDir()).filePath(QLatin1String(file)).toStdString())
                .get(json))
            return;
        simdjson::ondemand::parser parser;
        simdjson::ondemand::document doc = parser.iterate(json);
        for (simdjson::ondemand::value element : doc.get_array()) {
            // Missing or unreadable integers stay -1, and each string is bound only when it was
            // read, otherwise as NULL.
            int ints[4] = {-1, -1, -1, -1};
            std::string_view strings[3];
            bool has[3] = {false, false, false};
            simdjson::ondemand::object object;
            if (!element.get_object().get(object))
                for (auto field : object) {
                    const std::string_view key = field.unescaped_key();
                    if (key == "id")
                        ints[0] = integer(field.value(), -1);
                    else if (key == "pack_id")
                        ints[1] = integer(field.value(), -1);
                    else if (key == "level")
                        ints[2] = integer(field.value(), -1);
                    else if (key == "category_id")
                        ints[3] = integer(field.value(), -1);
                    else if (key == "img")
                        has[0] = !field.value().get_string().get(strings[0]);
                    else if (key == "locale")
                        has[1] = !field.value().get_string().get(strings[1]);
                    else if (key == "text")
                        has[2] = !field.value().get_string().get(strings[2]);
                }
            for (int i = 0; i < 4; ++i)
                sqlite3_bind_int(insert, i + 1, ints[i]);
            for (int i = 0; i < 3; ++i)
                if (has[i])
                    sqlite3_bind_text(insert, i + 5, strings[i].data(), int(strings[i].size()),
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(insert, i + 5);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }

    // One transaction for all four files, packs before cards; only the commit is checked, and a
    // failed one aborts.
    void run()
    {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        packs("pack_text.json", packText);
        packs("pack_punish.json", packPunish);
        cards("text.json", text);
        cards("punish_task.json", punish);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
    }
};

void BM_RawInsertReference(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString data = workDir().filePath(QStringLiteral("raw-%1").arg(run++));
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        // Building the reference (schema, statements, names) is left out of the time, as is its
        // destruction; only run is timed.
        auto reference = std::make_unique<Reference>(
            QDir(data).filePath(QStringLiteral("reference.sqlite")).toStdString());
        state.ResumeTiming();
        reference->run();
        state.PauseTiming();
        reference.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * totalRows);
}

// Collects every run's time per benchmark, for the medians at the end.
class TimesReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, std::vector<double>> times; // name -> milliseconds per iteration

    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Keeps every iteration run that did not fail; each round registers the same function
        // name, so the seven rounds of a benchmark gather under one key.
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    double median(const std::string &name) const
    {
        const auto it = times.find(name);
        if (it == times.end() || it->second.empty())
            return 0.0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        // Sorted, then the middle value, or the mean of the middle two for an even count: {1, 2,
        // 3, 4} gives 2.5; an empty list gives 0, which main treats as no result.
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // --write-content-set=DIR only writes the generated files, for profiling by hand.
    const QString writeOnly = QStringLiteral("--write-content-set=");
    // Checked before the benchmark library sees the arguments; with the option set, the program
    // only writes the files into that folder and prints their row count.
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]).startsWith(writeOnly)) {
            std::printf("%d rows\n",
                        writeContentSet(QString::fromLocal8Bit(argv[i]).mid(writeOnly.size())));
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    // The content is written once, before any run, and both benchmarks read these same files.
    totalRows = writeContentSet(bundleDir());
    // The two alternate, run after run, so that both see the same disk and the same load of
    // the machine; the ratio is taken between their medians.
    constexpr int rounds = 7;
    // Registered in turn, import then reference, seven times each with two iterations, timed on
    // the wall clock.
    for (int round = 0; round < rounds; ++round)
        for (auto [name, fn] : {std::pair{"import_content", &BM_ImportContent},
                                std::pair{"raw_insert_reference", &BM_RawInsertReference}})
            benchmark::RegisterBenchmark(name, fn)
                ->Iterations(2)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Environment::install(nullptr);
    const double import = reporter.median("import_content");
    const double raw = reporter.median("raw_insert_reference");
    if (import > 0.0 && raw > 0.0) {
        // Rows per second of the import over those of the reference: the same rows, so the
        // inverse ratio of the times.
        std::printf("rows=%d import_median_ms=%.1f raw_median_ms=%.1f\n", totalRows, import, raw);
        // The same rows in both, so the throughput ratio is the inverse ratio of the times: an
        // import median of 900 ms against a reference of 300 ms prints 0.333.
        std::printf("import_vs_raw_throughput=%.3f\n", raw / import);
    }
    benchmark::Shutdown();
    return 0;
}
