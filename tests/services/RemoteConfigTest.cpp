/*
 * Tests remote configuration from deployment settings to the flag RemoteConfigHelper exposes.
 * useDeployment writes deployment.json, configures ServicesClient and counts the helper's fetch
 * notifications; fetch() and helperFetch() then drive one request against a LoopbackHttpServer
 * whose scripted answers are Unleash Frontend API bodies or a plain JSON file. The UnleashAnswer
 * cases pin which toggle lists become values and which are refused whole. The fixture tests check
 * ETag reuse across launches, failed fetches keeping the values in force, the token never reaching
 * files or logs, and which Unleash settings are accepted.
 */
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "VexloTest.h"
#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "services/RemoteConfigClient.h"
#include "services/RemoteConfigHelper.h"
#include "services/ServicesClient.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <optional>

namespace vexlo::testing {
namespace {

// The flag name as it appears both in serverAnswerOn's toggle and in the parsed values.
const QString dialogKey = QStringLiteral("notifications_dialog_enabled");
// Expected verbatim in the Authorization header; the test later searches every data file and the
// log for these bytes.
const QByteArray token = "*:development.0123456789abcdef";

// A real Unleash server's answer (taken from unleash-server 7.4.1) with one flag switched on.
const QByteArray serverAnswerOn =
    R"({"toggles":[{"name":"notifications_dialog_enabled","enabled":true,"variant":{"name":"disabled",)"
    R"("enabled":false,"feature_enabled":true,"featureEnabled":true},"impressionData":false}]})";

// `posted` counts didFetchNotification posts while `observation` is held; tests reset it by hand
// to count from a later point.
class RemoteConfigTest : public VexloTest
{
protected:
    // Sets the deployment settings and starts a fresh run with configured services.
    void useDeployment(const QJsonObject &settings)
    {
        // Written before configure() because configure() reads these settings; the data directory
        // stays as it was, so kept values and tags from an earlier call carry over.
        putBundleFile(QStringLiteral("deployment.json"), QJsonDocument(settings).toJson());
        ServicesClient::shared().configure();
        observation = NotificationCenter::defaultCenter().addObserver(
            RemoteConfigHelper::didFetchNotification, [this] { ++posted; });
    }
    QJsonObject unleashDeployment(const LoopbackHttpServer &server) const
    {
        // The app name holds a space and an ampersand so the request can be checked for both being
        // percent-encoded, giving appName=vexlo%20%26%20co.
        return {{QStringLiteral("unleashUrl"), server.url(QStringLiteral("/flags/")).toString()},
                {QStringLiteral("unleashAppName"), QStringLiteral("vexlo & co")},
                {QStringLiteral("unleashFrontendToken"), QString::fromLatin1(token)},
                {QStringLiteral("remoteConfigSource"), QStringLiteral("remote_config.json")}};
    }
    // One fetch-and-activate of the client, waited for.
    std::optional<RemoteConfigClient::FetchStatus> fetch()
    {
        std::optional<RemoteConfigClient::FetchStatus> status;
        // `status` is captured by reference and filled by the callback; an empty optional returned
        // here means waitUntil gave up before any answer.
        ServicesClient::shared().remoteConfig()->fetchAndActivate([&](auto s) { status = s; });
        EXPECT_TRUE(waitUntil([&] { return status.has_value(); }));
        return status;
    }
    // The launch's fetch through the helper, waited for; false when it did not succeed.
    bool helperFetch()
    {
        // The helper reports no status of its own, so success is taken as isActivated() turning
        // true before waitUntil gives up.
        RemoteConfigHelper::shared().fetchRemoteConfig();
        return waitUntil([] { return RemoteConfigHelper::shared().isActivated(); });
    }
    bool dialogEnabled() const
    {
        return RemoteConfigHelper::shared().isNotificationDialogEnabled();
    }

    int posted = 0;
    NotificationCenter::Observation observation;
};

// One Unleash answer body and the values it must produce.
struct AnswerCase
{
    const char *name;
    QByteArray json;
    std::optional<QJsonObject> values; // nothing: the answer is refused whole
};

// No fixture: parseUnleashAnswer is static and works on the bytes alone.
class UnleashAnswer : public ::testing::TestWithParam<AnswerCase>
{};

TEST_P(UnleashAnswer, IsReadIntoValuesOrRefusedWhole)
{
    const AnswerCase &c = GetParam();
    QString error;
    const std::optional<QJsonObject> values =
        RemoteConfigClient::parseUnleashAnswer(c.json, &error);
    // Presence is compared first so a mismatch prints the parser's error; every refusal must also
    // fill `error`.
    ASSERT_EQ(values.has_value(), c.values.has_value()) << error.toStdString();
    if (values)
        EXPECT_EQ(*values, *c.values);
    else
        EXPECT_FALSE(error.isEmpty());
}

// One flag "f" whose variant carries the payload of `type` and `value`.
QByteArray withPayload(const char *type, const QByteArray &value)
{
    // `value` is spliced in raw, so callers pass JSON text: R"("hello")" for a string, or 42 for a
    // bare number.
    return R"({"toggles":[{"name":"f","enabled":true,"variant":{"name":"v","enabled":true,"payload":{"type":")" +
           QByteArray(type) + R"(","value":)" + value + "}}}]}";
}

// The values serverAnswerOn must give: only the flag's enabled state, since its variant is itself
// disabled.
const QJsonObject on{{dialogKey, true}};

// A listed toggle gives its enabled flag; an enabled variant with a payload gives the payload by
// type, string and csv as text, number parsed from text with a leading space allowed, json parsed
// into any JSON value; a disabled variant's payload is ignored. A malformed field, an empty or
// repeated name, an unknown type, a number out of double range, or payload JSON that is cut off or
// has text left over refuses the whole answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnleashAnswer,
    ::testing::Values(
        AnswerCase{"server_answer", serverAnswerOn, on},
        AnswerCase{"nothing_switched_on", R"({"toggles":[]})", QJsonObject{}},
        AnswerCase{"listed_but_off", R"({"toggles":[{"name":"f","enabled":false}]})",
                   QJsonObject{{"f", false}}},
        AnswerCase{"no_variant", R"({"toggles":[{"name":"f","enabled":true,"variant":null}]})",
                   QJsonObject{{"f", true}}},
        AnswerCase{"string_payload", withPayload("string", R"("hello")"),
                   QJsonObject{{"f", "hello"}}},
        AnswerCase{"csv_payload", withPayload("csv", R"("a,b")"), QJsonObject{{"f", "a,b"}}},
        AnswerCase{"number_payload", withPayload("number", R"(" 42.5")"), QJsonObject{{"f", 42.5}}},
        AnswerCase{"json_object_payload", withPayload("json", R"("{\"a\":[1,2]}")"),
                   QJsonObject{{"f", QJsonObject{{"a", QJsonArray{1, 2}}}}}},
        AnswerCase{"json_scalar_payload", withPayload("json", R"("false")"),
                   QJsonObject{{"f", false}}},
        AnswerCase{
            "payload_of_a_disabled_variant",
            R"({"toggles":[{"name":"f","enabled":true,"variant":{"name":"v","enabled":false,"payload":{"type":"string","value":"x"}}}]})",
            QJsonObject{{"f", true}}},
        AnswerCase{"huge_string_payload",
                   withPayload("string", '"' + QByteArray(200000, 'x') + '"'),
                   QJsonObject{{"f", QString(200000, QLatin1Char('x'))}}},
        AnswerCase{"not_json", "<html>Bad gateway</html>", std::nullopt},
        AnswerCase{"a_list", "[1,2]", std::nullopt},
        AnswerCase{"no_toggles", R"({"features":[]})", std::nullopt},
        AnswerCase{"toggles_not_a_list", R"({"toggles":{"f":true}})", std::nullopt},
        AnswerCase{"toggle_not_an_object", R"({"toggles":[1]})", std::nullopt},
        AnswerCase{"name_missing", R"({"toggles":[{"enabled":true}]})", std::nullopt},
        AnswerCase{"name_a_number", R"({"toggles":[{"name":7,"enabled":true}]})", std::nullopt},
        AnswerCase{"name_empty", R"({"toggles":[{"name":"","enabled":true}]})", std::nullopt},
        AnswerCase{"enabled_a_string", R"({"toggles":[{"name":"f","enabled":"true"}]})",
                   std::nullopt},
        AnswerCase{"listed_twice",
                   R"({"toggles":[{"name":"f","enabled":true},{"name":"f","enabled":false}]})",
                   std::nullopt},
        AnswerCase{"variant_a_string", R"({"toggles":[{"name":"f","enabled":true,"variant":"v"}]})",
                   std::nullopt},
        AnswerCase{
            "payload_a_list",
            R"({"toggles":[{"name":"f","enabled":true,"variant":{"enabled":true,"payload":[]}}]})",
            std::nullopt},
        AnswerCase{"payload_value_a_number", withPayload("number", "42"), std::nullopt},
        AnswerCase{"unknown_payload_type", withPayload("xml", R"("<a/>")"), std::nullopt},
        AnswerCase{"number_not_a_number", withPayload("number", R"("forty")"), std::nullopt},
        AnswerCase{"number_too_large", withPayload("number", R"("1e400")"), std::nullopt},
        AnswerCase{"json_cut_off", withPayload("json", R"("{\"a\":")"), std::nullopt},
        AnswerCase{"json_two_values", withPayload("json", R"("1,2")"), std::nullopt},
        AnswerCase{"json_closing_early", withPayload("json", R"("1],[2")"), std::nullopt}),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

TEST_F(RemoteConfigTest, UnleashFlagsAreFetchedWithTheTokenKeptAndAskedAgainWithTheirTag)
{
    // Captures the services log category so the test can check both that failures were logged and
    // that the token never was.
    LogCapture log(lcServices());
    LoopbackHttpServer server;
    // A weak ETag, which must come back unchanged as If-None-Match on the next launch.
    server.script({{200, serverAnswerOn, {{"ETag", R"(W/"b6-first")"}}}});
    useDeployment(unleashDeployment(server));
    EXPECT_FALSE(dialogEnabled()); // nothing delivered yet
    ASSERT_TRUE(helperFetch());
    const LoopbackHttpServer::Request &first = server.requests().last();
    EXPECT_EQ(first.method, "GET");
    // The configured /flags/ base with api/frontend appended and the app name encoded in the
    // query.
    EXPECT_EQ(first.path, "/flags/api/frontend?appName=vexlo%20%26%20co");
    EXPECT_EQ(first.header("Authorization"), token);
    EXPECT_TRUE(first.header("If-None-Match").isEmpty());
    EXPECT_TRUE(dialogEnabled());
    // Exactly one notification for a fetch that changed the values.
    EXPECT_EQ(posted, 1);

    // The next launch reads the kept values at once, asks with their tag and keeps them on
    // "not modified", announcing nothing new.
    server.script({{304, {}}});
    // A second configure over the same data directory: the flag reads true before any fetch
    // because kept values are loaded at once.
    useDeployment(unleashDeployment(server));
    // Reset after configure, so only the 304 fetch is counted, and a not-modified answer must post
    // nothing.
    posted = 0;
    EXPECT_TRUE(dialogEnabled());
    ASSERT_TRUE(helperFetch());
    EXPECT_EQ(server.requests().last().header("If-None-Match"), R"(W/"b6-first")");
    EXPECT_TRUE(dialogEnabled());
    EXPECT_EQ(posted, 0);

    // A wrong token, a server error, an answer too large to take and one too large to read
    // (cut off as it comes) are failed fetches that keep the values in force.
    const QByteArray huge = R"({"toggles":[],"padding":")" +
                            QByteArray(RemoteConfigClient::maxAnswerBytes, ' ') + R"("})";
    // One byte over the transport's own limit, so the transport cuts it off while it arrives;
    // `huge` instead arrives whole but is larger than maxAnswerBytes by its JSON wrapper, so the
    // client refuses it.
    const QByteArray endless(HttpTransport::maxResponseBytes + 1, ' ');
    server.script({{401, R"({"message":"This endpoint requires an API token."})"},
                   {503, {}},
                   {200, huge},
                   {200, endless}});
    // The scripted answers are served in turn, so the four fetches meet 401, 503, the oversized
    // answer and the cut-off one in that order.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fetch(), RemoteConfigClient::FetchStatus::Error) << i;
        EXPECT_TRUE(dialogEnabled()) << i;
    }
    EXPECT_EQ(posted, 0);
    // The transport's limit is expected in the log as a number once it cuts an answer off.
    EXPECT_TRUE(log.text()
                    .contains(QString::number(HttpTransport::maxResponseBytes)));

    // The flag switched off: Unleash no longer lists it.
    server.script({{200, R"({"toggles":[]})", {{"ETag", R"(W/"e-second")"}}}});
    // A 200 with an empty toggle list replaces the values, so the flag reads false rather than
    // keeping the old true.
    EXPECT_EQ(fetch(), RemoteConfigClient::FetchStatus::SuccessFetchedFromRemote);
    EXPECT_FALSE(dialogEnabled());

    // The token is sent, never written down.
    QDirIterator files(dataDir(), QDir::Files, QDirIterator::Subdirectories);
    // Every file under the data directory, subdirectories included, is read whole and searched for
    // the raw token bytes.
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(token)) << f.fileName().toStdString();
    }
    EXPECT_FALSE(log.text().contains(QString::fromLatin1(token)));
    EXPECT_FALSE(log.lines().isEmpty()) << "the failed fetches were logged";
}

TEST_F(RemoteConfigTest, ATagIsSentOnlyWithTheValuesItCameWith)
{
    LoopbackHttpServer server;
    // The second answer is a 304 that arrives even though the client asks without a tag.
    server.script({{200, serverAnswerOn, {{"ETag", R"("v1")"}}}, {304, {}}});
    useDeployment(unleashDeployment(server));
    ASSERT_TRUE(helperFetch());
    // A run cut off between the two files: the kept values are not those of the tag.
    relaunch();
    // Only the kept values file is overwritten; the tag from the first fetch still belongs to the
    // earlier true values, so the client must not pair it with these.
    QFile kept(QDir(dataDir()).filePath(QLatin1String(RemoteConfigClient::keptCopyFileName)));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
    kept.write(R"({"notifications_dialog_enabled": false})");
    kept.close();
    useDeployment(unleashDeployment(server));
    // The edited kept file is read at once, so the flag is false before any fetch.
    EXPECT_FALSE(dialogEnabled());
    // Asked without the tag, so an unasked "not modified" is a failed fetch, not the old values.
    EXPECT_EQ(fetch(), RemoteConfigClient::FetchStatus::Error);
    EXPECT_TRUE(server.requests().last().header("If-None-Match").isEmpty());
    // The failed fetch leaves the kept false in force instead of reviving the tagged values.
    EXPECT_FALSE(dialogEnabled());
}

TEST_F(RemoteConfigTest, APlainJsonAddressKeepsWorkingAndUsesItsTagToo)
{
    LoopbackHttpServer server;
    server.script(
        {{200, R"({"notifications_dialog_enabled": true})", {{"ETag", R"("plain")"}}}, {304, {}}});
    // Only remoteConfigSource, set to a full address, so the client fetches plain JSON with no
    // Unleash settings.
    const QJsonObject plain{{QStringLiteral("remoteConfigSource"),
                             server.url(QStringLiteral("/config.json")).toString()}};
    useDeployment(plain);
    EXPECT_EQ(fetch(), RemoteConfigClient::FetchStatus::SuccessFetchedFromRemote);
    // No Unleash token, so no Authorization header.
    EXPECT_TRUE(server.requests().last().header("Authorization").isEmpty());
    useDeployment(plain);
    // The 304 to the tagged request reports the kept values in use rather than a fresh fetch.
    EXPECT_EQ(fetch(), RemoteConfigClient::FetchStatus::SuccessUsingPreFetchedData);
    EXPECT_EQ(server.requests().last().path, "/config.json");
    EXPECT_EQ(server.requests().last().header("If-None-Match"), R"("plain")");
    EXPECT_TRUE(dialogEnabled());
}

TEST(RemoteConfigSource, UnleashSettingsThatAreIncompleteOrUnsafeLeaveThePlainSource)
{
    // An Unleash address is accepted only over https, or plain http to a loopback host; a query,
    // user info, a missing field, a token holding a space or line break, or text that is no
    // address leaves the plain source alone.
    const struct
    {
        const char *name;
        const char *url;
        const char *app;
        const char *token;
        const char *expected; // the Frontend API's address; empty: the plain source
    } cases[] = {
        {"complete", "https://flags.example.com/unleash/", "vexlo", "*:production.abc",
         "https://flags.example.com/unleash/api/frontend?appName=vexlo"},
        {"loopback_http", "http://127.0.0.1:4242", "vexlo", "t",
         "http://127.0.0.1:4242/api/frontend?appName=vexlo"},
        {"none", "", "", "", ""},
        {"no_address", "", "vexlo", "t", ""},
        {"no_app", "https://flags.example.com", "", "t", ""},
        {"no_token", "https://flags.example.com", "vexlo", "", ""},
        {"token_with_a_line_break", "https://flags.example.com", "vexlo", "t\r\nX-Evil: 1", ""},
        {"token_with_a_space", "https://flags.example.com", "vexlo", "a b", ""},
        {"plain_http_elsewhere", "http://flags.example.com", "vexlo", "t", ""},
        {"not_http", "ftp://flags.example.com", "vexlo", "t", ""},
        {"with_a_query", "https://flags.example.com/?x=1", "vexlo", "t", ""},
        {"with_credentials", "https://user:pw@flags.example.com", "vexlo", "t", ""},
        {"not_an_address", "flags", "vexlo", "t", ""},
    };
    // Cleared first so a token in the process environment cannot fill in for the empty tokens the
    // cases expect to be refused.
    qunsetenv("VEXLO_UNLEASH_TOKEN");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DeploymentSettings deployment(QJsonObject{
            {QStringLiteral("unleashUrl"), QString::fromUtf8(c.url)},
            {QStringLiteral("unleashAppName"), QString::fromUtf8(c.app)},
            {QStringLiteral("unleashFrontendToken"), QString::fromUtf8(c.token)},
            {QStringLiteral("remoteConfigSource"), QStringLiteral("remote_config.json")}});
        const auto source = RemoteConfigClient::Source::fromDeployment(deployment);
        EXPECT_EQ(source.unleashUrl.toString(), QString::fromUtf8(c.expected));
        // !*c.expected is true exactly when the expected address is empty, so an accepted address
        // always comes with a token and a refused one with none.
        EXPECT_EQ(source.unleashToken.isEmpty(), !*c.expected);
        // The plain source is kept whether or not the Unleash settings are accepted.
        EXPECT_EQ(source.location, QStringLiteral("remote_config.json"));
    }

    // The token may come from the environment instead of a file.
    qputenv("VEXLO_UNLEASH_TOKEN", "*:production.fromenv");
    // No unleashFrontendToken in these settings, so the token can only come from
    // VEXLO_UNLEASH_TOKEN.
    const auto source = RemoteConfigClient::Source::fromDeployment(DeploymentSettings(
        QJsonObject{{QStringLiteral("unleashUrl"), QStringLiteral("https://flags.example.com")},
                    {QStringLiteral("unleashAppName"), QStringLiteral("vexlo")}}));
    // Unset right after reading so later tests in the process see no token.
    qunsetenv("VEXLO_UNLEASH_TOKEN");
    EXPECT_EQ(source.unleashToken, "*:production.fromenv");
}

} // namespace
} // namespace vexlo::testing
