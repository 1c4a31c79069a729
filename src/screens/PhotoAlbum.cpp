/*
 * Saves images as JPEG files into a folder, each under a new name built from the current time. A
 * default folder for the whole process is held here, and each album copies it into `folder` when
 * the album is built. `save` is static and uses no album state: it creates the folder, then tries
 * the plain name and then numbered names until it can create one that is new. `saveInBackground`
 * copies the album's folder, runs `save` on the scheduler's background queue, and sends the path
 * to the completion through `async`.
 */
#include "screens/PhotoAlbum.h"

#include "core/Environment.h"
#include "core/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QStandardPaths>

namespace vexlo {
namespace {

// A function-local static, so all environments in the process share one default, which starts
// empty; empty means the Pictures folder.
QString &defaultFolder()
{
    static QString path;
    return path;
}

} // namespace

// The folder is chosen once, here, so a later `setDefaultDirectory` leaves existing albums
// unchanged.
PhotoAlbum::PhotoAlbum()
    : folder(!defaultFolder().isEmpty()
                 ? defaultFolder()
                 : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
{}

PhotoAlbum &PhotoAlbum::shared()
{
    return Environment::current().shared<PhotoAlbum>();
}

void PhotoAlbum::setDefaultDirectory(const QString &path)
{
    defaultFolder() = path;
}

QString PhotoAlbum::defaultDirectory()
{
    return defaultFolder();
}

QString PhotoAlbum::save(const QImage &image, const QString &directory)
{
    // An empty result means one of these: a null image, an empty directory, or a directory that
    // `mkpath` could not create (an existing one passes).
    if (image.isNull() || directory.isEmpty() || !QDir().mkpath(directory))
        return {};
    // The name has only second precision, so saves within one second share a stem and are told
    // apart by the loop's suffixes.
    const QString stem = QStringLiteral("Vexlo ") + QDateTime::currentDateTime().toString(
                                                        QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    // With n = 1 the name is the bare stem, with n = 2 it is the stem plus " 2", and so on; once
    // names up to " 999" are all taken, the result is empty.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? stem : stem + QStringLiteral(" %1").arg(n);
        const QString path = QDir(directory).filePath(name + QStringLiteral(".jpg"));
        QFile file(path);
        // NewOnly claims the name atomically: two saves never write into one file.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        QImageWriter writer(&file, "jpeg");
        writer.setQuality(100);
        if (writer.write(image)) {
            file.close();
            return path;
        }
        // A failed write deletes the file it just created and gives up, without trying the next
        // name.
        qCWarning(lcScreens).noquote() << "The photo could not be saved:" << writer.errorString();
        file.close();
        file.remove();
        return {};
    }
    return {};
}

void PhotoAlbum::saveInBackground(const QImage &image,
                                  std::function<void(const QString &)> completion)
{
    Scheduler &scheduler = Environment::current().scheduler();
    // The folder is copied now, so a `setDirectory` made after this call does not change where the
    // queued save writes; the scheduler is captured by reference.
    const QString target = folder;
    scheduler.background([image, target, completion, &scheduler] {
        const QString path = save(image, target);
        // An empty completion is skipped; on failure the completion gets an empty path.
        if (completion)
            scheduler.async([completion, path] { completion(path); });
    });
}

} // namespace vexlo
