// Renders the application icon's SVG into square PNG files for the desktop's icon theme:
//   vexlo_render_icon <icon.svg> <name> <output folder> <size>...
// writes <output folder>/<size>x<size>/apps/<name>.png for each size.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Sizes are handled in order; a failure stops the run, and the files of earlier sizes stay
// written.
int main(int argc, char **argv)
{
    // At least one size is needed; usage errors exit with 2, an unreadable or unwritable file with
    // 1.
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <icon.svg> <name> <output folder> <size>...\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QDir output(QString::fromLocal8Bit(argv[3]));
    for (int i = 4; i < argc; ++i) {
        // toInt gives 0 for text that is not a whole number, such as "64px", so it is refused.
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "%s: not a size: %s\n", argv[0], argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new image's pixels are undefined, so it is cleared for the SVG's transparent parts.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no target rectangle the SVG fills the whole image, so a non-square icon is
        // stretched to the square.
        renderer.render(&painter);
        painter.end();
        // Size 48 gives 48x48/apps under the output folder, made if missing; the .png suffix picks
        // the format.
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file =
            output.filePath(folder + QLatin1Char('/') + name + QLatin1String(".png"));
        if (!output.mkpath(folder) || !image.save(file)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
