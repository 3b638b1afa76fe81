/*
 * Runs the built saverhost program against small local servers and checks its output, its errors
 * and its exit status. The helpers put together one shell line: checkUpdates() adds the command
 * word and saverhost() the environment, the database's address and the bundles. The status tells
 * the outcomes apart: 0 for up to date, 3 for a newer version, 1 for a database that cannot be
 * used and 2 for bad input.
 */
#include "LocalHttpServer.h"
#include "LocalHttpsServer.h"
#include "Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// saverhost with these words, the version database at `url`, on this build's bundles, with
// `environment` ("NAME=value ...") added.
ProcessResult saverhost(const std::string& words, const std::string& url, const std::string& environment = "")
{
    // env removes the inherited certificate settings before it applies the assignments, so an
    // SSL_CERT_FILE in `environment` still counts. That text goes in unquoted, since it may hold
    // several assignments; callers quote the values themselves.
    return runShell("env -u SSL_CERT_FILE -u SSL_CERT_DIR " + environment + " SAVERHOST_VERSION_URL=" + shellQuoted(url)
                    + " SAVERHOST_SAVERS=" + shellQuoted(SAVER_BUNDLE_BUILD_DIR) + " " + shellQuoted(SAVERHOST_BINARY)
                    + " " + words);
}

ProcessResult checkUpdates(const std::string& module, const std::string& url, const std::string& environment = "")
{
    return saverhost("check-updates " + module, url, environment);
}

// The line that names the database; it comes first on stderr, before any reason for a failure.
std::string triedLine(const std::string& url)
{
    return "saverhost: version database " + url + "\n";
}

std::string database(const char* crawlgrid)
{
    return std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>crawlgrid</key><string>") + crawlgrid
        + "</string></dict></plist>";
}

TEST(CheckUpdatesCommand, PrintsWhatTheSheetShows)
{
    {
        LocalHttpServer server(LocalHttpServer::document(database("1.0.2")));
        const ProcessResult run = checkUpdates("crawlgrid", server.url());
        EXPECT_EQ(run.out, "You're up-to-date\n");
        EXPECT_EQ(run.err, triedLine(server.url()));
        EXPECT_EQ(run.status, 0);
    }
    {
        LocalHttpServer server(LocalHttpServer::document(database("1.0.3")));
        // The capital letter is deliberate: the module is found in this spelling too.
        const ProcessResult run = checkUpdates("Crawlgrid", server.url());
        EXPECT_EQ(run.out, "New version available !!\n");
        EXPECT_EQ(run.status, 3);
    }
    // The older text form of property lists, and XML behind a byte-order mark, are databases too.
    for (const std::string& document :
         {std::string("{ crawlgrid = \"1.0.2\"; astrowhirl = \"1.1.2\"; }"), "\xEF\xBB\xBF" + database("1.0.2")}) {
        LocalHttpServer server(LocalHttpServer::document(document));
        const ProcessResult run = checkUpdates("crawlgrid", server.url());
        EXPECT_EQ(run.out, "You're up-to-date\n") << document;
        EXPECT_EQ(run.status, 0) << run.err;
    }
    // Nothing listens on this port, so the connection is refused without a wait for a timeout.
    const std::string closed
        = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/saversVersions.plist";
    const ProcessResult refused = checkUpdates("astrowhirl", closed);
    EXPECT_EQ(refused.out, "Couldn't connect to version database, sorry\n");
    EXPECT_EQ(refused.status, 1);
    // rfind() with position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(refused.err.rfind(triedLine(closed) + "saverhost: ", 0), 0u) << refused.err;
    // Without its first letter the word matches both "Connect" and "connect".
    EXPECT_NE(refused.err.find("onnect"), std::string::npos) << refused.err;
}

// Over https: the private authority trusted through SSL_CERT_FILE, and without it the reason.
TEST(CheckUpdatesCommand, SaysWhyAnHttpsDatabaseIsNotTrusted)
{
    const TestCertificates certificates;
    const LocalHttpsServer server = LocalHttpsServer::document(
        certificates.certificate("trusted"), certificates.key(),
        "<?xml version=\"1.0\"?><plist "
        "version=\"1.0\"><dict><key>astrowhirl</key><string>1.1.2</string></dict></plist>");
    const ProcessResult trusted
        = checkUpdates("astrowhirl", server.url(), "SSL_CERT_FILE=" + shellQuoted(certificates.authority()));
    EXPECT_EQ(trusted.out, "You're up-to-date\n") << trusted.err;
    EXPECT_EQ(trusted.status, 0);

    const ProcessResult untrusted = checkUpdates("astrowhirl", server.url());
    EXPECT_EQ(untrusted.out, "Couldn't connect to version database, sorry\n");
    EXPECT_EQ(untrusted.status, 1);
    // substr() throws when its start lies beyond the end. With the smaller of the two lengths, a
    // stderr that is too short gives an empty reason and a readable failure below.
    const std::string reason = untrusted.err.substr(std::min(untrusted.err.size(), triedLine(server.url()).size()));
    EXPECT_EQ(untrusted.err, triedLine(server.url()) + reason);
    EXPECT_EQ(reason.rfind("saverhost: SSL certificate problem: ", 0), 0u) << untrusted.err;
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << reason;
}

TEST(SettingsCommands, UnknownModuleIsBadInput)
{
    for (const char* words :
         {"check-updates nosuchsaver", "settings nosuchsaver", "check-updates", "settings crawlgrid astrowhirl"}) {
        // Nothing needs to answer at this address: status 2, not 1, shows that the words were
        // refused and not the connection.
        const ProcessResult run = saverhost(words, "http://127.0.0.1:1/saversVersions.plist");
        EXPECT_EQ(run.status, 2) << words;
        EXPECT_NE(run.err.find("saverhost: "), std::string::npos) << words << ": " << run.err;
    }
}

}  // namespace
