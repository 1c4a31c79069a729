// Writes the seed corpora of the fuzz targets from the project's own files:
//   make_corpus <output dir> <content dir> <translations dir> <settings sample> <card file sample>
// content/<language>/*.json are cut into arrays of a few elements, the translation files are
// taken whole and cut into a few texts each, the settings sample whole and line by line, the
// card file sample whole and one card at a time.
// Each target gets a folder named after it; the folders are rewritten on every run.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <iterator>

namespace {

bool write(const QDir &dir, const QString &name, const QByteArray &contents)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size())
        return true;
    std::fprintf(stderr, "make_corpus: cannot write %s\n", qUtf8Printable(file.fileName()));
    return false;
}

bool read(const QString &path, QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_corpus: cannot read %s\n", qUtf8Printable(path));
        return false;
    }
    contents = file.readAll();
    return true;
}

QDir freshDir(const QString &root, const QString &name)
{
    QDir dir(QDir(root).filePath(name));
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir;
}

// Arrays of a few elements keep each seed small, so that the fuzzer mutates a few cards at
// a time rather than whole files; the pack files are small and go in whole as well.
bool contentSeeds(const QString &contentDir, const QDir &out)
{
    constexpr qsizetype elementsPerSeed = 6;
    const QDir content(contentDir);
    for (const QString &language : content.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir folder(content.filePath(language));
        for (const QString &fileName : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            QByteArray bytes;
            if (!read(folder.filePath(fileName), bytes))
                return false;
            const QJsonArray elements = QJsonDocument::fromJson(bytes).array();
            const QString stem = language + u'_' + fileName.chopped(5);
            if (bytes.size() < 4096 && !write(out, stem + QLatin1String(".json"), bytes))
                return false;
            for (qsizetype first = 0; first < elements.size(); first += elementsPerSeed) {
                QJsonArray part;
                for (qsizetype i = first; i < qMin(first + elementsPerSeed, elements.size()); ++i)
                    part.append(elements.at(i));
                // Every other seed compact, so both layouts of the files are in the corpus.
                const auto format = (first / elementsPerSeed) % 2 ? QJsonDocument::Compact
                                                                  : QJsonDocument::Indented;
                if (!write(out, stem + u'_' + QString::number(first / elementsPerSeed) + QLatin1String(".json"),
                           QJsonDocument(part).toJson(format)))
                    return false;
            }
        }
    }
    return true;
}

bool translationSeeds(const QString &translationsDir, const QDir &out)
{
    constexpr qsizetype textsPerSeed = 8;
    const QDir translations(translationsDir);
    for (const QString &fileName : translations.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QByteArray bytes;
        if (!read(translations.filePath(fileName), bytes) || !write(out, fileName, bytes))
            return false;
        const QJsonObject texts =
            QJsonDocument::fromJson(bytes).object().value(QLatin1String("translateArray")).toObject();
        QJsonObject part;
        int index = 0;
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            part.insert(it.key(), it.value());
            if (part.size() == textsPerSeed || std::next(it) == texts.end()) {
                const QJsonObject file{{QStringLiteral("translateArray"), part}};
                if (!write(out, fileName.chopped(5) + u'_' + QString::number(index++) + QLatin1String(".json"),
                           QJsonDocument(file).toJson()))
                    return false;
                part = QJsonObject();
            }
        }
    }
    return true;
}

bool settingsSeeds(const QString &sample, const QDir &out)
{
    QByteArray bytes;
    if (!read(sample, bytes) || !write(out, QStringLiteral("settings.jsonl"), bytes))
        return false;
    int index = 0;
    for (const QByteArray &line : bytes.split('\n'))
        if (!line.isEmpty() && !write(out, QStringLiteral("line_%1.jsonl").arg(index++), line + '\n'))
            return false;
    return true;
}

bool cardFileSeeds(const QString &sample, const QDir &out)
{
    QByteArray bytes;
    if (!read(sample, bytes) || !write(out, QStringLiteral("cards.vexlo-cards"), bytes))
        return false;
    QJsonObject file = QJsonDocument::fromJson(bytes).object();
    const QJsonArray cards = file.value(QLatin1String("cards")).toArray();
    file.remove(QLatin1String("packs"));
    for (qsizetype i = 0; i < cards.size(); ++i) {
        file.insert(QLatin1String("cards"), QJsonArray{cards.at(i)});
        if (!write(out, QStringLiteral("card_%1.vexlo-cards").arg(i), QJsonDocument(file).toJson()))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: make_corpus <output dir> <content dir> <translations dir> "
                             "<settings sample> <card file sample>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const bool ok = contentSeeds(QString::fromLocal8Bit(argv[2]), freshDir(output, QStringLiteral("content_import_fuzzer")))
                    && translationSeeds(QString::fromLocal8Bit(argv[3]),
                                        freshDir(output, QStringLiteral("translation_file_fuzzer")))
                    && settingsSeeds(QString::fromLocal8Bit(argv[4]),
                                     freshDir(output, QStringLiteral("settings_file_fuzzer")))
                    && cardFileSeeds(QString::fromLocal8Bit(argv[5]),
                                     freshDir(output, QStringLiteral("card_file_fuzzer")));
    return ok ? 0 : 1;
}
