// Peak memory of a game session with the full content, beside a bare Qt Widgets program that
// shows one window, both offscreen and measured alternately in the same run. A session is
// the real program started on the built resources, its game started from the menu and
// <statements> statements dealt with the card's next button (the hidden option --play),
// then quit with SIGTERM; the bare program quits once it has painted. The peak is each
// child's own maximum resident set size, as wait4 reports it.
//     memory_bench [runs] [statements]
// Figures: a later session (the store already filled) and a first one (with the content
// import); the last line is memory_vs_bare=<later session / bare window> (medians).

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Starts the program offscreen and waits for `marker` on its standard output; then asks it
// to quit with SIGTERM (a program that ends by itself is given no marker). The peak resident
// size in KiB, or -1 when the program failed or the marker did not come within a minute.
long peakKiB(const std::vector<std::string> &arguments, const char *marker)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            environment.emplace_back(*e);
    environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> argv, envp;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : environment)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return -1;
    }

    // Output until the marker, or until the program closes it by ending.
    std::string output;
    bool seen = false;
    bool open = true;
    while (open && !seen) {
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 60000) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            open = false;
        else
            output.append(buffer, std::size_t(n));
        seen = marker && output.find(marker) != std::string::npos;
    }
    if (!marker)
        seen = !open;
    ::kill(pid, SIGTERM);
    char buffer[4096];
    while (::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!seen || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

long median(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int statements = argc > 2 ? std::max(0, std::atoi(argv[2])) : 30;
    QTemporaryDir temp;
    const std::string game = VEXLO_EXECUTABLE;
    const std::string bare = BARE_WINDOW_EXECUTABLE;
    const std::string play = std::to_string(statements);
    const auto session = [&](const QString &dataDir) {
        return std::vector<std::string>{game, "--bundle", VEXLO_RESOURCES, "--data-dir",
                                        dataDir.toStdString(), "--play", play};
    };
    const QString laterData = temp.filePath(QStringLiteral("later"));
    // The later sessions share a data directory that one first session has filled.
    if (peakKiB(session(laterData), "played") < 0) {
        std::fprintf(stderr, "the game did not play\n");
        return 1;
    }

    std::vector<long> bareKiB, laterKiB, firstKiB;
    for (int i = 0; i < runs; ++i) {
        bareKiB.push_back(peakKiB({bare}, nullptr));
        laterKiB.push_back(peakKiB(session(laterData), "played"));
        firstKiB.push_back(peakKiB(session(temp.filePath(QStringLiteral("first-%1").arg(i))), "played"));
    }
    for (const auto *values : {&bareKiB, &laterKiB, &firstKiB})
        if (std::count(values->begin(), values->end(), -1L) > 0) {
            std::fprintf(stderr, "a program failed\n");
            return 1;
        }
    const long b = median(bareKiB), l = median(laterKiB), f = median(firstKiB);
    std::printf("statements_per_session=%d\n", statements);
    std::printf("bare_window_peak_kib=%ld\nsession_peak_kib=%ld\nfirst_session_peak_kib=%ld\n", b, l, f);
    std::printf("first_session_memory_vs_bare=%.3f\n", double(f) / double(b));
    std::printf("memory_vs_bare=%.3f\n", double(l) / double(b));
    return 0;
}
