#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vexlo::contentcheck {

// Two cards of one language and kind that say much the same thing in much the same words.
//
// Each card is reduced to the set of its word stems: lower-cased, accents and other marks
// dropped (ё is е, ü is u), the markers <A> and <X> and any bracketed ending ("(а)", "(-ась)")
// removed, the language's fixed opener ("Never have I ever", "Я никогда не", ...) cut off, the
// text split into words at everything that is not a letter or digit, words of one letter,
// numbers and the language's stop words left out, and every other word cut to its first five
// letters ("remembered" and "remember" are both "remem", "telefono" and "telefonata" both
// "telef"). Then the stems that stand in many cards of the same language and kind (at least
// `frameShare` of them and at least `frameMinimum` cards) are dropped as well: they are the
// frame that many cards share ("Who here…? Vote by pointing.", "someone in this room", "— or
// do <A> squats"), not what a card is about.
//
// Two cards are near-duplicates when their stem sets have a Jaccard similarity (shared stems /
// all stems of both) of at least `threshold` and they share at least `minimumShared` stems, or
// when they have the very same stems, at least `minimumSame` of them ("lied about my age" and
// "lied about my age at my own birthday party": "birthday" and "party" are frame). Two stems in
// common are too often one phrase ("flatmate", "compañero de piso") to say more than that two
// cards share a topic.
struct NearDuplicateRules
{
    static constexpr double threshold = 0.5;
    static constexpr int minimumShared = 3;
    static constexpr int minimumSame = 2;
    static constexpr double frameShare = 0.02;
    static constexpr int frameMinimum = 8;
    static constexpr int stemLength = 5;
};

struct DuplicateCard
{
    QString id;
    QString text;
};

struct NearDuplicate
{
    QString firstId; // the card that comes first in the list given
    QString secondId;
    double similarity = 0.0;
    QStringList sharedStems; // sorted
};

// The stems a card is compared by, sorted, before the frame stems are dropped (those depend
// on the other cards). A language without a table of its own gets no opener and no stop words.
QStringList duplicateStems(const QString &language, const QString &text);

// The near-duplicate pairs among the cards of one language and kind, most similar first.
std::vector<NearDuplicate> findNearDuplicates(const QString &language,
                                              const std::vector<DuplicateCard> &cards);

// A pair of cards a native reader has looked at and kept: they only sound alike.
struct ReviewedDuplicate
{
    QString firstId;
    QString secondId;
    QString note;
};

struct ReviewedDuplicates
{
    std::vector<ReviewedDuplicate> pairs;
    // What is wrong with the file, one line per entry it could not take ("entry #2: ...").
    QStringList problems;

    // Whether the two ids are listed together, in either order.
    const ReviewedDuplicate *find(const QString &one, const QString &other) const;
};

// Reads a language's list of reviewed pairs: a JSON array of objects
// {"ids": ["218018", "218031"], "note": "why they stay"}, the ids as strings, in any order. A
// missing file is an empty list; a file that is not such an array is a problem, and so is an
// entry without two different ids or without a note (the entries that are right still count).
ReviewedDuplicates readReviewedDuplicates(const QString &path);

} // namespace vexlo::contentcheck
