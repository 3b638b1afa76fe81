// The daemon's parts that need no X server: its command-line splitting, its lock command, its
// settings and its inhibit bookkeeping.
#include "TempDir.h"
#include "daemon/CommandWords.h"
#include "daemon/HostSettings.h"
#include "daemon/InhibitList.h"
#include "daemon/LockCommand.h"
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace saverkit;

namespace {

using Words = std::vector<std::string>;

// Each row pairs a line with the words expected from it. Quotes and backslashes are consumed and
// adjoining pieces join, so a'b'"c"d becomes abcd, while '' still counts as an empty word. $HOME,
// backquotes, ; and | come out as plain text because no shell takes part.
TEST(CommandWords, SplitAsAShellWouldWithoutExpanding)
{
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"loginctl lock-session", {"loginctl", "lock-session"}},
        {"  xsecurelock\t \n", {"xsecurelock"}},
        {"", {}},
        {"env 'A B'=1 \"two words\" three\\ words", {"env", "A B=1", "two words", "three words"}},
        {"echo $HOME `id` ; rm -rf / | x", {"echo", "$HOME", "`id`", ";", "rm", "-rf", "/", "|", "x"}},
        {"a'b'\"c\"d ''", {"abcd", ""}},
        {R"(x "\$ \" \\ \n")", {"x", R"($ " \ \n)"}},
        {"'it''s'", {"its"}},
        {"one\\\ntwo", {"onetwo"}},
    };
    // The line is printed with each failure, since a bare mismatch of word lists would not tell
    // which row broke. ASSERT_TRUE stops before an empty optional is dereferenced.
    for (const auto& c : cases) {
        std::string problem;
        const std::optional<Words> words = splitCommandWords(c.line, problem);
        ASSERT_TRUE(words) << c.line << ": " << problem;
        EXPECT_EQ(*words, c.words) << c.line;
    }
    // Two lines leave a quote open and the third ends on a backslash with nothing to escape. Such
    // a line must give no words at all, not the part split so far, and must say what is wrong.
    for (const char* broken : {"xsecurelock 'unclosed", "say \"half", "trailing\\"}) {
        std::string problem;
        EXPECT_FALSE(splitCommandWords(broken, problem)) << broken;
        EXPECT_FALSE(problem.empty());
    }
}

// A lock command that cannot run is refused with its cause before any process is made for it.
TEST(LockCommandStart, WhatCannotRunIsRefusedWithItsCauseAndAProgramStarts)
{
    TempDir folder;
    // The mode lets notes be executed, but its text has neither a program's format nor a #! line.
    // The file named plain is the reverse: a proper script start with no execute permission set.
    // Between them they tell apart the last two causes in the table.
    writeFile(folder.file("notes"), "vm\n");
    ASSERT_EQ(chmod(folder.file("notes").c_str(), 0755), 0);
    writeFile(folder.file("plain"), "#!/bin/sh\n");
    // The problem column holds just a part of the expected message, as the full text also carries
    // the temporary folder's path or the splitter's own wording.
    const struct {
        std::string line;
        std::string problem;
    } cases[] = {
        {"   ", "cannot be run: it names no program"},
        {"xsecurelock 'oops", "lockCommand \"xsecurelock 'oops\" cannot be run: "},
        {"no-such-locker --now",
         "lock command \"no-such-locker --now\" could not start: \"no-such-locker\" is not found"},
        {folder.str(), "could not start: \"" + folder.str() + "\" is not an executable file"},
        {folder.file("plain"), "\" is not an executable file"},
        {folder.file("notes"), "\" is neither a program nor a script"},
    };
    // A fresh LockCommand per row keeps one refusal from affecting the next, and running() must
    // stay false after each.
    for (const auto& c : cases) {
        LockCommand command;
        std::string problem;
        EXPECT_FALSE(command.start(c.line, problem)) << c.line;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.line << ": " << problem;
        EXPECT_FALSE(command.running());
    }
    LockCommand command;
    std::string problem;
    // Thirty seconds is far longer than the test takes, so running() cannot turn false because the
    // program ended by itself. It has to be stop() that ends it, and the state must show that as
    // soon as stop() returns.
    EXPECT_TRUE(command.start("sleep 30", problem)) << problem;
    EXPECT_TRUE(command.running());
    command.stop();
    EXPECT_FALSE(command.running());
}

// Points the host at a temporary folder, so that the tests read a saverhost.ini of their own and
// not the user's. The folder, the defaults and the log hook belong to the whole process, which is
// why TearDown puts back each one that SetUp changed.
class HostSettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        HostServices::setConfigDirectory(dir.str());
        TestHooks::resetAllDefaults();
        // Swallows log lines; these tests look at the problems vector instead.
        TestHooks::captureLogWith([](const std::string&) {});
    }
    void TearDown() override
    {
        TestHooks::captureLogWith(nullptr);
        TestHooks::resetAllDefaults();
        HostServices::setConfigDirectory("");
    }
    // Replaces the file and reads it through a fresh store. Without the reset between the two,
    // defaults loaded for an earlier file could answer in place of the new lines. The problems
    // vector is not emptied here, so a caller that compares its contents clears it first.
    HostSettings read(const std::string& lines, std::vector<std::string>& problems)
    {
        writeFile(dir.file("saverhost.ini"), "[General]\n" + lines);
        TestHooks::resetAllDefaults();
        return readHostSettings(*ScreenSaverDefaults::defaultsForModuleWithName(hostStoreName), problems);
    }
    TempDir dir;
};

TEST_F(HostSettingsFile, ValuesInRangeAreTakenAndOthersTakeTheirDefaultSayingSo)
{
    std::vector<std::string> problems;
    // An empty section must equal a default-built HostSettings, which makes HostSettings{} the
    // yardstick for the bad values below.
    EXPECT_EQ(read("", problems), HostSettings{});
    // The blanks around 90 are ignored. A lockDelay of 0 is a valid value of its own, distinct
    // from the default of -1.
    EXPECT_EQ(read("idleDelay= 90 \nmodule=crawlgrid\nblankDelay=30\nlockDelay=0\nlockCommand=loginctl lock-session\n",
                   problems),
              (HostSettings{90, "crawlgrid", 30, 0, "loginctl lock-session"}));
    EXPECT_TRUE(problems.empty());

    // These rows step just outside a range, as 0 and -2 do, or are no whole number, as ten and
    // 5.25 are. The last has twenty digits, more than 64 bits can hold, so it must be refused and
    // not wrap round to some number in range.
    const struct {
        const char* line;
        const char* problem;
    } bad[] = {
        {"idleDelay=0", "idleDelay \"0\" is not a whole number from 1 to 32767; using 600"},
        {"idleDelay=40000", "idleDelay \"40000\" is not a whole number from 1 to 32767; using 600"},
        {"idleDelay=ten", "idleDelay \"ten\" is not a whole number from 1 to 32767; using 600"},
        {"idleDelay=5.25", "idleDelay \"5.25\" is not a whole number from 1 to 32767; using 600"},
        {"blankDelay=-1", "blankDelay \"-1\" is not a whole number from 0 to 86400; using 0"},
        {"lockDelay=-2", "lockDelay \"-2\" is not a whole number from -1 to 86400; using -1"},
        {"lockDelay=99999999999999999999",
         "lockDelay \"99999999999999999999\" is not a whole number from -1 to 86400; using -1"},
    };
    for (const auto& c : bad) {
        problems.clear();
        // Compares the whole structure, so a bad value in one key must not disturb the others
        // either.
        EXPECT_EQ(read(std::string(c.line) + "\n", problems), HostSettings{}) << c.line;
        EXPECT_EQ(problems, std::vector<std::string>{c.problem});
    }
}

TEST_F(HostSettingsFile, GarbageOrAFolderInThePlaceOfTheFileReadsAsDefaults)
{
    std::vector<std::string> problems;
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end. It counts three raw bytes, a space and the seven letters of garbage: 11.
    writeFile(dir.file("saverhost.ini"), std::string("\x00\xff\xfe garbage", 11));
    TestHooks::resetAllDefaults();
    EXPECT_EQ(readHostSettings(*ScreenSaverDefaults::defaultsForModuleWithName(hostStoreName), problems),
              HostSettings{});
    // The file has to go first, as a folder cannot be created under a name that a file still
    // holds.
    std::filesystem::remove(dir.file("saverhost.ini"));
    std::filesystem::create_directory(dir.file("saverhost.ini"));
    TestHooks::resetAllDefaults();
    EXPECT_EQ(readHostSettings(*ScreenSaverDefaults::defaultsForModuleWithName(hostStoreName), problems),
              HostSettings{});
}

TEST(Inhibits, AClientHoldsABoundedNumberAndLosesThemAllWhenItLeaves)
{
    InhibitList list;
    // Counts the calls that returned a cookie: has_value() adds 1 for a grant and 0 for a refusal.
    // The loop asks far more often than the limit allows, so the count must stop exactly at
    // maxPerClient.
    std::size_t granted = 0;
    for (int i = 0; i < 100000; ++i)
        granted += list.add(":1.7", "player", std::string(100000, 'x')).has_value();
    EXPECT_EQ(granted, InhibitList::maxPerClient);
    // Every x is one byte, so the cut can fall exactly at the limit.
    EXPECT_EQ(list.all().begin()->second.reason.size(), InhibitList::maxTextLength);
    // The bound is per client: :1.8 still gets its cookie while :1.7 has used up its share.
    const std::optional<std::uint32_t> other = list.add(":1.8", "browser", "video");
    ASSERT_TRUE(other);

    list.removeClient(":1.7");
    EXPECT_EQ(list.all().size(), 1u);
    EXPECT_TRUE(list.add(":1.7", "player", "again")) << "a client that left starts afresh";
    // Neither 0 nor a number 1000 above a granted cookie stands for an inhibit here, so removing
    // them must report failure and leave the list alone.
    EXPECT_FALSE(list.remove(0));
    EXPECT_FALSE(list.remove(*other + 1000));
    EXPECT_TRUE(list.remove(*other));
    EXPECT_FALSE(list.remove(*other)) << "a cookie ends once";
    // Its one inhibit has ended, so the client no longer counts as holding anything.
    EXPECT_FALSE(list.holds(":1.8"));
}

TEST(Inhibits, TextsAreCutOnACharacterBoundaryAndKeptOnOneLine)
{
    InhibitList list;
    std::string reason = "line\nbreak ";
    // Fills the text with two-byte characters to twice the limit, so that the cut lands among them
    // and not in the plain beginning.
    while (reason.size() < 2 * InhibitList::maxTextLength)
        reason += "\xc3\xa9";  // é, two bytes
    list.add(":1.1", "app", reason);
    const std::string kept = list.all().begin()->second.reason;
    // At most, not exactly: keeping characters whole may leave the text a byte short of the limit.
    EXPECT_LE(kept.size(), InhibitList::maxTextLength);
    EXPECT_EQ(kept.substr(0, 11), "line break ");
    // The first 11 bytes are single-byte characters with the newline turned into a space, and the
    // rest are pairs. Keeping 31 bytes would mean ten whole é, while 32 would leave 21 bytes and
    // so half of one.
    EXPECT_EQ((kept.size() - 11) % 2, 0u) << "an é was cut in half";
}

}  // namespace
