#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

// saverhost with these words, the version database at `url`, on this build's bundles.
Outcome saverhost(const std::string& words, const std::string& url)
{
    setenv("SAVERHOST_VERSION_URL", url.c_str(), 1);
    setenv("SAVERHOST_SAVERS", SAVER_BUNDLE_BUILD_DIR, 1);
    Outcome run;
    FILE* pipe = popen((std::string(SAVERHOST_BINARY) + " " + words + " 2>&1").c_str(), "r");
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    unsetenv("SAVERHOST_VERSION_URL");
    unsetenv("SAVERHOST_SAVERS");
    return run;
}

Outcome checkUpdates(const std::string& module, const std::string& url)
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
        const Outcome run = checkUpdates("crawlgrid", server.url());
        EXPECT_EQ(run.output, "You're up-to-date\n");
        EXPECT_EQ(run.status, 0);
    }
    {
        LocalHttpServer server(LocalHttpServer::document(database("1.0.3")));
        const Outcome run = checkUpdates("Crawlgrid", server.url());
        EXPECT_EQ(run.output, "New version available !!\n");
        EXPECT_EQ(run.status, 3);
    }
    const std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/saversVersions.plist";
    const Outcome refused = checkUpdates("astrowhirl", closed);
    EXPECT_EQ(refused.output, "Couldn't connect to version database, sorry\n");
    EXPECT_EQ(refused.status, 1);
}

TEST(SettingsCommands, UnknownModuleIsBadInput)
{
    for (const char* words : {"check-updates nosuchsaver", "settings nosuchsaver", "check-updates",
                              "settings crawlgrid astrowhirl"}) {
        const Outcome run = saverhost(words, "http://127.0.0.1:1/saversVersions.plist");
        EXPECT_EQ(run.status, 2) << words;
        EXPECT_NE(run.output.find("saverhost: "), std::string::npos) << words << ": " << run.output;
    }
}

}
