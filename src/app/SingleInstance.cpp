/*
 * Keeps one running copy per data directory and lets a later start hand its commands to it. A copy
 * first takes an exclusive flock on a lock file inside the data directory. The owner then listens
 * on a Unix socket in the runtime folder, named from a hash of the canonical data directory. A
 * copy that finds the lock held connects and sends a line request: a greeting, one line per
 * command, then a blank line. It reads back "ok" or "error <reason>". The owner accepts peers
 * through socket notifiers, keeps them in a map by id, parses each request, answers it and emits
 * signals for its commands.
 */
#include "app/SingleInstance.h"

#include "app/DesktopActivation.h"
#include "core/Logging.h"
#include "core/Scheduler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vexlo {

// One accepted peer. `received` gathers bytes across reads until parseRequest finds a whole
// request.
struct SingleInstance::Connection
{
    int fd = -1;
    QByteArray received;
    QSocketNotifier *notifier = nullptr; // a child of the SingleInstance
};

namespace {

// How often a starting copy looks again while the lock is held and nobody listens.
constexpr auto retryInterval = std::chrono::milliseconds(20);

// Closes the descriptor on every return path of handOver.
class FdCloser
{
public:
    explicit FdCloser(int fd) : fd(fd) {}
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;

private:
    int fd;
};

// Gives nullopt for an empty path or one that fills sun_path. The >= leaves at least one byte for
// the terminating zero, which the zeroed struct supplies.
std::optional<sockaddr_un> socketAddress(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || std::size_t(encoded.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
    return address;
}

// Loops over partial sends. MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a
// SIGPIPE. Zero bytes sent, or any error but EINTR, gives false.
bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Only processes of this user may hand anything over.
bool fromThisUser(int fd)
{
    // SO_PEERCRED (Linux) reports the credentials of the process at the other end of the socket.
    ucred credentials = {};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::geteuid();
}

// A folder nobody but this user can enter, so that nobody else reaches the socket.
bool isPrivateFolder(const QString &path)
{
    // A zero mode & 077 means no permission bits for group or others.
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool isCommandName(const QByteArray &name)
{
    // One to 32 bytes, the first a lowercase letter, the rest lowercase letters, digits or
    // hyphens. "import-cards" passes; "Import" and "9x" do not.
    if (name.isEmpty() || name.size() > 32 || name.front() < 'a' || name.front() > 'z')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool hasControlCharacter(const QString &text)
{
    // Below 0x20 or DEL. A newline inside an argument would otherwise break the line protocol.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The same folder under every spelling and through every link.
QString canonicalPath(const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist. Such a path is made absolute
    // without resolving links.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

// dataDir is canonical, so two spellings of one folder share both the lock file and the socket
// name.
SingleInstance::SingleInstance(const QString &dataDirectory, Scheduler &scheduler,
                               const QString &runtimeDirectory, QObject *parent)
    : QObject(parent), dataDir(canonicalPath(dataDirectory)), scheduler(scheduler),
      lockPath(QDir(dataDir).filePath(QLatin1String(lockFileName)))
{
    // With no runtime folder, `socket` stays empty and socketAddress refuses it. Then this copy
    // never listens, and a hand-over always finds no listener.
    const QString runtime = runtimeDirectory.isEmpty()
                                ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                : runtimeDirectory;
    if (!runtime.isEmpty()) {
        // The first 16 bytes of SHA-256 give 32 hex digits, so the name is "vexlo-" plus 32
        // characters. That keeps the whole path short enough for sun_path.
        const QByteArray hash =
            QCryptographicHash::hash(dataDir.toUtf8(), QCryptographicHash::Sha256).left(16);
        socket = QDir(runtime).filePath(QLatin1String("vexlo-") + QLatin1String(hash.toHex()));
    }
}

SingleInstance::~SingleInstance()
{
    // Stops listening first, so no new request is accepted while the lock is given up.
    stopListening();
    if (lockFd >= 0) {
        // Removed while still locked: a copy that opened it meanwhile finds it gone once it
        // gets the lock, and tries again.
        ::unlink(QFile::encodeName(lockPath).constData());
        ::close(lockFd);
    }
}

// Retries every 20 ms while the lock is held but the handover finds nobody listening, up to
// wait.forListener after the start. An owner may be between taking the lock and calling listen, or
// may still be starting up. The result of listen() is not checked: an Owner without a socket has
// problemText set instead.
SingleInstance::Claim SingleInstance::claim(const QList<Command> &commands)
{
    const QByteArray request = requestBytes(commands);
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        switch (tryLock()) {
        case Lock::Taken:
            listen();
            return Claim::Owner;
        case Lock::Impossible:
            // tryLock leaves errno set to the failure it met, and it is read here for the message.
            problemText = QStringLiteral("the lock file '%1' cannot be made (%2), so a second "
                                         "copy started on this data directory is not kept out")
                              .arg(lockPath, QString::fromLocal8Bit(std::strerror(errno)));
            return Claim::Unprotected;
        case Lock::Held:
            break;
        }
        switch (handOver(request)) {
        case HandOver::Delivered:
            return Claim::HandedOver;
        case HandOver::Refused:
            return Claim::Refused;
        case HandOver::NoListener:
            break;
        }
        // Timed only after a failed handover, so at least one attempt is always made.
        if (std::chrono::steady_clock::now() - started >= wait.forListener) {
            problemText = QStringLiteral("another copy of the game is using the data directory "
                                         "'%1' and does not answer")
                              .arg(dataDir);
            return Claim::NoAnswer;
        }
        QThread::msleep(std::uint64_t(retryInterval.count()));
    }
}

// A single attempt that never opens a socket. A held lock is a refusal rather than a handover.
SingleInstance::Claim SingleInstance::claimWithoutListening()
{
    switch (tryLock()) {
    case Lock::Taken:
        return Claim::Owner;
    case Lock::Held:
        problemText = QStringLiteral("another copy of the game is using the data directory '%1'")
                          .arg(dataDir);
        return Claim::Refused;
    case Lock::Impossible:
        break;
    }
    problemText = QStringLiteral("the lock file '%1' cannot be made (%2), so a copy of the game "
                                 "started meanwhile is not kept out")
                      .arg(lockPath, QString::fromLocal8Bit(std::strerror(errno)));
    return Claim::Unprotected;
}

SingleInstance::Lock SingleInstance::tryLock()
{
    const QByteArray path = QFile::encodeName(lockPath);
    // Nothing is synced: the lock lives in the kernel, the file's contents are only a note.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_NOFOLLOW makes a symbolic link at the lock path fail instead of being followed. The
        // file is created readable only by this user.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Lock::Impossible;
        // Non-blocking: EWOULDBLOCK means another process holds the lock. errno is put back after
        // close() so callers report the flock error.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return error == EWOULDBLOCK ? Lock::Held : Lock::Impossible;
        }
        // The owner before removed the file on its way out after this copy had opened it.
        struct stat opened = {};
        struct stat named = {};
        // The descriptor and the name must be the same file (same device and inode). Otherwise the
        // lock is on a file nobody else will open.
        if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0 ||
            opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        const QByteArray note = QByteArray::number(qint64(::getpid())) + '\n';
        // Truncated first, so a shorter pid leaves no digits of the one before. A failed write is
        // ignored.
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written =
                ::write(fd, note.constData(), std::size_t(note.size()));
        }
        lockFd = fd;
        return Lock::Taken;
    }
    // Lost the race three times; EAGAIN gives the message a cause.
    errno = EAGAIN;
    return Lock::Impossible;
}

// A failure to connect or to send counts as NoListener, so claim keeps retrying.
SingleInstance::HandOver SingleInstance::handOver(const QByteArray &request)
{
    const std::optional<sockaddr_un> address = socketAddress(socket);
    if (!address)
        return HandOver::NoListener;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return HandOver::NoListener;
    FdCloser closer(fd);
    // A listener whose queue is full makes connect() wait; not for long.
    const timeval sendLimit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0)
        return HandOver::NoListener;
    if (!sendAll(fd, request))
        return HandOver::NoListener;

    QByteArray answer;
    // Reads until a newline arrives, 512 bytes have come, or wait.forAnswer runs out.
    const auto deadline = std::chrono::steady_clock::now() + wait.forAnswer;
    while (!answer.contains('\n') && answer.size() < 512) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // The time left is clamped to zero, so a past deadline makes poll return at once.
        const int ready = ::poll(&p, 1, int(std::max<std::int64_t>(0, left.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout counts as Delivered: the request already sits in the listener's queue.
        if (ready == 0) // still launching: the request waits in its queue
            return HandOver::Delivered;
        if (ready < 0)
            return HandOver::NoListener;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // gone without answering: it ended, or was killed
            return HandOver::NoListener;
        answer.append(buffer, n);
    }
    // Only an answer starting with "ok\n" is a success; anything else is a refusal.
    if (answer.startsWith("ok\n"))
        return HandOver::Delivered;
    QString reason = QString::fromUtf8(answer.left(answer.indexOf('\n')));
    // Control characters are stripped before the peer's text goes into problemText.
    reason.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    problemText =
        QStringLiteral("the running copy of the game refused the request (%1)").arg(reason);
    return HandOver::Refused;
}

// Refuses to listen unless the socket's folder belongs to this user alone.
bool SingleInstance::listen()
{
    const std::optional<sockaddr_un> address = socketAddress(socket);
    if (!address || !isPrivateFolder(QFileInfo(socket).absolutePath())) {
        problemText = QStringLiteral("no private runtime folder for the socket '%1'; a later start "
                                     "cannot hand over to this copy")
                          .arg(socket);
        return false;
    }
    // Non-blocking, so the accept loop ends once the queue is empty instead of waiting.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A socket left by a copy that was killed; the lock says that no copy listens on it now.
    ::unlink(address->sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0 ||
        ::listen(fd, maxConnections) != 0) {
        problemText = QStringLiteral("cannot listen on '%1': %2; a later start cannot hand over "
                                     "to this copy")
                          .arg(socket, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    listenFd = fd;
    listenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(listenNotifier.get(), &QSocketNotifier::activated, this,
            &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::stopListening()
{
    // closeConnection erases the entry, so this loop ends.
    while (!connections.empty())
        closeConnection(connections.begin()->first);
    if (listenFd < 0)
        return;
    listenNotifier.reset();
    ::close(listenFd);
    listenFd = -1;
    ::unlink(QFile::encodeName(socket).constData());
}

void SingleInstance::acceptConnections()
{
    for (;;) {
        // Accepts until accept4 fails, normally with EAGAIN once the queue is drained.
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        // Closed without an answer: the sender's read sees the end and takes it as NoListener.
        if (connections.size() >= std::size_t(maxConnections) || !fromThisUser(fd)) {
            ::close(fd);
            continue;
        }
        // Ids are never reused, so a late timeout or notifier call for a closed peer finds nothing
        // in the map.
        const std::uint64_t id = nextConnectionId++;
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(connection->notifier, &QSocketNotifier::activated, this,
                [this, id] { readConnection(id); });
        connections.emplace(id, std::move(connection));
        // A request that does not arrive in time gives its place up.
        scheduler.after(requestSeconds, this, [this, id] { closeConnection(id); });
        readConnection(id); // it may all be there already
    }
}

void SingleInstance::readConnection(std::uint64_t id)
{
    const auto found = connections.find(id);
    if (found == connections.end())
        return;
    Connection &connection = *found->second;
    bool ended = false;
    char buffer[4096];
    // Reads until EAGAIN, end of stream, an error, or more than maxRequestBytes. Past that size,
    // parseRequest answers with an error.
    while (connection.received.size() <= maxRequestBytes) {
        const ssize_t n = ::read(connection.fd, buffer, sizeof buffer);
        if (n > 0) {
            connection.received.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN means more may still come. End of stream or any other error means this peer will
        // send nothing more.
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    const ParsedRequest parsed = parseRequest(connection.received);
    switch (parsed.status) {
    // A partial request from a peer still connected waits for the next notifier call.
    case ParsedRequest::Status::Incomplete:
        if (ended)
            closeConnection(id);
        return;
    case ParsedRequest::Status::Invalid:
        sendAll(connection.fd, "error " + parsed.problem.toUtf8() + '\n');
        closeConnection(id);
        return;
    case ParsedRequest::Status::Complete:
        // Answered and closed before the commands run, so the sender is not kept waiting on
        // whatever their signals start.
        sendAll(connection.fd, QByteArrayLiteral("ok\n"));
        closeConnection(id);
        carryOut(parsed.commands);
        return;
    }
}

void SingleInstance::closeConnection(std::uint64_t id)
{
    const auto found = connections.find(id);
    if (found == connections.end())
        return;
    // Called from the notifier's own signal: it goes once that has returned.
    found->second->notifier->setEnabled(false);
    found->second->notifier->deleteLater();
    ::close(found->second->fd);
    connections.erase(found);
}

void SingleInstance::carryOut(const QList<Command> &commands)
{
    for (const Command &command : commands) {
        // Unknown names are ignored.
        if (command.name == "activate") {
            const bool usable = DesktopActivation::isUsableToken(command.argument);
            if (!usable && !command.argument.isEmpty())
                qCWarning(lcApp) << "An activation token that no launcher makes is left aside";
            // An unusable token still asks for activation, with an empty token.
            Q_EMIT activationRequested(usable ? command.argument : QString());
        } else if (command.name == "import-cards") {
            // Any path of this user's is taken; reading it is where the file itself is
            // checked. A relative one would be read from this copy's working folder, not the
            // sender's.
            if (QDir::isAbsolutePath(command.argument))
                Q_EMIT importRequested(QDir::cleanPath(command.argument));
            else
                qCWarning(lcApp).nospace()
                    << "A card file handed over without an absolute path is left aside: "
                    << command.argument;
        }
    }
}

SingleInstance::Command SingleInstance::activateCommand(const QString &token)
{
    // An unusable token is dropped, so the command goes out as a bare "activate".
    return {QByteArrayLiteral("activate"),
            DesktopActivation::isUsableToken(token) ? token : QString()};
}

QByteArray SingleInstance::requestBytes(const QList<Command> &commands)
{
    // For an import this gives "<greeting>\nimport-cards /home/u/a.cards\n\n".
    QByteArray bytes = QByteArray(greeting) + '\n';
    for (const Command &command : commands) {
        bytes += command.name;
        if (!command.argument.isEmpty())
            bytes += ' ' + command.argument.toUtf8();
        bytes += '\n';
    }
    return bytes + '\n';
}

SingleInstance::ParsedRequest SingleInstance::parseRequest(const QByteArray &bytes)
{
    ParsedRequest result;
    // Clears any commands gathered so far and returns a copy of the result.
    const auto invalid = [&result](const char *why) {
        result.status = ParsedRequest::Status::Invalid;
        result.commands.clear();
        result.problem = QString::fromLatin1(why);
        return result;
    };
    if (bytes.size() > maxRequestBytes)
        return invalid("request too long");
    bool greeted = false;
    for (qsizetype at = 0;;) {
        const qsizetype end = bytes.indexOf('\n', at);
        // With no newline the request is Incomplete, unless the unfinished line is already too
        // long.
        if (end < 0) {
            if (bytes.size() - at > maxLineBytes)
                return invalid("line too long");
            result.commands.clear();
            return result; // the rest has not arrived yet
        }
        const QByteArray line = bytes.sliced(at, end - at);
        at = end + 1;
        if (line.size() > maxLineBytes)
            return invalid("line too long");
        if (!greeted) {
            if (line != greeting)
                return invalid("unknown protocol");
            greeted = true;
            continue;
        }
        // A blank line ends the request and must be the last thing received.
        if (line.isEmpty()) {
            if (at != bytes.size())
                return invalid("data after the request");
            result.status = ParsedRequest::Status::Complete;
            return result;
        }
        // Checked before the append, so a request holds at most maxCommands commands.
        if (result.commands.size() == maxCommands)
            return invalid("too many commands");
        const qsizetype space = line.indexOf(' ');
        // The name ends at the first space, and the argument is the whole rest, spaces included.
        // "import-cards /a b.cards" gives the argument "/a b.cards".
        Command command{space < 0 ? line : line.first(space), {}};
        if (!isCommandName(command.name))
            return invalid("malformed command");
        if (space >= 0) {
            // Stateless decoding of each argument on its own: invalid UTF-8 sets hasError.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            command.argument = decoder.decode(line.sliced(space + 1));
            if (decoder.hasError() || hasControlCharacter(command.argument))
                return invalid("malformed argument");
        }
        result.commands.append(command);
    }
}

} // namespace vexlo
