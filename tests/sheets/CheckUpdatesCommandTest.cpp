/*
 * Runs the saverhost binary against a local HTTP server and checks what its update check prints
 * and returns. The status tells the outcomes apart: 0 for up to date, 3 for a newer version, 1 for
 * a failed connection and 2 for bad arguments. Each server is scoped to a block, so it outlives
 * the run that queries it.
 */
#include "LocalHttpServer.h"
#include "Process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// saverhost with these words, the version database at `url`, on this build's bundles; stdout
// and stderr together in `out`.
ProcessResult saverhost(const std::string& words, const std::string& url)
{
    // The words stay unquoted so that the shell splits them: "settings crawlgrid astrowhirl"
    // arrives as three arguments.
    return runShell("SAVERHOST_VERSION_URL=" + shellQuoted(url) + " SAVERHOST_SAVERS=" +
                    shellQuoted(SAVER_BUNDLE_BUILD_DIR) + " " + shellQuoted(SAVERHOST_BINARY) + " " + words + " 2>&1");
}

ProcessResult checkUpdates(const std::string& module, const std::string& url)
{
    return saverhost("check-updates " + module, url);
}

std::string database(const char* crawlgrid)
{
    return std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>crawlgrid</key><string>") +
           crawlgrid + "</string></dict></plist>";
}

TEST(CheckUpdatesCommand, PrintsWhatTheSheetShows)
{
    {
        LocalHttpServer server(LocalHttpServer::document(database("1.0.2")));
        const ProcessResult run = checkUpdates("crawlgrid", server.url());
        EXPECT_EQ(run.out, "You're up-to-date\n");
        EXPECT_EQ(run.status, 0);
    }
    {
        LocalHttpServer server(LocalHttpServer::document(database("1.0.3")));
        // The capital C differs from the database's key, so this also checks that the module is
        // found regardless of case.
        const ProcessResult run = checkUpdates("Crawlgrid", server.url());
        EXPECT_EQ(run.out, "New version available !!\n");
        EXPECT_EQ(run.status, 3);
    }
    const std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/saversVersions.plist";
    const ProcessResult refused = checkUpdates("astrowhirl", closed);
    EXPECT_EQ(refused.out, "Couldn't connect to version database, sorry\n");
    EXPECT_EQ(refused.status, 1);
}

TEST(SettingsCommands, UnknownModuleIsBadInput)
{
    for (const char* words : {"check-updates nosuchsaver", "settings nosuchsaver", "check-updates",
                              "settings crawlgrid astrowhirl"}) {
        // Status 2, not the 1 of a failed connection, shows that the arguments themselves were
        // rejected.
        const ProcessResult run = saverhost(words, "http://127.0.0.1:1/saversVersions.plist");
        EXPECT_EQ(run.status, 2) << words;
        EXPECT_NE(run.out.find("saverhost: "), std::string::npos) << words << ": " << run.out;
    }
}

}
