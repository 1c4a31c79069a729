#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace vexlo {

// The photo album: pictures saved as JPEG files in the user's Pictures folder, each under
// a new name ("Vexlo 2026-12-13 at 19.05.31.jpg", with " 2", " 3", ... when taken within
// the same second). A shared instance of the environment.
class PhotoAlbum
{
public:
    PhotoAlbum();
    static PhotoAlbum &shared();

    const QString &directory() const { return folder; }
    void setDirectory(const QString &path) { folder = path; }
    // The folder every new environment's album starts with; the Pictures folder when empty.
    static void setDefaultDirectory(const QString &path);
    static QString defaultDirectory();

    // Writes the picture at full quality; the path of the new file, or empty on failure.
    // Never replaces a file, and may run on any thread.
    static QString save(const QImage &image, const QString &directory);
    // Saves on the background queue; the completion gets the path on the main queue.
    void saveInBackground(const QImage &image,
                          std::function<void(const QString &path)> completion = {});

private:
    QString folder;
};

} // namespace vexlo
