/*
 * Reduces card texts to sets of short word stems, finds the pairs of cards whose stem sets overlap
 * enough, and reads the list of pairs a reader has kept. duplicateStems folds the text, strips
 * markers and the language's opener, and keeps the first letters of each remaining word that is
 * not a stop word. findNearDuplicates numbers those stems, drops the frame stems many cards share,
 * and compares each card only with the later cards that share a stem with it, through an index
 * from stem to cards. The per-language opener and stop words are folded and compiled once, on
 * first use, into a static hash. readReviewedDuplicates turns a JSON file into ReviewedDuplicates,
 * whose find matches a pair in either order.
 */
#include "NearDuplicates.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vexlo::contentcheck {
namespace {

// Lower case without accents or other marks: "Übernachtet" is "ubernachtet", "ещё" is "еще",
// "película" is "pelicula".
QString folded(const QString &text)
{
    // Compatibility decomposition splits an accented letter into its base letter and combining
    // marks ("ü" into "u" and a diaeresis), so dropping the marks below leaves the base letter.
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    // Only the three mark categories are dropped; letters, digits, spaces and punctuation pass
    // through, so the result can be shorter than the reserved size.
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing &&
            c.category() != QChar::Mark_SpacingCombining && c.category() != QChar::Mark_Enclosing)
            out += c;
    return out;
}

// The fixed opener of a language's statements and the words that carry no meaning of their
// own there (articles, pronouns, prepositions, auxiliaries, "someone", "here"), written as
// they are written and folded when the table is built.
struct LanguageWords
{
    const char *language;
    const char *opener; // a regular expression on the folded text, matched at its start
    const char *stopWords;
};

// A language that has no row here gets null from compiledWords, so its cards keep their opener and
// every word.
const LanguageWords languageWords[] = {
    {"ru", "(я|мне|меня) никогда не",
     "и в во на с со к ко по за из у о об от до для без не ни что чтобы как это этот эта эти "
     "то так а но или же ли бы мне меня мной мой моя моё мои я ты тебя тебе он она оно мы вы они "
     "вас вам вами его её их им себя себе свой своя своё свои своей своего кто кого кому тут здесь "
     "при над "
     "под про раз уже ещё когда был была было были есть весь все всех всем кто-то кого-то "
     "кому-то что-то никогда самый самая самое"},
    {"en", "never have i ever",
     "a an the and or but of to in on at for with from by as is are was were be been being i "
     "my me myself you your it its this that these those they them their he she his her we our "
     "us who here have has had not no do did does so than then up out about into over just one "
     "some any all what when if someone something somebody else very own ever never more"},
    {"de", "ich (hab|habe|bin|war|hatte|wurde)( mich| mir)? noch (nie|nicht)",
     "der die das den dem des ein eine einen einem einer eines und oder aber in im ins an am auf "
     "aus bei beim mit nach von vom zu zum zur für über unter um als wie ich mich mir mein meine "
     "meinen meinem meiner meines du dich dir dein deine er sie es ihn ihm wir ihr uns man sich "
     "nicht noch nie schon so dass was wer hier hab habe hat hatte war wurde bin ist sind "
     "einmal mal jemand jemanden jemandem etwas wen wem"},
    {"es", "yo nunca",
     "el la los las un una unos unas y o pero de del al a en con por para que se me mi mis te tu "
     "tus le les lo su sus yo he ha han has había nunca no es como más muy sin sobre alguien "
     "algo aquí quien quién quienes nos"},
    {"it", "non (ho|sono|mi sono|mi hanno|mi ha) mai",
     "il lo la l i gli le un uno una e o ma di del della dello dei delle degli dell al alla allo "
     "ai alle all a in nel nella nei nell con per da dal dalla dall che si mi mio mia miei mie "
     "me ti tuo tua te non ho ha hai mai è sono stato stata qui chi come più qualcuno qualcosa "
     "ci ne sul sulla sull"},
};

struct CompiledWords
{
    QRegularExpression opener;
    QSet<QString> stopWords;
};

const CompiledWords *compiledWords(const QString &language)
{
    // The table is built on the first call and kept for the program's life. Openers and stop words
    // are folded exactly as card text is, so a listed "ещё" matches the folded "еще" of a card.
    static const QHash<QString, CompiledWords> table = [] {
        QHash<QString, CompiledWords> out;
        for (const LanguageWords &words : languageWords) {
            CompiledWords compiled;
            // The opener may follow leading whitespace only and must not run on into a letter or
            // digit, so the English opener does not cut the start of "never have i everest".
            compiled.opener = QRegularExpression(QLatin1String("^\\s*") +
                                                     folded(QString::fromUtf8(words.opener)) +
                                                     QLatin1String("(?![\\p{L}\\p{N}])"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
            // A word listed twice collapses into one entry of the set.
            for (const QString &word :
                 folded(QString::fromUtf8(words.stopWords)).split(u' ', Qt::SkipEmptyParts))
                compiled.stopWords.insert(word);
            out.insert(QString::fromLatin1(words.language), compiled);
        }
        return out;
    }();
    // The pointer is into the static table and stays valid for the program's life; null means an
    // unknown language.
    const auto found = table.constFind(language);
    return found == table.constEnd() ? nullptr : &*found;
}

} // namespace

QStringList duplicateStems(const QString &language, const QString &text)
{
    // Matches <A>, <X>, and any bracketed run without nested brackets, such as "(а)" or "(-ась)".
    static const QRegularExpression markers(QStringLiteral("<[AX]>|\\([^()]*\\)"));
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression digits(QStringLiteral("^\\p{N}+$"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const CompiledWords *words = compiledWords(language);
    QString rest = text;
    // A marker becomes a space, not nothing, so the words on either side of it stay apart: "a<X>b"
    // gives "a b".
    rest.replace(markers, QStringLiteral(" "));
    // Folding comes after marker removal because "<[AX]>" is case-sensitive and would miss the
    // lower-cased "<a>"; it comes before opener removal because the opener is folded.
    rest = folded(rest);
    if (words)
        rest.remove(words->opener);

    QSet<QString> stems;
    // Words are runs of letters and digits, so hyphens and apostrophes split a word into two.
    for (const QRegularExpressionMatch &match : word.globalMatch(rest)) {
        const QString w = match.captured();
        // The stop-word test is on the whole folded word, before it is cut to a stem.
        if (w.size() < 2 || digits.match(w).hasMatch() || (words && words->stopWords.contains(w)))
            continue;
        // Cut to stemLength letters: "remembered" gives "remem". The set keeps a stem once per
        // card, however often its words recur.
        stems.insert(w.left(NearDuplicateRules::stemLength));
    }
    // Sorted because QSet's order is unspecified; the result is the same for the same text.
    QStringList out(stems.begin(), stems.end());
    out.sort();
    return out;
}

std::vector<NearDuplicate> findNearDuplicates(const QString &language,
                                              const std::vector<DuplicateCard> &cards)
{
    // Stems as numbers, each card's as a sorted list, and the cards each stem stands in.
    QHash<QString, int> numbers;
    // The inverse of numbers: names[n] is the stem numbered n. cardsWith[n] lists the cards
    // holding stem n in increasing order, each card at most once, since a card's stems are unique.
    QStringList names;
    std::vector<std::vector<int>> stemsOf(cards.size());
    std::vector<std::vector<int>> cardsWith;
    for (size_t i = 0; i < cards.size(); ++i) {
        for (const QString &stem : duplicateStems(language, cards[i].text)) {
            auto found = numbers.constFind(stem);
            if (found == numbers.constEnd()) {
                found = numbers.insert(stem, int(names.size()));
                names << stem;
                cardsWith.emplace_back();
            }
            stemsOf[i].push_back(*found);
            cardsWith[size_t(*found)].push_back(int(i));
        }
    }

    // The frame: stems that many cards share.
    const int frameCount =
        std::max(NearDuplicateRules::frameMinimum,
                 int(std::ceil(NearDuplicateRules::frameShare * double(cards.size()))));
    // frameCount is max(8, ceil(0.02 × cards)): 1000 cards give 20, 100 cards give 8. A stem in at
    // least that many cards is frame.
    std::vector<bool> frame(cardsWith.size());
    for (size_t s = 0; s < cardsWith.size(); ++s)
        frame[s] = int(cardsWith[s].size()) >= frameCount;
    // Frame stems leave each card's list, so their long lists in cardsWith are never walked below;
    // the sort is needed by set_intersection.
    for (std::vector<int> &stems : stemsOf) {
        stems.erase(
            std::remove_if(stems.begin(), stems.end(), [&](int s) { return frame[size_t(s)]; }),
            stems.end());
        std::sort(stems.begin(), stems.end());
    }

    // Each card against the later cards it shares a stem with, counted through the index.
    std::vector<NearDuplicate> out;
    // shared[j] counts the stems card i has in common with card j. Each count is reset to zero
    // once read, so the array serves every i without being cleared; touched lists the j that got a
    // count.
    std::vector<int> shared(cards.size(), 0);
    std::vector<int> touched;
    for (size_t i = 0; i < cards.size(); ++i) {
        touched.clear();
        for (const int s : stemsOf[i])
            for (const int j : cardsWith[size_t(s)])
                if (size_t(j) > i && shared[size_t(j)]++ == 0)
                    touched.push_back(j);
        for (const int j : touched) {
            const int common = shared[size_t(j)];
            shared[size_t(j)] = 0;
            // Union size from the two set sizes: 4 and 5 stems with 3 in common give 6, a
            // similarity of 0.5, which passes both the threshold and minimumShared.
            const int all = int(stemsOf[i].size() + stemsOf[size_t(j)].size()) - common;
            const double similarity = double(common) / double(all);
            // Identical stem sets pass with only two stems: {"lied", "age"} against the same two
            // gives common 2, all 2.
            const bool same = common == all && common >= NearDuplicateRules::minimumSame;
            // The small tolerance lets a similarity that rounds to just under the threshold still
            // count.
            if (!same && (common < NearDuplicateRules::minimumShared ||
                          similarity + 1e-9 < NearDuplicateRules::threshold))
                continue;
            NearDuplicate pair{cards[i].id, cards[size_t(j)].id, similarity, {}};
            std::vector<int> both;
            std::set_intersection(stemsOf[i].begin(), stemsOf[i].end(), stemsOf[size_t(j)].begin(),
                                  stemsOf[size_t(j)].end(), std::back_inserter(both));
            for (const int s : both)
                pair.sharedStems << names[s];
            pair.sharedStems.sort();
            out.push_back(pair);
        }
    }
    // The stable sort keeps discovery order (by first card) among equal similarities, so the
    // output order does not vary from run to run.
    std::stable_sort(out.begin(), out.end(), [](const NearDuplicate &a, const NearDuplicate &b) {
        return a.similarity > b.similarity;
    });
    return out;
}

const ReviewedDuplicate *ReviewedDuplicates::find(const QString &one, const QString &other) const
{
    // Linear scan; the first entry listing the two ids, in either order, is returned. The pointer
    // stays valid while pairs is unchanged.
    for (const ReviewedDuplicate &pair : pairs)
        if ((pair.firstId == one && pair.secondId == other) ||
            (pair.firstId == other && pair.secondId == one))
            return &pair;
    return nullptr;
}

ReviewedDuplicates readReviewedDuplicates(const QString &path)
{
    ReviewedDuplicates out;
    QFile file(path);
    // A missing file is an empty list with no problem.
    if (!file.exists())
        return out;
    if (!file.open(QIODevice::ReadOnly)) {
        out.problems << QStringLiteral("cannot be read: ") + file.errorString();
        return out;
    }
    QByteArray bytes = file.readAll();
    // A leading UTF-8 byte order mark is removed before parsing.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        out.problems << QStringLiteral("not valid JSON: %1 at offset %2")
                            .arg(error.errorString())
                            .arg(error.offset);
        return out;
    }
    if (!document.isArray()) {
        out.problems << QStringLiteral(
            "its top level is not an array of {\"ids\": [\"id\", \"id\"], \"note\": \"...\"}");
        return out;
    }
    const QJsonArray entries = document.array();
    // Each entry is judged on its own: a bad one adds a problem and is skipped, the others are
    // still taken.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString entry = QStringLiteral("entry #%1: ").arg(i + 1);
        // toObject on a value that is not an object gives an empty object, so reading ids and note
        // before the isObject test does no harm.
        const QJsonObject object = entries.at(i).toObject();
        const QJsonArray ids = object.value(QLatin1String("ids")).toArray();
        const QJsonValue note = object.value(QLatin1String("note"));
        if (!entries.at(i).isObject())
            out.problems << entry + QStringLiteral("not an object");
        else if (ids.size() != 2 || !ids.at(0).isString() || !ids.at(1).isString() ||
                 ids.at(0).toString().isEmpty() || ids.at(1).toString().isEmpty() ||
                 ids.at(0) == ids.at(1))
            out.problems << entry +
                                QStringLiteral("\"ids\" is not two different card ids as strings");
        else if (!note.isString() || note.toString().trimmed().isEmpty())
            out.problems << entry + QStringLiteral("no \"note\" that says why the pair stays");
        else
            out.pairs.push_back({ids.at(0).toString(), ids.at(1).toString(), note.toString()});
    }
    return out;
}

} // namespace vexlo::contentcheck
