#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace vexlo {

// Qt's own texts (a file dialog's labels, buttons and column heads, a text field's context
// menu, the standard buttons) in the game's interface language rather than Qt's English:
// Qt's catalogue for that language, installed in the application while it is the one chosen.
// English needs none. A catalogue that is missing or cannot be read (Qt's translations not
// installed, or none for the language) leaves Qt's English and is logged once.
// Dialogs and menus made after a change speak the new language; Qt's widgets already on
// screen may keep the texts they were made with.
class QtTranslations
{
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // Puts the catalogue of `code` (two letters, either case) in place of the one before.
    void setLanguage(const QString &code);
    // The language of the installed catalogue; empty while Qt speaks its own English.
    const QString &installedLanguage() const { return installed; }

    // Where the catalogues are looked for: Qt's translations folder unless set.
    void setCatalogueFolder(const QString &path) { folder = path; }
    QString catalogueFolder() const;

private:
    void removeCatalogue();

    std::unique_ptr<QTranslator> translator;
    QString requested;
    QString installed;
    QString folder;
};

} // namespace vexlo
