/*
 * Checks the card file reader and writer from bytes to cards and back: a round trip in the kept
 * form and in the share form, a table of malformed files that must each be refused with its error
 * kind, card number and no cards at all, how card texts are cleaned and compared, an injected fit
 * check, the file-level limits on disk, and a translated message for every error. The two helpers
 * build whole file bytes from a cards fragment, so each case changes only the part it is about.
 */
#include "content/CardFile.h"

#include "VexloTest.h"
#include "languages/TranslateHelper.h"
#include "settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <sys/stat.h>

namespace vexlo::testing {
namespace {

// The version is pasted in raw, so a case can make it a string, a fraction or a higher number;
// cardFile("[]") gives the top-level object with version 1 and an empty cards array.
QByteArray cardFile(const QByteArray &cards, const QByteArray &version = "1")
{
    return R"({"format": "vexlo-cards", "version": )" + version + R"(, "cards": )" + cards + "}";
}

// A comma goes before every element but the first, so manyCards(2) holds "card 0" and "card 1",
// and manyCards(0) is just "[]".
QByteArray manyCards(int count)
{
    QByteArray cards = "[";
    for (int i = 0; i < count; ++i)
        cards += (i ? "," : "") + QByteArray(R"({"kind": "statement", "text": "card )") +
                 QByteArray::number(i) + "\"}";
    return cards + "]";
}

class CardFileTest : public VexloTest
{};

TEST_F(CardFileTest, WhatIsWrittenReadsBackAndTheShareFormLeavesOutWhatTheGameKeeps)
{
    CardFileContents contents;
    // The fields in order are kind, text, adult, creation time (with milliseconds, in UTC), show
    // count and id, as the checks below read them back.
    CardFileCard statement{OwnCardKind::Statement,
                           QStringLiteral("Never have I ever said \"<b>hi</b>\" ✓"),
                           true,
                           QDateTime(QDate(2026, 12, 14), QTime(18, 5, 1, 250), Qt::UTC),
                           7,
                           3};
    CardFileCard punishment{OwnCardKind::Punishment,
                            QStringLiteral("Hop <A> times to the <X>\nthen sing."),
                            false,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt};
    contents.cards = {statement, punishment};
    contents.statementsSelected = true;
    contents.punishmentsSelected = false;

    // With the second argument true, what the game keeps is written too, and every field, the time
    // down to its milliseconds included, must come back unchanged.
    const CardFileReadResult kept = CardFile::read(CardFile::write(contents, true));
    ASSERT_FALSE(kept.problem) << kept.problem.details.toStdString();
    ASSERT_EQ(kept.contents.cards.size(), 2u);
    const CardFileCard &a = kept.contents.cards[0];
    EXPECT_EQ(a.kind, OwnCardKind::Statement);
    EXPECT_EQ(a.text, statement.text); // markup kept as written, never interpreted
    EXPECT_TRUE(a.adult);
    EXPECT_EQ(a.created, statement.created);
    EXPECT_EQ(a.showCount, 7);
    EXPECT_EQ(a.id, 3);
    EXPECT_EQ(kept.contents.cards[1].text, punishment.text); // a newline is kept
    EXPECT_EQ(kept.contents.cards[1].kind, OwnCardKind::Punishment);
    EXPECT_EQ(kept.contents.statementsSelected, true);
    EXPECT_EQ(kept.contents.punishmentsSelected, false);

    // Without that argument the share form is written: none of the game's keys may appear anywhere
    // in the bytes, and reading it leaves them unset and the statement selection false.
    const QByteArray shared = CardFile::write(contents);
    for (const char *key : {"created", "shown", "\"id\"", "packs"})
        EXPECT_FALSE(shared.contains(key)) << key;
    const CardFileReadResult friendFile = CardFile::read(shared);
    ASSERT_FALSE(friendFile.problem);
    EXPECT_FALSE(friendFile.contents.cards[0].created || friendFile.contents.cards[0].showCount ||
                 friendFile.contents.cards[0].id || friendFile.contents.statementsSelected);
}

TEST_F(CardFileTest, ABadFileIsRefusedWithItsReasonAndGivesNothing)
{
    // One character over maxTextLength, so the reader must refuse the card as CardTooLong instead
    // of cutting it down.
    const QByteArray tooLong = "\"" + QByteArray(CardFile::maxTextLength + 1, 'a') + "\"";
    struct Case
    {
        const char *name;
        QByteArray bytes;
        CardFileError error;
        // The card's position counted from 1; it stays 0 for problems of the whole file, such as
        // size, JSON or version.
        int card = 0;
    };
    // Together the cases fix an order of checks: size before JSON, and the version before the
    // shape of the cards, so version 17 with cards as an object is still NewerVersion, while
    // version 0, 1.5 or "1" is not a card file.
    const std::vector<Case> cases = {
        {"too big", cardFile("[]") + QByteArray(CardFile::maxFileBytes, ' '),
         CardFileError::TooLarge},
        {"too many cards", cardFile(manyCards(CardFile::maxCards + 1)),
         CardFileError::TooManyCards},
        {"newer version", cardFile(R"([{"kind": "statement", "text": "x"}])", "2"),
         CardFileError::NewerVersion},
        {"newer version of another shape", cardFile(R"({"statements": []})", "17"),
         CardFileError::NewerVersion},
        {"invalid UTF-8", cardFile("[{\"kind\": \"statement\", \"text\": \"caf\xC3\x28\"}]"),
         CardFileError::NotUtf8},
        {"an overlong UTF-8 slash", cardFile("[{\"kind\": \"statement\", \"text\": \"\xC0\xAF\"}]"),
         CardFileError::NotUtf8},
        {"not JSON", "kind=statement text=hello", CardFileError::NotJson},
        {"JSON cut short", cardFile("[{\"kind\": \"statement\"").left(40), CardFileError::NotJson},
        {"empty", "", CardFileError::NotJson},
        {"an array at the top", "[]", CardFileError::NotCardFile},
        {"another format", R"({"format": "other", "version": 1, "cards": []})",
         CardFileError::NotCardFile},
        {"no version", R"({"format": "vexlo-cards", "cards": []})", CardFileError::NotCardFile},
        {"version as a string", cardFile("[]", "\"1\""), CardFileError::NotCardFile},
        {"version 0", cardFile("[]", "0"), CardFileError::NotCardFile},
        {"version 1.5", cardFile("[]", "1.5"), CardFileError::NotCardFile},
        {"cards not an array", cardFile(R"({"kind": "statement"})"), CardFileError::NotCardFile},
        {"a card not an object", cardFile(R"([{"kind": "statement", "text": "x"}, "y"])"),
         CardFileError::BadCard, 2},
        {"an unknown kind", cardFile(R"([{"kind": "dare", "text": "x"}])"), CardFileError::BadCard,
         1},
        {"no kind", cardFile(R"([{"text": "x"}])"), CardFileError::BadCard, 1},
        {"text a number", cardFile(R"([{"kind": "punishment", "text": 12}])"),
         CardFileError::BadCard, 1},
        {"no text", cardFile(R"([{"kind": "punishment"}])"), CardFileError::BadCard, 1},
        {"adult a string", cardFile(R"([{"kind": "statement", "text": "x", "adult": "yes"}])"),
         CardFileError::BadCard, 1},
        {"blank text",
         cardFile(
             R"([{"kind": "statement", "text": "x"}, {"kind": "statement", "text": " \t\n "}])"),
         CardFileError::BlankCard, 2},
        {"text of control characters and invisible marks",
         cardFile(R"([{"kind": "statement", "text": "\u0007\u200b\u00a0\u001b"}])"),
         CardFileError::BlankCard, 1},
        {"text far too long", cardFile("[{\"kind\": \"statement\", \"text\": " + tooLong + "}]"),
         CardFileError::CardTooLong, 1},
    };
    // Even when only a later card is bad, as in the blank-text case, no card may come back: a
    // refusal gives nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CardFileReadResult result = CardFile::read(c.bytes);
        EXPECT_EQ(result.problem.error, c.error) << result.problem.details.toStdString();
        EXPECT_EQ(result.problem.card, c.card);
        EXPECT_TRUE(result.contents.cards.empty());
    }

    // The limits themselves are allowed.
    const CardFileReadResult most = CardFile::read(cardFile(manyCards(CardFile::maxCards)));
    // Exactly maxCards cards is still accepted, and an empty cards array is a valid file, not a
    // refusal.
    EXPECT_FALSE(most.problem);
    EXPECT_EQ(most.contents.cards.size(), size_t(CardFile::maxCards));
    const CardFileReadResult none = CardFile::read(cardFile("[]"));
    EXPECT_FALSE(none.problem);
}

TEST_F(CardFileTest, TextsAreCleanedAndUnknownFieldsIgnored)
{
    // The replace adds an unknown key at the top level; together with the unknown keys on the
    // cards, none of it may cause a refusal.
    const CardFileReadResult result =
        CardFile::read(cardFile(R"([
      {"kind": "statement", "text": "  one\r\ntwo\rthree\tfour\u0000\u0007\u001b[31m\u0085\u007f\ud800five  ",
       "adult": true, "colour": "red", "future": {"nested": [1, 2]}},
      {"kind": "punishment", "text": "<i>Sing</i> &amp; <A> times 😀", "level": 3},
      {"kind": "statement", "text": "\ud800\ufeffBOM\ufeff"}
    ])")
                           .replace("\"version\": 1", "\"version\": 1, \"author\": \"Ann\""));
    ASSERT_FALSE(result.problem) << result.problem.details.toStdString();
    ASSERT_EQ(result.contents.cards.size(), 3u);
    // Traced: the outer spaces are trimmed, both line ending forms become a newline, the tab
    // becomes a space, and the NUL, bell, escape, U+0085, delete and lone surrogate are dropped,
    // which leaves the "[31m" that followed the escape.
    EXPECT_EQ(result.contents.cards[0].text, QStringLiteral("one\ntwo\nthree four[31mfive"));
    EXPECT_TRUE(result.contents.cards[0].adult);
    // Markup and entities are plain text; the emoji's surrogate pair stays whole.
    EXPECT_EQ(result.contents.cards[1].text, QStringLiteral("<i>Sing</i> &amp; <A> times 😀"));
    EXPECT_FALSE(result.contents.cards[1].adult); // adult is absent: not 18+
    // A byte order mark inside a text is taken away: a JSON reader may drop it, and a card
    // kept with one would then change between the store and its copy.
    EXPECT_EQ(result.contents.cards[2].text, QStringLiteral("BOM"));

    // The same card, however its blanks and letters are written, is the same card.
    EXPECT_EQ(normalizedCardText(QStringLiteral("  Never   have I\nEVER  ")),
              normalizedCardText(QStringLiteral("never have i ever")));
    // A letter with a combining accent and the same letter precomposed compare equal, as do case
    // and runs of blanks; different words never do.
    EXPECT_EQ(normalizedCardText(QStringLiteral("Cafe\u0301")),
              normalizedCardText(QStringLiteral("café")));
    EXPECT_NE(normalizedCardText(QStringLiteral("never have I")),
              normalizedCardText(QStringLiteral("never have we")));
}

TEST_F(CardFileTest, EachCardIsHeldToTheFitCheckItIsGiven)
{
    std::vector<std::pair<OwnCardKind, QString>> asked;
    // The check records every call and passes a text only if it has at most 10 UTF-16 units.
    const CardFitCheck fits = [&](OwnCardKind kind, const QString &text) {
        asked.emplace_back(kind, text);
        return text.size() <= 10;
    };
    const QByteArray bytes = cardFile(
        R"([{"kind": "statement", "text": "short"}, {"kind": "punishment", "text": " much too long "}])");
    // " much too long " trimmed is 13 units, so card 2 fails as CardTooLong, while "short" passes.
    const CardFileReadResult result = CardFile::read(bytes, fits);
    EXPECT_EQ(result.problem.error, CardFileError::CardTooLong);
    EXPECT_EQ(result.problem.card, 2);
    // Two calls: the check is asked about every card up to and including the one that fails.
    ASSERT_EQ(asked.size(), 2u);
    // Asked about the text as it would be kept.
    EXPECT_EQ(asked[1], std::pair(OwnCardKind::Punishment, QStringLiteral("much too long")));
}

TEST_F(CardFileTest, OnlyARegularFileWithinTheLimitIsRead)
{
    // A missing file, a directory and a named pipe are all Unreadable.
    EXPECT_EQ(CardFile::readFile(tempPath(QStringLiteral("missing.vexlo-cards"))).problem.error,
              CardFileError::Unreadable);
    EXPECT_EQ(CardFile::readFile(dataDir()).problem.error, CardFileError::Unreadable);
    const QString fifo = tempPath(QStringLiteral("pipe.vexlo-cards"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(CardFile::readFile(fifo).problem.error, CardFileError::Unreadable); // never blocks

    const QString big = tempPath(QStringLiteral("big.vexlo-cards"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The size alone puts the file over the limit, so TooLarge comes before any attempt to parse
    // it.
    ASSERT_TRUE(file.resize(CardFile::maxFileBytes + 1));
    file.close();
    EXPECT_EQ(CardFile::readFile(big).problem.error, CardFileError::TooLarge);

    const QString good = tempPath(QStringLiteral("good.vexlo-cards"));
    CardFileContents contents;
    contents.cards.push_back({OwnCardKind::Statement, QStringLiteral("hi"), false, {}, {}, {}});
    // writeFile returns a problem that tests false on success.
    ASSERT_FALSE(CardFile::writeFile(good, contents));
    // The written file must not be readable by its group or by others.
    EXPECT_EQ(QFileInfo(good).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    const CardFileReadResult read = CardFile::readFile(good);
    ASSERT_FALSE(read.problem);
    EXPECT_EQ(read.contents.cards.size(), 1u);

    // A parent directory that does not exist is not created: the write gives WriteFailed.
    EXPECT_EQ(CardFile::writeFile(dataDir() + QLatin1String("/no/such/dir/x.vexlo-cards"), contents)
                  .error,
              CardFileError::WriteFailed);
}

TEST_F(CardFileTest, EveryRefusalHasAMessageInEachInterfaceLanguage)
{
    const QDir translations(QStringLiteral(VEXLO_SOURCE_RESOURCES "/translations"));
    // For each language its translation file goes into the bundle, becomes the selected language
    // and is loaded before its messages are checked.
    for (const char *code : {"EN", "RU", "DE", "ES", "IT"}) {
        SCOPED_TRACE(code);
        const QString name = QStringLiteral("Translate%1.json").arg(QLatin1String(code));
        QFile file(translations.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        putBundleFile(name, file.readAll());
        Defaults::setSelectedAppTranslate(QLatin1String(code));
        TranslateHelper::shared().loadTranslations();
        QSet<QString> messages;
        // Every error from Unreadable through WriteFailed is checked, on the assumption that their
        // values run in a row.
        for (int e = int(CardFileError::Unreadable); e <= int(CardFileError::WriteFailed); ++e) {
            // The card number 1234 is easy to find in the message text.
            const CardFileProblem problem{CardFileError(e), 1234, {}};
            const QString message = problem.message();
            // Getting back the key itself means that key had no translation in this language.
            EXPECT_NE(message, problem.messageKey())
                << "no text for " << problem.messageKey().toStdString();
            EXPECT_FALSE(message.contains(QLatin1String("%@")));
            messages.insert(message);
            if (problem.error == CardFileError::BadCard ||
                problem.error == CardFileError::BlankCard ||
                problem.error == CardFileError::CardTooLong) {
                EXPECT_TRUE(message.contains(QLatin1String("1234"))) << message.toStdString();
            }
            if (problem.error == CardFileError::TooManyCards) {
                // The message for too many cards must state the number 2000.
                EXPECT_TRUE(message.contains(QLatin1String("2000"))) << message.toStdString();
            }
        }
        // int(WriteFailed) distinct texts are required, so no two errors may share a message.
        EXPECT_EQ(messages.size(), int(CardFileError::WriteFailed)); // each says its own thing
    }
}

} // namespace
} // namespace vexlo::testing
