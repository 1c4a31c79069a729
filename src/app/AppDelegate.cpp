#include "app/AppDelegate.h"

#include "content/ContentImport.h"
#include "content/CoreDataManager.h"
#include "core/Environment.h"
#include "core/Lifetime.h"
#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "editor/OwnCardsViewController.h"
#include "game/CardTextFit.h"
#include "languages/TranslateHelper.h"
#include "screens/NavigationController.h"
#include "screens/Storyboard.h"
#include "screens/SystemTexts.h"
#include "screens/Window.h"
#include "screens/WindowHost.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "services/CrashReporter.h"
#include "services/RemoteConfigHelper.h"
#include "services/ServicesClient.h"
#include "settings/Defaults.h"
#include "ui/Palette.h"
#include "views/Animation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace vexlo {

const QString AppDelegate::gcmMessageIDKey = QStringLiteral("gcm.message_id");

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
    // An editor on screen lists the imported cards too.
    connect(&sharing, &CardSharing::cardsImported, this, [] {
        NotificationCenter::defaultCenter().post(
            OwnCardsViewController::ownCardsChangedNotification);
    });
    // The question comes a moment after the game is on screen, over it, rather than in
    // front of an empty window.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            Environment::current().scheduler().after(trackingQuestionDelaySeconds, this,
                                                     [this] { requestTrackingIfNeeded(); });
        });
}

AppDelegate::~AppDelegate()
{
    OwnCardsViewController::setSharingActions({}, {});
    if (ServicesClient *services = Environment::isInstalled() ? &ServicesClient::shared() : nullptr)
        if (PushMessagingClient *push = services->messaging(); push && push->delegate() == this)
            push->setDelegate(nullptr);
}

bool AppDelegate::launchApplication()
{
    // A decided tracking answer is applied as soon as the platform gives it back; an
    // undetermined one waits for the first activation.
    TrackingAuthorization &tracking = Environment::current().shared<TrackingAuthorization>();
    if (tracking.trackingAuthorizationStatus() != TrackingAuthorization::Status::NotDetermined) {
        tracking.requestTrackingAuthorization(tiedTo(
            this, [this](TrackingAuthorization::Status status) { applyTrackingStatus(status); }));
    }

    prepareSession();
    followInterfaceLanguage();

    ServicesClient &services = ServicesClient::shared();
    services.configure();
    if (installsCrashReporter)
        CrashReporter::install(Environment::current().dataDirectory(),
                               QCoreApplication::applicationVersion());
    services.messaging()->setDelegate(this);

    RemoteConfigHelper::shared().fetchRemoteConfig();

    prepareContent();

    AnalyticsHelper::logEvent(events::sessionStart);
    // Counted up to the largest value the counter holds, and kept there.
    const qint64 launches = Defaults::countOpenAppForRateView();
    if (launches < std::numeric_limits<qint64>::max())
        Defaults::setCountOpenAppForRateView(launches + 1);
    return true;
}

void AppDelegate::prepareSession()
{
    TranslateHelper &translations = TranslateHelper::shared();
    if (Defaults::selectedAppTranslate().isEmpty())
        translations.setLanguageFromDevice();
    else
        translations.loadTranslations();
    if (!Defaults::lastCloseRateAppViewDate())
        Defaults::setLastCloseRateAppViewDate(QDateTime::currentDateTime());
}

void AppDelegate::followInterfaceLanguage()
{
    // The system's own questions (tracking, notifications) and sheets appear inside the
    // game's window, so they speak the game's language: the one prepared at launch, then
    // each one the player chooses. So do Qt's own dialogs and menus (the file dialogs of
    // the card sharing, a text field's context menu).
    const auto apply = [this] {
        SystemTexts::setInterfaceLanguage(Defaults::selectedAppTranslate());
        qtTexts.setLanguage(SystemTexts::language());
    };
    apply();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this);
    center.addObserver(this, appLanguageChangedNotification, apply);
}

void AppDelegate::prepareContent()
{
    if (Defaults::isFirstOpen()) {
        updateContentIfVersionChanged();
        return;
    }
    // The settings know nothing of an earlier launch, but the store holds its content: the
    // settings file was lost or damaged. Importing on top would show every pack and card
    // twice; the store is kept and checked against the version like any later launch's.
    if (CoreDataManager::shared().storeHoldsContent()) {
        qCWarning(lcApp).noquote() << "The settings do not record an earlier launch, but the content store holds "
                                "content; it is kept and loaded again only if it is not this version's";
        Defaults::setIsFirstOpen(true);
        updateContentIfVersionChanged();
        return;
    }
    // Marked before the import: a first launch cut off here finds the version marker unset
    // next time and imports again.
    Defaults::setIsFirstOpen(true);
    if (CoreDataManager::shared().importContent())
        markContentVersion();
    AnalyticsHelper::logEvent(events::launchFirstTime);
}

void AppDelegate::showMainWindow(const std::function<void()> &beforeShowing)
{
    registerMainStoryboard();
    std::unique_ptr<ViewController> root =
        Storyboard::named(QStringLiteral("Main")).instantiateViewController(mainRootIdentifier);
    auto *navigation = new NavigationController(root.release());
    mainWindow = new Window();
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->setRootViewController(navigation);
    // The spare area around the phone screen in the game's colour; the place and size the
    // window had, kept whenever they change and at the end.
    WindowHost *host = mainWindow->host();
    host->setBackdrop(turquoiseColor());
    host->setStartPlace(Defaults::windowPlace(), startsFullScreen);
    connect(host, &WindowHost::placeChanged, this, &AppDelegate::rememberWindowPlace);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &AppDelegate::rememberWindowPlace);
    host->setFileDropHandler(
        [this](const QString &path) { sharing.importFile(path, mainWindow.data()); });
    shareOwnCards();
    if (beforeShowing)
        beforeShowing();
    mainWindow->makeKeyAndVisible();
}

void AppDelegate::shareOwnCards()
{
    cardFit = std::make_unique<CardTextFit>();
    sharing.setFitCheck(cardFit->check());
    // A file may hold both kinds: the import takes the whole file, whichever editor asked.
    OwnCardsViewController::setSharingActions(
        [this](ViewController *presenter, OwnCardKind) { sharing.chooseAndImport(presenter); },
        [this](ViewController *presenter, OwnCardKind kind) {
            sharing.chooseAndExport(presenter, kind);
        });
}

void AppDelegate::rememberWindowPlace()
{
    if (!mainWindow || !mainWindow->host()->isVisible())
        return;
    const WindowPlace place = mainWindow->host()->place();
    if (Defaults::windowPlace() != place)
        Defaults::setWindowPlace(place);
}

void AppDelegate::requestTrackingIfNeeded()
{
    TrackingAuthorization &tracking = Environment::current().shared<TrackingAuthorization>();
    if (tracking.trackingAuthorizationStatus() != TrackingAuthorization::Status::NotDetermined)
        return;
    tracking.requestTrackingAuthorization(tiedTo(
        this, [this](TrackingAuthorization::Status status) { applyTrackingStatus(status); }));
}

void AppDelegate::applyTrackingStatus(TrackingAuthorization::Status status)
{
    if (AnalyticsClient *analytics = ServicesClient::shared().analytics())
        analytics->setAnalyticsCollectionEnabled(status == TrackingAuthorization::Status::Authorized);
}

void AppDelegate::didReceiveRegistrationToken(const QString &token)
{
    // The token identifies this installation to the push service; it is kept nowhere and
    // never printed.
    Q_UNUSED(token);
}

void AppDelegate::printMessage(const QVariantMap &payload) const
{
    if (payload.contains(gcmMessageIDKey))
        qCInfo(lcApp).noquote() << QStringLiteral("Message ID: ") + payload.value(gcmMessageIDKey).toString();
    qCInfo(lcApp).noquote() << QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact));
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap &payload)
{
    printMessage(payload);
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const QString &errorDescription)
{
    qCInfo(lcApp).noquote() << QStringLiteral("Unable to register for remote notifications: ") + errorDescription;
}

void AppDelegate::willPresentNotification(const QVariantMap &payload,
                                          const std::function<void(bool)> &completion)
{
    printMessage(payload);
    completion(false);
}

void AppDelegate::didReceiveNotificationResponse(const QVariantMap &payload,
                                                 const std::function<void()> &completion)
{
    printMessage(payload);
    completion();
}

} // namespace vexlo
