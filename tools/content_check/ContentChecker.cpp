/*
 * Checks the game's content bundle one content language at a time and collects findings and
 * per-language summaries into a Report. checkBundle picks the device, either the one named or the
 * one with the narrowest card. It installs an environment with a fixed random source and an idle
 * scheduler, builds a CardFit and runs a Checker. The Checker reads the four content files through
 * the game's import, alongside their raw JSON, and sorts each element to a language. It gathers
 * every interface language's localized pack keys, then checks packs, cards, near-duplicates, empty
 * packs and minimum counts for each language. Finding, LanguageSummary and CardMeasure turn the
 * results into report lines.
 */
#include "ContentChecker.h"

#include "CardFit.h"
#include "SafetyRules.h"
#include "content/ContentImport.h"
#include "core/Device.h"
#include "core/Environment.h"
#include "game/CardTextView.h"
#include "languages/TranslateHelper.h"
#include "settings/Defaults.h"
#include "views/Image.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <optional>

namespace vexlo::contentcheck {
namespace {

// These are the only two markers a punishment may carry. checkMarkup accepts nothing else between
// angle brackets, and checkFit renders every side when sideMarker is present.
const QString sideMarker = QStringLiteral("<X>");
const QString numberMarker = QStringLiteral("<A>");

// Every card of these packs is 18+: the statements of level 3 and above, the punishments of
// category 2. A card there without the mark would be dealt with the 18+ switch off.
constexpr qint32 adultStatementPack = 12;
constexpr qint32 adultPunishmentPack = 19;
constexpr qint32 adultLevel = 3;
constexpr qint32 adultCategory = 2;
// A card with no pack_id is tallied under this id. It is never looked up among the packs and has
// no menu entry, so the per-pack minimum skips it.
constexpr qint32 sharedPool = -1;

// Decides which markers are allowed, whether a text is measured once per side, and whether the
// safety rules apply.
enum class Kind
{
    Statement,
    Punishment
};

// The side the fixed random source answers with; the number is always 7, the widest of
// the numbers a card can show.
class FixedRandom final : public RandomSource
{
public:
    // A draw with bound 2 returns side, so checkFit can set side to 0 or 1 and see each one. A
    // bound of 6 gives 5, and any other bound gives 0.
    std::uint32_t uniform(std::uint32_t upperBound) override
    {
        if (upperBound == 2)
            return side;
        return upperBound == 6 ? 5 : 0; // 5 + 2 = 7
    }
    // checkFit sets this before each punishment is rendered. checkBundle keeps a reference to it
    // after handing ownership to the environment.
    std::uint32_t side = 0;
};

// Time stays at 0, and after and background never run the task they are given.
class IdleScheduler final : public Scheduler
{
public:
    using Scheduler::after;
    double now() const override { return 0.0; }
    void after(double, Task) override {}
    void background(Task) override {}
};

// One content file: the elements as the import reads them, and beside them the raw JSON
// values, which only explain why a field was not taken.
struct ContentFile
{
    QString name; // "text"
    QString fileName() const { return name + QLatin1String(".json"); }
    // Empty when the import read nothing. The file then gets one finding and contributes no
    // elements.
    std::optional<ContentElements> elements;
    QJsonArray raw;
    // True only when the raw JSON is an array with exactly as many values as the import returned,
    // so index i refers to the same element in both.
    bool hasRaw = false;
};

struct ElementRef
{
    const ContentElement *element = nullptr;
    const QJsonValue *raw = nullptr; // null when the raw values are not at hand
    int index = 0;                   // 1-based position in the file
};

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// Names the JSON type for findings. Undefined, which a lookup returns for a key absent from its
// object, reads as "missing value".
QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("missing value");
}

// Why the import did not take the field `key`.
QString fieldProblem(const ElementRef &ref, const QString &key, bool integer)
{
    const QString wanted =
        integer ? QStringLiteral("a string holding a whole number") : QStringLiteral("a string");
    // Without raw values only a generic wording is possible. With them, the message says whether
    // the key is absent, of another JSON type, or a string that is not a whole number.
    if (!ref.raw)
        return quoted(key) + QLatin1String(" is missing or not ") + wanted;
    const QJsonValue value = ref.raw->toObject().value(key);
    if (value.isUndefined())
        return QLatin1String("no ") + quoted(key);
    if (!value.isString())
        return quoted(key) + QLatin1String(" is a JSON ") + jsonTypeName(value) +
               QLatin1String(", not ") + wanted;
    // Reached when the raw value is present and a string. For an integer field, that means the
    // import rejected its number parse.
    return quoted(key) + u' ' + quoted(value.toString()) +
           QLatin1String(
               " is not a whole number (an optional sign and decimal digits, within 32 bits)");
}

// Prefers the imported id. Failing that, it gives the 1-based position plus the raw id when that
// was a string or a number the import rejected, e.g. "element #4 (id 12)".
QString elementLabel(const ElementRef &ref)
{
    if (ref.element->id)
        return QStringLiteral("id %1").arg(*ref.element->id);
    QString label = QStringLiteral("element #%1").arg(ref.index);
    if (ref.raw) {
        const QJsonValue id = ref.raw->toObject().value(QLatin1String("id"));
        if (id.isString())
            label += QLatin1String(" (id ") + quoted(id.toString()) + u')';
        else if (id.isDouble())
            label += QStringLiteral(" (id %1)").arg(id.toDouble());
    }
    return label;
}

QString lineAndColumn(const QByteArray &bytes, int offset)
{
    const QByteArray before = bytes.left(offset);
    const int line = int(before.count('\n')) + 1;
    const int column = int(offset - (before.lastIndexOf('\n') + 1)) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// The interface texts a check needs from each interface language.
struct InterfaceTexts
{
    QHash<QString, QString> localizedPackKeys; // pack key -> its lookup through `localized`
};

// run fills files, rawValues and byLanguage without clearing them. Every later check reads only
// what it filled.
class Checker
{
public:
    Checker(const Options &options, Report &report, FixedRandom &random, const CardFit &cardFit)
        : options(options), report(report), random(random), cardFit(cardFit)
    {}

    void run()
    {
        // The files are read in this order and kept in files. The raw values taken from them must
        // stay in rawValues as long as the references to them do.
        for (const char *name : {"pack_text", "pack_punish", "text", "punish_task"})
            files.push_back(readFile(QLatin1String(name)));
        for (ContentFile &file : files)
            attribute(file);
        // Must come after attribute, because it collects pack keys from byLanguage, and before
        // every checkLanguage, which reads interfaceTexts.
        readInterfaceTexts();

        // An empty language option checks every content language; otherwise only the one given is
        // checked.
        const QStringList languages =
            options.language.isEmpty() ? contentLanguages : QStringList{options.language};
        for (const QString &language : languages)
            checkLanguage(language);
    }

private:
    using Refs = std::vector<ElementRef>;

    // Every finding goes through here in the order found. checkLanguage counts its own findings by
    // the size of report.findings before and after.
    void add(const QString &language, const QString &file, const QString &element,
             const QString &problem)
    {
        report.findings.push_back({language, file, element, problem});
    }

    ContentFile readFile(const QString &name)
    {
        ContentFile file;
        file.name = name;
        // The import decides what the game sees. The raw bytes read below serve only to explain
        // what it rejected.
        file.elements = readContentFile(name);
        const QString path = Environment::current().bundle().path(name, QStringLiteral("json"));
        QByteArray bytes;
        // A path missing from the bundle leaves bytes empty, so the parse below reports an error
        // and path.isEmpty picks the wording.
        if (QFile f(path); !path.isEmpty() && f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (file.elements) {
            // A raw array of a different length cannot be paired element by element. It is
            // dropped, and messages fall back to the generic wording.
            file.hasRaw =
                document.isArray() && document.array().size() == qsizetype(file.elements->size());
            if (file.hasRaw)
                file.raw = document.array();
            return file;
        }
        // The causes are tried in order: the file is absent, it has a parse error at a given
        // place, its top level is not an array, or the parser accepts it but the import did not.
        QString problem;
        if (path.isEmpty())
            problem = QStringLiteral("missing from the bundle");
        else if (error.error != QJsonParseError::NoError)
            problem = QLatin1String("not valid JSON: ") + error.errorString() +
                      QLatin1String(" at ") + lineAndColumn(bytes, error.offset);
        else if (!document.isArray())
            problem = QStringLiteral("its top level is not an array");
        else
            problem = QStringLiteral("not read by the import (not UTF-8, or not valid JSON)");
        // "*" as the language marks a file-level finding that concerns every language.
        add(QStringLiteral("*"), file.fileName(), {},
            problem + QLatin1String(": the game imports nothing from it"));
        return file;
    }

    // Sorts each element to its content language: a card's "locale", a pack's language from
    // its name ("general_de"). An element that names none of the five is a finding of its own.
    void attribute(ContentFile &file)
    {
        if (!file.elements)
            return;
        // Pack files are recognized by their name prefix, which pack_text and pack_punish share.
        const bool pack = file.name.startsWith(QLatin1String("pack_"));
        for (size_t i = 0; i < file.elements->size(); ++i) {
            // A QJsonArray hands out its values by copy; they are kept for the references.
            ElementRef stable{&(*file.elements)[i], nullptr, int(i) + 1};
            if (file.hasRaw) {
                // rawValues is a deque, so push_back keeps earlier values at their addresses. A
                // vector could move them and leave stable.raw dangling.
                rawValues.push_back(file.raw.at(qsizetype(i)));
                stable.raw = &rawValues.back();
            }
            const QString label = elementLabel(stable);
            // A non-object element is reported once under "?" and gets no language, so no
            // language-specific check sees it.
            if (stable.raw && !stable.raw->isObject()) {
                add(QStringLiteral("?"), file.fileName(), label,
                    QLatin1String("a JSON ") + jsonTypeName(*stable.raw) +
                        QLatin1String(", not an object: the game makes an empty row of it"));
                continue;
            }
            const std::optional<QString> language =
                pack ? packLanguage(stable, file) : cardLanguage(stable, file);
            // Elements with no usable language were already reported by cardLanguage or
            // packLanguage, and are left out here.
            if (language)
                byLanguage[*language][file.name].push_back(stable);
        }
    }

    std::optional<QString> cardLanguage(const ElementRef &ref, const ContentFile &file)
    {
        const std::optional<QString> &locale = ref.element->locale;
        if (!locale) {
            add(QStringLiteral("?"), file.fileName(), elementLabel(ref),
                fieldProblem(ref, QStringLiteral("locale"), false) +
                    QLatin1String(": no language shows the card"));
            return std::nullopt;
        }
        // contentLanguages is matched case-sensitively, so "EN" is not taken for "en".
        if (!contentLanguages.contains(*locale)) {
            add(QStringLiteral("?"), file.fileName(), elementLabel(ref),
                QLatin1String("locale ") + quoted(*locale) +
                    QLatin1String(" is none of ru, en, de, es, it: no language shows the card"));
            return std::nullopt;
        }
        return *locale;
    }

    std::optional<QString> packLanguage(const ElementRef &ref, const ContentFile &file)
    {
        // The language is what follows the last underscore, and packKey is what precedes the first
        // one. For example, "party_night_de" gives language "de" and key "party".
        const std::optional<QString> &name = ref.element->name;
        QString problem;
        if (!name)
            problem = fieldProblem(ref, QStringLiteral("name"), false);
        else if (!name->contains(u'_'))
            problem =
                QLatin1String("name ") + quoted(*name) + QLatin1String(" has no \"_<language>\"");
        else if (const QString locale = name->mid(name->lastIndexOf(u'_') + 1);
                 !contentLanguages.contains(locale))
            problem = QLatin1String("name ") + quoted(*name) + QLatin1String(" ends in ") +
                      quoted(locale) + QLatin1String(", none of ru, en, de, es, it");
        else
            return locale;
        add(QStringLiteral("?"), file.fileName(), elementLabel(ref),
            problem + QLatin1String(": no language lists the pack"));
        return std::nullopt;
    }

    // Callers pass only packs that attribute sorted to a language, so name is set and holds an
    // underscore.
    static QString packKey(const ContentElement &pack)
    {
        return pack.name->left(pack.name->indexOf(u'_'));
    }

    // The import names a pack in the interface language of the first launch, which can be any
    // of the five: the key goes through `localized` before the pack-name table.
    void readInterfaceTexts()
    {
        // The keys of every language's packs are gathered once, since each key is looked up in
        // every interface language.
        QSet<QString> keys;
        for (const auto &[language, files] : byLanguage)
            for (const char *name : {"pack_text", "pack_punish"})
                if (const auto found = files.find(QLatin1String(name)); found != files.end())
                    for (const ElementRef &ref : found->second)
                        keys.insert(packKey(*ref.element));
        for (const QString &language : contentLanguages) {
            // Switches the app's interface language globally. The loop leaves the last content
            // language selected, and checkLanguage selects its own language again before use.
            useInterfaceLanguage(language);
            InterfaceTexts &texts = interfaceTexts[language];
            for (const QString &key : std::as_const(keys))
                texts.localizedPackKeys.insert(key, localized(key));
        }
    }

    static void useInterfaceLanguage(const QString &language)
    {
        // The language is selected by its upper-cased code, so "de" becomes "DE". The translations
        // are then reloaded, so that localized answers in that language.
        Defaults::setSelectedAppTranslate(language.toUpper());
        TranslateHelper::shared().loadTranslations();
    }

    const Refs &refs(const QString &language, const char *file)
    {
        // A language or file with no elements yields this shared empty list, so callers can
        // iterate over the result unconditionally.
        static const Refs none;
        const auto files = byLanguage.find(language);
        if (files == byLanguage.end())
            return none;
        const auto found = files->second.find(QLatin1String(file));
        return found == files->second.end() ? none : found->second;
    }

    void checkLanguage(const QString &language)
    {
        useInterfaceLanguage(language); // the side words of its punishments
        // Marks where this language's findings start in the report.
        const size_t findingsBefore = report.findings.size();
        LanguageSummary summary;
        summary.language = language;
        // Pack ids come first, because checkCards needs them to spot a card whose pack does not
        // exist.
        const QSet<qint32> statementPacks =
            checkPacks(language, "pack_text", summary.statementPacks, summary.statementPackKeys);
        const QSet<qint32> punishmentPacks = checkPacks(
            language, "pack_punish", summary.punishmentPacks, summary.punishmentPackKeys);
        std::vector<DuplicateCard> statements;
        std::vector<DuplicateCard> punishments;
        checkCards(language, "text", Kind::Statement, statementPacks, summary, statements);
        checkCards(language, "punish_task", Kind::Punishment, punishmentPacks, summary,
                   punishments);
        // Runs after both card kinds, using the id and text pairs that checkCards collected.
        checkNearDuplicates(language, statements, punishments, summary);
        checkEmptyPacks(language, "pack_text", summary.statementsPerPack);
        checkEmptyPacks(language, "pack_punish", summary.punishmentsPerPack);
        // Reads the counts filled in above, so it must come last among the checks.
        checkMinimums(summary);
        // Every finding added since findingsBefore belongs to this language, including problems
        // found in the reviewed list.
        summary.findings = int(report.findings.size() - findingsBefore);
        report.summaries.push_back(summary);
    }

    // Counts the language's packs into count, records each id's key for the summary, and returns
    // the set of ids for the card checks.
    QSet<qint32> checkPacks(const QString &language, const char *name, int &count,
                            std::map<qint32, QString> &keys)
    {
        const QString file = QLatin1String(name) + QLatin1String(".json");
        QSet<qint32> ids;
        for (const ElementRef &ref : refs(language, name)) {
            ++count;
            const ContentElement &pack = *ref.element;
            const QString label = elementLabel(ref);
            if (!pack.id)
                add(language, file, label,
                    fieldProblem(ref, QStringLiteral("id"), true) +
                        QLatin1String(": the pack gets id 0"));
            // A pack without an id is counted as id 0, so two such packs are also reported as a
            // second pack with id 0.
            const qint32 id = pack.id.value_or(0);
            if (ids.contains(id))
                add(language, file, label, QStringLiteral("a second pack with id %1").arg(id));
            ids.insert(id);

            const QString key = packKey(pack);
            // emplace keeps the first key recorded for a repeated id.
            keys.emplace(id, key);
            QStringList without;
            // For each interface language the import could have used, the pack-name table of this
            // content language is asked for the key as localized in that interface language. When
            // no localization was recorded, the key itself is used.
            for (const QString &ui : contentLanguages) {
                const std::optional<QString> shown = TranslateHelper::shared().packName(
                    language, interfaceTexts[ui].localizedPackKeys.value(key, key));
                if (!shown || shown->isEmpty())
                    without << ui.toUpper();
            }
            // If every interface language fails, the table lacks the key. If only some fail,
            // localized turned the key into another text in those languages.
            if (without.size() == contentLanguages.size())
                add(language, file, label,
                    QLatin1String("no display name: the pack-name table of ") + quoted(language) +
                        QLatin1String(" has no name for the key ") + quoted(key) +
                        QLatin1String(", so the menu shows ") + quoted(*pack.name));
            else if (!without.isEmpty())
                add(language, file, label,
                    QLatin1String("the key ") + quoted(key) +
                        QLatin1String(
                            " is also an interface text: imported with the interface in ") +
                        without.join(QLatin1String(", ")) +
                        QLatin1String(" the pack shows its raw name"));
        }
        return ids;
    }

    void checkCards(const QString &language, const char *name, Kind kind, const QSet<qint32> &packs,
                    LanguageSummary &summary, std::vector<DuplicateCard> &forDuplicates)
    {
        const QString file = QLatin1String(name) + QLatin1String(".json");
        QHash<qint32, QString> ids;
        QHash<QString, QString> texts; // folded text -> the card that has it first
        for (const ElementRef &ref : refs(language, name)) {
            const ContentElement &card = *ref.element;
            const QString label = elementLabel(ref);
            const auto flag = [&](const QString &problem) { add(language, file, label, problem); };

            // Each of the four whole-number fields that the import could not read gets a finding
            // of its own.
            for (const auto &[key, value] :
                 {std::pair{QStringLiteral("id"), &card.id},
                  std::pair{QStringLiteral("pack_id"), &card.packId},
                  std::pair{QStringLiteral("level"), &card.level},
                  std::pair{QStringLiteral("category_id"), &card.categoryId}})
                if (!*value)
                    flag(fieldProblem(ref, key, true));
            if (!card.text)
                flag(fieldProblem(ref, QStringLiteral("text"), false));
            if (!card.img)
                flag(fieldProblem(ref, QStringLiteral("img"), false) +
                     QLatin1String(": the card has no picture"));

            // Ids are compared only among this language's cards of the same file. The label of the
            // first card with an id is kept.
            if (card.id) {
                if (const auto first = ids.constFind(*card.id); first != ids.constEnd())
                    flag(QStringLiteral("a second card with id %1").arg(*card.id));
                else
                    ids.insert(*card.id, label);
            }

            // A card without pack_id is tallied in the shared pool. A card with an explicit pack
            // id must name a pack of this language, with -1 exempt.
            const qint32 packId = card.packId.value_or(sharedPool);
            if (card.packId && packId != sharedPool && !packs.contains(packId))
                flag(QStringLiteral("pack %1 does not exist in %2").arg(packId).arg(language));

            if (card.text) {
                // Only cards with an id take part in the near-duplicate search, which names each
                // pair by its ids.
                if (card.id)
                    forDuplicates.push_back({QString::number(*card.id), *card.text});
                // The text is simplified and case-folded, so "Never  Have" and "never have" count
                // as the same text.
                const QString folded = card.text->simplified().toCaseFolded();
                if (folded.isEmpty())
                    flag(QStringLiteral("empty text"));
                else if (const auto first = texts.constFind(folded); first != texts.constEnd())
                    flag(QLatin1String("the same text as ") + *first + QLatin1String(": ") +
                         quoted(*card.text));
                else
                    texts.insert(folded, label);
                // Markup, fit and safety are checked on the text as written, not on its folded
                // form.
                checkMarkup(*card.text, kind, flag);
                checkFit(*card.text, kind, flag);
                // Statements are read out, never done: the safety rules are for punishments.
                if (kind == Kind::Punishment)
                    for (const QString &problem : safetyProblems(language, *card.text))
                        flag(problem + QLatin1String(": ") + quoted(*card.text));
            }
            if (card.img)
                checkPicture(*card.img, flag);

            if (kind == Kind::Statement) {
                ++summary.statements;
                ++summary.statementsPerPack[packId];
                // A missing level reads as -1, which is not 18+. The counts add the bool as 0 or
                // 1.
                const bool adult = card.level.value_or(-1) >= adultLevel;
                summary.adultStatements += adult;
                summary.adultStatementsPerPack[packId] += adult;
                // Only a card that has a level below 3 in the 18+ pack is flagged here; a missing
                // level was already reported above.
                if (packId == adultStatementPack && card.level && !adult)
                    flag(QStringLiteral("level %1 in the 18+ pack %2: it is dealt with 18+ off "
                                        "(level 3 wanted)")
                             .arg(*card.level)
                             .arg(adultStatementPack));
            } else {
                ++summary.punishments;
                ++summary.punishmentsPerPack[packId];
                // A missing category reads as -1, so such a card is not counted as 18+.
                const bool adult = card.categoryId.value_or(-1) == adultCategory;
                summary.adultPunishments += adult;
                summary.adultPunishmentsPerPack[packId] += adult;
                if (packId == adultPunishmentPack && card.categoryId && !adult)
                    flag(QStringLiteral("category %1 in the 18+ pack %2: it is dealt with 18+ off "
                                        "(category 2 wanted)")
                             .arg(*card.categoryId)
                             .arg(adultPunishmentPack));
            }
        }
    }

    // Near-duplicates within the language, statements with statements and punishments with
    // punishments, across all its packs; a pair its reviewed list names is allowed.
    void checkNearDuplicates(const QString &language, const std::vector<DuplicateCard> &statements,
                             const std::vector<DuplicateCard> &punishments,
                             LanguageSummary &summary)
    {
        const QString listName = QStringLiteral("reviewed_duplicates.json");
        ReviewedDuplicates reviewed;
        // Without a directory, no pair is allowed and every near-duplicate becomes a finding.
        if (!options.reviewedDuplicatesDirectory.isEmpty()) {
            // The list is kept per language, at <directory>/<language>/reviewed_duplicates.json.
            reviewed = readReviewedDuplicates(
                QDir(options.reviewedDuplicatesDirectory).filePath(language + u'/' + listName));
            for (const QString &problem : std::as_const(reviewed.problems))
                add(language, listName, {}, problem);
        }
        for (const auto &[file, cards] :
             {std::pair{QStringLiteral("text.json"), &statements},
              std::pair{QStringLiteral("punish_task.json"), &punishments}}) {
            // Maps each id to its text, so that both texts can be quoted in a finding.
            QHash<QString, QString> texts;
            for (const DuplicateCard &card : *cards)
                texts.insert(card.id, card.text);
            for (const NearDuplicate &pair : findNearDuplicates(language, *cards)) {
                // A reviewed pair goes into the summary with its note instead of into the
                // findings. find receives the ids in the order the search returned them.
                if (const ReviewedDuplicate *kept = reviewed.find(pair.firstId, pair.secondId)) {
                    summary.allowedDuplicates.push_back({file, pair, kept->note});
                    continue;
                }
                add(language, file, QLatin1String("id ") + pair.firstId,
                    QStringLiteral("a near-duplicate of id %1 (similarity %2, shared stems %3): "
                                   "%4 and %5; rewrite one, or list the pair in %6/%7")
                        .arg(pair.secondId)
                        .arg(pair.similarity, 0, 'f', 2)
                        .arg(pair.sharedStems.join(QLatin1String(", ")))
                        .arg(quoted(texts.value(pair.firstId)), quoted(texts.value(pair.secondId)),
                             language, listName));
            }
        }
    }

    // Only <X> and <A> may appear between angle brackets, and only in punishments. Any other
    // bracketed text, an unpaired bracket, an entity and an emoji are each flagged.
    template <class Flag> static void checkMarkup(const QString &text, Kind kind, const Flag &flag)
    {
        static const QRegularExpression bracketed(QStringLiteral("<[^<>]*>"));
        static const QRegularExpression entity(
            QStringLiteral("&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);"));
        QString rest = text;
        // Matches are taken from the original text, each bracketed span once, so a text with two
        // unknown markers yields two findings.
        for (const QRegularExpressionMatch &match : bracketed.globalMatch(text)) {
            const QString marker = match.captured();
            if (marker != sideMarker && marker != numberMarker)
                flag(QLatin1String("unknown marker or markup ") + quoted(marker) +
                     QLatin1String(": ") + quoted(text));
            else if (kind == Kind::Statement)
                flag(QLatin1String("marker ") + quoted(marker) +
                     QLatin1String(" in a statement: statements show it as written: ") +
                     quoted(text));
        }
        // With the bracketed spans removed, any bracket left has no partner, as in "a < b" or
        // "<X".
        rest.replace(bracketed, QString());
        if (rest.contains(u'<') || rest.contains(u'>'))
            flag(QLatin1String("a stray angle bracket: ") + quoted(text));
        // Entities such as "&amp;" or "&#39;" are flagged, each match separately.
        for (const QRegularExpressionMatch &match : entity.globalMatch(text))
            flag(QLatin1String("markup ") + quoted(match.captured()) +
                 QLatin1String(" (shown as written): ") + quoted(text));
        // Code points are scanned rather than UTF-16 units, so a character beyond the basic plane
        // compares as one value. Only the first emoji found is reported.
        for (const char32_t c : text.toUcs4()) {
            const bool emoji = (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) ||
                               c == 0xFE0F || c == 0x200D || (c >= 0x2B00 && c <= 0x2BFF);
            if (emoji) {
                flag(QLatin1String("emoji U+") + QString::number(uint(c), 16).toUpper() +
                     QLatin1String(" (the card font has none): ") + quoted(text));
                break;
            }
        }
    }

    template <class Flag> void checkFit(const QString &text, Kind kind, const Flag &flag)
    {
        // Punishments are measured as shown: each side word of the language, the number 7.
        QString shown = text;
        CardFit::Result worst;
        if (kind == Kind::Statement) {
            worst = cardFit.fit(text);
        } else {
            // A text without the side marker is rendered once; a text with it is rendered once for
            // each side value.
            const int sides = text.contains(sideMarker) ? 2 : 1;
            for (int side = 0; side < sides; ++side) {
                // Selects the answer FixedRandom gives for a bound of 2 before the card view
                // renders the text.
                random.side = std::uint32_t(side);
                const QString replaced = CardTextView::punishmentText(text);
                const CardFit::Result result = cardFit.fit(replaced);
                // Keeps the worse rendering: the one with more lines, or the one that fails where
                // the earlier one fit. The first side always sets the baseline.
                if (side == 0 || result.lines > worst.lines || (worst.fits && !result.fits)) {
                    worst = result;
                    shown = replaced;
                }
            }
        }
        if (worst.fits)
            return;
        const CardMeasure &m = cardFit.measure();
        QString problem;
        // The cause is reported in this order: too many lines, then a word wider than the label
        // plus the half point that CardFit allows, and otherwise the label's own shrinking.
        if (worst.lines > m.maxLines)
            problem = QStringLiteral("%1 lines at %2 pt, at most %3")
                          .arg(worst.lines)
                          .arg(m.font.pixelSize())
                          .arg(m.maxLines);
        else if (worst.widest > m.labelWidth + 0.5)
            problem = QStringLiteral("a word %1 pt wide, the text is %2 pt wide")
                          .arg(worst.widest, 0, 'f', 1)
                          .arg(m.labelWidth);
        else
            problem = QStringLiteral("%1 lines at %2 pt do not fit the text's height of %3 pt")
                          .arg(worst.lines)
                          .arg(m.font.pixelSize())
                          .arg(m.labelHeight);
        // The character count is taken from the text as written, while the quoted text is the
        // rendering that failed worst.
        flag(QLatin1String("does not fit the card: ") + problem + QLatin1String(" (") +
             QString::number(text.size()) + QLatin1String(" characters): ") + quoted(shown));
    }

    template <class Flag> void checkPicture(const QString &img, const Flag &flag)
    {
        // Each img is judged once per run. Later cards with the same img reuse the cached answer,
        // including an empty one.
        const auto cached = pictures.constFind(img);
        const QString problem = cached != pictures.constEnd() ? *cached : pictureProblem(img);
        pictures.insert(img, problem);
        if (!problem.isEmpty())
            flag(problem);
    }

    // As the card view chooses its picture; an empty answer is a picture it shows.
    static QString pictureProblem(const QString &img)
    {
        QString extension;
        // The extension is matched with case, so ".PNG" is rejected.
        if (img.endsWith(QLatin1String(".svg"), Qt::CaseSensitive))
            extension = QStringLiteral("svg");
        else if (img.endsWith(QLatin1String(".png"), Qt::CaseSensitive))
            extension = QStringLiteral("png");
        else
            return QLatin1String("img ") + quoted(img) +
                   QLatin1String(" does not end in \".svg\" or \".png\": the card shows the "
                                 "fallback picture");
        // The card view's pictureBaseName gives the name looked up in the bundle. An empty name
        // counts as not in the bundle.
        const QString name = CardTextView::pictureBaseName(img);
        const QString path =
            name.isEmpty() ? QString() : Environment::current().bundle().path(name, extension);
        if (path.isEmpty())
            return QLatin1String("picture ") + quoted(img) +
                   QLatin1String(" is not in the bundle: the card shows the fallback picture");
        // The file is decoded, which tells a picture that is present but unreadable apart from a
        // missing one.
        if (Image::fromFile(path).isNull())
            return QLatin1String("picture ") + quoted(img) +
                   QLatin1String(" cannot be read: the card shows the fallback picture");
        return {};
    }

    void checkEmptyPacks(const QString &language, const char *name,
                         const std::map<qint32, int> &cards)
    {
        const QString file = QLatin1String(name) + QLatin1String(".json");
        for (const ElementRef &ref : refs(language, name)) {
            // Packs without an id are counted under 0 both here and in checkPacks, so they match
            // cards whose pack_id is 0.
            const qint32 id = ref.element->id.value_or(0);
            // cards holds only the ids that some card was counted toward, so a pack absent from it
            // has no cards.
            if (!cards.contains(id))
                add(language, file, elementLabel(ref), QStringLiteral("the pack has no cards"));
        }
    }

    void checkMinimums(const LanguageSummary &s)
    {
        // Compares each whole-language total with its minimum from the options.
        const auto below = [&](int count, int minimum, const char *what) {
            if (count < minimum)
                add(s.language, {}, {},
                    QStringLiteral("%1 %2, fewer than the %3 wanted")
                        .arg(count)
                        .arg(QLatin1String(what))
                        .arg(minimum));
        };
        below(s.statements, options.minStatements, "statements");
        below(s.punishments, options.minPunishments, "punishments");
        below(s.statementPacks, options.minStatementPacks, "statement packs");
        below(s.punishmentPacks, options.minPunishmentPacks, "punishment packs");

        // Each pack of the menu on its own cards; the shared pool has no menu entry.
        const auto packBelow = [&](const std::map<qint32, QString> &keys,
                                   const std::map<qint32, int> &counts, int minimum,
                                   const char *file, const char *what) {
            // Goes over the menu packs only, by id. Ids that are counted but declared by no pack
            // are left to the summary table.
            for (const auto &[id, key] : keys) {
                const auto found = counts.find(id);
                const int count = found == counts.end() ? 0 : found->second;
                // -1 is skipped even when a pack declares it, since cards without a pack_id are
                // also counted there.
                if (id != sharedPool && count < minimum)
                    add(s.language, QLatin1String(file), QStringLiteral("id %1").arg(id),
                        QStringLiteral("the pack %1 holds %2 %3, fewer than the %4 wanted")
                            .arg(quoted(key))
                            .arg(count)
                            .arg(QLatin1String(what))
                            .arg(minimum));
            }
        };
        packBelow(s.statementPackKeys, s.statementsPerPack, options.minPackStatements,
                  "pack_text.json", "statements");
        packBelow(s.punishmentPackKeys, s.punishmentsPerPack, options.minPackPunishments,
                  "pack_punish.json", "punishments");
    }

    const Options &options;
    Report &report;
    FixedRandom &random;
    const CardFit &cardFit;
    std::vector<ContentFile> files;
    std::deque<QJsonValue> rawValues;
    std::map<QString, std::map<QString, Refs>> byLanguage; // language -> file name -> elements
    QHash<QString, InterfaceTexts> interfaceTexts;         // content language -> texts
    QHash<QString, QString> pictures;                      // img -> problem, empty when shown
};

} // namespace

// Joins the non-empty parts with single spaces before the problem, e.g. "de text.json id 42: empty
// text", or "de: ..." when file and element are both empty.
QString Finding::line() const
{
    QString out = language;
    if (!file.isEmpty())
        out += u' ' + file;
    if (!element.isEmpty())
        out += u' ' + element;
    return out + QLatin1String(": ") + problem;
}

namespace {

// share(3, 8) gives "37.5%". A whole of zero gives "0%" instead of dividing by zero.
QString share(int part, int whole)
{
    return whole == 0 ? QStringLiteral("0%") : QString::number(100.0 * part / whole, 'f', 1) + u'%';
}

// One kind's packs as a table: a head line with the totals, then one row per pack, the packs
// of the menu in id order, then cards of packs that are not on it (the shared pool).
void packTable(QStringList &out, const QString &language, const char *packWord,
               const char *cardWord, int packs, int cards, int adult,
               const std::map<qint32, QString> &keys, const std::map<qint32, int> &counts,
               const std::map<qint32, int> &adultCounts)
{
    out << QStringLiteral("%1: %2 %3 packs, %4 %5, %6 of them 18+ (%7)")
               .arg(language)
               .arg(packs)
               .arg(QLatin1String(packWord))
               .arg(cards)
               .arg(QLatin1String(cardWord))
               .arg(adult)
               .arg(share(adult, cards));
    // Field widths line the columns up: the id and the counts are right-aligned at 5 and 6, and
    // the key is left-aligned at 16 by the negative width.
    out << QStringLiteral("%1:   %2  %3 %4 %5")
               .arg(language)
               .arg(QStringLiteral("pack"), 5)
               .arg(QStringLiteral("key"), -16)
               .arg(QStringLiteral("cards"), 6)
               .arg(QStringLiteral("18+"), 6);
    const auto row = [&](qint32 id, const QString &key) {
        const auto count = counts.find(id);
        const auto adultCount = adultCounts.find(id);
        out << QStringLiteral("%1:   %2  %3 %4 %5")
                   .arg(language)
                   .arg(id, 5)
                   .arg(key, -16)
                   .arg(count == counts.end() ? 0 : count->second, 6)
                   .arg(adultCount == adultCounts.end() ? 0 : adultCount->second, 6);
    };
    // std::map iterates in ascending id, so the menu packs come in id order.
    for (const auto &[id, key] : keys)
        row(id, key);
    // Counted ids that no pack declares: -1 is the shared pool, and any other id is a pack_id with
    // no matching pack.
    for (const auto &[id, count] : counts)
        if (!keys.contains(id))
            row(id, id == -1 ? QStringLiteral("(shared pool)") : QStringLiteral("(no such pack)"));
}

} // namespace

// Gives two pack tables, then the allowed near-duplicate pairs with their notes. The colon after
// the count appears only when pairs follow.
QStringList LanguageSummary::lines() const
{
    QStringList out;
    packTable(out, language, "statement", "statements", statementPacks, statements, adultStatements,
              statementPackKeys, statementsPerPack, adultStatementsPerPack);
    packTable(out, language, "punishment", "punishments", punishmentPacks, punishments,
              adultPunishments, punishmentPackKeys, punishmentsPerPack, adultPunishmentsPerPack);
    out << QStringLiteral("%1: %2 near-duplicate pairs allowed as reviewed%3")
               .arg(language)
               .arg(allowedDuplicates.size())
               .arg(allowedDuplicates.empty() ? QString() : QStringLiteral(":"));
    for (const AllowedDuplicate &allowed : allowedDuplicates)
        out << QStringLiteral("%1:   %2 %3 and %4 (similarity %5): %6")
                   .arg(language, allowed.file, allowed.pair.firstId, allowed.pair.secondId)
                   .arg(allowed.pair.similarity, 0, 'f', 2)
                   .arg(allowed.note);
    return out;
}

// For example: "en: 120 statements (18+ 25.0%), 80 punishments (18+ 10.0%), 1 finding".
QString LanguageSummary::totals() const
{
    return QStringLiteral("%1: %2 statements (18+ %3), %4 punishments (18+ %5), %6")
        .arg(language)
        .arg(statements)
        .arg(share(adultStatements, statements))
        .arg(punishments)
        .arg(share(adultPunishments, punishments))
        .arg(findings == 0   ? QStringLiteral("no findings")
             : findings == 1 ? QStringLiteral("1 finding")
                             : QStringLiteral("%1 findings").arg(findings));
}

// Names the font when the named font is available; otherwise it reports the family and the weight
// the label actually uses.
QString CardMeasure::description() const
{
    const QString font =
        namedFontAvailable
            ? QStringLiteral("MuseoSansCyrl-700")
            : QStringLiteral(
                  "%1 %2 (the stand-in for MuseoSansCyrl-700, which is not in the bundle)")
                  .arg(this->font.family())
                  .arg(this->font.bold() ? QStringLiteral("bold") : QStringLiteral("regular"));
    return QStringLiteral("Measured on the card of the %1, screen %2 pt wide: card %3 x %4 pt, "
                          "text %5 x %6 pt, font %7 at %8 pt, line height %9 pt, at most %10 lines")
        .arg(deviceName)
        .arg(screenWidth)
        .arg(cardWidth, 0, 'f', 1)
        .arg(cardHeight, 0, 'f', 1)
        .arg(labelWidth)
        .arg(labelHeight)
        .arg(font)
        .arg(this->font.pixelSize())
        .arg(lineHeight, 0, 'f', 1)
        .arg(maxLines);
}

Report checkBundle(const Options &options)
{
    // A temporary directory is made only when no data directory was given. QTemporaryDir removes
    // it when ownData goes out of scope at return.
    std::optional<QTemporaryDir> ownData;
    QString dataDirectory = options.dataDirectory;
    if (dataDirectory.isEmpty()) {
        ownData.emplace();
        dataDirectory = ownData->path();
    }
    // An unknown or empty device name falls back to the scan for the narrowest card.
    std::optional<DeviceProfile> device = DeviceProfile::named(options.deviceName);
    if (!device) {
        // The device scan needs no resources but an info dictionary.
        const QString scratchBundle = QDir(dataDirectory).filePath(QStringLiteral("empty-bundle"));
        QDir().mkpath(scratchBundle);
        if (QFile info(QDir(scratchBundle).filePath(QStringLiteral("Info.json")));
            info.open(QIODevice::WriteOnly))
            info.write("{}");
        device = CardFit::narrowestCardProfile(
            QDir(dataDirectory).filePath(QStringLiteral("device-scan")), scratchBundle);
    }

    auto random = std::make_unique<FixedRandom>();
    // The reference is taken before the source moves into the environment, so the checker can
    // still set its side. It stays valid while that environment is installed.
    FixedRandom &fixedRandom = *random;
    Environment::install(std::make_unique<Environment>(
        QDir(dataDirectory).filePath(QStringLiteral("data")), options.bundleDirectory,
        std::make_unique<IdleScheduler>(), std::move(random)));
    // Set before the CardFit is built, because its constructor reads the card size for this model.
    Device::current().setModel(device->name);

    Report report;
    {
        // The inner block destroys the CardFit, together with its card view, before the
        // environment is uninstalled below.
        const CardFit cardFit;
        report.measure = cardFit.measure();
        // CardFit does not know the device, so the name and the screen width are filled in here.
        report.measure.deviceName = device->name;
        report.measure.screenWidth = device->screenSize.width();
        Checker(options, report, fixedRandom, cardFit).run();
    }
    Environment::install(nullptr);
    return report;
}

} // namespace vexlo::contentcheck
