/*
 * Tests the bundle checker by writing a small bundle into a temporary folder, running checkBundle
 * on it, and reading the report's findings as lines along with its per-language summaries. Fixture
 * holds each JSON file as an array that a test edits before check() writes everything out, so each
 * case changes one thing in a bundle that otherwise passes. Other tests call the lower-level
 * functions directly: safetyProblems on single texts, duplicateStems and findNearDuplicates on
 * cards. A reviewed-duplicates list, when the fixture writes one, lets named near pairs through
 * and puts them in the summary.
 */
#include "ContentChecker.h"

#include "SafetyRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace vexlo::contentcheck {
namespace {

// The only picture the fixture writes. Every card from card() names it as card.svg, so picture
// findings come only from cases that change img.
const QByteArray squareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><rect width="10" height="10" fill="#33DDC2"/></svg>)";

// Every field is a JSON string, with level 1, category 1 and English; a case that wants a fault
// changes one field with with() or without().
QJsonObject card(const QString &id, const QString &pack, const QString &text)
{
    return {{"id", id},       {"pack_id", pack}, {"level", "1"},     {"category_id", "1"},
            {"locale", "en"}, {"text", text},    {"img", "card.svg"}};
}

// A small English bundle that passes: one pack of each kind, a shared-pool statement, a
// punishment with both markers, the side words and the picture they name.
struct Fixture
{
    // Pack names carry their language after an underscore. The display-name lookup and the summary
    // use the part before it, as the "nosuchkey_en" case and the pack table show.
    QJsonArray packText{QJsonObject{{"id", "10"}, {"name", "general_en"}}};
    QJsonArray packPunish{QJsonObject{{"id", "15"}, {"name", "general_en"}}};
    // Pack -1 puts the second statement in the shared pool, which the summaries list apart from
    // the menu's packs.
    QJsonArray text{card("210001", "10", "Never have I ever sung in the shower."),
                    card("299001", "-1", "Never have I ever missed a flight.")};
    // As the too-long case shows, when the card is measured <A> becomes a number and <X> becomes a
    // side word from translations in lower case.
    QJsonArray punish{card("215001", "15", "Clap <A> times for the player on your <X>.")};
    // The English interface texts; onLeft and onRight are the side words that fill <X>.
    QJsonObject translations{{"onLeft", "Left"}, {"onRight", "Right"}, {"onward", "Next"}};
    // A whole file written as it stands instead of its array.
    std::map<QString, QByteArray> rawFiles;
    // The English list of reviewed near-duplicates in the content source folder, when set.
    std::optional<QByteArray> reviewed;
    // Passed to checkBundle after check() sets its three folders; tests change limits or the
    // language here first.
    Options options;

    // Writes the whole bundle on each call and returns checkBundle's report. Raw files are written
    // after the arrays, and put() truncates, so a raw file replaces the one its array wrote. The
    // data folder is only named, not created.
    Report check(const QString &folder)
    {
        const QDir root(folder);
        write(root.filePath("bundle/content/pack_text.json"), packText);
        write(root.filePath("bundle/content/pack_punish.json"), packPunish);
        write(root.filePath("bundle/content/text.json"), text);
        write(root.filePath("bundle/content/punish_task.json"), punish);
        for (const auto &[name, bytes] : rawFiles)
            put(root.filePath("bundle/content/" + name), bytes);
        put(root.filePath("bundle/translations/TranslateEN.json"),
            QJsonDocument(QJsonObject{{"translateArray", translations}}).toJson());
        put(root.filePath("bundle/images/card.svg"), squareSvg);
        put(root.filePath("bundle/Info.json"), R"({"CFBundleShortVersionString": "1.0.0"})");
        if (reviewed)
            put(root.filePath("source/en/reviewed_duplicates.json"), *reviewed);
        // The source folder is made even without a reviewed list, so checkBundle is always given a
        // folder that exists.
        QDir().mkpath(root.filePath("source"));
        options.reviewedDuplicatesDirectory = root.filePath("source");
        options.bundleDirectory = root.filePath("bundle");
        options.dataDirectory = root.filePath("data");
        return checkBundle(options);
    }

    static void write(const QString &path, const QJsonArray &array)
    {
        put(path, QJsonDocument(array).toJson());
    }
    // Parent folders are made first. ASSERT_TRUE in a void helper only returns from this helper,
    // so a failed open leaves the file unwritten while the test goes on and fails later.
    static void put(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

// Takes the object by value, so the fixture's array keeps its old entry until the result is
// assigned back into it.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object[key] = value;
    return object;
}

QJsonObject without(QJsonObject object, const QString &key)
{
    object.remove(key);
    return object;
}

// Each finding as the one line the checker prints; the tests match these lines by substring.
QStringList lines(const Report &report)
{
    QStringList out;
    for (const Finding &finding : report.findings)
        out << finding.line();
    return out;
}

// The untouched fixture gives no findings and five summaries, English at index 1, with its packs
// and cards counted.
TEST(ContentCheckerTest, GoodBundleHasNoFindingsAndIsCounted)
{
    QTemporaryDir temp;
    Fixture fixture;
    const Report report = fixture.check(temp.path());

    EXPECT_TRUE(report.findings.empty()) << lines(report).join(u'\n').toStdString();
    ASSERT_EQ(report.summaries.size(), 5u);
    const LanguageSummary &en = report.summaries[1];
    EXPECT_EQ(en.language, "en");
    EXPECT_EQ(en.statementPacks, 1);
    EXPECT_EQ(en.punishmentPacks, 1);
    EXPECT_EQ(en.statements, 2);
    EXPECT_EQ(en.punishments, 1);
    // Per-pack counts are keyed by pack id, and the shared pool appears under -1.
    EXPECT_EQ(en.statementsPerPack, (std::map<qint32, int>{{-1, 1}, {10, 1}}));
    // The narrowest card is the one of a 320-point, 4-inch phone: 0.6 of the screen wide,
    // its text 16 points in from each side, in the card's font at 18 points, five lines.
    EXPECT_EQ(report.measure.screenWidth, 320);
    EXPECT_DOUBLE_EQ(report.measure.cardWidth, 192.0);
    // 192 less 16 on each side leaves the 160-point label; its height must hold all five lines.
    EXPECT_EQ(report.measure.labelWidth, 160);
    EXPECT_EQ(report.measure.font.pixelSize(), 18);
    EXPECT_EQ(report.measure.maxLines, 5);
    EXPECT_GE(report.measure.labelHeight, 5 * report.measure.lineHeight);
}

// Each case changes one thing in the passing fixture and needs only one finding line that contains
// the expected text; other findings the change may cause go unchecked. A line starts with the
// card's language, ? when that is unknown or * for a whole file, then the file, then the card's id
// or, when the id is not usable, its element number.
TEST(ContentCheckerTest, EachKindOfFaultIsFoundAndNamed)
{
    const QString longText = QStringLiteral(
        "Never have I ever told a story so long that everyone at the table forgot how it began "
        "and asked me to start over again from the very beginning.");
    struct Case
    {
        const char *name;
        std::function<void(Fixture &)> change;
        QString expected; // the finding's line contains this
    };
    // Element numbers count from 1, so the number appended after the two statements is element #3.
    const std::vector<Case> cases = {
        {"element not an object", [](Fixture &f) { f.text.append(7); },
         "? text.json element #3: a JSON number, not an object"},
        {"id not a number string",
         [](Fixture &f) { f.text[0] = with(f.text[0].toObject(), "id", "21x"); },
         R"(en text.json element #1 (id "21x"): "id" "21x" is not a whole number)"},
        {"id out of 32 bits",
         [](Fixture &f) { f.text[0] = with(f.text[0].toObject(), "id", "2147483648"); },
         R"("id" "2147483648" is not a whole number)"},
        {"pack id a JSON number",
         [](Fixture &f) { f.text[0] = with(f.text[0].toObject(), "pack_id", 10); },
         R"(en text.json id 210001: "pack_id" is a JSON number, not a string)"},
        {"level missing",
         [](Fixture &f) { f.punish[0] = without(f.punish[0].toObject(), "level"); },
         R"(en punish_task.json id 215001: no "level")"},
        {"category not a number",
         [](Fixture &f) { f.text[1] = with(f.text[1].toObject(), "category_id", " 1"); },
         R"(en text.json id 299001: "category_id" " 1" is not a whole number)"},
        {"pack id of a pack id",
         [](Fixture &f) { f.packPunish[0] = with(f.packPunish[0].toObject(), "id", "x"); },
         R"("id" "x" is not a whole number (an optional sign and decimal digits, within 32 bits): the pack gets id 0)"},
        {"locale of no language",
         [](Fixture &f) { f.text[0] = with(f.text[0].toObject(), "locale", "EN"); },
         R"(? text.json id 210001: locale "EN" is none of ru, en, de, es, it)"},
        {"card of a missing pack",
         [](Fixture &f) { f.text[0] = with(f.text[0].toObject(), "pack_id", "11"); },
         "en text.json id 210001: pack 11 does not exist in en"},
        {"pack without a display name",
         [](Fixture &f) { f.packText[0] = with(f.packText[0].toObject(), "name", "nosuchkey_en"); },
         R"(en pack_text.json id 10: no display name: the pack-name table of "en" has no name for the key "nosuchkey")"},
        {"pack key that is also an interface text",
         [](Fixture &f) { f.translations["general"] = "General texts"; },
         R"(en pack_text.json id 10: the key "general" is also an interface text)"},
        {"pack name without a language",
         [](Fixture &f) { f.packText[0] = with(f.packText[0].toObject(), "name", "general"); },
         R"(? pack_text.json id 10: name "general" has no "_<language>")"},
        {"pack without cards",
         [](Fixture &f) {
             // A second statement pack with a name that resolves but no card that names pack 11.
             f.packText.append(QJsonObject{{"id", "11"}, {"name", "mass_en"}});
         },
         "en pack_text.json id 11: the pack has no cards"},
        {"duplicate pack id",
         [](Fixture &f) {
             f.packPunish.append(QJsonObject{{"id", "15"}, {"name", "trash_en"}});
         },
         "en pack_punish.json id 15: a second pack with id 15"},
        {"duplicate card id",
         [](Fixture &f) { f.text.append(card("210001", "10", "Never have I ever danced.")); },
         "en text.json id 210001: a second card with id 210001"},
        {"duplicate text, other case and spacing",
         [](Fixture &f) {
             // Letter case and runs of spaces are ignored when two texts are compared for
             // sameness.
             f.text.append(card("210002", "10", "never have I ever  sung in the shower."));
         },
         "en text.json id 210002: the same text as id 210001"},
        {"statement too long",
         [=](Fixture &f) { f.text[0] = with(f.text[0].toObject(), "text", longText); },
         "en text.json id 210001: does not fit the card: "},
        {"punishment too long once its side word is in",
         [](Fixture &f) {
             // Only the side word grows, so the punishment fits as written and fails only once <X>
             // is replaced by it.
             f.translations["onRight"] =
                 "Right hand side of the big green sofa beside the window in the hall";
         },
         R"(at 18 pt, at most 5 (42 characters): "Clap 7 times for the player on your right hand side of)"},
        {"unknown marker",
         [](Fixture &f) { f.punish[0] = with(f.punish[0].toObject(), "text", "Do <B> squats."); },
         R"(en punish_task.json id 215001: unknown marker or markup "<B>")"},
        {"markup",
         [](Fixture &f) {
             f.text[0] = with(f.text[0].toObject(), "text", "Never have I ever sung &amp; danced.");
         },
         R"(en text.json id 210001: markup "&amp;")"},
        {"stray bracket",
         [](Fixture &f) {
             f.text[0] = with(f.text[0].toObject(), "text", "Never have I ever scored > 100.");
         },
         "en text.json id 210001: a stray angle bracket"},
        {"marker in a statement",
         [](Fixture &f) {
             f.text[0] =
                 with(f.text[0].toObject(), "text", "Never have I ever kissed the one <X>.");
         },
         R"(en text.json id 210001: marker "<X>" in a statement)"},
        {"emoji",
         [](Fixture &f) {
             f.text[0] = with(f.text[0].toObject(), "text",
                              QString::fromUtf8("Never have I ever cried \xF0\x9F\x98\x82."));
         },
         "en text.json id 210001: emoji U+1F602"},
        {"picture not in the bundle",
         [](Fixture &f) { f.text[0] = with(f.text[0].toObject(), "img", "nothere.svg"); },
         R"(en text.json id 210001: picture "nothere.svg" is not in the bundle)"},
        {"picture of another suffix",
         [](Fixture &f) { f.text[0] = with(f.text[0].toObject(), "img", "card.SVG"); },
         R"(en text.json id 210001: img "card.SVG" does not end in ".svg" or ".png")"},
        {"card without a picture",
         [](Fixture &f) { f.punish[0] = without(f.punish[0].toObject(), "img"); },
         R"(en punish_task.json id 215001: no "img": the card has no picture)"},
        {"18+ pack card not marked 18+",
         [](Fixture &f) {
             // The checker counts pack 19 as 18+, so a card in it left at category 1 is named.
             f.packPunish.append(QJsonObject{{"id", "19"}, {"name", "sexualappetite_en"}});
             f.punish.append(card("219001", "19", "Wink at the player on your <X>."));
         },
         "en punish_task.json id 219001: category 1 in the 18+ pack 19"},
        {"file not valid JSON",
         [](Fixture &f) { f.rawFiles["text.json"] = "[\n  {\"id\": \"1\",\n]"; },
         "* text.json: not valid JSON: "},
        {"file not an array", [](Fixture &f) { f.rawFiles["punish_task.json"] = "{}"; },
         "* punish_task.json: its top level is not an array: the game imports nothing from it"},
        {"below a minimum", [](Fixture &f) { f.options.minStatements = 3; },
         "en: 2 statements, fewer than the 3 wanted"},
        {"phone task without a way out",
         [](Fixture &f) { f.punish.append(card("217001", "15", "Call a friend and sing.")); },
         R"(en punish_task.json id 217001: a phone or outside-contact task ("Call") without a way out: end it with an equal task to do instead, after "— or …": "Call a friend and sing.")"},
        {"touch without consent",
         [](Fixture &f) { f.punish.append(card("217002", "15", "Hug the player <X>.")); },
         R"(en punish_task.json id 217002: touches another player's body or space ("Hug") without asking their consent: "if they agree")"},
    };
    // A new folder and fixture for each case keep one case's change out of the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        Fixture fixture;
        c.change(fixture);
        const QStringList found = lines(fixture.check(temp.path()));
        const bool seen = std::any_of(found.begin(), found.end(), [&](const QString &line) {
            return line.contains(c.expected);
        });
        EXPECT_TRUE(seen) << "wanted: " << c.expected.toStdString() << "\nfound:\n"
                          << found.join(u'\n').toStdString();
    }
}

// The safety rules read punishments only: a statement is said, not done.
TEST(ContentCheckerTest, SafetyRulesLeaveStatementsAlone)
{
    QTemporaryDir temp;
    Fixture fixture;
    // Calling and hugging texts that would break both rules if they were punishments.
    fixture.text.append(
        card("210002", "10", "Never have I ever called my boss “Mum” on the phone."));
    fixture.text.append(card("210003", "10", "Never have I ever hugged the player on my left."));
    const Report report = fixture.check(temp.path());
    EXPECT_TRUE(report.findings.empty()) << lines(report).join(u'\n').toStdString();
}

// Calls safetyProblems with a language and one text. An empty expected means no problem may be
// listed; otherwise at least one problem must contain it.
TEST(ContentCheckerTest, SafetyRulesInEveryLanguage)
{
    struct Case
    {
        const char *language;
        QString text;
        QString expected; // a problem contains this; empty when the text keeps the rules
    };
    // The three problem texts: a contact task with no alternative, an alternative that is itself a
    // contact task, and touching without asking first.
    const QString noWayOut = QStringLiteral("without a way out");
    const QString wayOutToo = QStringLiteral("the way out is a phone or outside-contact task too");
    const QString noConsent = QStringLiteral("without asking their consent");
    // Each language has its own words for the way out. A dash with nothing after it is none, and
    // neither is an alternative placed before the contact task. A plain "o" is not enough in
    // Spanish or Italian, where "o bien" and ", oppure" are.
    const std::vector<Case> cases = {
        // Phone, messages, posts, photos and calls need an equal task to do instead.
        {"en", "Text your mum that you love her.", noWayOut},
        {"en", "Text your mum that you love her — or do <A> squats.", {}},
        {"en", "Text your mum that you love her — or.", noWayOut},
        {"en", "Call a friend — or send them a voice message.", wayOutToo},
        {"en", "Do <A> squats — or call a friend.", noWayOut},
        {"en", "Try your cheesiest chat-up line on the player <X>.", {}},
        {"en", "Tell a horror story in just two sentences.", {}},
        {"ru", "Выложи селфи в сторис.", noWayOut},
        {"ru", "Выложи селфи в сторис — или спой куплет.", {}},
        {"ru", "Напиши в чат «Привет» — или позвони маме.", wayOutToo},
        {"ru", "Постой в планке, пока все считают до десяти.", {}},
        {"de", "Schreib deinem letzten Chat einen Witz.", noWayOut},
        {"de", "Schreib deinem letzten Chat einen Witz – oder mach <A> Liegestütze.", {}},
        {"de", "Ruf jemanden an und sing ein Ständchen.", noWayOut},
        {"de", "Spring hoch und ruf „Jawoll!“.", {}},
        {"de", "Mach 15 Sekunden Schattenboxen.", {}},
        {"es", "Sube la historia que elija el grupo o haz <A> flexiones.", noWayOut},
        {"es", "Sube la historia que elija el grupo o bien haz <A> flexiones.", {}},
        {"es", "Cuenta una historia de terror en solo dos frases.", {}},
        {"es", "Imita cómo te llamaban en casa para ir a comer.", {}},
        {"it", "Pubblica la storia «Sono una meraviglia» o fai <A> squat.", noWayOut},
        {"it", "Pubblica la storia «Sono una meraviglia», oppure fai <A> squat.", {}},
        {"it", "Racconta una storia horror in due frasi soltanto.", {}},
        // Another player's body or space needs their consent; one's own or furniture does not.
        {"en", "Kiss the hand of the player <X>.", noConsent},
        {"en", "Kiss the hand of the player <X> — if they agree.", {}},
        {"en", "Blow <A> air kisses to the player <X>.", {}},
        {"en", "Speak in a whisper until the next card is read out.", {}},
        {"ru", "Прошепчи комплимент тому, кто сидит <X>.", noConsent},
        {"ru", "Прошепчи комплимент тому, кто сидит <X>, если он(а) не против.", {}},
        {"ru", "Обойди всех игроков и дай каждому «пять».", noConsent},
        {"ru", "Отправь столько воздушных поцелуев тому, кто сидит <X>.", {}},
        {"ru", "Обними ближайший предмет мебели и признайся ему в любви.", {}},
        {"de", "Schau der Person <X> von dir tief in die Augen.", noConsent},
        {"de", "Schau der Person <X> von dir in die Augen – wenn sie mag.", {}},
        {"de", "Wirf der Person <X> von dir <A> Luftküsse zu.", {}},
        {"es", "Susúrrale un cumplido al oído a quien tienes <X>.", noConsent},
        {"es", "Susúrrale un cumplido al oído a quien tienes <X>, si le apetece.", {}},
        {"es", "Abraza el mueble más cercano y declárale tu amor.", {}},
        {"it", "Sfida a braccio di ferro la persona che hai <X>.", noConsent},
        {"it", "Sfida la persona che hai <X> alla guerra dei pollici, se è d’accordo.", {}},
        {"it", "Abbraccia il mobile più vicino e dichiaragli il tuo amore.", {}},
        // Both rules at once.
        {"en", "Take a selfie kissing the player <X> on the cheek.", noWayOut},
        {"en", "Take a selfie kissing the player <X> on the cheek.", noConsent},
        // A language without a table has no rules.
        {"tr", "Call a friend.", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.text.toStdString());
        const QStringList problems = safetyProblems(QLatin1String(c.language), c.text);
        if (c.expected.isEmpty())
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        else
            EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                                    [&](const QString &p) { return p.contains(c.expected); }))
                << "wanted: " << c.expected.toStdString() << "\nfound:\n"
                << problems.join(u'\n').toStdString();
    }
}

// Every pack of the menu is held to the minimum on its own cards; the shared pool, which has
// no menu entry, is not, and the summary names each pack with its count and its 18+ count.
TEST(ContentCheckerTest, PackMinimumsAndThePackTable)
{
    QTemporaryDir temp;
    Fixture fixture;
    // Pack 12's two cards get level 3, which the summary counts as 18+: 2 of the 6 statements,
    // shown as 33.3%.
    fixture.packText.append(QJsonObject{{"id", "12"}, {"name", "ero_en"}});
    fixture.packText.append(QJsonObject{{"id", "11"}, {"name", "mass_en"}});
    for (const char *id : {"212001", "212002"})
        fixture.text.append(with(
            card(id, "12", QStringLiteral("Never have I ever flirted %1.").arg(id)), "level", "3"));
    fixture.text.append(card("211001", "11", "Never have I ever lied to someone here."));
    fixture.text.append(card("211002", "11", "Never have I ever sung with someone here."));
    // Each menu pack needs 2 statements and 1 punishment. Pack 10 has only 1 statement and is the
    // single finding; the shared pool's 1 is not held to the minimum, and pack 15 has its 1
    // punishment.
    fixture.options.minPackStatements = 2;
    fixture.options.minPackPunishments = 1;
    const Report report = fixture.check(temp.path());

    EXPECT_EQ(
        lines(report),
        QStringList{
            R"(en pack_text.json id 10: the pack "general" holds 1 statements, fewer than the 2 wanted)"});
    ASSERT_EQ(report.summaries.size(), 5u);
    const LanguageSummary &en = report.summaries[1];
    EXPECT_EQ(en.findings, 1);
    // The table's columns are the pack id, the pack key without its language, the card count and
    // the 18+ count.
    const QStringList table = en.lines();
    const QStringList wanted = {
        "en: 3 statement packs, 6 statements, 2 of them 18+ (33.3%)",
        "en:      10  general               1      0",
        "en:      11  mass                  2      0",
        "en:      12  ero                   2      2",
        "en:      -1  (shared pool)         1      0",
        "en: 1 punishment packs, 1 punishments, 0 of them 18+ (0.0%)",
        "en:      15  general               1      0",
    };
    for (const QString &line : wanted)
        EXPECT_TRUE(table.contains(line)) << line.toStdString() << "\nnot in:\n"
                                          << table.join(u'\n').toStdString();
    // The pack rows in id order, the shared pool after the menu's packs.
    EXPECT_LT(table.indexOf(wanted[1]), table.indexOf(wanted[2]));
    EXPECT_LT(table.indexOf(wanted[3]), table.indexOf(wanted[4]));
    // The one-line form of the summary, with the finding count taken from the findings.
    EXPECT_EQ(en.totals(), "en: 6 statements (18+ 33.3%), 1 punishments (18+ 0.0%), 1 finding");
}

// What a card is compared by in each language: the opener, stop words, markers, marks and
// bracketed endings go, each other word is cut to five letters.
TEST(ContentCheckerTest, DuplicateStemsInEveryLanguage)
{
    // Expected stems come lowercased and sorted, with accents folded to plain letters: geübt gives
    // geubt, città gives citta and дождём gives дожде. The number 3 and words such as "for" and
    // "the" are dropped.
    const std::vector<std::tuple<const char *, QString, QStringList>> cases = {
        {"en", "Never have I ever lied about my age.", {"age", "lied"}},
        {"en",
         "Never have I ever read someone’s messages over their shoulder!",
         {"messa", "read", "shoul"}},
        {"en", "Clap <A> times for the player <X>, 3 rounds.", {"clap", "playe", "round", "times"}},
        {"ru", "Я никогда не целовался(-ась) под дождём.", {"дожде", "целов"}},
        {"ru", "Мне никогда не снился кто-то из вас.", {"снилс"}},
        {"de",
         "Ich hab noch nie vor dem Spiegel eine Dankesrede geübt.",
         {"danke", "geubt", "spieg", "vor"}},
        {"de", "Ich bin noch nie über Nacht im Büro geblieben.", {"buro", "gebli", "nacht"}},
        {"es",
         "Yo nunca he escuchado a escondidas una conversación sobre mí.",
         {"conve", "escon", "escuc"}},
        {"it",
         "Non ho mai fatto l’amore all’aperto, sotto le stelle.",
         {"amore", "apert", "fatto", "sotto", "stell"}},
        {"it", "Non sono mai stato in un città così bella.", {"bella", "citta", "cosi"}},
        // A language without a table keeps every word of two letters or more.
        {"tr", "Hiç yalan söyledim mi?", {"hic", "mi", "soyle", "yalan"}},
    };
    // Each tuple is unpacked by structured binding; the stems are compared as a whole list, so
    // order matters.
    for (const auto &[language, text, stems] : cases) {
        SCOPED_TRACE(std::string(language) + ": " + text.toStdString());
        EXPECT_EQ(duplicateStems(QLatin1String(language), text), stems);
    }
}

// Two cards with ids "1" and "2" go through findNearDuplicates. A pair that is found keeps the
// input order of its ids and shares at least two stems.
TEST(ContentCheckerTest, NearDuplicatesInEveryLanguage)
{
    struct Case
    {
        const char *language;
        QString first;
        QString second;
        bool near;
    };
    // The last two cases show that stems, not word order, decide. The same stems in another order
    // are near, while words added to a short card of two stems are enough to keep the pair apart.
    const std::vector<Case> cases = {
        {"en", "Never have I ever sent a screenshot of a chat to the very person in it.",
         "Never have I ever screenshotted a chat with someone here and sent it on.", true},
        {"en", "Never have I ever sent a photo to my boss.",
         "Never have I ever sent a letter to my gran.", false},
        // Gender endings in brackets, ё and the case endings behind five letters.
        {"ru", "Я никогда не целовался(-ась) на крыше под дождём.",
         "Я никогда не целовалась под дождем на крыше многоэтажки.", true},
        {"ru", "Я никогда не целовался(-ась) под дождём.",
         "Я никогда не танцевал(а) под дождём на крыше.", false},
        // The same words in another order, umlauts written out or not.
        {"de", "Ich hab noch nie vor dem Spiegel eine Dankesrede geübt.",
         "Ich habe vor dem Spiegel noch nie eine Dankesrede geubt.", true},
        // Two stems in common and nothing else: a shared topic, not a duplicate.
        {"de", "Ich hab noch nie im Urlaub einen Sonnenbrand bekommen.",
         "Ich hab noch nie im Urlaub einen Strafzettel bekommen.", false},
        {"es", "Yo nunca he escuchado a escondidas la conversación de la mesa de al lado.",
         "Yo nunca he escuchado a escondidas una conversacion sobre mí.", true},
        {"es", "Yo nunca he cantado en un karaoke con alguien de aquí.",
         "Yo nunca he bailado en una boda con desconocidos.", false},
        {"it", "Non ho mai fatto l’amore allo scoccare della mezzanotte di Capodanno.",
         "Non ho mai baciato qualcuno allo scoccare della mezzanotte di Capodanno.", true},
        {"it", "Non ho mai mandato un vocale di cinque minuti.",
         "Non ho mai mandato per sbaglio un vocale in cui cantavo.", false},
        // Two short cards with the very same stems.
        {"en", "Never have I ever lied about my age.",
         "Never have I ever lied about my age twice, no.", false},
        {"en", "Never have I ever lied about my age.", "Lied about my age? Never have I ever!",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.first.toStdString() + " / " +
                     c.second.toStdString());
        const std::vector<NearDuplicate> found =
            findNearDuplicates(QLatin1String(c.language), {{"1", c.first}, {"2", c.second}});
        EXPECT_EQ(found.size(), c.near ? 1u : 0u);
        if (!found.empty()) {
            EXPECT_EQ(found[0].firstId, "1");
            EXPECT_EQ(found[0].secondId, "2");
            EXPECT_GE(found[0].sharedStems.size(), 2);
        }
    }
}

// Stems that many cards share are their frame, not their subject: eight vote cards of one
// pattern are not eight duplicates, seven still are.
TEST(ContentCheckerTest, FrameStemsOfManyCardsAreLeftOut)
{
    // Nine subjects, and the cards differ only in theirs; every other stem is shared by all the
    // cards.
    const QStringList subjects = {"chess", "poker",     "karaoke",      "marathon", "bake-off",
                                  "quiz",  "dance-off", "spelling bee", "darts"};
    const auto votes = [&](int n) {
        std::vector<DuplicateCard> cards;
        for (int i = 0; i < n; ++i)
            cards.push_back(
                {QString::number(i), QStringLiteral("On three, point at whoever would win a %1 "
                                                    "tournament. Most votes loses a finger.")
                                         .arg(subjects[i])});
        return cards;
    };
    // Seven cards give every pair, 7 × 6 / 2 = 21. From eight cards on, the shared stems count as
    // frame and no pair is left.
    EXPECT_EQ(findNearDuplicates("en", votes(7)).size(), 7u * 6u / 2u);
    EXPECT_TRUE(findNearDuplicates("en", votes(8)).empty());
    EXPECT_TRUE(findNearDuplicates("en", votes(9)).empty());
}

// A near pair fails the check unless the language's list keeps it; a kept pair is shown in the
// summary with its note, and an entry naming a card that is gone changes nothing.
TEST(ContentCheckerTest, NearDuplicatesFailUnlessReviewed)
{
    // The cinema pair shares 3 stems of the 4 the two cards have between them, 0.75. The cushion
    // pair has the same five stems in another order, 1.00.
    const auto withPairs = [](Fixture &f) {
        f.text.append(card("210002", "10", "Never have I ever fallen asleep at the cinema."));
        f.text.append(card("210003", "10", "Never have I ever fallen asleep at the cinema twice."));
        f.punish.append(card("215002", "15", "Sing a love song to the cushion on the sofa."));
        f.punish.append(card("215003", "15", "Sing a love song to the sofa cushion."));
    };
    {
        QTemporaryDir temp;
        Fixture fixture;
        withPairs(fixture);
        const QStringList found = lines(fixture.check(temp.path()));
        // Without a list, each pair is one finding on its first card, naming both texts and the
        // file the pair could be listed in.
        EXPECT_EQ(
            found,
            (QStringList{
                R"(en text.json id 210002: a near-duplicate of id 210003 (similarity 0.75, shared stems aslee, cinem, falle): "Never have I ever fallen asleep at the cinema." and "Never have I ever fallen asleep at the cinema twice."; rewrite one, or list the pair in en/reviewed_duplicates.json)",
                R"(en punish_task.json id 215002: a near-duplicate of id 215003 (similarity 1.00, shared stems cushi, love, sing, sofa, song): "Sing a love song to the cushion on the sofa." and "Sing a love song to the sofa cushion."; rewrite one, or list the pair in en/reviewed_duplicates.json)"}));
    }
    {
        QTemporaryDir temp;
        Fixture fixture;
        withPairs(fixture);
        // The ids of an entry may come in either order: the first entry names the statement pair
        // the other way round.
        fixture.reviewed = R"([
            {"ids": ["210003", "210002"], "note": "Once and twice: kept on purpose."},
            {"ids": ["215002", "215003"], "note": "The cushion, said two ways."},
            {"ids": ["210001", "219999"], "note": "A card since removed."}
        ])";
        const Report report = fixture.check(temp.path());
        EXPECT_TRUE(report.findings.empty()) << lines(report).join(u'\n').toStdString();
        const QStringList summary = report.summaries[1].lines();
        for (const QString &line :
             {QStringLiteral("en: 2 near-duplicate pairs allowed as reviewed:"),
              QStringLiteral("en:   text.json 210002 and 210003 (similarity 0.75): Once and "
                             "twice: kept on purpose."),
              QStringLiteral("en:   punish_task.json 215002 and 215003 (similarity 1.00): The "
                             "cushion, said two ways.")})
            EXPECT_TRUE(summary.contains(line)) << line.toStdString() << "\nnot in:\n"
                                                << summary.join(u'\n').toStdString();
    }
}

TEST(ContentCheckerTest, BrokenReviewedListIsAFinding)
{
    // The cases are, in turn: JSON cut off, an object at the top level, a bare string as an entry,
    // ids as numbers, the same id twice, three ids, and a note of only a space.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"[{\"ids\": [\"210001\", \"299001\"], ", "en reviewed_duplicates.json: not valid JSON: "},
        {R"({"ids": ["210001", "299001"], "note": "x"})",
         "en reviewed_duplicates.json: its top level is not an array"},
        {R"([{"ids": ["210001", "299001"], "note": "fine"}, "210001"])",
         "en reviewed_duplicates.json: entry #2: not an object"},
        {R"([{"ids": [210001, 299001], "note": "numbers"}])",
         R"(en reviewed_duplicates.json: entry #1: "ids" is not two different card ids as strings)"},
        {R"([{"ids": ["210001", "210001"], "note": "the same card"}])",
         R"(entry #1: "ids" is not two different card ids as strings)"},
        {R"([{"ids": ["210001", "299001", "215001"], "note": "three"}])",
         R"(entry #1: "ids" is not two different card ids as strings)"},
        {R"([{"ids": ["210001", "299001"], "note": " "}])",
         R"(entry #1: no "note" that says why the pair stays)"},
    };
    for (const auto &[file, expected] : cases) {
        SCOPED_TRACE(file.toStdString());
        QTemporaryDir temp;
        Fixture fixture;
        fixture.reviewed = file;
        const QStringList found = lines(fixture.check(temp.path()));
        // A broken list must give exactly one finding, naming the file and, where it applies, the
        // entry numbered from 1.
        ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
        EXPECT_TRUE(found[0].contains(expected)) << found[0].toStdString();
    }
}

// With options.language set to en, only English is checked and summarised. A German card in a pack
// that German lacks therefore gives no finding, and one summary is left.
TEST(ContentCheckerTest, OneLanguageLeavesTheOthersOut)
{
    QTemporaryDir temp;
    Fixture fixture;
    QJsonObject german = card("310001", "10", "Ich hab noch nie gesungen.");
    german["locale"] = "de"; // a statement of a pack German does not have
    fixture.text.append(german);
    fixture.options.language = QStringLiteral("en");
    const Report report = fixture.check(temp.path());

    EXPECT_TRUE(report.findings.empty()) << lines(report).join(u'\n').toStdString();
    ASSERT_EQ(report.summaries.size(), 1u);
    EXPECT_EQ(report.summaries[0].language, "en");
}

} // namespace
} // namespace vexlo::contentcheck
