// `saverhost defaults` against the bytes of the module's settings file.
#include "HostProcess.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Runs the saverhost program on a settings folder of the test's own and compares its exit status,
// its two output streams and the bytes it leaves on disk. One fixture works on a store called
// fixture and on the daemon's, the other on real modules such as crawlgrid. GoogleTest builds a
// new fixture object for each test, so steps depend on earlier ones only within a test. In the
// statuses expected here, 2 means the request was refused, and 1 that something was absent or
// could not be read, written or printed.
class Defaults : public testing::Test {
protected:
    // Takes the arguments by value because it adds to them: {"read", "fixture"} becomes defaults
    // read fixture --config-dir <folder>. A test that needs another folder, or none, has to call
    // host.run itself.
    ProcessResult defaults(std::vector<std::string> args)
    {
        args.insert(args.begin(), "defaults");
        args.insert(args.end(), {"--config-dir", config.str()});
        return host.run(args);
    }

    // Gives the file whole, so that comparisons also catch a change in key order, spacing or the
    // section header.
    std::string fileBytes() const { return readFile(config.path() / "fixture.ini"); }

    TempDir config;
    HostProcess host;
};

// The keys are written in one order and expected in another, since both the file and the listing
// are sorted by name. Typed values are normalised, YES becoming true, while -07 given without a
// type stays text and keeps its zero. Values with a leading dash must not be taken for options.
TEST_F(Defaults, WriteStoresTextOrCheckedValues)
{
    EXPECT_EQ(defaults({"write", "fixture", "title", "two words"}).status, 0);
    EXPECT_EQ(defaults({"write", "fixture", "antSize", "-int", "-12"}).status, 0);
    EXPECT_EQ(defaults({"write", "fixture", "torus", "-bool", "YES"}).status, 0);
    EXPECT_EQ(defaults({"write", "fixture", "zoom", "-float", "0.25"}).status, 0);
    EXPECT_EQ(defaults({"write", "fixture", "typed", "-07"}).status, 0);
    EXPECT_EQ(fileBytes(), "[General]\nantSize=-12\ntitle=two words\ntorus=true\ntyped=-07\nzoom=0.25\n");

    const ProcessResult all = defaults({"read", "fixture"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, "antSize = -12\ntitle = two words\ntorus = true\ntyped = -07\nzoom = 0.25\n");
    const ProcessResult one = defaults({"read", "fixture", "title"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, "two words\n");
}

// Covers two separate refusals: a value that does not parse as its type, and a type flag that is
// not known.
TEST_F(Defaults, BadValueLeavesTheFileAsItWas)
{
    ASSERT_EQ(defaults({"write", "fixture", "antSize", "-int", "5"}).status, 0);
    // Taken after a successful write, so the comparison below is with real content and not with a
    // missing file.
    const std::string before = fileBytes();
    EXPECT_EQ(defaults({"write", "fixture", "antSize", "-int", "five"}).status, 2);
    EXPECT_EQ(defaults({"write", "fixture", "antSize", "-long", "5"}).status, 2);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(Defaults, ReadOfAnAbsentKeyFailsWithStatusOne)
{
    const ProcessResult result = defaults({"read", "fixture", "nothing"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("\"fixture\" has no \"nothing\" stored"), std::string::npos) << result.err;
    ASSERT_EQ(defaults({"write", "fixture", "antSize", "3"}).status, 0);
    // The suggestion has to bridge two differences, the case of the s and an s in place of the z.
    EXPECT_NE(defaults({"read", "fixture", "antsise"}).err.find("did you mean \"antSize\"?"), std::string::npos);
}

TEST_F(Defaults, ReadOfAnEmptyStoreSaysThereAreNoSettingsYet)
{
    const ProcessResult result = defaults({"read", "fixture"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // Compared whole, so any further line on stderr fails the test.
    EXPECT_EQ(result.err, "saverhost: \"fixture\" has no settings yet (its first run writes them)\n");
}

// The daemon's store has no first run: the daemon goes on its defaults, and says which.
TEST_F(Defaults, TheDaemonsSettingsReadWithTheirDefaults)
{
    const ProcessResult fresh = defaults({"read", "saverhost"});
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    // The two spaces after "lockCommand =" surround an empty value; they are not a typing slip.
    EXPECT_EQ(fresh.out,
              "blankDelay = 0 (default)\nidleDelay = 600 (default)\nlockCommand =  (default)\n"
              "lockDelay = -1 (default)\nlockOnSleep = true (default)\nmodule = random (default)\n");
    // Listing the whole store succeeds on defaults alone, but asking for one key that is not
    // stored is still status 1, with the default named only on stderr.
    const ProcessResult unset = defaults({"read", "saverhost", "idleDelay"});
    EXPECT_EQ(unset.status, 1);
    EXPECT_EQ(unset.err, "saverhost: \"saverhost\" has no \"idleDelay\" stored (the daemon uses its default, 600)\n");
    // Neither read may create the settings file.
    EXPECT_TRUE(config.entries().empty());

    ASSERT_EQ(defaults({"write", "saverhost", "idleDelay", "300"}).status, 0);
    // The newline in front ties the match to the start of a line. The stored key loses its default
    // mark while its neighbour keeps it.
    EXPECT_NE(defaults({"read", "saverhost"}).out.find("\nidleDelay = 300\nlockCommand =  (default)\n"),
              std::string::npos);
}

// A lock command is checked where the command line runs; one meant for a daemon with another
// PATH is written when the user insists.
TEST_F(Defaults, ALockCommandNotFoundHereIsWrittenWithForce)
{
    EXPECT_EQ(defaults({"write", "saverhost", "lockCommand", "no-such-locker"}).status, 2);
    EXPECT_TRUE(config.entries().empty());
    // The -force flag stands where a type flag would, between the key and the value.
    const ProcessResult forced = defaults({"write", "saverhost", "lockCommand", "-force", "no-such-locker"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // This delay is what makes the delete below a refusal, so it has to be stored first.
    EXPECT_EQ(defaults({"write", "saverhost", "lockDelay", "-int", "60"}).status, 0);
    EXPECT_EQ(readFile(config.path() / "saverhost.ini"), "[General]\nlockCommand=no-such-locker\nlockDelay=60\n");
    // Taking the command away would leave a lock delay without one.
    EXPECT_EQ(defaults({"delete", "saverhost", "lockCommand"}).status, 2);
    // Needs no -force because sh can be found here; the value goes in as one argument, spaces and
    // quotes included.
    EXPECT_EQ(defaults({"write", "saverhost", "lockCommand", "sh -c 'exit 0'"}).status, 0);
}

// Text from the file is shown, not obeyed, by a terminal.
TEST_F(Defaults, ControlCharactersAreEscapedOnATerminal)
{
    writeFile(config.path() / "fixture.ini", "[General]\ntitle=\x1b[31mred\x07\n");
    // The script utility runs the command on a pseudo-terminal. It takes the command as a single
    // string for another shell, so the program and the folder travel in environment variables, and
    // the single quotes leave their expansion to that inner shell.
    const ProcessResult onTerminal
        = host.runScript("SAVERHOST=\"$1\" DIR=" + shellQuoted(config.str())
                         + " script -qec '\"$SAVERHOST\" defaults read fixture --config-dir \"$DIR\"' /dev/null");
    EXPECT_EQ(onTerminal.status, 0) << onTerminal.err;
    // The terminal layer turns the newline into \r\n, hence the carriage return. The read after
    // this one has no terminal and must give the raw bytes.
    EXPECT_EQ(onTerminal.out, "title = \\x1b[31mred\\x07\r\n");
    EXPECT_EQ(defaults({"read", "fixture", "title"}).out, "\x1b[31mred\x07\n");
}

// The real modules, which stamp their stores on their first run.
class FirstRunDefaults : public testing::Test {
protected:
    // Leaves the subcommand to the caller, because these tests also run render on the same folder.
    ProcessResult saverhost(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--config-dir", config.str()});
        return host.run(args);
    }

    TempDir config;
    HostProcess host{BUILD_SAVERS_DIR};
};

// Writing one key to a fresh store also fills in the module's other defaults and its version. The
// render that follows must take the store as it is: both the unchanged file and the 3-pixel cells
// in the picture show that it did.
TEST_F(FirstRunDefaults, AValueWrittenBeforeTheFirstRunIsUsedByItAndKept)
{
    ASSERT_EQ(saverhost({"defaults", "write", "crawlgrid", "antSize", "-int", "3"}).status, 0);
    const std::string stored = readFile(config.path() / "crawlgrid.ini");
    for (const char* line : {"antSize=3\n", "antNumber=2\n", "version=1.0.2\n", "forceDelay=300\n"})
        EXPECT_NE(stored.find(line), std::string::npos) << line << " in:\n" << stored;

    TempDir out;
    ASSERT_EQ(saverhost({"render", "crawlgrid", "--size", "120x90", "--frames", "60", "--out", out.str()}).status, 0);
    EXPECT_EQ(readFile(config.path() / "crawlgrid.ini"), stored);
    // 3-pixel cells, each painted as a 2x2 square: the third column and row of every cell stay black.
    const QImage picture(QString::fromStdString((out.path() / "crawlgrid-000059.png").string()));
    // Fatal on a mismatch, since the loops below read pixels by these fixed dimensions.
    ASSERT_EQ(picture.size(), QSize(120, 90));
    int painted = 0;
    for (int row = 0; row < 90; ++row)
        for (int x = 0; x < 120; ++x)
            if ((picture.pixel(x, row) & 0xffffff) != 0) {
                ++painted;
                // Cells are counted from the bottom edge, so the row is flipped: row 89 is y 0 and
                // may be painted, row 0 is y 89, and 89 % 3 = 2 makes it one of the black lines.
                const int y = 89 - row;
                EXPECT_TRUE(x % 3 != 2 && y % 3 != 2) << x << "," << y;
            }
    // The check in the loop runs only on painted pixels, so an entirely black picture would pass
    // without this.
    EXPECT_GT(painted, 20);
}

TEST_F(FirstRunDefaults, AnUnknownKeyIsRefusedWithTheModulesKeysAndWritesNothing)
{
    const ProcessResult result = saverhost({"defaults", "write", "crawlgrid", "antSise", "3"});
    EXPECT_EQ(result.status, 2);
    // The expected text stops after the second key, which leaves the rest of the module's key list
    // free to change.
    EXPECT_NE(result.err.find(
                  "\"crawlgrid\" has no key \"antSise\"; did you mean \"antSize\"? (its keys: antNumber, antSize,"),
              std::string::npos)
        << result.err;
    // One newline means that suggestion and key list share a single line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(config.entries().empty());

    ASSERT_EQ(saverhost({"defaults", "write", "astrowhirl", "zoom", "-float", "-20"}).status, 0);
    const std::string stored = readFile(config.path() / "astrowhirl.ini");
    EXPECT_NE(stored.find("zoom=-20\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("version=1.1.2\n"), std::string::npos) << stored;
    // Key names are case-sensitive: Zoom is refused although zoom is stored, and the file stays as
    // it was.
    EXPECT_EQ(saverhost({"defaults", "write", "astrowhirl", "Zoom", "-20"}).status, 2);
    EXPECT_EQ(readFile(config.path() / "astrowhirl.ini"), stored);
}

// A module's keys are the ones it reads: one deleted is read as absent and can be written again.
TEST_F(FirstRunDefaults, AKeyDeletedCanBeWrittenAgain)
{
    ASSERT_EQ(saverhost({"defaults", "write", "crawlgrid", "antSize", "-int", "3"}).status, 0);
    ASSERT_EQ(saverhost({"defaults", "delete", "crawlgrid", "antSize"}).status, 0);
    EXPECT_EQ(readFile(config.path() / "crawlgrid.ini").find("antSize="), std::string::npos);
    const ProcessResult absent = saverhost({"defaults", "read", "crawlgrid", "antSize"});
    EXPECT_EQ(absent.status, 1);
    // The value for a missing key is not the first run's default: the module reads an absent
    // antSize as 1, while a fresh store lists it as 4.
    EXPECT_EQ(absent.err, "saverhost: \"crawlgrid\" has no \"antSize\" stored (the module reads it as 1)\n");
    const ProcessResult again = saverhost({"defaults", "write", "crawlgrid", "antSize", "-int", "4"});
    EXPECT_EQ(again.status, 0) << again.err;
    // An empty stderr shows that 4 lies within the module's bounds and that the deleted key still
    // counts as known.
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(saverhost({"defaults", "read", "crawlgrid", "antSize"}).out, "4\n");
}

// A value the module bounds when it reads it is kept as written, and the user learns what the
// module takes instead.
TEST_F(FirstRunDefaults, ABoundedValueIsStoredAndSaysWhatTheModuleReads)
{
    struct Case {
        const char* module;
        const char* key;
        const char* value;
        const char* stored;
        const char* said;  // on stderr; empty when the module reads the value as stored
    };
    // The cases share one folder, so crawlgrid's store gathers the values of its three rows; each
    // row uses a key of its own. The untyped "no" is stored as false, so here the key decides the
    // type.
    for (const Case& c : {
             Case{"crawlgrid", "antSize", "-3", "antSize=-3\n", "\"crawlgrid\" reads \"antSize\" -3 as 1"},
             Case{"crawlgrid", "colorNumber", "1000", "colorNumber=1000\n",
                  "\"crawlgrid\" reads \"colorNumber\" 1000 as 256"},
             Case{"crawlgrid", "torusMode", "no", "torusMode=false\n", ""},
             Case{"astrowhirl", "zoom", "-50", "zoom=-50\n", "\"astrowhirl\" reads \"zoom\" -50 as -15"},
             Case{"astrowhirl", "tilt", "45", "tilt=45\n", ""},
         }) {
        const ProcessResult result = saverhost({"defaults", "write", c.module, c.key, c.value});
        EXPECT_EQ(result.status, 0) << c.key << ": " << result.err;
        // Exact in both directions: -50 for zoom must report -15, and 45 for tilt must print
        // nothing. Being out of bounds does not change the status, which stays 0.
        EXPECT_EQ(result.err, *c.said ? std::string("saverhost: stored; ") + c.said + "\n" : "") << c.key;
        const std::string file = readFile(config.path() / (std::string(c.module) + ".ini"));
        EXPECT_NE(file.find(c.stored), std::string::npos) << c.stored << " in:\n" << file;
    }
}

// Before the first run, a module's settings read as what its first run writes, and nothing is
// written by reading.
TEST_F(FirstRunDefaults, ReadOfAFreshStoreShowsTheModulesDefaults)
{
    const ProcessResult all = saverhost({"defaults", "read", "crawlgrid"});
    EXPECT_EQ(all.status, 0) << all.err;
    for (const char* line : {"antNumber = 2 (default)\n", "antSize = 4 (default)\n", "torusMode = true (default)\n"})
        EXPECT_NE(all.out.find(line), std::string::npos) << line << " in:\n" << all.out;
    // Naming one key fails even though the full listing has just shown its default; the message
    // says what the first run will store.
    const ProcessResult one = saverhost({"defaults", "read", "crawlgrid", "antNumber"});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.err, "saverhost: \"crawlgrid\" has no \"antNumber\" stored yet (its first run stores 2)\n");
    EXPECT_TRUE(config.entries().empty());
}

// The first run's save fails as the value's does: the command says so once, in its own line.
TEST_F(FirstRunDefaults, AConfigFolderThatCannotBeWrittenIsOneLine)
{
    // Exit code 10 marks a failed setup. It ends the script before the echo, so the output cannot
    // be mistaken for the expected "1". The relative folder name is what the error message
    // repeats.
    const std::string script = "cd " + shellQuoted(config.str())
        + " && mkdir ro && mount -t tmpfs -o ro tmpfs ro || exit 10\n"
          "\"$1\" defaults write crawlgrid antSize -int 7 --config-dir ro; echo $?";
    // The mount lives in a namespace that ends with the script, which needs the privilege to
    // mount. After sh -c, the word sh fills $0 and the program's path is passed on as $1.
    const ProcessResult result = host.runScript("exec unshare --mount sh -c " + shellQuoted(script) + " sh \"$1\"");
    EXPECT_EQ(result.out, "1\n");
    EXPECT_EQ(result.err, "saverhost: could not write ro/crawlgrid.ini: Read-only file system\n");
}

// Deleting something already gone is status 1, for a key and for a whole store alike. Without a
// key the file itself is removed, not just emptied.
TEST_F(Defaults, DeleteRemovesAKeyOrTheWholeStore)
{
    ASSERT_EQ(defaults({"write", "fixture", "a", "1"}).status, 0);
    ASSERT_EQ(defaults({"write", "fixture", "b", "2"}).status, 0);
    EXPECT_EQ(defaults({"delete", "fixture", "a"}).status, 0);
    EXPECT_EQ(fileBytes(), "[General]\nb=2\n");
    EXPECT_EQ(defaults({"delete", "fixture", "a"}).status, 1);
    EXPECT_EQ(defaults({"delete", "fixture"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(config.path() / "fixture.ini"));
    EXPECT_EQ(defaults({"delete", "fixture"}).status, 1);
}

TEST_F(Defaults, GarbageFileReadsAsEmptyAndIsNeverReplaced)
{
    // The length is explicit because the first byte is zero and would end the string at once. The
    // 17 counts 16 written characters and the literal's terminator, so it must change along with
    // the text.
    const std::string garbage("\0\xff[[=\n=\n\x01garbage", 17);
    writeFile(config.path() / "fixture.ini", garbage);
    const ProcessResult result = defaults({"read", "fixture", "antSize"});
    EXPECT_EQ(result.status, 1);
    const ProcessResult write = defaults({"write", "fixture", "antSize", "-int", "3"});
    EXPECT_EQ(write.status, 1);
    EXPECT_NE(write.err.find("fixture.ini: it is not a valid settings file; fix or remove it"), std::string::npos)
        << write.err;
    EXPECT_EQ(fileBytes(), garbage);
    // Deleting the store works on an unreadable file too, and is the way back to a store that
    // accepts writes.
    ASSERT_EQ(defaults({"delete", "fixture"}).status, 0);
    EXPECT_EQ(defaults({"write", "fixture", "antSize", "-int", "3"}).status, 0);
    EXPECT_EQ(defaults({"read", "fixture", "antSize"}).out, "3\n");
}

TEST_F(Defaults, AFullDiskFailsTheWriteAndKeepsTheFile)
{
    // A 64 KiB file system of the test's own, full but for one page, in a mount namespace
    // that ends with the script; the settings file is copied out before it goes.
    const std::string dir = config.str() + "/small";
    // The second cd enters the new mount; without it the shell would stay in the directory
    // underneath. The filler takes all the space until truncate gives back 4096 bytes, too few for
    // the 12000-byte value. Codes 10 and 11 tell a failed mount from a failed first write.
    const std::string script = "mkdir " + shellQuoted(dir) + " && cd " + shellQuoted(dir)
        + " && mount -t tmpfs -o size=64k tmpfs . && cd . || exit 10\n"
          "\"$1\" defaults write fixture antSize -int 5 --config-dir . || exit 11\n"
          "cat /dev/zero > filler 2>/dev/null; truncate -s -4096 filler\n"
          "\"$1\" defaults write fixture big \"$(head -c 12000 /dev/zero | tr '\\0' x)\" --config-dir .\n"
          "echo $?; cp fixture.ini ../kept.ini; ls -A";
    const ProcessResult result = host.runScript("exec unshare --mount sh -c " + shellQuoted(script) + " sh \"$1\"");
    // The 1 is the status of the big write. The listing holds just two names, so the failed write
    // left no partial or temporary file behind.
    EXPECT_EQ(result.out, "1\nfiller\nfixture.ini\n") << result.err;
    EXPECT_NE(result.err.find("saverhost: could not write ./fixture.ini: No space left on device\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(config.path() / "kept.ini"), "[General]\nantSize=5\n");
}

TEST_F(Defaults, AFifoOrADeviceAsTheSettingsFileEndsAtOnce)
{
    const fs::path ini = config.path() / "fixture.ini";
    ASSERT_EQ(mkfifo(ini.c_str(), 0644), 0);
    // The empty string keeps the FIFO made above for the first round; the second replaces it with
    // a link to the device.
    for (const char* device : {"", "/dev/zero"}) {
        if (*device) {
            fs::remove(ini);
            fs::create_symlink(device, ini);
        }
        // Blocking on the FIFO or reading /dev/zero without end would run into the bound.
        const ProcessResult write
            = host.run({"defaults", "write", "fixture", "k", "v", "--config-dir", config.str()}, 5000);
        EXPECT_EQ(write.status, 1) << write.err;
        EXPECT_NE(write.err.find("fixture.ini: it is not a regular file; fix or remove it"), std::string::npos)
            << write.err;
        const ProcessResult read = host.run({"defaults", "read", "fixture", "--config-dir", config.str()}, 5000);
        // A read treats such a file as a store without settings, where a write names the problem.
        EXPECT_NE(read.err.find("saverhost: \"fixture\" has no settings yet"), std::string::npos) << read.err;
    }
    // The link must still be there: a write that replaced it with a regular file would fail here.
    EXPECT_EQ(fs::read_symlink(ini), "/dev/zero");
}

TEST_F(Defaults, AConfigFolderThatIsNotUtf8IsUsedExactlyAsNamed)
{
    // These two bytes do not form valid UTF-8, so converting the path to text and back would
    // change it. The folder does not exist yet; the write creates it.
    const std::string folder = config.str() + "/caf\xe9\xff";
    EXPECT_EQ(host.run({"defaults", "write", "fixture", "k", "v", "--config-dir", folder}).status, 0);
    EXPECT_EQ(readFile(folder + "/fixture.ini"), "[General]\nk=v\n");
    // A single entry with the same bytes rules out a second folder under a converted name.
    EXPECT_EQ(config.entries(), std::vector<std::string>{"caf\xe9\xff"});
    EXPECT_EQ(host.run({"defaults", "read", "fixture", "k", "--config-dir", folder}).out, "v\n");
}

TEST_F(Defaults, AHomeThatDoesNotExistIsNotMade)
{
    host.setEnvironment("HOME", "/nonexistent");
    // With this empty, the path falls back to .config under HOME, as the expected message shows.
    // No --config-dir is given, since it would bypass both variables.
    host.setEnvironment("XDG_CONFIG_HOME", "");
    const ProcessResult result = host.run({"defaults", "write", "fixture", "k", "v"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("saverhost: could not write /nonexistent/.config/saverhost/fixture.ini: the home folder "
                              "/nonexistent does not exist\n"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists("/nonexistent"));
}

// Output that cannot be written is a failure of the command that printed it.
TEST(StandardOutput, AFailedWriteEndsWithOneLineAndStatusOne)
{
    TempDir config;
    HostProcess host;
    // Stores a value first, so that the read in the list below has something to print.
    ASSERT_EQ(host.run({"defaults", "write", "fixture", "k", "v", "--config-dir", config.str()}).status, 0);
    for (const char* command : {"list", "--version", "--help", "defaults read fixture --config-dir ."}) {
        // Writes to /dev/full fail with "No space left on device". The command is pasted unquoted
        // into the script, so the shell splits it into arguments, and the cd makes its "." mean
        // the test's folder.
        const ProcessResult result
            = host.runScript("cd " + shellQuoted(config.str()) + " && \"$1\" " + command + " >/dev/full");
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(result.err, "saverhost: cannot write standard output: No space left on device\n") << command;
    }
}

}  // namespace
