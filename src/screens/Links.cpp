/*
 * Filters addresses before handing them to a replaceable LinkOpener: canOpen admits http and https
 * addresses with a host and the deployment's store schemes, open refuses anything else, and
 * openTrusted skips the filter. Completions are delivered through the scheduler's async rather
 * than inside the call.
 */
#include "screens/Links.h"

#include "core/DeploymentSettings.h"
#include "core/Environment.h"
#include "screens/AppSettingsController.h"
#include "screens/ViewController.h"
#include "screens/Window.h"

#include <QDesktopServices>

namespace vexlo {
namespace {

std::function<std::unique_ptr<LinkOpener>()> &defaultFactory()
{
    // This factory is process-wide and outlives any one environment, so a factory installed by
    // tests applies to every Links built afterwards.
    static std::function<std::unique_ptr<LinkOpener>()> factory;
    return factory;
}

} // namespace

const QString Links::settingsAddress = QStringLiteral("app-settings:");

void SystemLinkOpener::open(const QUrl &url, std::function<void(bool)> completion)
{
    bool opened = false;
    // Compared as the whole string, so only the exact settings address shows the settings page and
    // every other address goes to the desktop.
    if (url.toString() == Links::settingsAddress)
        opened = AppSettingsController::showForKeyWindow();
    else
        opened = QDesktopServices::openUrl(url);
    if (completion)
        completion(opened);
}

Links::Links()
{
    linkOpener = defaultFactory() ? defaultFactory()() : std::make_unique<SystemLinkOpener>();
    const DeploymentSettings deployment(Environment::current().bundle());
    // Entries are trimmed and lowercased, and blank ones are skipped, so " Foo " becomes "foo".
    for (const QString &scheme : deployment.strings(QStringLiteral("storeSchemes")))
        if (!scheme.trimmed().isEmpty())
            schemes << scheme.trimmed().toLower();
}

Links &Links::shared()
{
    return Environment::current().shared<Links>();
}

void Links::setDefaultOpenerFactory(std::function<std::unique_ptr<LinkOpener>()> factory)
{
    defaultFactory() = std::move(factory);
}

void Links::setOpener(std::unique_ptr<LinkOpener> opener)
{
    if (opener)
        linkOpener = std::move(opener);
}

bool Links::canOpen(const QUrl &url) const
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // A store scheme still needs something after the scheme, so "foo:" alone is refused.
    return schemes.contains(scheme) && !url.toString(QUrl::RemoveScheme).isEmpty();
}

bool Links::open(const QString &address, std::function<void(bool)> completion)
{
    // Surrounding whitespace is dropped, and strict parsing makes malformed input invalid, which
    // canOpen then refuses.
    return open(QUrl(address.trimmed(), QUrl::StrictMode), std::move(completion));
}

bool Links::open(const QUrl &url, std::function<void(bool)> completion)
{
    if (!canOpen(url)) {
        if (completion)
            Environment::current().scheduler().async([completion] { completion(false); });
        return false;
    }
    openTrusted(url, std::move(completion));
    return true;
}

void Links::openTrusted(const QUrl &url, std::function<void(bool)> completion)
{
    linkOpener->open(url, [completion = std::move(completion)](bool opened) {
        if (completion)
            Environment::current().scheduler().async([completion, opened] { completion(opened); });
    });
}

} // namespace vexlo
