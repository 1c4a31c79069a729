#pragma once

#include "content/CardFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace vexlo {

class AlertController;
class ViewController;
class Window;

// Sharing the player's own cards: a friend's card file brought in (from the Import button,
// a file dropped on the window, or the command line) and the player's cards written out.
// A file is outside input: whatever is wrong with it is said in an alert in the interface
// language and nothing of the player's changes. A file that reads well is first shown as
// what it would add ("n new, m already there"), then added whole or not at all.
class CardSharing : public QObject
{
    Q_OBJECT

public:
    // What a file dialog is asked for. The chooser answers with a path, or an empty text when
    // the player cancelled.
    struct FileRequest
    {
        enum class Mode
        {
            Open,
            Save
        };
        Mode mode = Mode::Open;
        QString title;
        // The folder it opens in (Save: with the suggested file name).
        QString path;
        // "Name (*.vexlo-cards)".
        QString filter;
    };
    using FileChooser = std::function<QString(const FileRequest &request)>;

    // What an import without a window did: the process's exit code and the text it prints.
    struct Report
    {
        int exitCode = 0;
        QString text;
    };

    explicit CardSharing(QObject *parent = nullptr);

    // The file dialogs; the desktop's by default, over the window's desktop window.
    void setFileChooser(FileChooser chooser) { fileChooser = std::move(chooser); }
    // Whether a card's text fits on the card view; imported cards are held to it too.
    void setFitCheck(CardFitCheck check) { fits = std::move(check); }
    const CardFitCheck &fitCheck() const { return fits; }

    // Reads the file and asks over `screen` (over whatever it presents): a refusal, the
    // message that nothing is new, or the confirmation with Add and Cancel. Returns the alert.
    AlertController *importFile(const QString &path, ViewController *screen);
    // The same over whatever the window shows on top.
    AlertController *importFile(const QString &path, Window *window);
    // The Import button: a file dialog for card files, then `importFile`.
    void chooseAndImport(ViewController *screen);
    // The Export button: the cards of `kind` (both kinds when none) to a file the player
    // names in a file dialog, written whole or not at all, and an alert that says how it went.
    void chooseAndExport(ViewController *screen, std::optional<OwnCardKind> kind = std::nullopt);

    // `vexlo --import-cards FILE`: adds the file's new cards at once, without asking, and says
    // what it did in the interface language (exit code 0), or why the file was refused (1).
    Report importWithoutWindow(const QString &path);

    static constexpr int exitRefused = 1;
    // Another copy of the game holds the data directory.
    static constexpr int exitGameRunning = 3;
    static QString gameRunningMessage();

    // The default name of an exported file, in the interface language, with its suffix.
    static QString defaultExportName();
    static QString fileFilter();
    // The folder the file dialogs open in: the player's documents folder, or the home folder
    // when there is none (rather than wherever the game was started from).
    static QString startFolder();
    static QString startFolder(const QString &documents, const QString &home);

Q_SIGNALS:
    // Cards were added to the player's packs (the editor shows them).
    void cardsImported(int added);
    void cardsExported(int count);

private:
    QString choose(const FileRequest &request, ViewController *screen);
    void addCards(const CardFileContents &contents, QPointer<ViewController> screen);

    FileChooser fileChooser;
    CardFitCheck fits;
};

// The screen an alert is presented from so that it shows on top: the one `screen`
// presents, and so on up.
ViewController *topmostPresenter(ViewController *screen);

} // namespace vexlo
