#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace vexlo::contentcheck {

// The words that make a punishment a safety matter, one row per content language. The
// content guide (content/README.md) lists them for the writers; change both together.
struct SafetyWords
{
    QString language;
    // A phone, its messages, chats, calls, photos, posts or searches, or people outside the
    // game: such a task must offer a way out.
    QRegularExpression outside;
    // The way out: the phrase that opens an equal task to do instead ("— or do <A> squats").
    // Something must follow it, and that something must not be a phone task again.
    QRegularExpression wayOut;
    // Another player's body or space: kisses, hugs, laps, massages, whispers, close staring.
    QRegularExpression closeness;
    // Words that name another player; closeness counts only when the task names one.
    QRegularExpression others;
    // The player's consent ("if they agree"), which such a task must ask for.
    QRegularExpression consent;
    // How the two phrases are usually written, for the checker's messages.
    QString wayOutExample;
    QString consentExample;
};

// The table for every content language.
const std::vector<SafetyWords> &safetyWords();

// The table of one language, or null when there is none.
const SafetyWords *safetyWordsFor(const QString &language);

// What is wrong with a punishment's text in its language: one line per broken rule, empty
// when the text keeps every rule (and for a language without a table).
QStringList safetyProblems(const QString &language, const QString &text);

} // namespace vexlo::contentcheck
