/*
 * Keeps at most one Qt translator installed in the application, owned through a unique_ptr.
 * setLanguage removes the old translator before it tries a new one. `requested` remembers the last
 * code asked for, even one that failed, so asking again does nothing. `installed` is set only when
 * a catalogue is actually in place.
 */
#include "app/QtTranslations.h"

#include "core/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace vexlo {

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    removeCatalogue();
}

QString QtTranslations::catalogueFolder() const
{
    // An empty folder, which is the default, means Qt's own translations path.
    return folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
}

void QtTranslations::removeCatalogue()
{
    // removeTranslator needs a live application object. Without one, only the translator itself is
    // destroyed.
    if (translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    installed.clear();
}

void QtTranslations::setLanguage(const QString &code)
{
    const QString language = code.trimmed().toLower();
    // The same language again (every launch, a second choice of it) reads nothing.
    if (language == requested)
        return;
    requested = language;
    removeCatalogue();
    // Empty or English: Qt's built-in texts are English, so nothing replaces the catalogue just
    // removed.
    if (language.isEmpty() || language == QLatin1String("en"))
        return;
    // Only a plain language code makes a file name; anything else has no catalogue.
    const bool plain = language.size() == 2 && language.at(0).isLetter() &&
                       language.at(1).isLetter() && language.at(0).unicode() < 128 &&
                       language.at(1).unicode() < 128;
    // For "de" this is <folder>/qtbase_de.qm. For a code that is not plain, the name is built but
    // never loaded.
    const QString file = QDir(catalogueFolder())
                             .filePath(QLatin1String("qtbase_") + language + QLatin1String(".qm"));
    auto loaded = std::make_unique<QTranslator>();
    // When `plain` is false, the short-circuit skips load() altogether.
    if (!plain || !loaded->load(file)) {
        qCInfo(lcApp).noquote() << "Qt's own texts stay in English: no readable catalogue"
                                << (plain ? file : QStringLiteral("for \"%1\"").arg(language));
        return;
    }
    if (!QCoreApplication::installTranslator(loaded.get())) {
        qCInfo(lcApp).noquote() << "Qt's own texts stay in English: the catalogue" << file
                                << "could not be installed";
        return;
    }
    // Ownership moves to the member only after a successful install. On either failure `loaded` is
    // destroyed on return, and `installed` stays empty.
    translator = std::move(loaded);
    installed = language;
}

} // namespace vexlo
