/*
 * Writes one file on its own thread and keeps only the newest contents asked for. write hands data
 * over under the mutex. run takes it and writes it through QSaveFile. wait blocks until nothing is
 * pending or in progress and then reports how the last write went. The destructor stops the thread
 * only after pending contents are written.
 */
#include "core/BackgroundFileWriter.h"

#include "core/Logging.h"

#include <QSaveFile>

namespace vexlo {

BackgroundFileWriter::BackgroundFileWriter(QString filePath, QString description)
    : path(std::move(filePath)), description(std::move(description))
{}

BackgroundFileWriter::~BackgroundFileWriter()
{
    {
        std::lock_guard lock(mutex);
        // run returns only when nothing is pending, so contents handed over before destruction
        // still reach the disk before the join.
        stopping = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

void BackgroundFileWriter::write(QByteArray contents)
{
    std::lock_guard lock(mutex);
    // Replaces any contents not yet taken, so quick successive writes collapse into one.
    pending = std::move(contents);
    // The thread starts with the first write: most files are read far more often than written.
    if (!thread.joinable())
        thread = std::thread([this] { run(); });
    changed.notify_all();
}

bool BackgroundFileWriter::wait()
{
    std::unique_lock lock(mutex);
    // Both conditions are needed: pending is cleared before the disk write begins.
    changed.wait(lock, [this] { return !pending && !writing; });
    return succeeded;
}

void BackgroundFileWriter::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return pending || stopping; });
        if (!pending)
            return; // stopping, and everything asked for is written
        const QByteArray contents = std::move(*pending);
        pending.reset();
        writing = true;
        // The lock is released during the disk write so that write and wait callers are not
        // blocked by it.
        lock.unlock();

        QSaveFile file(path);
        const bool ok = file.open(QIODevice::WriteOnly) &&
                        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                        file.write(contents) == contents.size() && file.commit();
        // reportedOk is used only by this thread. A run of failures logs once, and a later success
        // rearms the warning.
        if (!ok && reportedOk)
            qCWarning(lcCore).noquote() << description << path
                                 << "cannot be written:" << file.errorString()
                                 << "- it is written again with the next change";
        reportedOk = ok;

        lock.lock();
        writing = false;
        succeeded = ok;
        changed.notify_all();
    }
}

} // namespace vexlo
