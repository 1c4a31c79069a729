// content_check: checks the content files of a bundle as the game will read them.
// Exit status 0 when nothing was found, 1 when something was, 2 on a usage error.

#include "ContentChecker.h"
#include "core/DeviceProfile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

namespace {

// Converts the text to UTF-8 and adds the newline itself, so callers pass one line without its
// ending; stdout and stderr are written the same way.
void print(FILE *stream, const QString &line)
{
    std::fputs(line.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

// A whole number of zero or more; prints the error and gives -1 otherwise.
int count(const QCommandLineParser &parser, const QString &name)
{
    // An option left out gives 0, the same value as passing 0 explicitly.
    if (!parser.isSet(name))
        return 0;
    bool ok = false;
    // toInt needs the whole value to be a number: "12" gives 12, "12abc" fails. "-3" parses but is
    // rejected just below, so only values of zero or more get through.
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0) {
        print(stderr, QStringLiteral("content_check: --%1 wants a whole number, not \"%2\"")
                          .arg(name, parser.value(name)));
        // -1 can never be a valid count, so main tells a bad value from a real one by its sign;
        // the error has already been printed here.
        return -1;
    }
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    // The card is laid out as a widget; nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is built only after QT_QPA_PLATFORM is set, because the platform is chosen
    // when it starts. A platform already named in the environment is left as it is.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("content_check"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Checks the four content files of a bundle (pack_text, pack_punish, text, punish_task) as "
        "the game imports them: malformed elements and numbers, packs without a display name, "
        "cards of missing packs, duplicate ids and texts, cards longer than five lines on the "
        "narrowest card (a 320-point phone unless --device names another), unknown markers and "
        "markup, missing pictures, near-duplicate cards within a language that are not listed as "
        "reviewed, punishments that use a phone or reach people outside the game "
        "without a way out or touch another player without asking, and the minimum counts. "
        "Prints one line per finding and a summary per language; exits with 1 when it found "
        "anything."));
    parser.addHelpOption();
    const QString bundleOption = QStringLiteral("bundle");
    const QString languageOption = QStringLiteral("language");
    // The order matters: the first four are limits for a whole language, the last two are limits
    // per pack, and main reads them back by index into the matching Options fields.
    const QStringList minimums{
        QStringLiteral("min-statements"),      QStringLiteral("min-punishments"),
        QStringLiteral("min-statement-packs"), QStringLiteral("min-punishment-packs"),
        QStringLiteral("min-pack-statements"), QStringLiteral("min-pack-punishments")};
    parser.addOption({bundleOption,
                      QStringLiteral("The bundle folder (default: %1).")
                          .arg(QStringLiteral(VEXLO_RESOURCES_DIR)),
                      QStringLiteral("dir"), QStringLiteral(VEXLO_RESOURCES_DIR)});
    parser.addOption({languageOption,
                      QStringLiteral("Check one content language only (ru, en, de, es, it)."),
                      QStringLiteral("xx")});
    const QString reviewedOption = QStringLiteral("reviewed-duplicates");
    parser.addOption(
        {reviewedOption,
         QStringLiteral("The content source folder whose <lang>/reviewed_duplicates.json lists the "
                        "near-duplicate pairs a reader has kept (default: %1).")
             .arg(QStringLiteral(VEXLO_CONTENT_SOURCE_DIR)),
         QStringLiteral("dir"), QStringLiteral(VEXLO_CONTENT_SOURCE_DIR)});
    const QString deviceOption = QStringLiteral("device");
    parser.addOption(
        {deviceOption,
         QStringLiteral("Measure the cards on this device's card (a device profile name, e.g. "
                        "\"iPhone SE (2nd generation)\") instead of the narrowest."),
         QStringLiteral("name")});
    // The help text comes from the option name. "min-statement-packs".mid(4) is "statement-packs",
    // and replacing the hyphen gives "A language with fewer statement packs is a finding."
    for (const QString &name : minimums.mid(0, 4))
        parser.addOption({name,
                          QStringLiteral("A language with fewer %1 is a finding.")
                              .arg(name.mid(4).replace(u'-', u' ')),
                          QStringLiteral("n")});
    // "min-pack-statements".mid(9) is "statements", and chopped(1) makes it "statement". Both %1
    // in the text take that word: "A statement pack … with fewer statements of its own".
    for (const QString &name : minimums.mid(4))
        parser.addOption({name,
                          QStringLiteral("A %1 pack of the menu (the shared pool aside) with fewer "
                                         "%1s of its own is a finding.")
                              .arg(name.mid(9).chopped(1)),
                          QStringLiteral("n")});
    // process() handles --help and unknown options on its own and ends the program there, so the
    // code below only sees options it declared.
    parser.process(app);

    vexlo::contentcheck::Options options;
    options.bundleDirectory = parser.value(bundleOption);
    options.language = parser.value(languageOption);
    options.deviceName = parser.value(deviceOption);
    options.reviewedDuplicatesDirectory = parser.value(reviewedOption);
    // All six values are read before any is checked, so every bad value prints its own message
    // before the single exit with status 2.
    options.minStatements = count(parser, minimums[0]);
    options.minPunishments = count(parser, minimums[1]);
    options.minStatementPacks = count(parser, minimums[2]);
    options.minPunishmentPacks = count(parser, minimums[3]);
    options.minPackStatements = count(parser, minimums[4]);
    options.minPackPunishments = count(parser, minimums[5]);
    if (options.minStatements < 0 || options.minPunishments < 0 || options.minStatementPacks < 0 ||
        options.minPunishmentPacks < 0 || options.minPackStatements < 0 ||
        options.minPackPunishments < 0)
        return 2;
    // Only the first extra argument is named in the message, however many were given.
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("content_check: unexpected argument \"%1\"; see --help")
                          .arg(parser.positionalArguments().first()));
        return 2;
    }
    // An empty language skips this check. Any other value must be in contentLanguages, so a typo
    // stops the run here instead of checking nothing.
    if (!options.language.isEmpty() &&
        !vexlo::contentcheck::contentLanguages.contains(options.language)) {
        print(stderr, QStringLiteral(
                          "content_check: --language wants one of ru, en, de, es, it, not \"%1\"")
                          .arg(options.language));
        return 2;
    }
    if (!options.deviceName.isEmpty() && !vexlo::DeviceProfile::named(options.deviceName)) {
        print(stderr,
              QStringLiteral("content_check: no device profile \"%1\"").arg(options.deviceName));
        return 2;
    }
    // Both folders default to paths fixed at build time, so these checks also catch a default
    // folder that does not exist.
    if (!QDir(options.reviewedDuplicatesDirectory).exists()) {
        print(stderr, QStringLiteral("content_check: no content folder %1 for --%2")
                          .arg(options.reviewedDuplicatesDirectory, reviewedOption));
        return 2;
    }
    if (!QDir(options.bundleDirectory).exists()) {
        print(stderr,
              QStringLiteral("content_check: no bundle folder %1").arg(options.bundleDirectory));
        return 2;
    }

    // checkBundle is called only after every usage check has passed; every earlier failure has
    // already returned 2.
    const vexlo::contentcheck::Report report = vexlo::contentcheck::checkBundle(options);
    for (const vexlo::contentcheck::Finding &finding : report.findings)
        print(stdout, finding.line());
    // A blank line separates the findings from the summaries, and it is printed only when there
    // were findings.
    if (!report.findings.empty())
        print(stdout, QString());
    for (const vexlo::contentcheck::LanguageSummary &summary : report.summaries)
        for (const QString &line : summary.lines())
            print(stdout, line);
    print(stdout, report.measure.description());
    print(stdout, QString());
    // The per-language totals follow the detailed summary lines and the measure description, with
    // a blank line before them.
    for (const vexlo::contentcheck::LanguageSummary &summary : report.summaries)
        print(stdout, summary.totals());
    print(stdout, report.findings.empty()
                      ? QStringLiteral("No findings.")
                      : QStringLiteral("%1 findings.").arg(report.findings.size()));
    // 0 and 1 depend only on the findings; usage errors have already returned 2, so status 2 never
    // comes from a check result.
    return report.findings.empty() ? 0 : 1;
}
