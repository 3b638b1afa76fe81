/*
 * Checks the settings store against real ini files in a temporary folder: what it writes, what it
 * reads back and what it does when a file is damaged, locked or changed by others. A store answers
 * from memory at once and touches its file only on synchronize or reload, so many tests call
 * reopen to see what a new process would find. The fixture points the store at the folder and
 * collects its log lines, because the number of lines is part of what is checked. Tests that
 * depend on file permissions run in a child process, and one test lets two processes save at the
 * same time.
 */
#include "Log.h"
#include "Process.h"
#include "ScreenSaverDefaults.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// The folder is a member and so is removed after TearDown, when the stores that used it have been
// dropped.
class Defaults : public testing::Test {
protected:
    TempDir dir{TempDir::readableByAll};  // the child processes that drop privileges read it
    std::vector<std::string> logged;

    void SetUp() override
    {
        // The folder is set before any store is asked for, so no test reads or writes the user's
        // own settings.
        ScreenSaverDefaults::setConfigDirectory(dir.path());
        ScreenSaverDefaults::resetAllForTests();
        // The callback holds a pointer to this fixture, so TearDown has to take it away before the
        // fixture is destroyed.
        LogForTests::captureWith([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override
    {
        LogForTests::captureWith(nullptr);
        ScreenSaverDefaults::resetAllForTests();
        // An empty folder name means that the host has set none, and the environment decides
        // again.
        ScreenSaverDefaults::setConfigDirectory("");
    }
    // The store as a new process would find it.
    ScreenSaverDefaults* reopen(const std::string& module = "crawlgrid")
    {
        // Drops every store and its unsaved changes, so callers go on with the pointer returned
        // here and not with an earlier one.
        ScreenSaverDefaults::resetAllForTests();
        return ScreenSaverDefaults::defaultsForModuleWithName(module);
    }
    std::string ini(const std::string& module = "crawlgrid") const { return dir.file(module + ".ini"); }
};

// The keys stand in alphabetical order, not in the order in which storeFourKeys sets them, and
// 0.3f is written as 0.3 without the digits of its binary value.
const char kStoredText[] = "[General]\nantSize=5\ntorus=true\nversion=1.0.2\nzoom=0.3\n";

void storeFourKeys(ScreenSaverDefaults* d)
{
    d->setInteger(5, "antSize");
    d->setFloat(0.3f, "zoom");
    d->setBool(true, "torus");
    d->setObject("1.0.2", "version");
}
}

TEST_F(Defaults, OneStorePerModuleName)
{
    auto* crawl = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
    // Compares pointers: the same name must give the very same store, so that a change made
    // through one pointer is seen through the other.
    EXPECT_EQ(crawl, ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid"));
    EXPECT_NE(crawl, ScreenSaverDefaults::defaultsForModuleWithName("astrowhirl"));
    EXPECT_EQ(crawl->moduleName(), "crawlgrid");
    EXPECT_EQ(crawl->filePath(), ini());
}

TEST_F(Defaults, AbsentKeysReadAsEmptyValues)
{
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
    EXPECT_EQ(d->stringForKey("nothing"), "");
    EXPECT_FALSE(d->boolForKey("nothing"));
    EXPECT_EQ(d->integerForKey("nothing"), 0);
    EXPECT_EQ(d->floatForKey("nothing"), 0.0f);
    EXPECT_FALSE(d->hasKey("nothing"));
    // A file that does not exist yet is the normal first start and must not be logged.
    EXPECT_TRUE(logged.empty());
}

TEST_F(Defaults, ValuesAreWrittenAsTextOnSynchronizeAndReadBack)
{
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
    storeFourKeys(d);
    EXPECT_EQ(d->integerForKey("antSize"), 5);  // visible at once
    EXPECT_FALSE(std::filesystem::exists(ini()));  // but written only on synchronize
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(readFile(ini()), kStoredText);

    d = reopen();
    EXPECT_EQ(d->integerForKey("antSize"), 5);
    EXPECT_EQ(d->floatForKey("zoom"), 0.3f);
    EXPECT_TRUE(d->boolForKey("torus"));
    EXPECT_EQ(d->stringForKey("version"), "1.0.2");
    // Values are kept as text, so a number can also be read as the string that was written.
    EXPECT_EQ(d->stringForKey("zoom"), "0.3");

    d->removeObject("torus");
    // Commas, semicolons, quotes, equals signs and a space at the end can all mean something in an
    // ini file, and the text has to come back unchanged.
    d->setObject("a, b; \"c\" = @d ", "text");
    ASSERT_TRUE(d->synchronize());
    d = reopen();
    EXPECT_FALSE(d->hasKey("torus"));
    EXPECT_EQ(d->stringForKey("text"), "a, b; \"c\" = @d ");
    EXPECT_TRUE(logged.empty());
}

TEST_F(Defaults, ReloadReadsWhatAnotherProcessSavedAndKeepsUnsavedChanges)
{
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("saverhost");
    // The file appears after the store was made, as if another process had saved it, so its values
    // arrive only through reload.
    writeFile(ini("saverhost"), "[General]\nidleDelay=60\nmodule=crawlgrid\n");
    d->setObject("pending", "lockCommand");
    d->reload();
    EXPECT_EQ(d->integerForKey("idleDelay"), 60);
    EXPECT_EQ(d->stringForKey("lockCommand"), "pending");

    std::filesystem::remove(ini("saverhost"));
    std::filesystem::create_directory(ini("saverhost"));  // a folder in the file's place
    d->reload();
    // The value that came from the file goes when the file can no longer be read, while the change
    // that was never saved stays.
    EXPECT_FALSE(d->hasKey("idleDelay"));
    EXPECT_EQ(d->stringForKey("lockCommand"), "pending");
    // The count covers the whole test, so the first reload, which succeeded, must have logged
    // nothing.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("saverhost.ini"), std::string::npos) << logged[0];
}

TEST_F(Defaults, AMissingConfigFolderIsMadeOnTheFirstSave)
{
    // Three levels of folders are missing here. The new folder is set before reopen, so the store
    // is made with it.
    ScreenSaverDefaults::setConfigDirectory(dir.file("fresh/.config/saverhost"));
    auto* d = reopen();
    d->setObject("1.0.2", "version");
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(readFile(dir.file("fresh/.config/saverhost/crawlgrid.ini")), "[General]\nversion=1.0.2\n");
}

TEST_F(Defaults, FloatsRoundTripExactly)
{
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("astrowhirl");
    // The values include ones that need up to nine digits to come back exactly. 16777217 is 2^24 +
    // 1, which a float cannot hold, so the value under test is really 16777216.
    const float values[] = {0.1f, 1.0f / 3, 123456.79f, 1e-30f, -2.5e30f, 16777217.0f, 0.0f};
    for (int i = 0; i < 7; ++i)
        d->setFloat(values[i], "f" + std::to_string(i));
    ASSERT_TRUE(d->synchronize());
    d = reopen("astrowhirl");
    // Compared without a tolerance, because a setting must not drift each time it is saved and
    // loaded.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(d->floatForKey("f" + std::to_string(i)), values[i]) << i;
}

TEST_F(Defaults, HandEditedNumbersNeverBreakTheReads)
{
    // Covers text that a person might type. Numbers out of range end at the limits of their type,
    // 5.7 reads as the integer 5, and a word reads as 0.
    writeFile(ini(), "[General]\nnan=nan\nhuge=1e999\nlong=99999999999999999999999\nneg=-99999999999999999999\n"
                     "fraction=5.7\nword=garbage\nyes=YES\nlist=1, 2\n");
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
    EXPECT_TRUE(std::isnan(d->floatForKey("nan")));
    EXPECT_EQ(d->floatForKey("huge"), INFINITY);
    EXPECT_EQ(d->integerForKey("long"), LONG_MAX);
    EXPECT_EQ(d->integerForKey("neg"), LONG_MIN);
    EXPECT_EQ(d->integerForKey("fraction"), 5);
    EXPECT_EQ(d->integerForKey("word"), 0);
    EXPECT_EQ(d->floatForKey("word"), 0.0f);
    EXPECT_TRUE(d->boolForKey("yes"));
    // A list without quotes loses the space after its comma, unlike a text that the store wrote
    // itself.
    EXPECT_EQ(d->stringForKey("list"), "1,2");
    EXPECT_TRUE(logged.empty());
}

TEST_F(Defaults, AGarbageFileReadsAsEmptyIsLoggedOnceAndIsReplacedOnlyBySaving)
{
    // Begins like a good file, so a reader that kept what it had understood so far would find
    // antSize=7.
    std::string junk = "[General]\nantSize=7\n";
    // 37 is odd, so the 200 bytes are all different: 11, 48, 85 and so on. Byte 145 is a zero,
    // since 145 * 37 + 11 = 5376 = 21 * 256.
    for (int i = 0; i < 200; ++i)
        junk += char((i * 37 + 11) % 256);
    // The second file is plain text whose section header lacks its closing bracket. It must be
    // refused as a whole too, although its antSize line is well formed.
    for (const std::string& bytes : {junk, std::string("[General\nantSize=7\n")}) {
        logged.clear();
        writeFile(ini(), bytes);
        auto* d = reopen();
        EXPECT_FALSE(d->hasKey("antSize"));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(ini()), std::string::npos) << logged[0];
        EXPECT_TRUE(d->synchronize());  // nothing to save: the file is left alone
        EXPECT_EQ(readFile(ini()), bytes);
        EXPECT_EQ(logged.size(), 1u);

        d->setInteger(3, "antSize");
        d->setObject("1.0.2", "version");
        ASSERT_TRUE(d->synchronize());
        // Once there is something to save, the new file holds just the two new keys and nothing
        // from the damaged one.
        EXPECT_EQ(readFile(ini()), "[General]\nantSize=3\nversion=1.0.2\n");
    }
}

TEST_F(Defaults, SavingKeepsKeysAnotherProcessWroteMeanwhile)
{
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
    // Written after the store was made, so synchronize has to read the file again and merge. The
    // store's own antSize=9 wins over 2, and the other key is kept.
    writeFile(ini(), "[General]\nfromElsewhere=1\nantSize=2\n");
    d->setInteger(9, "antSize");
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(readFile(ini()), "[General]\nantSize=9\nfromElsewhere=1\n");
    // The merge works both ways: the other process's key can now be read from this store as well.
    EXPECT_EQ(d->integerForKey("fromElsewhere"), 1);
}

TEST_F(Defaults, AStoreThatCannotBeWrittenLeavesThePreviousFileAndLogsOneLine)
{
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
    storeFourKeys(d);
    ASSERT_TRUE(d->synchronize());
    // The folder cannot take a new file; the old file itself is still writable, so only an
    // atomic replacement fails here, and a read-only file.
    chmod(dir.path().c_str(), 0555);
    // Permission bits do not stop root, so the check runs in a child that drops its privileges.
    // Its result comes back as a number, where 0 is success and any other value names the step
    // that failed.
    const int status = runInChildProcess(
        [&] {
            auto* store = reopen();
            store->setInteger(6, "antSize");
            if (store->synchronize())
                return 1;
            if (logged.size() != 1 || logged[0].find(ini()) == std::string::npos)
                return 2;
            if (store->integerForKey("antSize") != 6)  // the running view goes on with its values
                return 3;
            // Now the file is read-only as well. The second save has to fail and add exactly one
            // more log line.
            chmod(ini().c_str(), 0444);
            store->setInteger(8, "antSize");
            return store->synchronize() ? 4 : logged.size() == 2 ? 0 : 5;
        },
        true);
    // Restores the permissions before the checks, so that the folder can also be emptied when the
    // test ends.
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(ini()), kStoredText);
    std::vector<std::string> files;  // no temporary or lock file left behind
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files.push_back(entry.path().string());
    EXPECT_EQ(files, std::vector<std::string>{ini()});
}

TEST_F(Defaults, AConfigFolderThatCannotBeMadeIsLogged)
{
    // A plain file stands where a parent folder is needed. That fails for root too, so this test
    // needs no child process.
    writeFile(dir.file("plain-file"), "x");
    ScreenSaverDefaults::setConfigDirectory(dir.file("plain-file") + "/saverhost");
    auto* d = reopen();
    d->setInteger(1, "antSize");
    EXPECT_FALSE(d->synchronize());
    EXPECT_EQ(logged.size(), 1u);
    // The failed save does not take the value away from the running program.
    EXPECT_EQ(d->integerForKey("antSize"), 1);
}

TEST_F(Defaults, AnUnreadableFileReadsAsEmptyAndIsNeverReplaced)
{
    writeFile(ini(), kStoredText);
    // Write-only: reading fails although writing is allowed and the folder would accept a
    // replacement. A store that took the file for empty and saved would wipe out the four keys.
    chmod(ini().c_str(), 0200);
    const int status = runInChildProcess(
        [&] {
            auto* store = reopen();
            if (store->hasKey("antSize") || logged.size() != 1)
                return 1;
            // The failed read logged the first line, and the refused save must add the second.
            store->setInteger(4, "antSize");
            if (store->synchronize() || logged.size() != 2)
                return 2;
            return 0;
        },
        true);
    // Makes the file readable again for the comparison below.
    chmod(ini().c_str(), 0644);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(ini()), kStoredText);
}

TEST_F(Defaults, TwoProcessesSavingAtOnceLeaveAWholeFileWithBothChanges)
{
    const int rounds = 40;
    std::vector<pid_t> children;
    for (const char* key : {"first", "second"}) {
        // Output still in the buffers would be copied by fork and could be printed twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // Each child makes a store of its own, so the two can meet only through the file.
            auto* store = reopen();
            for (int i = 1; i <= rounds; ++i) {
                store->setInteger(i, key);
                // Adds 200 characters for each key, so the file becomes a few hundred bytes long
                // and is rewritten in every round.
                store->setObject(std::string(200, 'x'), std::string(key) + "Padding");
                if (!store->synchronize())
                    _exit(1);
            }
            // Leaves at once, so the child runs neither the rest of the test nor the exit handlers
            // it inherited.
            _exit(0);
        }
        children.push_back(child);
    }
    // Meanwhile every look at the file finds a whole one (or none yet).
    bool running = true;
    while (running) {
        const std::string text = readFile(ini());
        if (!text.empty()) {
            // rfind with position 0 asks whether the text starts with the header. Together with
            // the newline at the end it shows a file that was not cut off at either end.
            ASSERT_EQ(text.rfind("[General]\n", 0), 0u) << text;
            ASSERT_EQ(text.back(), '\n');
        }
        int status = 0;
        // With WNOHANG, 0 means that the child is still running. A child that has already been
        // collected gives -1, which counts as finished, so the loop ends when neither call returns
        // 0.
        running = waitpid(children[0], &status, WNOHANG) == 0 || waitpid(children[1], &status, WNOHANG) == 0;
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    auto* d = reopen();
    // Both counters must have reached 40. A save that wrote back an old copy of the other
    // process's key could leave that one lower.
    EXPECT_EQ(d->integerForKey("first"), rounds);
    EXPECT_EQ(d->integerForKey("second"), rounds);
}

TEST_F(Defaults, AModuleNameThatIsNotAFileNameGetsNoFile)
{
    // A name becomes part of a path, so an empty one, one with a slash and ".." must not be used
    // for a file. Such a store still works in memory.
    for (const char* name : {"../escape", "", "..", "a/b"}) {
        logged.clear();
        auto* d = ScreenSaverDefaults::defaultsForModuleWithName(name);
        EXPECT_EQ(d->filePath(), "");
        d->setInteger(1, "k");
        EXPECT_EQ(d->integerForKey("k"), 1);
        EXPECT_FALSE(d->synchronize());
        // Covers everything from asking for the store to the failed save, counted anew for each
        // name.
        EXPECT_EQ(logged.size(), 2u) << name;
    }
    // The first name would have put its file next to the temporary folder instead of inside it.
    EXPECT_FALSE(std::filesystem::exists(dir.file("../escape.ini")));
}

// Each step adds a source that outranks the ones before, which stay set, so the order itself is
// tested: HOME, then XDG_CONFIG_HOME, then SAVERHOST_CONFIG_DIR, then the host's own choice.
TEST_F(Defaults, ConfigFolderComesFromTheHostThenTheEnvironment)
{
    const char* savedHome = std::getenv("HOME");
    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    const std::string home = savedHome ? savedHome : "";
    // SetUp gave a folder as the host, and that would hide everything the environment says.
    ScreenSaverDefaults::setConfigDirectory("");
    setenv("HOME", "/home/someone", 1);
    unsetenv("SAVERHOST_CONFIG_DIR");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ScreenSaverDefaults::configDirectory(), "/home/someone/.config/saverhost");
    // A relative path does not count, and the folder under HOME stays in use.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(ScreenSaverDefaults::configDirectory(), "/home/someone/.config/saverhost");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(ScreenSaverDefaults::configDirectory(), "/xdg/saverhost");
    // Taken as it is, while the two sources before it get the saverhost folder added.
    setenv("SAVERHOST_CONFIG_DIR", "/from/env", 1);
    EXPECT_EQ(ScreenSaverDefaults::configDirectory(), "/from/env");
    ScreenSaverDefaults::setConfigDirectory("/from/host");
    EXPECT_EQ(ScreenSaverDefaults::configDirectory(), "/from/host");
    // The environment belongs to the whole process, so the variables set here are cleared for the
    // tests that follow.
    unsetenv("SAVERHOST_CONFIG_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
}
