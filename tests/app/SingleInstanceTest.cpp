#include "app/DesktopActivation.h"
#include "app/SingleInstance.h"
#include "core/Logging.h"

#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "VexloTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vexlo::testing {
namespace {

using namespace std::chrono_literals;
using Claim = SingleInstance::Claim;
using Status = SingleInstance::ParsedRequest::Status;

// Two copies of the game in one process: the owner answers on this thread's event loop,
// the starting copy claims on a thread of its own, since its claim waits for the answer.
class SingleInstanceTest : public VexloTest
{
protected:
    void SetUp() override
    {
        VexloTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(runtimeDir()));
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
    }

    QString runtimeDir() const { return tempPath(QStringLiteral("runtime")); }

    std::unique_ptr<SingleInstance> makeInstance(const QString &dir = {})
    {
        return std::make_unique<SingleInstance>(dir.isEmpty() ? dataDir() : dir, clock(),
                                                runtimeDir());
    }

    // A second start's claim, while this thread's event loop serves the owner.
    Claim claimElsewhere(SingleInstance::Patience patience = {}, QString *problem = nullptr,
                         const QString &dir = {})
    {
        auto claim = std::async(std::launch::async, [&] {
            auto second = makeInstance(dir);
            second->setPatience(patience);
            const Claim result = second->claim();
            if (problem)
                *problem = second->problem();
            return result;
        });
        EXPECT_TRUE(
            waitUntil([&] { return claim.wait_for(0s) == std::future_status::ready; }, 20000));
        return claim.get();
    }

    // Talks to the owner's socket as any program could; returns what it answered.
    QByteArray exchange(const SingleInstance &owner, const QByteArray &bytes)
    {
        const int fd = connectTo(owner);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL),
                  ssize_t(bytes.size()));
        return answerOn(fd);
    }

    static int connectTo(const SingleInstance &owner)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(owner.socketPath());
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Everything the owner sends until it closes the connection.
    static QByteArray answerOn(int fd)
    {
        QByteArray answer;
        bool closed = false;
        waitUntil([&] {
            char buffer[256];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                answer.append(buffer, n);
            // A reset after the answer (the owner left part of a request unread) ends it too.
            closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            return closed;
        });
        ::close(fd);
        return closed ? answer : QByteArrayLiteral("<still open>");
    }
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsRequestToTheOwnerAndLeavesItAlone)
{
    auto owner = makeInstance();
    ASSERT_EQ(owner->claim(), Claim::Owner);
    EXPECT_TRUE(owner->isListening());
    // The lock file is its owner's alone and names it.
    EXPECT_EQ(QFileInfo(owner->lockFilePath()).permissions().toInt() & 0x0077, 0);
    QFile lockFile(owner->lockFilePath());
    ASSERT_TRUE(lockFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(lockFile.readAll(), QByteArray::number(qint64(::getpid())) + '\n');
    int activations = 0;
    QObject::connect(owner.get(), &SingleInstance::activationRequested, [&] { ++activations; });

    EXPECT_EQ(claimElsewhere(), Claim::HandedOver);
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));
    EXPECT_EQ(claimElsewhere(), Claim::HandedOver);
    EXPECT_TRUE(waitUntil([&] { return activations == 2; }));

    // Once the owner has ended, the next start owns the directory.
    owner.reset();
    EXPECT_FALSE(
        QFile::exists(QDir(dataDir()).filePath(QLatin1String(SingleInstance::lockFileName))));
    EXPECT_EQ(makeInstance()->claim(), Claim::Owner);
}

TEST_F(SingleInstanceTest, EachDataDirectoryHasItsOwnOwner)
{
    const QString other = tempPath(QStringLiteral("other data"));
    ASSERT_TRUE(QDir().mkpath(other));
    auto first = makeInstance();
    auto second = makeInstance(other);
    EXPECT_EQ(first->claim(), Claim::Owner);
    EXPECT_EQ(second->claim(), Claim::Owner);
    EXPECT_NE(first->socketPath(), second->socketPath());
    // The same folder by another spelling is the same directory.
    EXPECT_EQ(claimElsewhere({}, nullptr, other + QLatin1String("/../other data/")),
              Claim::HandedOver);
}

TEST_F(SingleInstanceTest, ALockFileLeftByAKilledCopyIsTakenOver)
{
    // A killed copy leaves its lock file and its socket behind, and its process id may by
    // now name another running program (here, this test itself).
    {
        QFile lockFile(QDir(dataDir()).filePath(QLatin1String(SingleInstance::lockFileName)));
        ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
        lockFile.write(QByteArray::number(qint64(::getpid())) + '\n');
        QFile leftover(makeInstance()->socketPath());
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }

    auto owner = makeInstance();
    EXPECT_EQ(owner->claim(), Claim::Owner);
    EXPECT_TRUE(owner->isListening()) << owner->problem().toStdString();
    EXPECT_EQ(claimElsewhere(), Claim::HandedOver);
}

TEST_F(SingleInstanceTest, AnOwnerThatCannotListenLeavesTheSecondStartWithAMessage)
{
    // A runtime folder others can enter is no place for the socket.
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ExeOther);
    auto owner = makeInstance();
    ASSERT_EQ(owner->claim(), Claim::Owner);
    EXPECT_FALSE(owner->isListening());
    EXPECT_TRUE(owner->problem().contains(QLatin1String("cannot hand over")))
        << owner->problem().toStdString();

    QString problem;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(claimElsewhere({300ms, 300ms}, &problem), Claim::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(problem.contains(QLatin1String("does not answer"))) << problem.toStdString();
    // The owner's lock is still in place.
    EXPECT_TRUE(QFile::exists(owner->lockFilePath()));
}

TEST_F(SingleInstanceTest, WithoutALockFileTheGameRunsUnprotected)
{
    // A data "directory" that is a file: no lock file can be made in it (a read-only folder
    // is the same, but not to root, who may run these tests).
    const QString file = tempPath(QStringLiteral("a file"));
    QFile(file).open(QIODevice::WriteOnly);
    auto instance = makeInstance(file);
    EXPECT_EQ(instance->claim(), Claim::Unprotected);
    EXPECT_TRUE(instance->problem().contains(QLatin1String("not kept out")));
}

TEST_F(SingleInstanceTest, TheOwnerRefusesWhatIsNotARequestAndDropsWhatDoesNotArrive)
{
    auto owner = makeInstance();
    ASSERT_EQ(owner->claim(), Claim::Owner);
    int activations = 0;
    QObject::connect(owner.get(), &SingleInstance::activationRequested, [&] { ++activations; });

    EXPECT_EQ(exchange(*owner, "GET / HTTP/1.1\r\n\r\n"), "error unknown protocol\n");
    EXPECT_EQ(exchange(*owner, "vexlo-handover 1\nactivate\n\nmore\n"),
              "error data after the request\n");
    EXPECT_EQ(exchange(*owner, QByteArray(SingleInstance::maxRequestBytes + 10, 'a')),
              "error request too long\n");
    // A newer copy's command is left aside; the ones this copy knows are carried out.
    EXPECT_EQ(exchange(*owner, "vexlo-handover 1\nimport /tmp/x.json\nactivate\n\n"), "ok\n");
    EXPECT_EQ(activations, 1);

    // A connection that goes quiet half-way gives its place up after the request time.
    const int quiet = connectTo(*owner);
    ASSERT_GE(quiet, 0);
    ASSERT_GT(::send(quiet, "vexlo-handover 1\nacti", 21, MSG_NOSIGNAL), 0);
    waitUntil([] { return false; }, 50);
    clock().advance(SingleInstance::requestSeconds);
    EXPECT_EQ(answerOn(quiet), "");
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(claimElsewhere(), Claim::HandedOver);
}

TEST_F(SingleInstanceTest, ACardFileGivenToASecondStartReachesTheOwnerAsAnAbsolutePath)
{
    auto owner = makeInstance();
    ASSERT_EQ(owner->claim(), Claim::Owner);
    int activations = 0;
    QStringList imports;
    QObject::connect(owner.get(), &SingleInstance::activationRequested, [&] { ++activations; });
    QObject::connect(owner.get(), &SingleInstance::importRequested,
                     [&](const QString &path) { imports << path; });

    const QString file = tempPath(QStringLiteral("a friend's cards.vexlo-cards"));
    auto claim = std::async(std::launch::async, [&] {
        auto second = makeInstance();
        return second->claim(
            {SingleInstance::activateCommand(), SingleInstance::importCardsCommand(file)});
    });
    EXPECT_TRUE(waitUntil([&] { return claim.wait_for(0s) == std::future_status::ready; }, 20000));
    EXPECT_EQ(claim.get(), Claim::HandedOver);
    EXPECT_TRUE(waitUntil([&] { return imports.size() == 1; }));
    EXPECT_EQ(imports, QStringList{file});
    EXPECT_EQ(activations, 1);

    // A path that is not absolute means nothing here (the sender's working folder is not
    // this copy's), and an import without a path neither; the rest of the request still counts.
    {
        LogCapture log(lcApp());
        EXPECT_EQ(exchange(*owner, "vexlo-handover 1\nimport-cards cards.vexlo-cards\n"
                                   "import-cards\nactivate\n\n"),
                  "ok\n");
        EXPECT_EQ(activations, 2);
        EXPECT_EQ(log.lines().size(), 2) << log.text().toStdString();
        EXPECT_TRUE(log.text().contains(QLatin1String("left aside: \"cards.vexlo-cards\"")))
            << log.text().toStdString();
    }
    // The path is taken cleaned.
    EXPECT_EQ(exchange(*owner, "vexlo-handover 1\nimport-cards /tmp/../tmp/./x.vexlo-cards\n\n"),
              "ok\n");
    EXPECT_EQ(imports, (QStringList{file, QStringLiteral("/tmp/x.vexlo-cards")}));
}

TEST_F(SingleInstanceTest, TheLaunchersTokenReachesTheOwnerWithTheActivation)
{
    auto owner = makeInstance();
    ASSERT_EQ(owner->claim(), Claim::Owner);
    QStringList tokens;
    QObject::connect(owner.get(), &SingleInstance::activationRequested,
                     [&](const QString &token) { tokens << token; });

    const QString token = QStringLiteral("gnome-shell-1742-host-vexlo-3_TIME87712345");
    auto claim = std::async(std::launch::async, [&] {
        return makeInstance()->claim({SingleInstance::activateCommand(token)});
    });
    EXPECT_TRUE(waitUntil([&] { return claim.wait_for(0s) == std::future_status::ready; }, 20000));
    EXPECT_EQ(claim.get(), Claim::HandedOver);
    EXPECT_TRUE(waitUntil([&] { return tokens.size() == 1; }));
    EXPECT_EQ(tokens, QStringList{token});

    // A token no launcher makes, from any sender, is dropped; the window still comes forward.
    // (A control character makes the whole request malformed already.)
    LogCapture log(lcApp());
    for (const QByteArray &bad :
         {QByteArray("two words"), QByteArray(DesktopActivation::maxTokenBytes + 1, 'a'),
          QByteArray("t\xc3\xb6ken")}) {
        tokens.clear();
        EXPECT_EQ(exchange(*owner, "vexlo-handover 1\nactivate " + bad + "\n\n"), "ok\n");
        EXPECT_EQ(tokens, QStringList{QString()}) << bad.left(40).toStdString();
    }
    EXPECT_EQ(log.lines().size(), 3) << log.text().toStdString();
    EXPECT_FALSE(log.text().contains(QLatin1String("two words"))) << log.text().toStdString();
}

TEST(SingleInstanceActivation, SendsOnlyATokenALauncherMakes)
{
    const QString longest(DesktopActivation::maxTokenBytes, QLatin1Char('a'));
    const struct
    {
        QString token;
        bool kept;
    } cases[] = {
        {QStringLiteral("kde-host;1700000000;123456;4711_TIME123456"), true},
        {QStringLiteral("wayland:0f2b-\"quoted\\\"-x"), true},
        {longest, true},
        {longest + QLatin1Char('a'), false},
        {QString(), false},
        {QStringLiteral("with space"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("del\x7f"), false},
        {QStringLiteral("t\u00f6ken"), false},
    };
    for (const auto &c : cases) {
        const SingleInstance::Command command = SingleInstance::activateCommand(c.token);
        EXPECT_EQ(command.name, "activate");
        EXPECT_EQ(command.argument, c.kept ? c.token : QString()) << c.token.left(40).toStdString();
    }

    // The launcher's variable: Wayland's first, then X11's, each only when usable.
    const QByteArray savedWayland = qgetenv("XDG_ACTIVATION_TOKEN");
    const QByteArray savedX11 = qgetenv("DESKTOP_STARTUP_ID");
    const auto restore = qScopeGuard([&] {
        for (const auto &[name, value] : {std::pair{"XDG_ACTIVATION_TOKEN", savedWayland},
                                          std::pair{"DESKTOP_STARTUP_ID", savedX11}})
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    });
    const struct
    {
        const char *wayland;
        const char *x11;
        const char *expected;
    } environments[] = {
        {"wl-token", "x-id_TIME5", "wl-token"},
        {nullptr, "x-id_TIME5", "x-id_TIME5"},
        {"", "x-id_TIME5", "x-id_TIME5"},
        {"bad token", "x-id_TIME5", "x-id_TIME5"},
        {nullptr, nullptr, ""},
        {nullptr, "bad id", ""},
    };
    for (const auto &e : environments) {
        e.wayland ? qputenv("XDG_ACTIVATION_TOKEN", e.wayland) : qunsetenv("XDG_ACTIVATION_TOKEN");
        e.x11 ? qputenv("DESKTOP_STARTUP_ID", e.x11) : qunsetenv("DESKTOP_STARTUP_ID");
        EXPECT_EQ(DesktopActivation::launcherToken(), QLatin1String(e.expected))
            << (e.wayland ? e.wayland : "(unset)") << " / " << (e.x11 ? e.x11 : "(unset)");
    }
}

// A startup notification value read back as listeners read it: quotes start and end quoted
// text, a backslash takes the next byte as it is, an unquoted space ends the value.
QByteArray startupValue(const QByteArray &message, const QByteArray &key)
{
    const qsizetype start = message.indexOf(QByteArray(' ' + key + '='));
    if (start < 0)
        return "<no " + key + ">";
    QByteArray value;
    bool quoted = false;
    bool escaped = false;
    for (qsizetype i = start + key.size() + 2; i < message.size(); ++i) {
        const char c = message[i];
        if (escaped) {
            value += c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            break;
        } else {
            value += c;
        }
    }
    return quoted || escaped ? "<unterminated>" : value;
}

TEST(DesktopActivationX11, EndsTheLaunchInPiecesOfTwentyBytes)
{
    const struct
    {
        QByteArray id;
        QByteArray message;
    } cases[] = {
        {"x", "remove: ID=x"},
        // 20 bytes of text: the NUL that ends it needs a second piece.
        {"vexlo_TIME", "remove: ID=vexlo_TIME"},
        {"12345678", "remove: ID=12345678"},
        {"gnome-shell-1742-host-vexlo-3_TIME87712345",
         "remove: ID=gnome-shell-1742-host-vexlo-3_TIME87712345"},
        {"with space", "remove: ID=\"with space\""},
        {"say \"hi\"", "remove: ID=\"say \\\"hi\\\"\""},
        {"back\\slash", "remove: ID=\"back\\\\slash\""},
        {"", "remove: ID=\"\""},
    };
    for (const auto &c : cases) {
        const QByteArray message = DesktopActivation::startupRemoveMessage(c.id);
        EXPECT_EQ(message, c.message) << c.id.toStdString();
        EXPECT_EQ(startupValue(message, "ID"), c.id) << c.id.toStdString();

        const QList<QByteArray> chunks = DesktopActivation::xMessageChunks(message);
        EXPECT_EQ(chunks.size(), message.size() / 20 + 1) << c.id.toStdString();
        QByteArray joined;
        for (const QByteArray &chunk : chunks) {
            EXPECT_EQ(chunk.size(), 20) << c.id.toStdString();
            joined += chunk;
        }
        // The text, its NUL, and NULs to the end of the last piece; none before.
        EXPECT_EQ(joined.left(message.size() + 1), message + '\0') << c.id.toStdString();
        EXPECT_EQ(joined.mid(message.size()), QByteArray(joined.size() - message.size(), '\0'))
            << c.id.toStdString();
    }
}

TEST(DesktopActivationX11, ReadsTheClicksTimeFromTheStartupId)
{
    const struct
    {
        QByteArray id;
        std::optional<std::uint32_t> time;
    } cases[] = {
        {"host-vexlo-3_TIME87712345", 87712345u},
        {"a_TIME1_TIME77", 77u},
        {"x_TIME4294967295", 4294967295u},
        {"x_TIME4294967296", std::nullopt},
        {"x_TIME0", std::nullopt},
        {"x_TIME", std::nullopt},
        {"x_TIME12a", std::nullopt},
        {"x_TIME-1", std::nullopt},
        {"x_TIME 12", std::nullopt},
        {"wayland-token", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopActivation::startupTime(c.id), c.time) << c.id.toStdString();
}

TEST_F(SingleInstanceTest, AJobWithoutAWindowHoldsTheDirectoryWithoutTakingRequests)
{
    auto job = makeInstance();
    ASSERT_EQ(job->claimWithoutListening(), Claim::Owner);
    EXPECT_FALSE(job->isListening());
    // A start meanwhile finds nobody to hand over to and, given the time, says so; the job's
    // lock is untouched.
    QString problem;
    EXPECT_EQ(claimElsewhere({200ms, 200ms}, &problem), Claim::NoAnswer);
    EXPECT_TRUE(QFile::exists(job->lockFilePath()));
    // Once the job has ended, a start owns the directory.
    job.reset();
    auto game = makeInstance();
    ASSERT_EQ(game->claim(), Claim::Owner);
    // A job while the game runs is refused and hands it nothing.
    int activations = 0;
    QObject::connect(game.get(), &SingleInstance::activationRequested, [&] { ++activations; });
    auto second = makeInstance();
    EXPECT_EQ(second->claimWithoutListening(), Claim::Refused);
    EXPECT_TRUE(second->problem().contains(QLatin1String("another copy")))
        << second->problem().toStdString();
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(activations, 0);
}

TEST(SingleInstanceRequest, IsReadLineByLineWithinItsBounds)
{
    using Command = SingleInstance::Command;
    const QByteArray longLine(SingleInstance::maxLineBytes + 1, 'a');
    QByteArray withNul = "vexlo-handover 1\nimport a";
    withNul.append('\0').append("b\n\n");
    QByteArray manyCommands = "vexlo-handover 1\n";
    for (int i = 0; i <= SingleInstance::maxCommands; ++i)
        manyCommands += "activate\n";
    struct Case
    {
        const char *name;
        QByteArray bytes;
        Status status;
        QList<Command> commands;
        QString problem;
    };
    const Case cases[] = {
        {"activate", "vexlo-handover 1\nactivate\n\n", Status::Complete, {{"activate", {}}}, {}},
        {"an argument in UTF-8",
         "vexlo-handover 1\nimport /home/\xc3\xa9l\xc3\xa8ve/packs 2.json\n\n",
         Status::Complete,
         {{"import", QStringLiteral("/home/\u00e9l\u00e8ve/packs 2.json")}},
         {}},
        {"no commands", "vexlo-handover 1\n\n", Status::Complete, {}, {}},
        {"nothing yet", "", Status::Incomplete, {}, {}},
        {"greeting only", "vexlo-handover 1\n", Status::Incomplete, {}, {}},
        {"half a command", "vexlo-handover 1\nactiv", Status::Incomplete, {}, {}},
        {"no end yet", "vexlo-handover 1\nactivate\n", Status::Incomplete, {}, {}},
        {"another version",
         "vexlo-handover 2\nactivate\n\n",
         Status::Invalid,
         {},
         QStringLiteral("unknown protocol")},
        {"carriage returns",
         "vexlo-handover 1\r\nactivate\r\n\r\n",
         Status::Invalid,
         {},
         QStringLiteral("unknown protocol")},
        {"upper-case command",
         "vexlo-handover 1\nActivate\n\n",
         Status::Invalid,
         {},
         QStringLiteral("malformed command")},
        {"empty command",
         "vexlo-handover 1\n activate\n\n",
         Status::Invalid,
         {},
         QStringLiteral("malformed command")},
        {"not UTF-8",
         "vexlo-handover 1\nimport \xff\xfe\n\n",
         Status::Invalid,
         {},
         QStringLiteral("malformed argument")},
        {"a control character",
         QByteArray("vexlo-handover 1\nimport a\x1b[2Jb\n\n"),
         Status::Invalid,
         {},
         QStringLiteral("malformed argument")},
        {"a NUL", withNul, Status::Invalid, {}, QStringLiteral("malformed argument")},
        {"a line too long, unfinished",
         "vexlo-handover 1\n" + longLine,
         Status::Invalid,
         {},
         QStringLiteral("line too long")},
        {"a line too long",
         "vexlo-handover 1\n" + longLine + "\n\n",
         Status::Invalid,
         {},
         QStringLiteral("line too long")},
        {"too many commands",
         manyCommands + '\n',
         Status::Invalid,
         {},
         QStringLiteral("too many commands")},
        {"data after the end",
         "vexlo-handover 1\n\nactivate\n",
         Status::Invalid,
         {},
         QStringLiteral("data after the request")},
    };
    for (const Case &c : cases) {
        const SingleInstance::ParsedRequest parsed = SingleInstance::parseRequest(c.bytes);
        EXPECT_EQ(parsed.status, c.status) << c.name;
        EXPECT_EQ(parsed.commands, c.commands) << c.name;
        EXPECT_EQ(parsed.problem, c.problem) << c.name;
    }
    // What a starting copy sends reads back as it was meant.
    const QList<Command> sent{{"activate", {}}, {"import", QStringLiteral("/tmp/\u00e9 x.json")}};
    EXPECT_EQ(SingleInstance::parseRequest(SingleInstance::requestBytes(sent)).commands, sent);
}

} // namespace
} // namespace vexlo::testing
