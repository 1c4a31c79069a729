#pragma once

#include "NearDuplicates.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace vexlo::contentcheck {

// The content languages, one per interface language.
inline const QStringList contentLanguages = {QStringLiteral("ru"), QStringLiteral("en"),
                                             QStringLiteral("de"), QStringLiteral("es"),
                                             QStringLiteral("it")};

struct Options
{
    // The folder the game would read as its bundle: the four content files, the translation
    // files, the card pictures and any font files.
    QString bundleDirectory;
    // One content language to check ("de"); every language when empty.
    QString language;
    // A language with fewer is a finding.
    int minStatements = 0;
    int minPunishments = 0;
    int minStatementPacks = 0;
    int minPunishmentPacks = 0;
    // A statement or punishment pack of the menu (the shared pool aside) with fewer cards of
    // its own is a finding.
    int minPackStatements = 0;
    int minPackPunishments = 0;
    // The content source folder, whose <lang>/reviewed_duplicates.json lists the near-duplicate
    // pairs a reader has kept; none is kept when empty.
    QString reviewedDuplicatesDirectory;
    // The device whose card the texts are measured on (a name of the device profiles); the
    // one with the narrowest card when empty.
    QString deviceName;
    // Where the checker keeps the settings it needs to switch the interface language; a
    // temporary folder of its own when empty.
    QString dataDirectory;
};

struct Finding
{
    QString language; // content language; "?" when the element names none of the five, "*" for a
                      // whole file
    QString file;     // "text.json"
    QString element;  // "id 320007", "element #4", or empty for a whole file or language
    QString problem;

    // "de text.json id 320007: problem"
    QString line() const;
};

// A near-duplicate pair that its language's list of reviewed pairs keeps.
struct AllowedDuplicate
{
    QString file; // "text.json"
    NearDuplicate pair;
    QString note;
};

struct LanguageSummary
{
    QString language;
    int statementPacks = 0;
    int punishmentPacks = 0;
    int statements = 0;
    int punishments = 0;
    int adultStatements = 0;  // level 3 and above
    int adultPunishments = 0; // category 2
    std::map<qint32, int> statementsPerPack;
    std::map<qint32, int> punishmentsPerPack;
    std::map<qint32, int> adultStatementsPerPack;
    std::map<qint32, int> adultPunishmentsPerPack;
    std::map<qint32, QString> statementPackKeys; // pack id -> key ("general"), packs of the menu
    std::map<qint32, QString> punishmentPackKeys;
    std::vector<AllowedDuplicate> allowedDuplicates;
    int findings = 0; // the findings of this language

    // The packs of each kind as a table: id, key, cards, 18+ cards; the 18+ share; the
    // near-duplicate pairs allowed as reviewed.
    QStringList lines() const;
    // One line of totals, for the end of the run.
    QString totals() const;
};

// The card the texts are measured on, laid out as the game lays it out: by default the
// narrowest card any device shows.
struct CardMeasure
{
    QString deviceName;
    double screenWidth = 0.0;
    double cardWidth = 0.0;
    double cardHeight = 0.0;
    int labelWidth = 0;
    int labelHeight = 0;
    QFont font;
    bool namedFontAvailable = false;
    double lineHeight = 0.0;
    int maxLines = 0;

    QString description() const;
};

struct Report
{
    std::vector<Finding> findings;
    std::vector<LanguageSummary> summaries;
    CardMeasure measure;
};

// Reads the bundle's content files as the game's import reads them and checks every pack
// and card. Needs a QApplication (the card is laid out as a widget, offscreen); installs
// environments of its own and leaves none installed.
Report checkBundle(const Options &options);

} // namespace vexlo::contentcheck
