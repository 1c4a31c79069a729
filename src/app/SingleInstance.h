#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

class QSocketNotifier;

namespace vexlo {

class Scheduler;

// One running copy of the game per data directory. The copy that locks the file "vexlo.lock"
// in the data directory (flock) holds it for its whole run and listens on a local socket in
// the user's runtime directory, named after the data directory. A copy started while the lock
// is held hands its request (bring the window to the front) to the running copy over that
// socket and ends. The system drops the lock of a copy that ends in any way, killed included,
// so a lock file left behind is simply taken over; the file names the owner's process id.
//
// The socket speaks a small line protocol, UTF-8, each line ended by "\n":
//     vexlo-handover 1        greeting: the protocol and its version
//     activate [token]        one command per line: a lower-case word, optionally a space
//     import-cards /abs/path  and an argument (text without control characters)
//     ...
//     (empty line)            ends the request
// and the running copy answers "ok" or "error <reason>" on one line, then closes. Commands it
// does not know are left aside, and so is an argument a command takes none of, so that a
// newer copy can send more: copies before the activation token read "activate <token>" as
// "activate". The token is the one the starting copy's launcher gave it (DesktopActivation);
// one that no launcher makes is dropped and the window still comes forward. A request has
// at most `maxCommands` commands and `maxRequestBytes` bytes and must arrive within
// `requestSeconds`; only the same user's processes are listened to.
//
// Plain POSIX sockets rather than Qt's network module, which a launch does not load.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    struct Command
    {
        QByteArray name;
        QString argument;
        bool operator==(const Command &) const = default;
    };

    struct ParsedRequest
    {
        enum class Status
        {
            Incomplete,
            Complete,
            Invalid
        };
        Status status = Status::Incomplete;
        QList<Command> commands;
        QString problem; // why an invalid request is refused
    };

    enum class Claim
    {
        Owner,       // this copy holds the data directory
        HandedOver,  // the running copy took the request; this copy should end
        Unprotected, // the lock file cannot be made (a read-only folder): run without it
        NoAnswer,    // the directory is locked by a running copy that does not answer
        Refused,     // the running copy refused the request
    };

    // How long a starting copy waits: for the running copy's socket to accept it (a copy that
    // has just taken the lock listens a moment later), and for its answer. A copy that
    // accepted but has not answered yet is still launching: the request waits in its queue.
    struct Patience
    {
        std::chrono::milliseconds forListener{5000};
        std::chrono::milliseconds forAnswer{5000};
    };

    static constexpr const char *lockFileName = "vexlo.lock";
    static constexpr const char *greeting = "vexlo-handover 1";
    static constexpr int maxCommands = 16;
    static constexpr int maxRequestBytes = 16 * 1024;
    static constexpr int maxLineBytes = 4096;
    static constexpr int maxConnections = 8;
    static constexpr double requestSeconds = 5.0;

    // `runtimeDirectory` holds the socket; empty for the user's runtime directory.
    // `scheduler` drops connections that do not finish their request in time.
    SingleInstance(const QString &dataDirectory, Scheduler &scheduler,
                   const QString &runtimeDirectory = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the data directory for this run, or hands `commands` to the copy that has it.
    Claim claim(const QList<Command> &commands = {activateCommand(QString())});
    // Takes the data directory for a short job without a window (Owner), which no later start
    // hands anything to: a start meanwhile waits for the lock, as for a copy still launching.
    // `Refused` when a running copy holds it; nothing is handed to it.
    Claim claimWithoutListening();
    // What went wrong, for the message of a claim that is not Owner or HandedOver, or a
    // warning when the owner could not listen.
    QString problem() const { return problemText; }
    void setPatience(Patience patience) { wait = patience; }

    QString lockFilePath() const { return lockPath; }
    QString socketPath() const { return socket; }
    bool isListening() const { return listenFd >= 0; }

    // Bring the window to the front, with the launcher's activation token when it is a
    // usable one (DesktopActivation::isUsableToken).
    static Command activateCommand(const QString &token = {});
    // Show the import of a card file; the path is absolute.
    static Command importCardsCommand(const QString &absolutePath)
    {
        return {QByteArrayLiteral("import-cards"), absolutePath};
    }
    static QByteArray requestBytes(const QList<Command> &commands);
    static ParsedRequest parseRequest(const QByteArray &bytes);

Q_SIGNALS:
    // A later start asked for the window, with its launcher's token (empty: none).
    void activationRequested(const QString &token);
    // A later start was given a card file to import (an absolute path, not yet looked at).
    void importRequested(const QString &path);

private:
    enum class HandOver
    {
        Delivered,
        NoListener,
        Refused
    };
    struct Connection;

    enum class Lock
    {
        Taken,
        Held,
        Impossible
    };
    Lock tryLock();
    bool listen();
    void stopListening();
    HandOver handOver(const QByteArray &request);
    void acceptConnections();
    void readConnection(std::uint64_t id);
    void closeConnection(std::uint64_t id);
    void carryOut(const QList<Command> &commands);

    QString dataDir;
    Scheduler &scheduler;
    QString lockPath;
    QString socket;
    int lockFd = -1;
    Patience wait;
    QString problemText;
    int listenFd = -1;
    std::unique_ptr<QSocketNotifier> listenNotifier;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections;
    std::uint64_t nextConnectionId = 0;
};

} // namespace vexlo
