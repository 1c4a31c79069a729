/*
 * Moves the player's own cards between their packs and card files. importFile reads a file through
 * CardFile::readFile with the fit check, turns a file without cards into a NoCards refusal, asks
 * OwnCards for an import plan and presents a confirmation whose Add answer runs addCards, which
 * imports and reports in a second alert. chooseAndImport and chooseAndExport get a path through
 * choose, which uses the set chooser or else Qt's file dialogs. importWithoutWindow reads and
 * imports at once, with no plan or alert, and returns an exit code and a text. Alerts are shown
 * over topmostPresenter of the screen they are given.
 */
#include "app/CardSharing.h"

#include "content/OwnCards.h"
#include "core/Lifetime.h"
#include "core/Logging.h"
#include "game/GameDeck.h"
#include "languages/TranslateHelper.h"
#include "screens/AlertController.h"
#include "screens/Window.h"
#include "screens/WindowHost.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "ui/Alert.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace vexlo {
namespace {

// The dotted suffix, shared by the filter, the default export name and the check that an exported
// path ends with it.
const QString suffix = QLatin1String(".") + QLatin1String(CardFile::fileSuffix);

// Fills the "cardImportAdded" text with two counts in this order: e.g. 3 added and 2 already there
// give the numbers 3 and 2.
QString importedText(int added, int alreadyThere)
{
    return localizedWithFormat(QStringLiteral("cardImportAdded"),
                               {QString::number(added), QString::number(alreadyThere)});
}

// A store that could not save is not the file's fault: the message says that nothing was added.
QString importProblemText(const CardFileProblem &problem)
{
    // Only a failed write gets the general failure text; every other problem speaks for itself
    // through its own message.
    if (problem.error == CardFileError::WriteFailed)
        return localized(QStringLiteral("cardImportFailed"));
    return problem.message();
}

} // namespace

// Follows presentedViewController until a screen presents nothing: a menu presenting a dialog
// presenting an alert gives the alert. A null screen gives null.
ViewController *topmostPresenter(ViewController *screen)
{
    while (screen && screen->presentedViewController())
        screen = screen->presentedViewController();
    return screen;
}

CardSharing::CardSharing(QObject *parent) : QObject(parent) {}

QString CardSharing::defaultExportName()
{
    return localized(QStringLiteral("cardExportDefaultName")) + suffix;
}

QString CardSharing::fileFilter()
{
    // Builds the dialog filter as the localized kind name followed by "(*" and the dotted suffix
    // and ")".
    return localized(QStringLiteral("cardFileKindName")) + QLatin1String(" (*") + suffix +
           QLatin1Char(')');
}

QString CardSharing::startFolder()
{
    return startFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       QDir::homePath());
}

// The documents folder counts only when it is named and exists as a directory; otherwise the home
// folder is used.
QString CardSharing::startFolder(const QString &documents, const QString &home)
{
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return home;
}

QString CardSharing::gameRunningMessage()
{
    return localized(QStringLiteral("cardImportGameRunning"));
}

QString CardSharing::choose(const FileRequest &request, ViewController *screen)
{
    // A set chooser replaces the desktop dialogs entirely, so no dialog opens.
    if (fileChooser)
        return fileChooser(request);
    // Over the desktop window, so that the dialog stays with the game.
    QWidget *parent = screen ? screen->window() : nullptr;
    // A phone Window with a host hands the dialog to the host widget.
    if (auto *phone = qobject_cast<Window *>(parent); phone && phone->host())
        parent = phone->host();
    if (request.mode == FileRequest::Mode::Open)
        return QFileDialog::getOpenFileName(parent, request.title, request.path, request.filter);
    return QFileDialog::getSaveFileName(parent, request.title, request.path, request.filter);
}

AlertController *CardSharing::importFile(const QString &path, Window *window)
{
    // A null window gives a null screen, and the import then returns null without reading the
    // file.
    return importFile(path, window ? window->topmostViewController() : nullptr);
}

AlertController *CardSharing::importFile(const QString &path, ViewController *screen)
{
    // Nothing is read when there is no screen to ask over.
    screen = topmostPresenter(screen);
    if (!screen)
        return nullptr;
    const CardFileReadResult read = CardFile::readFile(path, fits);
    CardFileProblem problem = read.problem;
    // A file that reads without a problem but holds no cards is refused like any other bad file.
    if (!problem && read.contents.cards.empty())
        problem = {CardFileError::NoCards, 0, QStringLiteral("no cards")};
    if (problem) {
        // The log gets the details; the player sees only the problem's message.
        qCInfo(lcApp).noquote() << "Card file" << path << "refused:" << problem.details;
        return showAlert(problem.message(), screen);
    }

    // The plan only counts new and present cards; nothing is written until Add is chosen.
    const OwnCardImportPlan plan = OwnCards().planImport(read.contents);
    // When every card is already there, a plain message replaces the confirmation.
    if (plan.newCards.empty())
        return showAlert(localized(QStringLiteral("cardImportNothingNew")), screen);

    auto *alert = new AlertController(localized(QStringLiteral("cardImportTitle")),
                                      localizedWithFormat(QStringLiteral("cardImportSummary"),
                                                          {QString::number(plan.newCards.size()),
                                                           QString::number(plan.alreadyThere)}));
    // Guarded so that addCards sees null, and shows no alert, when the screen is gone before Add
    // is chosen.
    QPointer<ViewController> presenter(screen);
    // Add is the emphasised answer (drawn bold, chosen by Return); Escape cancels.
    alert->addAction({localized(QStringLiteral("cardImportCancel")),
                      AlertController::Action::Style::Default, nullptr});
    // The contents are captured by value, so the Add answer imports what was read here even if the
    // file changes meanwhile.
    alert->addAction(
        {localized(QStringLiteral("cardImportAdd")), AlertController::Action::Style::Cancel,
         tiedTo(this,
                [this, presenter, contents = read.contents] { addCards(contents, presenter); })});
    screen->present(alert, true);
    return alert;
}

void CardSharing::addCards(const CardFileContents &contents, QPointer<ViewController> screen)
{
    // The callback gives each new card GameDeck's starting show count for its kind.
    const OwnCardImportResult result =
        OwnCards().importCards(contents, [](OwnCardKind kind) { return GameDeck::startingShowCount(kind); });
    QString text;
    if (result.problem) {
        qCWarning(lcApp).noquote() << "The cards of a card file could not be added:"
                             << result.problem.details;
        text = importProblemText(result.problem);
    } else {
        text = importedText(result.added, result.alreadyThere);
        // The analytics event and the signal come only after a successful import.
        AnalyticsHelper::logEvent(events::ownCardsImported, {{events::amount, result.added}});
        Q_EMIT cardsImported(result.added);
    }
    // The presenter is looked up again now, as other screens may have been presented since the
    // confirmation.
    if (ViewController *presenter = topmostPresenter(screen))
        showAlert(text, presenter);
}

void CardSharing::chooseAndImport(ViewController *screen)
{
    const QString path =
        choose({FileRequest::Mode::Open, localized(QStringLiteral("cardImportTitle")),
                startFolder(), fileFilter()},
               screen);
    // An empty path means the player cancelled.
    if (!path.isEmpty())
        importFile(path, screen);
}

void CardSharing::chooseAndExport(ViewController *screen, std::optional<OwnCardKind> kind)
{
    OwnCards own;
    const CardFileContents contents = own.exportContents(kind);
    // With nothing to export no dialog opens; the player is told so instead.
    if (contents.cards.empty()) {
        showAlert(localized(QStringLiteral("cardExportNothing")), topmostPresenter(screen));
        return;
    }
    // The save dialog opens in the start folder with the default file name already filled in.
    QString path = choose({FileRequest::Mode::Save, localized(QStringLiteral("cardExportTitle")),
                           QDir(startFolder()).filePath(defaultExportName()), fileFilter()},
                          screen);
    if (path.isEmpty())
        return;
    // The desktop's dialog leaves the suffix to the player; without it a double click would
    // not open the file in the game.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    const CardFileProblem problem = CardFile::writeFile(path, contents);
    // A failed write emits nothing; the player sees the problem's message.
    if (problem) {
        qCWarning(lcApp).noquote() << "Own cards could not be exported to" << path << ":"
                             << problem.details;
        showAlert(problem.message(), topmostPresenter(screen));
        return;
    }
    const int count = int(contents.cards.size());
    AnalyticsHelper::logEvent(events::ownCardsExported, {{events::amount, count}});
    Q_EMIT cardsExported(count);
    // The done alert names only the file, not its folder.
    showAlert(localizedWithFormat(QStringLiteral("cardExportDone"), {QFileInfo(path).fileName()}),
              topmostPresenter(screen));
}

// Unlike importFile there is no plan, no confirmation and no show-count callback; a refused read
// and a failed import both give exitRefused.
CardSharing::Report CardSharing::importWithoutWindow(const QString &path)
{
    const CardFileReadResult read = CardFile::readFile(path, fits);
    if (read.problem)
        return {exitRefused, read.problem.message()};
    const OwnCardImportResult result = OwnCards().importCards(read.contents);
    if (result.problem)
        return {exitRefused, importProblemText(result.problem)};
    AnalyticsHelper::logEvent(events::ownCardsImported, {{events::amount, result.added}});
    Q_EMIT cardsImported(result.added);
    return {0, importedText(result.added, result.alreadyThere)};
}

} // namespace vexlo
