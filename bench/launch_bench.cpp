// Time from process start to the first painted window, offscreen: a later launch and a
// first launch (with the content import) of the game, beside a bare Qt Widgets program
// that shows one window, measured alternately in the same run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds until the program printed "first-frame"; -1 when it did not.
double timeToFirstFrame(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    while (process.waitForReadyRead(30000))
        if (process.readAllStandardOutput().contains("first-frame"))
            break;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(30000);
    return process.exitCode() == 0 ? ms : -1.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString game = QStringLiteral(VEXLO_EXECUTABLE);
    const QString bare = QStringLiteral(BARE_WINDOW_EXECUTABLE);
    QTemporaryDir temp;
    const QString laterData = temp.filePath(QStringLiteral("later"));
    const QStringList firstFrame{QStringLiteral("--exit-after-first-frame")};

    // The later launches share a data directory that one first launch has filled.
    timeToFirstFrame(game, QStringList{QStringLiteral("--data-dir"), laterData} + firstFrame);

    std::vector<double> bareTimes, laterTimes, firstTimes;
    for (int i = 0; i < runs; ++i) {
        bareTimes.push_back(timeToFirstFrame(bare, {}));
        laterTimes.push_back(timeToFirstFrame(game, QStringList{QStringLiteral("--data-dir"), laterData} + firstFrame));
        const QString fresh = temp.filePath(QStringLiteral("first-%1").arg(i));
        firstTimes.push_back(timeToFirstFrame(game, QStringList{QStringLiteral("--data-dir"), fresh} + firstFrame));
    }
    for (const auto *times : {&bareTimes, &laterTimes, &firstTimes})
        if (std::count(times->begin(), times->end(), -1.0) > 0) {
            std::fprintf(stderr, "a program failed to start\n");
            return 1;
        }
    const double b = median(bareTimes), l = median(laterTimes), f = median(firstTimes);
    std::printf("bare_window_ms=%.1f\nlater_launch_ms=%.1f\nfirst_launch_ms=%.1f\n", b, l, f);
    std::printf("launch_vs_bare=%.3f\nfirst_launch_vs_bare=%.3f\n", l / b, f / b);
    return 0;
}
