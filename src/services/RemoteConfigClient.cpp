/*
 * Fetches configuration values, keeps the last accepted set in memory and on disk, and answers
 * lookups from it. Source::fromDeployment picks either the frontend API named by "unleashUrl",
 * "unleashAppName" and a token, or the plain "remoteConfigSource" setting. fetchAndActivate uses
 * HTTP for the API or an http(s) location, and reads a file otherwise. Every path ends in activate
 * or in an Error completion, run from a scheduler task or the transport's callback, not inside the
 * call. activate has the copy and the ETag record written, and the constructor reloads both on the
 * next launch.
 */
#include "services/RemoteConfigClient.h"

#include "core/BackgroundFileWriter.h"
#include "core/Bundle.h"
#include "core/DeploymentSettings.h"
#include "core/Logging.h"
#include "core/Scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vexlo {
namespace {

// What a header field can carry as it is: visible ASCII, no spaces or line breaks.
bool isHeaderToken(const QByteArray &value)
{
    // Refuses empty values and any byte at or below space or from DEL up. Bytes from 0x80 fail
    // whether char is signed or not.
    return !value.isEmpty() &&
           std::all_of(value.begin(), value.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok);
        if (!ok || number < 0 || number > 255 || part.size() > 3)
            return false;
    }
    return parts.first() == QLatin1String("127"); // the IPv4 loopback range 127.0.0.0/8
}

// A missing or unreadable file, bad JSON, or JSON that is not an object all give an empty object.
QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// location is always filled. The API fields stay empty unless every check passes, so a bad setting
// falls back to "remoteConfigSource" with a warning instead of failing. The VEXLO_UNLEASH_TOKEN
// environment variable takes precedence over the settings token.
RemoteConfigClient::Source
RemoteConfigClient::Source::fromDeployment(const DeploymentSettings &deployment)
{
    Source source;
    source.location = deployment.string(QStringLiteral("remoteConfigSource"));
    const QString base = deployment.string(QStringLiteral("unleashUrl")).trimmed();
    const QString app = deployment.string(QStringLiteral("unleashAppName")).trimmed();
    QByteArray token = qgetenv("VEXLO_UNLEASH_TOKEN").trimmed();
    if (token.isEmpty())
        token = deployment.string(QStringLiteral("unleashFrontendToken")).trimmed().toUtf8();
    if (base.isEmpty()) {
        if (!token.isEmpty())
            qCWarning(lcServices) << "The Unleash settings name no \"unleashUrl\"; the remote configuration"
                          " comes from \"remoteConfigSource\"";
        return source;
    }

    // StrictMode makes a malformed address invalid rather than repaired.
    const QUrl url(base, QUrl::StrictMode);
    const bool https = url.scheme() == QLatin1String("https");
    QString problem;
    // The checks run in order and only the first failure is reported. The address must be http(s)
    // with a host and no query, fragment or user info. Then the app name must be present, the
    // token must fit a header, and plain http is allowed only to a loopback host, so the token
    // goes over the network only with https.
    if (!url.isValid() || !(https || url.scheme() == QLatin1String("http")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        problem = QStringLiteral("\"unleashUrl\" is not an http(s) address of a server");
    else if (app.isEmpty())
        problem = QStringLiteral("\"unleashAppName\" is missing");
    else if (!isHeaderToken(token))
        problem = QStringLiteral(
            "the frontend token is missing or holds characters a header cannot carry");
    else if (!https && !isLoopbackHost(url.host()))
        problem =
            QStringLiteral("\"unleashUrl\" would send the frontend token unencrypted; use https");
    if (!problem.isEmpty()) {
        qCWarning(lcServices).noquote() << "Unleash settings left out:" << problem
                             << "; the remote configuration comes from \"remoteConfigSource\"";
        return source;
    }

    // Trailing slashes are stripped first, so the paths "/proxy/" and "/proxy" both become
    // "/proxy/api/frontend", and "/" becomes "/api/frontend". The app name is percent-encoded into
    // the query.
    QUrl api = url;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    api.setPath(path + QStringLiteral("/api/frontend"));
    api.setQuery(QStringLiteral("appName=") + QString::fromLatin1(QUrl::toPercentEncoding(app)),
                 QUrl::StrictMode);
    source.unleashUrl = api;
    source.unleashToken = token;
    return source;
}

RemoteConfigClient::RemoteConfigClient(const QString &dataDirectory, Source source,
                                       const Bundle &bundle, Scheduler &scheduler)
    : cachePath(QDir(dataDirectory).filePath(QLatin1String(keptCopyFileName))),
      source(std::move(source)), bundle(bundle), scheduler(scheduler),
      cacheWriter(std::make_unique<BackgroundFileWriter>(
          cachePath, QStringLiteral("Remote configuration copy"))),
      etagWriter(std::make_unique<BackgroundFileWriter>(
          QDir(dataDirectory).filePath(QLatin1String(etagFileName)),
          QStringLiteral("Remote configuration tag")))
{
    // Starts from the kept copy, so values are there before any fetch. A missing or broken copy
    // leaves them empty.
    active = readObject(cachePath);
    // The tag counts only for the values it came with, from the same address: the two files
    // are written apart, so a run cut off between them finds them not matching and asks anew.
    const QJsonObject tag = readObject(QDir(dataDirectory).filePath(QLatin1String(etagFileName)));
    const QByteArray etag = tag.value(QStringLiteral("etag")).toString().toLatin1();
    // A kept tag is also held to the same header and 1024-byte checks as a fresh ETag before it is
    // sent again.
    if (tag.value(QStringLiteral("source")).toString() == sourceName() &&
        tag.value(QStringLiteral("values")).toObject() == active && isHeaderToken(etag) &&
        etag.size() <= 1024)
        activeEtag = etag;
}

RemoteConfigClient::~RemoteConfigClient() = default;

QString RemoteConfigClient::sourceName() const
{
    // Ties the tag record to its source. It uses the API address with its query when one was
    // accepted, and the raw location otherwise.
    return source.unleashUrl.isValid() ? source.unleashUrl.toString() : source.location;
}

void RemoteConfigClient::fetchAndActivate(std::function<void(FetchStatus)> completion)
{
    // Order of choice: the accepted API address, then an http(s) location, then a file.
    if (source.unleashUrl.isValid()) {
        fetchOverHttp(source.unleashUrl, true, std::move(completion));
        return;
    }
    const QUrl url(source.location);
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) {
        fetchOverHttp(url, false, std::move(completion));
        return;
    }

    // A file: a resource of the bundle by file name, or a path of its own.
    QString path = source.location;
    // A relative name such as "defaults.json" is looked up in the bundle as base name "defaults"
    // with suffix "json". An empty location stays empty and is reported as unreadable.
    if (!path.isEmpty() && !QFileInfo(path).isAbsolute()) {
        const QFileInfo info(path);
        path = bundle.path(info.completeBaseName(), info.suffix());
    }
    QByteArray json;
    bool read = false;
    if (!path.isEmpty()) {
        QFile file(path);
        read = file.open(QIODevice::ReadOnly);
        // Reads at most one byte past the limit. That is enough to tell an oversized file from one
        // exactly at the limit.
        json = file.read(maxAnswerBytes + 1);
    }
    // The outcome is deferred through the scheduler, as on the network path, so the caller never
    // sees the completion run inside this call.
    scheduler.async(this, [this, read, json, completion] {
        if (!read) {
            qCWarning(lcServices).noquote() << "Remote configuration source" << source.location
                                 << "cannot be read";
            completion(FetchStatus::Error);
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        if (json.size() > maxAnswerBytes || !doc.isObject()) {
            qCWarning(lcServices).noquote() << "Remote configuration from" << source.location
                                 << "is not a JSON object";
            completion(FetchStatus::Error);
            return;
        }
        // A file brings no ETag, so any tag held so far is cleared and the record rewritten.
        activate(doc.object(), {}, completion);
    });
}

void RemoteConfigClient::fetchOverHttp(const QUrl &url, bool unleash,
                                       std::function<void(FetchStatus)> completion)
{
    if (!network)
        network = makeHttpTransport();
    // Without the network module every HTTP fetch fails with Error, deferred like the other
    // outcomes.
    if (!network) {
        scheduler.async(this, [completion] { completion(FetchStatus::Error); });
        return;
    }
    HttpTransport::Headers headers{{"Accept", "application/json"}};
    // The token goes only to the API address that fromDeployment checked, never to a plain
    // location.
    if (unleash)
        headers.emplace_back("Authorization", source.unleashToken);
    // conditional records whether If-None-Match was sent, so a 304 counts as success only for a
    // request that asked for it.
    const bool conditional = !activeEtag.isEmpty();
    if (conditional)
        headers.emplace_back("If-None-Match", activeEtag);
    network->get(
        url, headers, fetchSettings.fetchTimeoutMs,
        [this, unleash, conditional, completion](const HttpTransport::Response &reply) {
            const QString from = source.unleashUrl.isValid()
                                     ? source.unleashUrl.toString(QUrl::RemoveQuery)
                                     : source.location;
            if (reply.status == 304 && conditional) { // nothing changed since the kept values
                completion(FetchStatus::SuccessUsingPreFetchedData);
                return;
            }
            // A 304 to an unconditional request is not 2xx, so it ends here as a failure.
            if (!reply.ok) {
                qCWarning(lcServices).noquote()
                    << "Remote configuration fetch from" << from << "failed:" << reply.error;
                completion(FetchStatus::Error);
                return;
            }
            std::optional<QJsonObject> values;
            QString error;
            // The size is checked before parsing, for both kinds of answer.
            if (reply.body.size() > maxAnswerBytes) {
                error = QStringLiteral("the answer is larger than %1 bytes").arg(maxAnswerBytes);
            } else if (unleash) {
                values = parseUnleashAnswer(reply.body, &error);
            } else {
                const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
                if (doc.isObject())
                    values = doc.object();
                else
                    error = QStringLiteral("the answer is not a JSON object");
            }
            if (!values) {
                qCWarning(lcServices).noquote()
                    << "Remote configuration from" << from << "not taken:" << error;
                completion(FetchStatus::Error);
                return;
            }
            QByteArray etag = reply.header("ETag");
            // An ETag that could not be sent back as a header, or is longer than 1024 bytes, is
            // dropped, so the next fetch is unconditional.
            if (!isHeaderToken(etag) || etag.size() > 1024)
                etag.clear();
            activate(*values, etag, completion);
        });
}

void RemoteConfigClient::activate(const QJsonObject &values, const QByteArray &etag,
                                  const std::function<void(FetchStatus)> &completion)
{
    // The copy kept for launches without network is written only when the values change.
    const bool changed = values != active || !QFileInfo::exists(cachePath);
    active = values;
    if (changed)
        cacheWriter->write(QJsonDocument(active).toJson(QJsonDocument::Compact));
    // The tag record repeats the values so that the constructor can check it against the copy.
    if (changed || etag != activeEtag) {
        activeEtag = etag;
        etagWriter->write(
            QJsonDocument(QJsonObject{{QStringLiteral("source"), sourceName()},
                                      {QStringLiteral("etag"), QString::fromLatin1(etag)},
                                      {QStringLiteral("values"), active}})
                .toJson(QJsonDocument::Compact));
    }
    // This status is also reported for values read from a local file.
    completion(FetchStatus::SuccessFetchedFromRemote);
}

// Turns the "toggles" list into one object from flag name to value, and refuses the whole answer
// at the first malformed entry instead of skipping it. A flag's value is its "enabled" boolean,
// unless the flag and its variant are both enabled and the variant has a payload. Then the
// payload's text is converted by its type. Example: a flag "ads" that is enabled, with an enabled
// variant whose payload is type "number" and value " 3 ", gives "ads": 3.
std::optional<QJsonObject> RemoteConfigClient::parseUnleashAnswer(const QByteArray &json,
                                                                  QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<QJsonObject> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return fail(QStringLiteral("the answer is not a JSON object"));
    const QJsonValue toggles = doc.object().value(QStringLiteral("toggles"));
    if (!toggles.isArray())
        return fail(QStringLiteral("\"toggles\" is not a list"));

    QJsonObject values;
    for (const QJsonValue &entry : toggles.toArray()) {
        const QJsonObject toggle = entry.toObject();
        const QJsonValue name = toggle.value(QStringLiteral("name"));
        const QJsonValue enabled = toggle.value(QStringLiteral("enabled"));
        // toObject gives an empty object for an entry that is not an object, so that case also
        // fails the name check.
        if (!entry.isObject() || !name.isString() || name.toString().isEmpty() || !enabled.isBool())
            return fail(QStringLiteral("a flag without a name or without \"enabled\""));
        // A repeated name is an error, not last-wins.
        if (values.contains(name.toString()))
            return fail(QStringLiteral("the flag \"%1\" is listed twice").arg(name.toString()));

        QJsonValue value = enabled.toBool();
        const QJsonValue variantValue = toggle.value(QStringLiteral("variant"));
        // A null or absent variant keeps the boolean. A present one must be an object whose
        // "enabled", if any, is boolean and whose "payload", if any, is an object.
        if (!variantValue.isUndefined() && !variantValue.isNull()) {
            const QJsonObject variant = variantValue.toObject();
            const QJsonValue variantEnabled = variant.value(QStringLiteral("enabled"));
            const QJsonValue payloadValue = variant.value(QStringLiteral("payload"));
            if (!variantValue.isObject() ||
                !(variantEnabled.isBool() || variantEnabled.isUndefined()) ||
                !(payloadValue.isObject() || payloadValue.isUndefined()))
                return fail(
                    QStringLiteral("the variant of \"%1\" is malformed").arg(name.toString()));
            // A disabled flag stays false even with a payload. An enabled flag whose variant is
            // not enabled stays true.
            if (enabled.toBool() && variantEnabled.toBool() && payloadValue.isObject()) {
                const QJsonObject payload = payloadValue.toObject();
                const QString type = payload.value(QStringLiteral("type")).toString();
                const QJsonValue raw = payload.value(QStringLiteral("value"));
                if (!raw.isString())
                    return fail(QStringLiteral("the payload of \"%1\" has no text value")
                                    .arg(name.toString()));
                const QString text = raw.toString();
                // Both types keep the text as it is, with no splitting.
                if (type == QLatin1String("string") || type == QLatin1String("csv")) {
                    value = text;
                } else if (type == QLatin1String("number")) {
                    bool ok = false;
                    // Surrounding spaces are allowed. Infinite and NaN results are refused.
                    const double number = text.trimmed().toDouble(&ok);
                    if (!ok || !std::isfinite(number))
                        return fail(QStringLiteral("the payload of \"%1\" is not a number")
                                        .arg(name.toString()));
                    value = number;
                } else if (type == QLatin1String("json")) {
                    // Wrapped in a list, so that a bare number, string or boolean parses too.
                    const QJsonDocument inner =
                        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"));
                    // Example: the text "5" parses as [5] and gives 5, while "1,2" parses as
                    // [1,2], which has two elements and is refused.
                    if (!inner.isArray() || inner.array().size() != 1)
                        return fail(QStringLiteral("the payload of \"%1\" is not JSON")
                                        .arg(name.toString()));
                    value = inner.array().first();
                } else {
                    return fail(QStringLiteral("the payload of \"%1\" has an unknown type")
                                    .arg(name.toString()));
                }
            }
        }
        values.insert(name.toString(), value);
    }
    return values;
}

// Reads values loosely. A boolean is taken as it is, and any non-zero number is true. The strings
// "true", "yes" or "1" are true in any case after trimming. Everything else, a missing key
// included, is false. Example: " YES " and 0.5 are true, and "on" is false.
bool RemoteConfigClient::boolValue(const QString &key) const
{
    const QJsonValue v = active.value(key);
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0.0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("1");
    }
    return false;
}

} // namespace vexlo
