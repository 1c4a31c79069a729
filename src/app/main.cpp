#include "CoreDataManager.h"
#include "Environment.h"
#include "RandomSource.h"
#include "Scheduler.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>

using namespace vexlo;

namespace {

// Resources sit beside the program in the build tree, or under share/vexlo when installed.
QString findResources(const QString &requested)
{
    if (!requested.isEmpty())
        return requested;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates{appDir + QLatin1String("/../share/vexlo/resources"),
                                 appDir + QLatin1String("/../../resources")};
    for (const QString &candidate : candidates)
        if (QDir(candidate).exists(QStringLiteral("Info.json")))
            return QDir(candidate).absolutePath();
    return QStringLiteral(VEXLO_BUILD_RESOURCES);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vexlo"));
    QApplication::setApplicationVersion(QStringLiteral(VEXLO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vexlo, a party game around one screen"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep the game's files in <dir>."),
                                     QStringLiteral("dir"));
    const QCommandLineOption resources(QStringLiteral("resources"),
                                       QStringLiteral("Read the game's resources from <dir>."),
                                       QStringLiteral("dir"));
    parser.addOption(dataDir);
    parser.addOption(resources);
    parser.process(app);

    const QString data = parser.isSet(dataDir) ? parser.value(dataDir) : defaultDataDirectory();
    Environment::install(std::make_unique<Environment>(data, findResources(parser.value(resources)),
                                                       std::make_unique<QtScheduler>(),
                                                       std::make_unique<SystemRandom>()));
    CoreDataManager::shared().mainContext();

    QLabel window(QStringLiteral("Vexlo"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(390, 844);
    window.show();
    const int result = app.exec();
    Environment::install(nullptr);
    return result;
}
