#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vexlo {

// The two kinds of card a player can write.
enum class OwnCardKind
{
    Statement,
    Punishment
};

// Whether a card's text fits on the card view at its smallest text scale. The card view
// measures it; the content store does not know how a card is drawn, so the caller passes
// the check in. An empty check lets every text through.
using CardFitCheck = std::function<bool(OwnCardKind kind, const QString &text)>;

// One card of a card file. `created`, `showCount` and `id` are only in the file the game
// keeps beside its store (the share format leaves them out); a shared file gives nothing.
struct CardFileCard
{
    OwnCardKind kind = OwnCardKind::Statement;
    QString text;
    bool adult = false;
    std::optional<QDateTime> created;
    std::optional<qint32> showCount;
    std::optional<qint32> id;
};

struct CardFileContents
{
    std::vector<CardFileCard> cards;
    // The ticks of the two own packs; only the kept file carries them.
    std::optional<bool> statementsSelected;
    std::optional<bool> punishmentsSelected;
};

// Why a card file was refused (or could not be written). Every code has a message in the
// interface language (`message`).
enum class CardFileError
{
    None,
    Unreadable,   // missing, not a regular file, no permission
    TooLarge,     // more than `maxFileBytes`
    NotUtf8,      // bytes that are not UTF-8 text
    NotJson,      // text that is not JSON
    NotCardFile,  // JSON, but not a card file (no "format" "vexlo-cards", or no valid version)
    NewerVersion, // a version of the format this game does not know yet
    TooManyCards, // more than `maxCards`
    NoCards,      // a card file without any card (refused by the import, not the reader)
    BadCard,      // a card of the wrong shape: not an object, unknown kind, text not a string...
    BlankCard,    // a card with no visible text
    CardTooLong,  // a card that does not fit on the card view
    WriteFailed,  // the file could not be written
};

struct CardFileProblem
{
    CardFileError error = CardFileError::None;
    // The 1-based number of the card in the file, for the card errors; 0 otherwise.
    int card = 0;
    // What went wrong, in English, for the log; never shown to the player.
    QString details;

    explicit operator bool() const { return error != CardFileError::None; }
    // The translation key of the message (for instance "cardFileNewerVersion").
    QString messageKey() const;
    // The message in the interface language.
    QString message() const;
};

struct CardFileReadResult
{
    CardFileContents contents;
    CardFileProblem problem; // when set, `contents` is empty
};

// The `.vexlo-cards` file: versioned JSON in UTF-8, described in docs/card-file-format.md.
// A file is outside input: every limit and rule below is checked before anything of it is
// used, and a refused file gives nothing at all.
class CardFile
{
public:
    static constexpr const char *formatName = "vexlo-cards";
    static constexpr const char *fileSuffix = "vexlo-cards";
    // The newest version this game reads and the one it writes.
    static constexpr int version = 1;
    static constexpr qint64 maxFileBytes = 1024 * 1024;
    static constexpr int maxCards = 2000;
    // Far beyond what fits on a card; keeps a huge text away from the fit measurement.
    static constexpr int maxTextLength = 1000;

    struct Limits
    {
        qint64 maxFileBytes;
        qsizetype maxCards;
    };
    // A file from a friend.
    static constexpr Limits shareLimits{maxFileBytes, maxCards};
    // The file the game keeps beside its store holds every card the player has, however
    // many imports made them; still bounded, as it is read back at launch.
    static constexpr Limits keptLimits{64 * 1024 * 1024, 200000};

    // A file of no cards is read as such; whether that is worth importing is the caller's say.
    static CardFileReadResult read(const QByteArray &bytes, const CardFitCheck &fits = {},
                                   const Limits &limits = shareLimits);
    static CardFileReadResult readFile(const QString &path, const CardFitCheck &fits = {},
                                       const Limits &limits = shareLimits);

    // The share form: kind, text and 18+ of each card. With `keepState`, also each card's
    // id, creation time and show count and the packs' ticks (the file kept beside the store).
    static QByteArray write(const CardFileContents &contents, bool keepState = false);
    // Writes atomically (the old file stays whole until the new one is complete), owner-only.
    static CardFileProblem writeFile(const QString &path, const CardFileContents &contents,
                                     bool keepState = false);
    static CardFileProblem writeFile(const QString &path, const QByteArray &bytes);

    static QString kindName(OwnCardKind kind);
};

// A card's text as it is kept: line ends made "\n", tabs made spaces, every other control
// character, byte order mark and unpaired surrogate removed, blanks trimmed at both ends. Markup is
// kept as written; cards are always drawn as plain text.
QString cleanCardText(const QString &text);
// True when the text has nothing visible: only blanks and invisible format characters.
bool isBlankCardText(const QString &text);
// The form two texts are compared in to tell whether a card is already there: cleaned,
// composed (NFC), case-folded, every run of blanks one space.
QString normalizedCardText(const QString &text);

} // namespace vexlo
