#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace vexlo {

// Replaces one file's contents on a thread of its own, so that the caller never waits for
// the disk (a synchronised write takes from one to several milliseconds here). Each write is
// atomic: a reader finds the old contents or the new ones, never a mix. Writes reach the file
// in the order they were asked for; when they come faster than the disk, the newest contents
// go next and the ones in between are skipped. The file is readable by its owner only.
// Destroying the writer waits for its last write.
class BackgroundFileWriter
{
public:
    // `description` names the file in the warning a failed write leaves ("Settings file").
    BackgroundFileWriter(QString filePath, QString description);
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter &) = delete;
    BackgroundFileWriter &operator=(const BackgroundFileWriter &) = delete;

    void write(QByteArray contents);
    // Waits until every write asked for so far is done; false when the last one failed.
    bool wait();

private:
    void run();

    const QString path;
    const QString description;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<QByteArray> pending;
    bool writing = false;
    bool stopping = false;
    bool succeeded = true;
    bool reportedOk = true; // read and set by the writing thread only
    std::thread thread;
};

} // namespace vexlo
