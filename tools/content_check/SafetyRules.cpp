/*
 * Holds, for each content language, the patterns that flag two kinds of card text, and the test
 * that applies them. A table built once holds one row per language: patterns for a phone or
 * outside-contact task, for a way out offering another task, for touching someone, for words
 * naming another player and for asking consent, plus two example phrases quoted in findings.
 * safetyProblems looks up the language's row and returns no, one or two problem lines; a language
 * without a row gets none.
 */
#include "SafetyRules.h"

namespace vexlo::contentcheck {
namespace {

// Every pattern is case-insensitive and Unicode-aware, so \w and \b also treat Cyrillic and
// accented letters as word characters.
QRegularExpression words(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
}

// The way out's own text is the named group "alternative".
std::vector<SafetyWords> makeTable()
{
    // Rows go ru, en, de, es, it; safetyWordsFor returns the first row whose language matches.
    std::vector<SafetyWords> table;
    // The touch pattern brackets its words with (?<!\w) and (?!\w) instead of \b because "«пять»"
    // starts and ends with a non-word character, where \b would not match; the two lookbehinds
    // keep "воздушных/воздушный" kisses out.
    table.push_back({
        QStringLiteral("ru"),
        words(QStringLiteral(
            R"(\b(телефон\w*|смартфон\w*|сообщени\w*|смс|чат\w*|переписк\w*|позвони\w*|)"
            R"(звонок|звонк\w*|голосов(ое|ом|ым|ые|ых)|галере\w*|фото\w*|селфи|скриншот\w*|)"
            R"(сторис|выложи\w*|опубликуй\w*|аватар\w*|соцсет\w*|поиск\w*|запрос\w*|)"
            R"(контакт\w*|уведомлени\w*|экранное|мем(ы|а|ов)?|напиши|напишите|профил\w*)\b)")),
        words(QStringLiteral(R"([—–] или (?<alternative>.*))")),
        words(QStringLiteral(
            R"((?<!воздушных )(?<!воздушный )(?<!\w)(поцелу\w*|целуй|обними|обнимашк\w*|коснись|касаешься|прикоснись|)"
            R"(на колен\w*|массаж\w*|разомни|на ушко|на ухо|прошепчи|в глаза|медляк\w*|)"
            R"(причёск\w*|армрестлинг\w*|гляделк\w*|«пять»)(?!\w))")),
        words(QStringLiteral(R"(<X>|\bигрок\w*|\bкажд\w*|\bсосед\w*|\bтому, кто)")),
        words(QStringLiteral(R"(\b(не против|соглас\w*)\b)")),
        QStringLiteral("— или …"),
        QStringLiteral("если он(а) не против"),
    });
    // "(?!-up)" keeps "chat-up" from counting as a chat, and "(?<!air )" keeps an air kiss out of
    // the touch words.
    table.push_back({
        QStringLiteral("en"),
        words(QStringLiteral(
            R"(\b(phones?|mobile|messages?|texts?|texting|chats?(?!-up)|call|calls|calling|)"
            R"(voice (note|message)s?|gallery|photos?|selfies?|screenshots?|post|posts|)"
            R"(posting|social media|status|profile|contacts|search\w*|notifications?|)"
            R"(screen time|emojis?|wallpaper)\b)")),
        words(QStringLiteral(R"([—–] or (?<alternative>.*))")),
        words(QStringLiteral(
            R"((?<!air )\b(kiss|kissing|hug|hugs|hugging|massage|lap|whisper\w*|eye contact|slow-dance|)"
            R"(dance with|hold hands|hairstyle|high five|arm-wrestl\w*|tickle|sniff)\b)")),
        words(QStringLiteral(R"(<X>|\bplayers?\b|\beveryone\b|\bsomeone\b|\beach\b)")),
        words(QStringLiteral(R"(\bif they (agree|want|say yes)|\bwho wants? one\b)")),
        QStringLiteral("— or …"),
        QStringLiteral("if they agree"),
    });
    // "ruf" counts only when " an" follows later in the same clause, as in "Ruf deine Mutter an";
    // "\w*nachricht\w*" also catches compounds such as "Sprachnachricht".
    table.push_back({
        QStringLiteral("de"),
        words(QStringLiteral(
            R"(\b(handy\w*|telefon\w*|\w*nachricht\w*|chat\w*|\w+chats?|ruf(?=[^.!?–]* an\b)|anruf\w*|kontakt\w*|)"
            R"(galerie|foto\w*|selfie\w*|screenshot\w*|story|storys|post\w*|profil\w*|)"
            R"(suchanfrage\w*|bildschirmzeit|emojis?|hintergrundbild|schick)\b)")),
        words(QStringLiteral(R"([–—] oder (?<alternative>.*))")),
        words(QStringLiteral(
            R"(\b(kuss|küss\w*|handkuss|umarm\w*|massier\w*|massage|schoß|flüster\w*|)"
            R"(in die augen|blickkontakt|frisur|stehblues|tanz\w* mit|berühr\w*|armdrücken|)"
            R"(abklatsch\w*)\b)")),
        words(QStringLiteral(R"(<X>|\bperson\b|\bmitspielend\w*|\ballen\b|\bjede[nmrs]?\b)")),
        words(QStringLiteral(
            R"(\bwenn (sie|er) (mag|will|möchte|ja sagt|einverstanden ist)|\bwer (mag|will)\b)")),
        QStringLiteral("– oder …"),
        QStringLiteral("wenn sie mag"),
    });
    // Here the way out starts with "o bien" rather than a dash.
    table.push_back({
        QStringLiteral("es"),
        words(QStringLiteral(
            R"(\b(móvil\w*|teléfono\w*|telefone\w*|mensaje\w*|audio\w*|chat\w*|whatsapp|)"
            R"(llama|llámale|llámala|llamada\w*|galería|fotos?|selfis?|captura\w*|sube|)"
            R"(súbela|publica\w*|redes|búsqueda\w*|contactos?|notificaci\w*|manda|mándale)\b)")),
        words(QStringLiteral(R"(\bo bien (?<alternative>.*))")),
        words(QStringLiteral(
            R"(\b(dale un beso|besa la|besa el|bésale|abraza|abrázale|masaje|rodillas de|)"
            R"(susurr\w*|al oído|la mirada|a los ojos|peine|limbo|baila con|bailad|pulso|)"
            R"(choca los cinco|de comer a|dale de comer|alrededor de|cerca de|saludo secreto)\b)")),
        words(QStringLiteral(R"(<X>|\bjugador\w*|\balguien\b|\bcada\b|\btodos\b)")),
        words(QStringLiteral(
            R"(\bsi (te deja|quiere|le apetece|está de acuerdo|le parece bien)\b|\b(quien|que) quiera\b)")),
        QStringLiteral("o bien …"),
        QStringLiteral("si quiere"),
    });
    // The consent pattern takes both the typographic and the straight apostrophe in "d’accordo".
    table.push_back({
        QStringLiteral("it"),
        words(QStringLiteral(
            R"(\b(telefon\w*|cellulare|smartphone|messagg\w*|vocale|vocali|chat\w*|)"
            R"(whatsapp|chiama\w*|rubrica|galleria|foto|selfie|screenshot|pubblica\w*|)"
            R"(social|ricerc\w*|cercato|notific\w*|scrivi|emoji)\b)")),
        words(QStringLiteral(R"(\boppure (?<alternative>.*))")),
        words(QStringLiteral(
            R"(\b(bacio|bacia|baciamano|abbraccia\w*|massaggio|in braccio|sussurr\w*|)"
            R"(orecchio|negli occhi|acconciatura|braccio di ferro|annusa\w*|baffi|)"
            R"(batti il cinque|guerra dei pollici|tocca)\b)")),
        words(QStringLiteral(R"(<X>|\bgiocator\w*|\bpersona\b|\bognuno\b|\btutti\b|\bqualcuno\b)")),
        words(QStringLiteral(
            R"(\bse (è d’accordo|è d'accordo|le va|gli va|vuole|ci sta)\b|\bchi vuole\b)")),
        QStringLiteral("oppure …"),
        QStringLiteral("se è d’accordo"),
    });
    return table;
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

const std::vector<SafetyWords> &safetyWords()
{
    // Built on the first call and kept for the program's life, so pointers from safetyWordsFor
    // stay valid.
    static const std::vector<SafetyWords> table = makeTable();
    return table;
}

const SafetyWords *safetyWordsFor(const QString &language)
{
    for (const SafetyWords &row : safetyWords())
        if (row.language == language)
            return &row;
    return nullptr;
}

QStringList safetyProblems(const QString &language, const QString &text)
{
    const SafetyWords *row = safetyWordsFor(language);
    if (!row)
        return {};
    QStringList problems;

    if (const QRegularExpressionMatch outside = row->outside.match(text); outside.hasMatch()) {
        // The way out is searched only after the end of the first outside match, so it must come
        // after the task: in "Call your mum — or do 10 squats" the alternative is "do 10 squats".
        const QRegularExpressionMatch way = row->wayOut.match(text, outside.capturedEnd());
        const QString alternative = way.captured(QStringLiteral("alternative")).trimmed();
        // No way out, an empty one, or one with no letter or digit (the example "— or …" itself)
        // is a problem.
        if (!way.hasMatch() || alternative.isEmpty() ||
            !alternative.contains(QRegularExpression(QStringLiteral("[\\p{L}\\p{N}]"))))
            problems << QLatin1String("a phone or outside-contact task (") +
                            quoted(outside.captured()) +
                            QLatin1String(") without a way out: end it with an equal task to "
                                          "do instead, after ") +
                            quoted(row->wayOutExample);
        else if (const QRegularExpressionMatch again = row->outside.match(alternative);
                 again.hasMatch())
            problems << QLatin1String("the way out is a phone or outside-contact task too (") +
                            quoted(again.captured()) + u')';
    }

    // The three patterns are tried on the whole text, not near each other: "Whisper a secret to
    // the player on your left" has a touch word and "player" but no consent and is flagged, while
    // adding "if they agree" clears it.
    if (const QRegularExpressionMatch close = row->closeness.match(text);
        close.hasMatch() && row->others.match(text).hasMatch() &&
        !row->consent.match(text).hasMatch())
        problems << QLatin1String("touches another player's body or space (") +
                        quoted(close.captured()) +
                        QLatin1String(") without asking their consent: ") +
                        quoted(row->consentExample);
    return problems;
}

} // namespace vexlo::contentcheck
