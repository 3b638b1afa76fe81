/*
 * Checks the per-module settings store against real files, from plain round trips to full disks
 * and rival processes. The fixture points the config folder at a temporary one, drops the stores
 * held in memory and collects log lines for the tests to count. A setter changes memory only;
 * synchronize() merges the pending changes into the module's ini file, and reopen() forgets the
 * memory so that the next read comes from disk. Checks that need a mount, reduced rights or a
 * second writer run in child processes.
 */
#include "Process.h"
#include "TempDir.h"
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace saverkit;

namespace {
class Defaults : public testing::Test {
protected:
    TempDir dir{TempDir::readableByAll};  // the child processes that drop privileges read it
    std::vector<std::string> logged;

    void SetUp() override
    {
        HostServices::setConfigDirectory(dir.path());
        TestHooks::resetAllDefaults();
        TestHooks::captureLogWith([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override
    {
        // The capture holds a pointer to this fixture, so it has to go before the fixture does; a
        // later log line would otherwise write into a dead vector.
        TestHooks::captureLogWith(nullptr);
        TestHooks::resetAllDefaults();
        HostServices::setConfigDirectory("");
    }
    // The store as a new process would find it.
    ScreenSaverDefaults* reopen(const std::string& module = "crawlgrid")
    {
        // Changes not yet synchronized are lost with the stores. The tests go on with the pointer
        // returned here and not with one from before.
        TestHooks::resetAllDefaults();
        return ScreenSaverDefaults::defaultsForModuleWithName(module);
    }
    std::string ini(const std::string& module = "crawlgrid") const { return dir.file(module + ".ini"); }
};

const char kStoredText[] = "[General]\nantSize=5\ntorus=true\nversion=1.0.2\nzoom=0.3\n";

// The calls are in a different order from the file: zoom is set second but written last, as keys
// are written sorted. 0.3f becomes 0.3, not the longer exact decimal of the float.
void storeFourKeys(ScreenSaverDefaults* d)
{
    d->setInteger(5, "antSize");
    d->setFloat(0.3f, "zoom");
    d->setBool(true, "torus");
    d->setObject("1.0.2", "version");
}
}  // namespace

TEST_F(Defaults, OneStorePerModuleName)
{
    auto* crawl = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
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
    EXPECT_TRUE(logged.empty());
}

TEST_F(Defaults, ValuesAreWrittenAsTextOnSynchronizeAndReadBack)
{
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
    storeFourKeys(d);
    EXPECT_EQ(d->integerForKey("antSize"), 5);     // visible at once
    EXPECT_FALSE(std::filesystem::exists(ini()));  // but written only on synchronize
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(readFile(ini()), kStoredText);

    d = reopen();
    EXPECT_EQ(d->integerForKey("antSize"), 5);
    EXPECT_EQ(d->floatForKey("zoom"), 0.3f);
    EXPECT_TRUE(d->boolForKey("torus"));
    EXPECT_EQ(d->stringForKey("version"), "1.0.2");
    EXPECT_EQ(d->stringForKey("zoom"), "0.3");

    // A removal is a pending change like any other. Saving keeps file keys the store did not
    // touch, so merely forgetting torus would bring it back from the file.
    d->removeObject("torus");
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
    writeFile(ini("saverhost"), "[General]\nidleDelay=60\nmodule=crawlgrid\n");
    d->setObject("pending", "lockCommand");
    d->reload();
    EXPECT_EQ(d->integerForKey("idleDelay"), 60);
    EXPECT_EQ(d->stringForKey("lockCommand"), "pending");

    std::filesystem::remove(ini("saverhost"));
    std::filesystem::create_directory(ini("saverhost"));  // a folder in the file's place
    // With nothing readable in the file's place, the values that came from the file are dropped,
    // while the pending lockCommand stays because it was never saved.
    d->reload();
    EXPECT_FALSE(d->hasKey("idleDelay"));
    EXPECT_EQ(d->stringForKey("lockCommand"), "pending");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("saverhost.ini"), std::string::npos) << logged[0];
}

TEST_F(Defaults, AMissingConfigFolderIsMadeOnTheFirstSave)
{
    HostServices::setConfigDirectory(dir.file("fresh/.config/saverhost"));
    auto* d = reopen();
    d->setObject("1.0.2", "version");
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(readFile(dir.file("fresh/.config/saverhost/crawlgrid.ini")), "[General]\nversion=1.0.2\n");
}

TEST_F(Defaults, FloatsRoundTripExactly)
{
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("astrowhirl");
    // 16777217 is 2^24 + 1, which a float cannot hold, so the literal is already 16777216 and is
    // compared as that. Text cut to six digits would turn 123456.79 into 123457 and fail here.
    const float values[] = {0.1f, 1.0f / 3, 123456.79f, 1e-30f, -2.5e30f, 16777217.0f, 0.0f};
    for (int i = 0; i < 7; ++i)
        d->setFloat(values[i], "f" + std::to_string(i));
    ASSERT_TRUE(d->synchronize());
    d = reopen("astrowhirl");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(d->floatForKey("f" + std::to_string(i)), values[i]) << i;
}

TEST_F(Defaults, HandEditedNumbersNeverBreakTheReads)
{
    // Numbers out of range are clamped, not wrapped: 1e999 becomes infinity and the long digit
    // runs become LONG_MAX and LONG_MIN. 5.7 is cut to 5, and a word that is no number reads as 0.
    // The file as a whole is still valid settings, so nothing is logged.
    writeFile(ini(),
              "[General]\nnan=nan\nhuge=1e999\nlong=99999999999999999999999\nneg=-99999999999999999999\n"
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
    EXPECT_EQ(d->stringForKey("list"), "1, 2");  // a list is its text as written
    EXPECT_TRUE(logged.empty());
}

TEST_F(Defaults, AFileThatIsNotSettingsIsNeverReplacedAndSaysSoOnce)
{
    std::string junk = "[General]\nantSize=7\n";
    // 37 is odd, so the 200 bytes are all different: 11, 48, 85 and on. Among them are a NUL, at i
    // = 145 (145 * 37 + 11 = 21 * 256), and bytes that are not UTF-8.
    for (int i = 0; i < 200; ++i)
        junk += char((i * 37 + 11) % 256);
    // 5 << 20 is 5 MiB of semicolons, which reads as one comment line. The text would be good
    // settings if it were short, so size alone is the reason for refusing it.
    const std::string tooLarge = "[General]\n" + std::string(5 << 20, ';') + "\nantSize=7\n";
    const std::string notSettings[]
        = {junk, "[General\nantSize=7\n", "root:x:0:0:root:/root:/bin/sh\nantSize=7\n", tooLarge};
    for (const std::string& bytes : notSettings) {
        logged.clear();
        writeFile(ini(), bytes);
        auto* d = reopen();
        EXPECT_FALSE(d->hasKey("antSize"));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(ini()), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find("saving nothing until it is fixed or removed"), std::string::npos) << logged[0];

        d->setInteger(3, "antSize");  // the module runs on in memory
        d->setObject("1.0.2", "version");
        EXPECT_FALSE(d->synchronize());
        EXPECT_FALSE(d->synchronize());
        EXPECT_EQ(d->integerForKey("antSize"), 3);
        EXPECT_NE(d->saveError().find("fix or remove it"), std::string::npos) << d->saveError();
        EXPECT_EQ(readFile(ini()), bytes);
        EXPECT_EQ(logged.size(), 1u);

        // The same store goes on without reopen(), so a save has to look at the file again and
        // find the obstacle gone. The changes made meanwhile were kept as pending.
        std::filesystem::remove(ini());  // removed: the next save writes what the store holds
        ASSERT_TRUE(d->synchronize());
        EXPECT_EQ(readFile(ini()), "[General]\nantSize=3\nversion=1.0.2\n");
    }
}

TEST_F(Defaults, ALinkToAnotherKindOfFileIsNeverWrittenThrough)
{
    const std::string other = dir.file("passwd");
    writeFile(other, "root:x:0:0:root:/root:/bin/sh\n");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // Four targets that must not be touched: a file that is not settings, a device whose reading
    // never ends, a FIFO whose opening waits for a writer, and a name that does not exist, which a
    // write through the link would create.
    for (const std::string& target : {other, std::string("/dev/zero"), dir.file("fifo"), dir.file("missing")}) {
        logged.clear();
        std::filesystem::remove(ini());
        std::filesystem::create_symlink(target, ini());
        auto* d = reopen();  // a FIFO or a device is not even opened: nothing blocks or runs away
        ASSERT_EQ(logged.size(), 1u) << target;
        d->setObject("1.0.2", "version");
        EXPECT_FALSE(d->synchronize()) << target;
        EXPECT_TRUE(std::filesystem::is_symlink(ini()));
        EXPECT_EQ(std::filesystem::read_symlink(ini()), target);
        EXPECT_EQ(logged.size(), 1u) << target;
    }
    EXPECT_EQ(readFile(other), "root:x:0:0:root:/root:/bin/sh\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"crawlgrid.ini", "fifo", "passwd"}));
}

TEST_F(Defaults, ALinkToASettingsFileIsWrittenThroughAndStaysALink)
{
    TempDir dotfiles;
    const std::string kept = dotfiles.file("crawlgrid.ini");
    writeFile(kept, "[General]\nantSize=2\n");
    chmod(kept.c_str(), 0640);
    std::filesystem::create_symlink(kept, ini());
    auto* d = reopen();
    EXPECT_EQ(d->integerForKey("antSize"), 2);
    d->setInteger(9, "antSize");
    // Renaming a new file onto ini() would replace the link itself, so the save has to work on the
    // link's target. It also has to carry over the mode, 0640 here, which a new file would not
    // usually get.
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(readFile(kept), "[General]\nantSize=9\n");
    EXPECT_EQ(std::filesystem::read_symlink(ini()), kept);
    EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(dotfiles.entries(), std::vector<std::string>{"crawlgrid.ini"});  // no temporary file left
    EXPECT_TRUE(logged.empty());
}

TEST_F(Defaults, AFullOrReadOnlyDiskLeavesThePreviousFileByteForByte)
{
    // A small file system of the test's own, in a mount namespace that ends with the child.
    const int status = runInChildProcess(
        [&] {
            // The mounts are made private first so that the tmpfs does not spread to the parent's
            // namespace. It then covers the test's own folder, so the store's path stays the same.
            // The distinct return codes from 10 on tell which step failed.
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
                return 10;
            auto* store = reopen();
            storeFourKeys(store);
            if (!store->synchronize())
                return 11;
            {
                std::FILE* filler = std::fopen(dir.file("filler").c_str(), "w");
                const std::string block(4096, 'f');
                while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
                }
                std::fclose(filler);
                // Gives back the last 4096 bytes, one page of that size. The save below needs
                // three for its 12000 characters, so it fails in the middle of writing and not at
                // creating the file.
                truncate(dir.file("filler").c_str(), std::filesystem::file_size(dir.file("filler")) - 4096);
            }
            logged.clear();
            store->setObject(std::string(12000, 'x'), "big");  // a page fits, the rest does not
            if (store->synchronize() || store->saveError() != "No space left on device")
                return 12;
            if (logged.size() != 1 || logged[0].find("No space left on device") == std::string::npos)
                return 13;
            if (readFile(ini()) != kStoredText || dir.entries() != std::vector<std::string>{"crawlgrid.ini", "filler"})
                return 14;
            // Room is made again so that the read-only mount is the only thing left to stop the
            // save. The big value is still pending after the failed attempt.
            std::filesystem::remove(dir.file("filler"));
            if (mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return 15;
            if (store->synchronize() || store->saveError() != "Read-only file system")
                return 16;
            return readFile(ini()) == kStoredText ? 0 : 17;
        },
        false);
    EXPECT_EQ(status, 0);
}

TEST_F(Defaults, AConfigFolderThatIsNotUtf8IsUsedExactlyAsNamed)
{
    // The byte e9 alone and the pair ff fe are not UTF-8. A path passed through a text type could
    // come out changed and make a folder of another name, which the listing below would show.
    const std::string folder = dir.file("caf\xe9/\xff\xfe");
    HostServices::setConfigDirectory(folder);
    auto* d = reopen();
    EXPECT_EQ(d->filePath(), folder + "/crawlgrid.ini");
    d->setObject("1.0.2", "version");
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(readFile(folder + "/crawlgrid.ini"), "[General]\nversion=1.0.2\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"caf\xe9"});
    EXPECT_EQ(reopen()->stringForKey("version"), "1.0.2");
}

TEST_F(Defaults, AHomeThatDoesNotExistIsNotMade)
{
    // Copied into a string before setenv, which may invalidate what getenv returned. The checks
    // are EXPECT, not ASSERT, so that the last line is reached and restores HOME even after a
    // failure.
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome ? savedHome : "";
    HostServices::setConfigDirectory("");
    setenv("HOME", dir.file("nonexistent").c_str(), 1);
    unsetenv("SAVERHOST_CONFIG_DIR");
    unsetenv("XDG_CONFIG_HOME");
    auto* d = reopen();
    d->setObject("1.0.2", "version");
    EXPECT_FALSE(d->synchronize());
    EXPECT_EQ(d->saveError(), "the home folder " + dir.file("nonexistent") + " does not exist");
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_TRUE(dir.entries().empty());
    setenv("HOME", home.c_str(), 1);
}

TEST_F(Defaults, SavingKeepsKeysAnotherProcessWroteMeanwhile)
{
    // The store is opened before the file appears, so it knows neither key. synchronize()
    // therefore has to read the file again and merge: the pending 9 wins over the file's 2, and
    // fromElsewhere is kept and becomes readable.
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
    writeFile(ini(), "[General]\nfromElsewhere=1\nantSize=2\n");
    d->setInteger(9, "antSize");
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(readFile(ini()), "[General]\nantSize=9\nfromElsewhere=1\n");
    EXPECT_EQ(d->integerForKey("fromElsewhere"), 1);
}

// The lines of a file, in order.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        // find returns npos for a last line without a newline, which min turns into the text's
        // end. A final newline adds no empty line: two lines that both end in one give two
        // entries, not three.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// QSettings writes points, sizes, byte arrays, lists and times in forms of its own, which the
// store reads as their text; a save of another key leaves every one of them as it was.
TEST_F(Defaults, ValuesTheToolkitWroteInItsOwnFormsStayByteForByte)
{
    const QByteArray binary("\x00\x01\xff\x7f\"\\a,b=c;d\n\x1b", 14);
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    {
        // QSettings writes at the latest when it is destroyed, so it lives in a block that ends
        // before the file is read.
        QSettings toolkit(QString::fromStdString(ini()), QSettings::IniFormat);
        toolkit.setValue("corner", QPoint(3, -4));
        toolkit.setValue("area", QRect(1, 2, 30, 40));
        toolkit.setValue("extent", QSize(7, 8));
        toolkit.setValue("blob", binary);
        toolkit.setValue("names", QStringList{"a", "b c", "d,e"});
        toolkit.setValue("when", when);
        toolkit.setValue("nothing", QVariant());
        toolkit.setValue("quoted", QString(" lead\t\"q\" \x1b; end "));
        toolkit.setValue("Upper", "case");
        toolkit.setValue("group/inner", QPoint(1, 1));
        toolkit.setValue("antSize", 4);
    }
    const std::string before = readFile(ini());
    auto* d = reopen();
    EXPECT_EQ(d->stringForKey("corner"), "@Point(3 -4)");
    EXPECT_EQ(d->stringForKey("names"), "a, b c, \"d,e\"");
    EXPECT_EQ(d->stringForKey("quoted"), " lead\t\"q\" \x1b; end ");
    // A value of another length: the toolkit keeps the file it read in this process and reads
    // it again only when its size or time changed, and the time may not have within a second.
    d->setInteger(12, "antSize");
    ASSERT_TRUE(d->synchronize());

    const std::string after = readFile(ini());
    std::vector<std::string> expected = linesOf(before);
    std::replace(expected.begin(), expected.end(), std::string("antSize=4"), std::string("antSize=12"));
    EXPECT_EQ(linesOf(after), expected) << "before:\n" << before << "after:\n" << after;
    const QSettings toolkit(QString::fromStdString(ini()), QSettings::IniFormat);
    EXPECT_EQ(toolkit.value("corner").toPoint(), QPoint(3, -4));
    EXPECT_EQ(toolkit.value("blob").toByteArray(), binary);
    EXPECT_EQ(toolkit.value("when").toDateTime(), when);
    EXPECT_EQ(toolkit.value("antSize").toInt(), 12);
    EXPECT_TRUE(logged.empty());
}

TEST_F(Defaults, AByteOrderMarkAtTheStartIsReadPastAndDroppedOnTheNextSave)
{
    writeFile(ini(), "\xEF\xBB\xBF[General]\nantSize=5\n");
    auto* d = reopen();
    EXPECT_EQ(d->integerForKey("antSize"), 5);
    d->setBool(true, "torus");
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(readFile(ini()), "[General]\nantSize=5\ntorus=true\n");
    EXPECT_TRUE(logged.empty());
}

TEST_F(Defaults, AStoreThatCannotBeWrittenLeavesThePreviousFileAndLogsOneLine)
{
    auto* d = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
    storeFourKeys(d);
    ASSERT_TRUE(d->synchronize());
    // The folder cannot take a new file; the old file itself is still writable, so only an
    // atomic replacement fails here, and a read-only file.
    chmod(dir.path().c_str(), 0555);
    // Permission bits do not hold back root, hence the child with reduced rights. Its log is a
    // copy of its own, so the result comes back as a number.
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
            chmod(ini().c_str(), 0444);
            store->setInteger(8, "antSize");
            return store->synchronize() ? 4 : logged.size() == 2 ? 0 : 5;
        },
        true);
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
    writeFile(dir.file("plain-file"), "x");
    HostServices::setConfigDirectory(dir.file("plain-file") + "/saverhost");
    auto* d = reopen();
    d->setInteger(1, "antSize");
    EXPECT_FALSE(d->synchronize());
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_EQ(d->integerForKey("antSize"), 1);
}

TEST_F(Defaults, AnUnreadableFileReadsAsEmptyAndIsNeverReplaced)
{
    writeFile(ini(), kStoredText);
    // 0200 allows writing but not reading. A store that took unreadable for absent would save
    // antSize=4 alone and lose the other three keys.
    chmod(ini().c_str(), 0200);
    const int status = runInChildProcess(
        [&] {
            auto* store = reopen();
            if (store->hasKey("antSize") || logged.size() != 1)
                return 1;
            store->setInteger(4, "antSize");
            if (store->synchronize() || logged.size() != 2)
                return 2;
            return 0;
        },
        true);
    chmod(ini().c_str(), 0644);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(ini()), kStoredText);
}

TEST_F(Defaults, TwoProcessesSavingAtOnceLeaveAWholeFileWithBothChanges)
{
    const int rounds = 40;
    std::vector<pid_t> children;
    for (const char* key : {"first", "second"}) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            auto* store = reopen();
            // The two writers use different keys, so each save must keep the other's latest value.
            // Without exclusion between reading and replacing, one could read second=39, the other
            // save 40, and the first write 39 back. The 200-character padding lengthens the file,
            // so a half-written one is easier to catch.
            for (int i = 1; i <= rounds; ++i) {
                store->setInteger(i, key);
                store->setObject(std::string(200, 'x'), std::string(key) + "Padding");
                if (!store->synchronize())
                    _exit(1);
            }
            // _exit leaves at once: returning would run the fixture's teardown in the child as
            // well.
            _exit(0);
        }
        children.push_back(child);
    }
    // Meanwhile every look at the file finds a whole one (or none yet).
    bool running = true;
    while (running) {
        const std::string text = readFile(ini());
        if (!text.empty()) {
            ASSERT_EQ(text.rfind("[General]\n", 0), 0u) << text;
            ASSERT_EQ(text.back(), '\n');
        }
        int status = 0;
        // waitpid gives 0 while a child runs, its id once when it has ended and -1 after that, so
        // the loop stops when neither call gives 0. The second child is asked only once the first
        // has ended.
        running = waitpid(children[0], &status, WNOHANG) == 0 || waitpid(children[1], &status, WNOHANG) == 0;
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    auto* d = reopen();
    EXPECT_EQ(d->integerForKey("first"), rounds);
    EXPECT_EQ(d->integerForKey("second"), rounds);
}

TEST_F(Defaults, AModuleNameThatIsNotAFileNameGetsNoFile)
{
    // None of these is a plain file name; ../escape, for one, would put escape.ini beside the
    // config folder. Such a store has an empty path and works in memory only.
    for (const char* name : {"../escape", "", "..", "a/b"}) {
        logged.clear();
        auto* d = ScreenSaverDefaults::defaultsForModuleWithName(name);
        EXPECT_EQ(d->filePath(), "");
        d->setInteger(1, "k");
        EXPECT_EQ(d->integerForKey("k"), 1);
        EXPECT_FALSE(d->synchronize());
        EXPECT_EQ(logged.size(), 2u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("../escape.ini")));
}

TEST_F(Defaults, ConfigFolderComesFromTheHostThenTheEnvironment)
{
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome ? savedHome : "";
    // An empty folder takes back the host's choice made in SetUp, so the environment decides. The
    // steps then go from the weakest source to the strongest, each set while the weaker ones
    // remain.
    HostServices::setConfigDirectory("");
    setenv("HOME", "/home/someone", 1);
    unsetenv("SAVERHOST_CONFIG_DIR");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(HostServices::configDirectory(), "/home/someone/.config/saverhost");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(HostServices::configDirectory(), "/home/someone/.config/saverhost");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(HostServices::configDirectory(), "/xdg/saverhost");
    // This variable names the folder itself, so no saverhost is added, unlike with the two above.
    setenv("SAVERHOST_CONFIG_DIR", "/from/env", 1);
    EXPECT_EQ(HostServices::configDirectory(), "/from/env");
    HostServices::setConfigDirectory("/from/host");
    EXPECT_EQ(HostServices::configDirectory(), "/from/host");
    unsetenv("SAVERHOST_CONFIG_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
}
