#include "app/QtTranslations.h"

#include "LaunchedGameTest.h"
#include "LogCapture.h"
#include "app/AppDelegate.h"
#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "languages/TranslateHelper.h"
#include "settings/Defaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include <memory>

namespace vexlo::testing {
namespace {

QString qtText(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

// The texts of a text field's context menu, without their shortcuts.
QStringList contextMenuTexts()
{
    QPlainTextEdit field;
    field.setPlainText(QStringLiteral("text"));
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

// What a new file dialog of Qt's own says next to its folder list.
QString lookInLabel()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    return label ? label->text() : QStringLiteral("(no label)");
}

bool catalogueInstalled(const QString &code)
{
    return QFile::exists(QtTranslations().catalogueFolder() + QStringLiteral("/qtbase_") + code +
                         QStringLiteral(".qm"));
}

// Qt's own dialogs and menus in the game's interface language, from launch and after each
// choice on the language screen, whatever the device's language.
using QtTranslationsTest = LaunchedGameTest;

TEST_F(QtTranslationsTest, QtsTextsFollowTheLanguageChosenAtLaunchAndAfter)
{
    for (const char *code : {"it", "de", "ru", "es"})
        ASSERT_TRUE(catalogueInstalled(QLatin1String(code)))
            << "Qt's catalogue for " << code << " is missing (Debian: qt6-translations-l10n)";

    launch(QStringLiteral("IT"));
    EXPECT_EQ(qtText("QFileDialog", "Look in:"), QStringLiteral("Cerca in:"));
    EXPECT_EQ(lookInLabel(), QStringLiteral("Cerca in:"));
    EXPECT_TRUE(contextMenuTexts().contains(QStringLiteral("&Incolla")))
        << contextMenuTexts().join(QLatin1Char('|')).toStdString();

    const struct
    {
        const char *language;
        const char *lookIn, *paste, *selectAll, *save;
    } cases[] = {
        {"DE", "Suchen in:", "Einf&ügen", "Alles auswählen", "Speichern"},
        {"RU", "Перейти к:", "В&ставить", "Выделить всё", "Сохранить"},
        {"ES", "Ver en:", "&Pegar", "Seleccionar todo", "Guardar"},
        {"EN", "Look in:", "&Paste", "Select All", "Save"},
        {"IT", "Cerca in:", "&Incolla", "Seleziona tutto", "Salva"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // As the language screen does: the new code stored, then announced.
        Defaults::setSelectedAppTranslate(QString::fromUtf8(c.language));
        NotificationCenter::defaultCenter().post(appLanguageChangedNotification);
        EXPECT_EQ(qtText("QFileDialog", "Look in:"), QString::fromUtf8(c.lookIn));
        EXPECT_EQ(lookInLabel(), QString::fromUtf8(c.lookIn));
        const QStringList menu = contextMenuTexts();
        EXPECT_TRUE(menu.contains(QString::fromUtf8(c.paste)))
            << menu.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(menu.contains(QString::fromUtf8(c.selectAll)))
            << menu.join(QLatin1Char('|')).toStdString();
        // The standard buttons of Qt's dialogs.
        EXPECT_EQ(qtText("QPlatformTheme", "Save"), QString::fromUtf8(c.save));
    }
    EXPECT_EQ(delegate->qtTranslations().installedLanguage(), QStringLiteral("it"));

    // The next launch starts in the stored language again.
    launch(QStringLiteral("DE"));
    EXPECT_EQ(qtText("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
    delegate.reset();
    EXPECT_EQ(qtText("QFileDialog", "Look in:"), QStringLiteral("Look in:"))
        << "the catalogue goes with the program's delegate";
}

TEST_F(QtTranslationsTest, AMissingOrUnreadableCatalogueLeavesQtsEnglishAndSaysSoOnce)
{
    ASSERT_TRUE(catalogueInstalled(QStringLiteral("it")));
    QtTranslations texts;
    texts.setLanguage(QStringLiteral("it"));
    ASSERT_EQ(qtText("QFileDialog", "Look in:"), QStringLiteral("Cerca in:"));

    // A folder with no catalogue for German and a damaged one for Spanish.
    const QString folder = tempPath(QStringLiteral("qt-translations"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile damaged(folder + QStringLiteral("/qtbase_es.qm"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a catalogue");
    damaged.close();
    texts.setCatalogueFolder(folder);

    for (const char *code : {"de", "es", "xx/../it"}) {
        SCOPED_TRACE(code);
        LogCapture log(lcApp());
        texts.setLanguage(QString::fromUtf8(code));
        texts.setLanguage(QString::fromUtf8(code)); // chosen again: nothing more to say
        EXPECT_EQ(qtText("QFileDialog", "Look in:"), QStringLiteral("Look in:"))
            << "the earlier language does not stay";
        EXPECT_TRUE(contextMenuTexts().contains(QStringLiteral("&Paste")));
        EXPECT_TRUE(texts.installedLanguage().isEmpty());
        EXPECT_EQ(log.lines().size(), 1) << log.text().toStdString();
    }
}

} // namespace
} // namespace vexlo::testing
