#include "LocalHttpServer.h"
#include "LocalHttpsServer.h"
#include "TempDir.h"
#include "TestName.h"

#include "version/HttpGet.h"
#include <saverkit/VersionCheck.h>

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace saverkit;

namespace {

std::string database(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + entries + "\n</plist>\n";
}

std::string publishedDatabase()
{
    return readFile(SAVER_SOURCE_DIR "/saversVersions.plist");
}

std::string binaryDatabase()
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "crawlgrid", plist_new_string("1.0.2"));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bytes, &length);
    std::string result(bytes, length);
    free(bytes);
    plist_free(dict);
    return result;
}

// A valid database padded with blank lines to `size` bytes.
std::string paddedDatabase(std::size_t size)
{
    std::string text = database("<dict><key>crawlgrid</key><string>1.0.2</string></dict>");
    text.insert(text.find("<dict>"), size - text.size(), '\n');
    return text;
}

std::string redirectTo(const std::string& location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
}

// Sets (or, given null, unsets) an environment variable for the scope, then restores it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ScopedVersionURL : public ScopedVariable {
public:
    explicit ScopedVersionURL(const std::string& url) : ScopedVariable("SAVERHOST_VERSION_URL", url.c_str()) {}
};

std::string checkAgainst(LocalHttpServer::Handler handler, const char* module, const char* version,
                         const std::string& path = "/saversVersions.plist")
{
    LocalHttpServer server(std::move(handler));
    ScopedVersionURL url(server.url(path));
    return VersionCheck::checkUpdates(module, version);
}

struct Case {
    const char* what;
    std::function<LocalHttpServer::Handler()> server;
    const char* module;
    const char* version;
    const char* message;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class VersionCheckAgainstServer : public testing::TestWithParam<Case> {};

TEST_P(VersionCheckAgainstServer, ShowsTheMessage)
{
    const Case& c = GetParam();
    EXPECT_EQ(checkAgainst(c.server(), c.module, c.version), c.message) << c.what;
}

using S = LocalHttpServer;
const char* const ok = VersionCheck::upToDate;
const char* const newer = VersionCheck::newVersionAvailable;
const char* const failed = VersionCheck::couldNotConnect;

INSTANTIATE_TEST_SUITE_P(
    Documents, VersionCheckAgainstServer,
    testing::Values(
        Case{"published file, crawlgrid", [] { return S::document(publishedDatabase()); }, "crawlgrid", "1.0.2", ok},
        Case{"published file, astrowhirl", [] { return S::document(publishedDatabase()); }, "astrowhirl", "1.1.2", ok},
        Case{"higher version listed",
             [] { return S::document(database("<dict><key>crawlgrid</key><string>1.0.3</string></dict>")); },
             "crawlgrid", "1.0.2", newer},
        Case{"lower version listed",
             [] { return S::document(database("<dict><key>crawlgrid</key><string>1.0.1</string></dict>")); },
             "crawlgrid", "1.0.2", newer},
        Case{"entry missing",
             [] { return S::document(database("<dict><key>crawlgrid</key><string>1.0.2</string></dict>")); },
             "astrowhirl", "1.1.2", newer},
        Case{"entry is a number",
             [] { return S::document(database("<dict><key>crawlgrid</key><integer>102</integer></dict>")); },
             "crawlgrid", "1.0.2", newer},
        Case{"binary property list", [] { return S::document(binaryDatabase()); }, "crawlgrid", "1.0.2", ok},
        Case{"XML after a byte-order mark",
             [] {
                 return S::document("\xEF\xBB\xBF"
                                    + database("<dict><key>crawlgrid</key><string>1.0.2</string></dict>"));
             },
             "crawlgrid", "1.0.2", ok},
        Case{"text form", [] { return S::document("{ crawlgrid = \"1.0.2\"; }"); }, "crawlgrid", "1.0.2", ok},
        Case{"text form after a byte-order mark", [] { return S::document("\xEF\xBB\xBF{ crawlgrid = \"1.0.2\"; }"); },
             "crawlgrid", "1.0.2", ok},
        Case{"text form, bare strings, comments and nesting",
             [] {
                 return S::document("// versions\n{\n  notes = { old = ( 1.0.1, \"1.0.0\", <0a0b> ); };\n"
                                    "  /* current */ astrowhirl = 1.1.2;\n  crawlgrid = \"1.0.\\U0033\";\n}\n");
             },
             "astrowhirl", "1.1.2", ok},
        Case{"text form, an escape in the version", [] { return S::document("{ crawlgrid = \"1.0.\\U0033\"; }"); },
             "crawlgrid", "1.0.2", newer},
        Case{"text form, entry is a dictionary", [] { return S::document("{ crawlgrid = { version = 1.0.2; }; }"); },
             "crawlgrid", "1.0.2", newer},
        Case{"text form without its last semicolon", [] { return S::document("{ crawlgrid = \"1.0.2\" }"); },
             "crawlgrid", "1.0.2", failed},
        Case{"text form, quote not closed", [] { return S::document("{ crawlgrid = \"1.0.2; }"); }, "crawlgrid",
             "1.0.2", failed},
        Case{"text form, top level is an array", [] { return S::document("( crawlgrid, 1.0.2 )"); }, "crawlgrid",
             "1.0.2", failed},
        Case{"text form nested without end", [] { return S::document("{ a = " + std::string(60000, '{')); },
             "crawlgrid", "1.0.2", failed},
        Case{"just under the size cap", [] { return S::document(paddedDatabase(64 * 1024)); }, "crawlgrid", "1.0.2",
             ok},
        Case{"top level is an array",
             [] { return S::document(database("<array><string>crawlgrid</string><string>1.0.2</string></array>")); },
             "crawlgrid", "1.0.2", failed},
        Case{"HTML page", [] { return S::document("<!DOCTYPE html><html><body>Sign in</body></html>"); }, "crawlgrid",
             "1.0.2", failed},
        Case{"binary garbage", [] { return S::document(std::string("bplist00\xff\x00\x13\x37garbage\x01", 20)); },
             "crawlgrid", "1.0.2", failed},
        Case{"empty document", [] { return S::document(""); }, "crawlgrid", "1.0.2", failed},
        Case{"not found", [] { return S::raw("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"); }, "crawlgrid",
             "1.0.2", failed},
        Case{"not HTTP at all", [] { return S::raw("SSH-2.0-OpenSSH_9.2\r\n"); }, "crawlgrid", "1.0.2", failed},
        Case{"cut off before its length",
             [] { return S::raw("HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n<?xml version="); }, "crawlgrid",
             "1.0.2", failed},
        Case{"10 MiB without a length", [] { return S::raw("HTTP/1.0 200 OK\r\n\r\n" + paddedDatabase(10 << 20)); },
             "crawlgrid", "1.0.2", failed},
        Case{"10 MiB announced",
             [] { return S::raw("HTTP/1.0 200 OK\r\nContent-Length: 10485760\r\n\r\n" + paddedDatabase(1 << 16)); },
             "crawlgrid", "1.0.2", failed},
        Case{"redirect loop", [] { return S::raw(redirectTo("/saversVersions.plist")); }, "crawlgrid", "1.0.2",
             failed}),
    [](const testing::TestParamInfo<Case>& info) { return testNameFrom(info.param.what); });

TEST(VersionCheck, FollowsARedirectToTheDatabase)
{
    LocalHttpServer server([](int client, const std::atomic<bool>& stopping) {
        static int served = 0;
        (served++ == 0 ? S::raw(redirectTo("current/saversVersions.plist"))
                       : S::document(publishedDatabase()))(client, stopping);
    });
    // By name, so the lookup runs too (and may offer ::1 first, where nothing listens).
    ScopedVersionURL url("http://localhost:" + std::to_string(server.port()) + "/old/saversVersions.plist");
    EXPECT_EQ(VersionCheck::checkUpdates("crawlgrid", "1.0.2"), ok);
}

// A name that cannot resolve, reached through a proxy that answers for it.
TEST(VersionCheck, GoesThroughTheProxyOfTheEnvironment)
{
    LocalHttpServer proxy(S::document(publishedDatabase()));
    ScopedVariable viaProxy("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str());
    ScopedVariable noExceptions("no_proxy", nullptr), noExceptionsEither("NO_PROXY", nullptr);
    ScopedVersionURL url("http://savers.invalid/saversVersions.plist");
    const VersionCheck::Outcome outcome = VersionCheck::check("crawlgrid", "1.0.2");
    EXPECT_EQ(outcome.message, ok) << outcome.failure;
}

TEST(VersionCheck, ClosedPortCannotConnect)
{
    ScopedVersionURL url("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/saversVersions.plist");
    EXPECT_EQ(VersionCheck::checkUpdates("crawlgrid", "1.0.2"), failed);
}

TEST(VersionCheck, AddressesItCannotFetchFailWithAReason)
{
    for (const char* address : {"", "ftp://127.0.0.1/saversVersions.plist", "gopher://127.0.0.1/x",
                                "http:///saversVersions.plist", "https:///saversVersions.plist",
                                "127.0.0.1:1/saversVersions.plist", "http://127.0.0.1:99999/saversVersions.plist",
                                "http://127.0.0.1/a b", "http://127.0.0.1/x\r\nX-Injected: 1"}) {
        const HttpResult result = httpGet(address);
        EXPECT_FALSE(result.body.has_value()) << address;
        EXPECT_FALSE(result.failure.empty()) << address;
        EXPECT_EQ(result.failure.find('\n'), std::string::npos) << result.failure;
    }
}

// A real database on disk: only the scheme stands in the way.
TEST(VersionCheck, FileAddressIsRefused)
{
    const TempDir folder;
    writeFile(folder.file("saversVersions.plist"), publishedDatabase());
    ScopedVersionURL url("file://" + folder.file("saversVersions.plist"));
    const VersionCheck::Outcome outcome = VersionCheck::check("crawlgrid", "1.0.2");
    EXPECT_EQ(outcome.message, failed);
    EXPECT_NE(outcome.failure.find("file"), std::string::npos) << outcome.failure;
}

TEST(VersionCheck, ShownAddressHidesItsPassword)
{
    EXPECT_EQ(displayedURL("https://reader:s3cret@db.example/saversVersions.plist"),
              "https://reader:***@db.example/saversVersions.plist");
    EXPECT_EQ(displayedURL("http://db.example/saversVersions.plist"), "http://db.example/saversVersions.plist");
    EXPECT_EQ(displayedURL("http://db.example/\x1b[2Jx"), "http://db.example/ [2Jx");
}

// https against a certificate authority made for the suite, as a private one would be trusted.
class VersionCheckOverHttps : public testing::Test {
protected:
    static void SetUpTestSuite() { certificates = new TestCertificates; }
    static void TearDownTestSuite()
    {
        delete certificates;
        certificates = nullptr;
    }

    static VersionCheck::Outcome checkAt(const std::string& url)
    {
        ScopedVersionURL address(url);
        return VersionCheck::check("crawlgrid", "1.0.2");
    }
    static LocalHttpsServer serving(const std::string& kind)
    {
        return LocalHttpsServer::document(certificates->certificate(kind), certificates->key(), publishedDatabase());
    }

    static TestCertificates* certificates;
};

TestCertificates* VersionCheckOverHttps::certificates = nullptr;

TEST_F(VersionCheckOverHttps, TrustsTheAuthorityInSslCertFileOrSslCertDir)
{
    const LocalHttpsServer server = serving("trusted");
    {
        ScopedVariable file("SSL_CERT_FILE", certificates->authority().c_str());
        EXPECT_EQ(checkAt(server.url()).message, ok) << checkAt(server.url()).failure;
    }
    ScopedVariable file("SSL_CERT_FILE", nullptr);
    ScopedVariable dir("SSL_CERT_DIR", certificates->authorityFolder().c_str());
    EXPECT_EQ(checkAt(server.url()).message, ok) << checkAt(server.url()).failure;
}

TEST_F(VersionCheckOverHttps, CertificatesItCannotTrustFail)
{
    struct Refusal {
        const char* certificate;
        bool authorityTrusted;
        const char* reason;
    };
    for (const Refusal& r : {Refusal{"trusted", false, "certificate"}, Refusal{"self-signed", true, "self-signed"},
                             Refusal{"expired", true, "expired"}, Refusal{"wrong-host", true, "127.0.0.1"}}) {
        const LocalHttpsServer server = serving(r.certificate);
        ScopedVariable file("SSL_CERT_FILE", r.authorityTrusted ? certificates->authority().c_str() : nullptr);
        ScopedVariable dir("SSL_CERT_DIR", nullptr);
        const VersionCheck::Outcome outcome = checkAt(server.url());
        EXPECT_EQ(outcome.message, failed) << r.certificate;
        EXPECT_NE(outcome.failure.find(r.reason), std::string::npos) << r.certificate << ": " << outcome.failure;
    }
}

TEST_F(VersionCheckOverHttps, NeverFollowsARedirectDownToHttp)
{
    LocalHttpServer plain(S::document(publishedDatabase()));
    const LocalHttpsServer server
        = LocalHttpsServer::redirect(certificates->certificate("trusted"), certificates->key(), plain.url());
    ScopedVariable file("SSL_CERT_FILE", certificates->authority().c_str());
    const VersionCheck::Outcome outcome = checkAt(server.url());
    EXPECT_EQ(outcome.message, failed);
    EXPECT_NE(outcome.failure.find("http"), std::string::npos) << outcome.failure;
    EXPECT_EQ(checkAt(plain.url()).message, ok);  // the target itself is fine
}

// Holds the connection open without a word until the test ends.
void silent(int, const std::atomic<bool>& stopping)
{
    while (!stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(VersionCheck, SilentServerEndsAtTheTimeOut)
{
    LocalHttpServer server(silent);
    ScopedVersionURL url(server.url());
    const auto start = std::chrono::steady_clock::now();
    const VersionCheck::Outcome outcome = VersionCheck::check("crawlgrid", "1.0.2");
    EXPECT_EQ(outcome.message, failed);
    EXPECT_NE(outcome.failure.find("imed out"), std::string::npos) << outcome.failure;
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::seconds(15));
}

TEST(VersionCheck, TricklingServerEndsAtTheOverallTimeOut)
{
    LocalHttpServer server([](int client, const std::atomic<bool>& stopping) {
        const std::string head = "HTTP/1.0 200 OK\r\nX-Slow: ";
        ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        while (!stopping && ::send(client, "a", 1, MSG_NOSIGNAL) == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    HttpLimits limits;
    limits.timeout = std::chrono::milliseconds(1000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(httpGet(server.url(), limits).body.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
