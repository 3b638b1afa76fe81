// The command line's bad input: one "saverhost: ..." line, exit status 2, nothing written.
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// One row of the table below: a command line and the complaint it must cause. The last two members
// have defaults, so most rows stop after the message.
struct BadInput {
    std::vector<std::string> args;                        // "OUT" stands for the output folder
    std::string message;                                  // part of the line on stderr
    std::map<std::string, std::string> environment = {};  // set for the process (empty: unset)
    // Rows about the keys of crawlgrid and astrowhirl name the folder of the real bundles here,
    // and write {} for the environment to reach this member.
    std::string savers = FIXTURE_SAVERS_DIR;              // the bundles it finds
};

// The checks are EXPECTs, so a single run reports everything that is off, and the caller goes on
// to look at its folders and clean up.
void expectOneErrorLine(const ProcessResult& result, const std::string& message)
{
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.err.rfind("saverhost: ", 0), 0u) << result.err;
    // One line end, together with the prefix checked above, means that the complaint is a single
    // line and that no second message follows it.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(message), std::string::npos) << "expected \"" << message << "\" in: " << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
}

// The fixture has no state of its own; what a test needs is made afresh in its body.
class CommandLineErrors : public testing::TestWithParam<BadInput> {};

TEST_P(CommandLineErrors, SayOneLineAndWriteNothing)
{
    // Both folders start empty, so the checks at the end show that a refused command left neither
    // output nor settings behind. The configuration folder also keeps the runs away from the
    // person's own settings.
    TempDir out, config;
    // Lies beside the output folder and not in it: for a folder /tmp/a the file is /tmp/a-file.
    // Inside, it would break the check that the folder stays empty.
    const std::string plainFile = out.str() + "-file";
    writeFile(plainFile, "x");
    // The option stands before the command in every run. That is why the row with "list",
    // "--config-dir", "OUT" is refused for giving it twice.
    std::vector<std::string> args = {"--config-dir", config.str()};
    // Only a word that is exactly OUT or FILE is replaced. Words such as OUT/missing or OUT/v.gif
    // reach the program as they are written, as relative paths.
    for (const std::string& word : GetParam().args)
        args.push_back(word == "OUT" ? out.str() : word == "FILE" ? plainFile : word);
    HostProcess host(GetParam().savers);
    // Applied after the process object is made and before it runs. An empty value removes the
    // variable, so {"DISPLAY", ""} is a session without an X display.
    for (const auto& [name, value] : GetParam().environment)
        host.setEnvironment(name, value);
    expectOneErrorLine(host.run(args), GetParam().message);
    EXPECT_TRUE(out.entries().empty());
    EXPECT_TRUE(config.entries().empty());
    // Lies outside both temporary folders, so it is removed here by hand. The checks above do not
    // return early, so this line is reached when they fail, too.
    fs::remove(plainFile);
}

// Several rows sit right at a limit: --fps 0.09 is just under the lowest rate of 0.1, and 20000x10
// has only 200,000 pixels, fewer than the default 800x600 with 480,000, so it is refused for the
// length of a side and not for its area. The bytes \xe9 and \xff\xfe are not valid UTF-8 where
// they stand. A message is a part of the expected line, so a row can check the reason alone or the
// suggestion with it.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineErrors,
    testing::Values(
        BadInput{{"frobnicate"}, "unknown command \"frobnicate\""},
        BadInput{{"render", "--out", "OUT"}, "missing MODULE"},
        BadInput{{"render", "nosuchsaver", "--out", "OUT"}, "unknown module \"nosuchsaver\""},
        BadInput{{"render", "fixture", "--out", "OUT", "--bogus"}, "unknown option --bogus"},
        BadInput{{"render", "fixture", "--out", "OUT", "extra"}, "unexpected argument \"extra\""},
        BadInput{{"render", "fixture", "--out", "OUT", "--size", "0x10"}, "at least 1"},
        BadInput{{"render", "fixture", "--out", "OUT", "--size", "10x0"}, "at least 1"},
        BadInput{{"render", "fixture", "--out", "OUT", "--size", "-5x10"}, "WIDTHxHEIGHT"},
        BadInput{{"render", "fixture", "--out", "OUT", "--size", "axb"}, "WIDTHxHEIGHT"},
        BadInput{{"render", "fixture", "--out", "OUT", "--size", "640"}, "WIDTHxHEIGHT"},
        BadInput{{"render", "fixture", "--out", "OUT", "--size", "64x48x2"}, "WIDTHxHEIGHT"},
        BadInput{{"render", "fixture", "--out", "OUT", "--size", "99999999999999999999x10"}, "WIDTHxHEIGHT"},
        BadInput{{"render", "fixture", "--out", "OUT", "--size", "20000x10"}, "too large"},
        BadInput{{"render", "fixture", "--out", "OUT", "--size", "16384x8192"}, "too large"},
        BadInput{{"render", "fixture", "--out", "OUT", "--size"}, "--size needs a value"},
        BadInput{{"render", "fixture", "--out", "OUT", "--frames", "0"}, "--frames 0 is out of range"},
        BadInput{{"render", "fixture", "--out", "OUT", "--frames", "ten"}, "--frames wants a whole number"},
        BadInput{{"render", "fixture", "--out", "OUT", "--fps", "0"}, "--fps 0 is out of range"},
        BadInput{{"render", "fixture", "--out", "OUT", "--fps", "nan"}, "--fps wants frames per second"},
        BadInput{{"render", "fixture", "--out", "OUT", "--every", "-1"}, "--every -1 is out of range"},
        BadInput{{"render", "fixture", "--out", "OUT", "--seed", "-1"}, "--seed -1 is out of range"},
        BadInput{{"render", "fixture", "--out", "OUT/missing"}, "no such folder"},
        BadInput{{"render", "fixture", "--out", "FILE"}, "is not a folder"},
        BadInput{{"render", "fixture", "--out", "/proc"}, "is not writable"},
        BadInput{{"render", "fixture", "--video", "OUT/v.avi"}, "unknown video format"},
        BadInput{{"render", "fixture", "--video", "OUT/v.webm", "--size", "63x48"},
                 "VP9 needs an even width and height"},
        BadInput{{"render", "fixture", "--video", "OUT/v.mp4", "--size", "64x47"},
                 "H.264 needs an even width and height"},
        BadInput{{"render", "fixture", "--video", "OUT/v.gif", "--fps", "120"},
                 "GIF shows at most 100 frames a second"},
        BadInput{{"render", "fixture", "--video", "/nonexistent/v.gif"},
                 "cannot be written: No such file or directory"},
        BadInput{{"render", "fixture", "--video", "/proc/v.apng"}, "cannot be written"},
        BadInput{{"render", "fixture", "--video"}, "--video needs a value"},
        BadInput{{"run", "nosuchsaver", "--window"}, "unknown module \"nosuchsaver\""},
        BadInput{{"run", "fixture", "--window", "--window-id", "0x400001"}, "exclude each other"},
        BadInput{{"run", "fixture", "--window-id", "window"}, "--window-id wants an X11 window id"},
        BadInput{{"run", "fixture", "--window-id", "0"}, "--window-id wants an X11 window id"},
        BadInput{{"run", "fixture", "--fps", "-30"}, "--fps -30 is out of range"},
        // Displays that are not there: one line, never the toolkit's abort.
        BadInput{{"run", "fixture", "--window"}, "no display to run on", {{"DISPLAY", ""}}},
        BadInput{{"run", "fixture", "--window"},
                 "no display to run on",
                 {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-stale"}}},
        BadInput{{"run", "fixture", "--window"},
                 "Wayland display wayland-stale does not answer",
                 {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-stale"}}},
        // A locker's window is drawn on our own X connection, whatever the toolkit's platform.
        BadInput{{"run", "fixture", "--window-id", "0x7ffffff"},
                 "there is no such window",
                 {{"QT_QPA_PLATFORM", "offscreen"}}},
        BadInput{{"defaults", "frobnicate", "fixture"}, "unknown defaults action"},
        BadInput{{"defaults", "write", "nosuchsaver", "key", "value"}, "unknown module \"nosuchsaver\""},
        BadInput{{"defaults", "write", "fixture", "key"}, "missing VALUE"},
        BadInput{{"defaults", "write", "fixture", "key", "-int"}, "missing VALUE after -int"},
        BadInput{{"defaults", "write", "fixture", "key", "-double", "1"}, "unknown type -double"},
        BadInput{{"defaults", "write", "fixture", "key", "-int", "1.5"}, "not a whole number"},
        BadInput{{"defaults", "write", "fixture", "key", "-int", "99999999999999999999"}, "not a whole number"},
        BadInput{{"defaults", "write", "fixture", "key", "-float", "1e999"}, "not a finite -float"},
        BadInput{{"defaults", "write", "fixture", "key", "-float", "nan"}, "not a finite -float"},
        BadInput{{"defaults", "write", "fixture", "key", "-bool", "maybe"}, "not a -bool value"},
        BadInput{{"defaults", "write", "fixture", "key", "two", "words"}, "unexpected argument \"words\""},
        BadInput{{"defaults", "read", "fixture", "key", "more"}, "unexpected argument \"more\""},
        // A likely typing mistake is named; values outside their range and repeated options are refused.
        BadInput{{"rnu", "fixture"},
                 "unknown command \"rnu\"; did you mean \"run\"? (saverhost help lists the commands)"},
        BadInput{{"help", "rnu"}, "unknown command \"rnu\"; did you mean \"run\"?"},
        BadInput{{"run", "fixtrue", "--window"}, "unknown module \"fixtrue\"; did you mean \"fixture\"?"},
        BadInput{{"run", "fixture", "--windw"},
                 "unknown option --windw; did you mean \"--window\"? (saverhost run --help lists the options)"},
        BadInput{{"--windw"}, "unknown option --windw (saverhost --help lists the options)"},
        BadInput{{"render", "fixture", "--out", "OUT", "--every", "0"}, "--every 0 is out of range"},
        BadInput{{"render", "fixture", "--out", "OUT", "--fps", "1e-300"},
                 "--fps 1e-300 is out of range (0.1 to 1000)"},
        BadInput{{"render", "fixture", "--out", "OUT", "--fps", "0.09"}, "--fps 0.09 is out of range"},
        BadInput{{"run", "fixture", "--fps", "1e999"}, "--fps 1e999 is out of range"},
        BadInput{{"render", "fixture", "--out", "OUT", "--fps", "2", "--fps=3"}, "--fps given twice"},
        BadInput{{"run", "fixture", "--window", "--window"}, "--window given twice"},
        BadInput{{"list", "--config-dir", "OUT"}, "--config-dir given twice"},
        BadInput{{"defaults", "wirte", "fixture"}, "unknown defaults action \"wirte\"; did you mean \"write\"?"},
        BadInput{{"defaults", "read", "saverhsot"}, "unknown module \"saverhsot\"; did you mean \"saverhost\"?"},
        // The daemon's own settings: its keys and the values it can use are known before any is stored.
        BadInput{
            {"defaults", "write", "saverhost", "idleDelya", "3"},
            "\"saverhost\" has no key \"idleDelya\"; did you mean \"idleDelay\"? (its keys: blankDelay, idleDelay,"},
        BadInput{{"defaults", "write", "saverhost", "idleDelay", "-int", "0"},
                 "idleDelay \"0\" is not a whole number from 1 to 32767"},
        BadInput{{"defaults", "write", "saverhost", "lockDelay", "soon"},
                 "\"lockDelay\" of \"saverhost\" holds whole numbers (-int): \"soon\" is not one"},
        BadInput{{"defaults", "write", "saverhost", "idleDelay", "-float", "60"},
                 "\"idleDelay\" of \"saverhost\" holds whole numbers (-int), not -float"},
        BadInput{{"defaults", "read", "saverhost", "idledelay"}, "\"saverhost\" has no key \"idledelay\""},
        BadInput{{"defaults", "delete", "saverhost", "idledelay"}, "\"saverhost\" has no key \"idledelay\""},
        // Lock settings that cannot work.
        BadInput{{"defaults", "write", "saverhost", "lockDelay", "60"},
                 "a lock delay of 60 s needs a lock command; set \"lockCommand\" first"},
        BadInput{{"defaults", "write", "saverhost", "lockCommand", "xsecurelock 'unclosed"},
                 "the lock command \"xsecurelock 'unclosed\" cannot be run: a single quote is not closed"},
        BadInput{{"defaults", "write", "saverhost", "lockCommand", "no-such-locker --now"},
                 "the lock command's program \"no-such-locker\" is not found in PATH (-force writes it"},
        // A module's keys are the keys it reads, with their types, whatever its store holds.
        BadInput{{"defaults", "write", "crawlgrid", "antSize", "hello"},
                 "\"antSize\" of \"crawlgrid\" holds whole numbers (-int): \"hello\" is not one",
                 {},
                 BUILD_SAVERS_DIR},
        BadInput{{"defaults", "write", "crawlgrid", "antSize", "-float", "2.5"},
                 "\"antSize\" of \"crawlgrid\" holds whole numbers (-int), not -float",
                 {},
                 BUILD_SAVERS_DIR},
        BadInput{{"defaults", "write", "crawlgrid", "antNumber", "-bool", "yes"},
                 "\"antNumber\" of \"crawlgrid\" holds whole numbers (-int), not -bool",
                 {},
                 BUILD_SAVERS_DIR},
        BadInput{{"defaults", "write", "crawlgrid", "torusMode", "maybe"},
                 "\"torusMode\" of \"crawlgrid\" holds true or false (-bool): \"maybe\" is not one",
                 {},
                 BUILD_SAVERS_DIR},
        BadInput{{"defaults", "write", "astrowhirl", "zoom", "-bool", "no"},
                 "\"zoom\" of \"astrowhirl\" holds numbers (-float), not -bool",
                 {},
                 BUILD_SAVERS_DIR},
        BadInput{{"defaults", "write", "astrowhirl", "tilt", "-int", "1.5"},
                 "\"1.5\" is not a whole number",
                 {},
                 BUILD_SAVERS_DIR},
        BadInput{{"defaults", "read", "crawlgrid", "antsize"},
                 "\"crawlgrid\" has no key \"antsize\"; did you mean \"antSize\"?",
                 {},
                 BUILD_SAVERS_DIR},
        BadInput{{"defaults", "delete", "crawlgrid", "antsize"},
                 "\"crawlgrid\" has no key \"antsize\"; did you mean \"antSize\"?",
                 {},
                 BUILD_SAVERS_DIR},
        BadInput{{"run"}, "missing MODULE (installed: fixture, astrowhirl, crawlgrid)"},
        BadInput{{"render", "--out", "OUT"}, "missing MODULE (installed: astrowhirl, crawlgrid)", {}, BUILD_SAVERS_DIR},
        BadInput{{"defaults", "write", "saverhost", "module", "fixtrue"},
                 "unknown module \"fixtrue\"; did you mean \"fixture\"?"},
        BadInput{{"defaults", "write", "saverhost", "module", "Random"}, "did you mean \"random\"?"},
        // Keys and values that would not read back as given.
        BadInput{{"defaults", "write", "fixture", "caf\xe9", "value"}, "cannot be stored"},
        BadInput{{"defaults", "write", "fixture", "a//b", "value"}, "cannot be stored"},
        BadInput{{"defaults", "write", "fixture", "key", "\xff\xfe"},
                 "the value cannot be stored: it is not UTF-8 text"},
        BadInput{{"defaults", "write", "fixture", "key", "-string", "caf\xe9"}, "it is not UTF-8 text"}),
    [](const testing::TestParamInfo<BadInput>& info) {
        // The index makes the name unique where the words cannot: three rows run the same "run
        // fixture --window" and differ only in their environment. The first row becomes
        // 0frobnicate and the second, "render --out OUT", becomes 1renderoutOUT. A row put in the
        // middle therefore renames the tests after it.
        std::string name = std::to_string(info.index);
        // GoogleTest does not accept dashes, slashes or blanks in a test's name, so only letters
        // and digits are taken over. The cast is needed because some rows hold bytes such as \xe9,
        // which are negative where char is signed, and isalnum() is undefined for those.
        for (const std::string& word : info.param.args)
            for (char c : word)
                if (std::isalnum(static_cast<unsigned char>(c)))
                    name += c;
        return name;
    });

// Bundles broken in the ways a user meets: each is one line and exit status 2.
struct BrokenBundle {
    // Used unchanged as the test's name, so it must be unique in the table and hold no blanks or
    // dashes.
    std::string name;
    std::string manifest;  // "" for no manifest.ini, "FIFO" for a FIFO in its place
    std::string library;   // what to put in the bundle: "fixture", "nofactory", "garbage" or ""
    // Part of the one line expected on stderr, as in BadInput.
    std::string message;
};

class BrokenBundles : public testing::TestWithParam<BrokenBundle> {};

TEST_P(BrokenBundles, AreRefusedInOneLine)
{
    const BrokenBundle& broken = GetParam();
    TempDir savers, out;
    // The bundle is put together here from the row's two parts, in a search folder that holds
    // nothing else, so no sound bundle can answer for the broken one.
    const fs::path bundle = savers.path() / "Fixture.saver";
    fs::create_directories(bundle);
    // A named pipe in place of the manifest must be reported just like a missing file. The host
    // has to see that it is no regular file before opening it, since opening a pipe for reading
    // waits for a writer and the test would hang.
    if (broken.manifest == "FIFO")
        ASSERT_EQ(mkfifo((bundle / "manifest.ini").c_str(), 0644), 0);  // opened to read, it would block
    else if (!broken.manifest.empty())
        writeFile(bundle / "manifest.ini", broken.manifest);
    // Whatever the row asks for gets the same file name, the one goodManifest gives. The complaint
    // is then about what the file holds; only an empty string leaves the file out and leads to "is
    // missing".
    if (broken.library == "fixture")
        fs::copy_file(fs::path(FIXTURE_BUNDLE_DIR) / "libFixtureSaver.so", bundle / "libFixtureSaver.so");
    else if (broken.library == "nofactory")
        fs::copy_file(NO_FACTORY_LIBRARY, bundle / "libFixtureSaver.so");
    else if (broken.library == "garbage")
        writeFile(bundle / "libFixtureSaver.so", "not a library\n");

    TempDir config;
    HostProcess host(savers.str());
    // Each row asks for "fixture", even where the manifest cannot supply that name. The expected
    // answer is still what is wrong with the bundle, not that the module is unknown.
    expectOneErrorLine(host.run({"render", "fixture", "--out", out.str(), "--config-dir", config.str()}),
                       broken.message);
    EXPECT_TRUE(out.entries().empty());
    EXPECT_TRUE(config.entries().empty());
}

// The complete manifest from which most rows change a single piece, so that a refusal has one
// cause. Each key has a line of its own with its line end, so a row can cut out a whole line.
const std::string goodManifest
    = "[Bundle]\nPrincipalClass=FixtureSaver\nModuleName=fixture\nVersion=0.1\nLibrary=libFixtureSaver.so\n";

// Returns goodManifest with the first occurrence of `from` replaced; an empty `to` cuts it out.
// `from` must occur in the text: otherwise find() gives npos and replace() throws
// std::out_of_range. For example, "Version=0.1" and "Version 0.1" give a line without an equals
// sign.
std::string manifestWith(const std::string& from, const std::string& to)
{
    // A copy, so that the shared text stays the same for the other rows.
    std::string text = goodManifest;
    text.replace(text.find(from), from.size(), to);
    return text;
}

// The rows follow a bundle's way through the loader: finding the manifest, reading it, checking
// its values, loading the library, looking up its function and making the view. The last row
// passes all but the final step. ManifestOfAnotherFormat does hold a PrincipalClass line, but no
// "[Bundle]" heading above it, so the key counts as absent.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenBundles,
    testing::Values(
        BrokenBundle{"NoManifest", "", "fixture", "no manifest.ini"},
        BrokenBundle{"ManifestAFifo", "FIFO", "fixture", "no manifest.ini"},
        BrokenBundle{"ManifestWithoutLibrary", manifestWith("Library=libFixtureSaver.so\n", ""), "fixture",
                     "has no Library"},
        BrokenBundle{"ManifestOfAnotherFormat", "PrincipalClass=FixtureSaver\n", "fixture", "has no PrincipalClass"},
        BrokenBundle{"ManifestNotUtf8", manifestWith("Version=0.1", "Version=0.1\xe9"), "fixture",
                     "is not a valid manifest: it is not UTF-8 INI text"},
        BrokenBundle{"ManifestLineWithoutEquals", manifestWith("Version=0.1", "Version 0.1"), "fixture",
                     "is not a valid manifest"},
        BrokenBundle{"LibraryMissing", goodManifest, "", "libFixtureSaver.so is missing"},
        BrokenBundle{"LibraryOutsideBundle",
                     manifestWith("Library=libFixtureSaver.so", "Library=../libFixtureSaver.so"), "fixture",
                     "Library must be a file name inside the bundle"},
        BrokenBundle{"ModuleNameAPath", manifestWith("ModuleName=fixture", "ModuleName=../fixture"), "fixture",
                     "is not a plain name"},
        BrokenBundle{"LibraryNotALibrary", goodManifest, "garbage", "cannot load"},
        BrokenBundle{"LibraryWithoutFactory", goodManifest, "nofactory", "has no saverCreateView function"},
        BrokenBundle{"UnknownPrincipalClass", manifestWith("PrincipalClass=FixtureSaver", "PrincipalClass=Other"),
                     "fixture", "does not make class \"Other\""}),
    [](const testing::TestParamInfo<BrokenBundle>& info) { return info.param.name; });

// Manifests edited by hand: comments, blanks and other sections around the keys of "[Bundle]".
struct HandWrittenManifest {
    std::string name;
    // Written to the file byte for byte, so carriage returns, tabs and a missing last line end
    // reach the reader as they stand here.
    std::string manifest;
    std::string version;  // as `list` shows it
};

class HandWrittenManifests : public testing::TestWithParam<HandWrittenManifest> {};

TEST_P(HandWrittenManifests, LoadAndListTheirVersion)
{
    TempDir savers, out, config;
    const fs::path bundle = savers.path() / "Fixture.saver";
    fs::create_directories(bundle);
    writeFile(bundle / "manifest.ini", GetParam().manifest);
    // The library is the sound one, so a failure here can come only from how the manifest was
    // read.
    fs::copy_file(fs::path(FIXTURE_BUNDLE_DIR) / "libFixtureSaver.so", bundle / "libFixtureSaver.so");

    HostProcess host(savers.str());
    // One frame of 16x16 pixels is enough to show that the class and the library named in the
    // manifest were found and that the module draws; more would only take longer.
    const ProcessResult render = host.run(
        {"render", "fixture", "--size", "16x16", "--frames", "1", "--out", out.str(), "--config-dir", config.str()});
    EXPECT_EQ(render.status, 0) << render.err;
    // A second run, since render does not show the version. Its stderr must be empty as well: a
    // manifest that is accepted must not be complained about.
    const ProcessResult list = host.run({"list", "--config-dir", config.str()});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_TRUE(list.err.empty()) << list.err;
    std::istringstream lines(list.out);
    // Declared outside the loop, because the values of the matching line are used after it. The
    // heading is passed over, as its first word is not "fixture". After a match the condition may
    // read one more line, but the body no longer runs, so version and path stay those of the
    // match. The words are split at blanks, so the path must not contain any.
    std::string line, name, version, path;
    while (std::getline(lines, line) && name != "fixture")
        std::istringstream(line) >> name >> version >> path;
    // Without a match, name holds the first word of the last line read, and the whole list is
    // printed with the failure.
    EXPECT_EQ(name, "fixture") << list.out;
    EXPECT_EQ(version, GetParam().version) << list.out;
    EXPECT_EQ(path, bundle.string()) << list.out;
}

// Wrong readings would show: the value 9 stands in a comment and in a foreign section, so a
// version of 9 means that one of them was read. "Library=x" after the bundle's section must not
// replace the real library, or the render would fail. In the last row the text from the semicolon
// on is no part of the value, which leaves 0.2.
INSTANTIATE_TEST_SUITE_P(
    Table, HandWrittenManifests,
    testing::Values(
        HandWrittenManifest{"Comments",
                            "; by hand\n# for the fixture\n[Bundle]\n;Version=9\nPrincipalClass=FixtureSaver\n"
                            "#ModuleName=other\nModuleName=fixture\nVersion=0.1\nLibrary=libFixtureSaver.so\n",
                            "0.1"},
        HandWrittenManifest{"BlanksTabsAndCrLf",
                            "  [Bundle]  \r\n  PrincipalClass = FixtureSaver\r\n\tModuleName\t=\tfixture \r\n\r\n"
                            "Version=  0.1\r\nLibrary =libFixtureSaver.so",
                            "0.1"},
        HandWrittenManifest{"OtherSections",
                            "[General]\nModuleName=other\n[Extra]\nVersion=9\n" + goodManifest + "[More]\nLibrary=x\n",
                            "0.1"},
        HandWrittenManifest{"CommentAfterAValue", manifestWith("Version=0.1", "Version=0.2 ; by hand"), "0.2"}),
    [](const testing::TestParamInfo<HandWrittenManifest>& info) { return info.param.name; });

TEST(List, ShowsModulesVersionsAndBundles)
{
    // Made without a search path of its own, so it uses the one HostProcess has by default, on
    // which the fixture is the first module listed.
    HostProcess host;
    const ProcessResult result = host.run({"list"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::string header, fixture;
    // The first line is the heading and the second the first module; the module's line is then
    // split at blanks into its three columns.
    std::getline(lines, header);
    std::getline(lines, fixture);
    EXPECT_NE(header.find("module"), std::string::npos);
    std::istringstream words(fixture);
    std::string name, version, path;
    words >> name >> version >> path;
    EXPECT_EQ(name, "fixture");
    EXPECT_EQ(version, "0.1");
    // Both paths are resolved first, so that links or ".." in one spelling do not matter.
    // canonical() throws if the listed path does not exist.
    EXPECT_EQ(fs::canonical(path), fs::canonical(FIXTURE_BUNDLE_DIR));
}

TEST(List, FirstFolderOfTheSearchPathWins)
{
    TempDir savers;
    // A copy with the same module name and the same version as the original, so that the path
    // alone tells which of the two was listed.
    fs::copy(FIXTURE_BUNDLE_DIR, savers.path() / "Fixture.saver", fs::copy_options::recursive);
    // The colon and the macro are adjacent string literals and join into one, so the macro must be
    // a literal. The copy's folder comes first on the search path, the original's second.
    HostProcess host(savers.str() + ":" FIXTURE_SAVERS_DIR);
    const ProcessResult result = host.run({"list"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find((savers.path() / "Fixture.saver").string()), std::string::npos) << result.out;
    // The second bundle must not appear at all: a module name found twice gives one entry, not
    // two.
    EXPECT_EQ(result.out.find(FIXTURE_BUNDLE_DIR), std::string::npos) << result.out;
}

TEST(CommonOptions, VersionAndHelp)
{
    HostProcess host;
    const ProcessResult version = host.run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The prefix is enough here; the number after it may change with a release without touching
    // this test.
    EXPECT_EQ(version.out.rfind("saverhost ", 0), 0u) << version.out;
    // Both short forms must print exactly what --version prints, so neither -v nor -V can be taken
    // for another option.
    for (const char* shortForm : {"-V", "-v"})
        EXPECT_EQ(host.run({shortForm}).out, version.out) << shortForm;
    const ProcessResult help = host.run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"list", "run MODULE", "render MODULE", "defaults read", "--config-dir"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    // A render without a MODULE is otherwise refused with status 2; with --help it prints its
    // options and succeeds.
    const ProcessResult renderHelp = host.run({"render", "--help"});
    EXPECT_EQ(renderHelp.status, 0);
    EXPECT_NE(renderHelp.out.find("--every K"), std::string::npos) << renderHelp.out;
}

TEST(CommonOptions, HelpCommandListsEveryCommandOrOneWithItsDefaults)
{
    HostProcess host;
    const ProcessResult all = host.run({"help"});
    EXPECT_EQ(all.status, 0) << all.err;
    // Compared in full, so the help command and the option cannot drift apart. The same is done
    // below for a single command.
    EXPECT_EQ(all.out, host.run({"--help"}).out);
    EXPECT_NE(all.out.find("help [COMMAND]"), std::string::npos) << all.out;

    const ProcessResult run = host.run({"help", "run"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, host.run({"run", "--help"}).out);
    // The range given here is the one that the bad-input table expects in the refusal of --fps
    // 1e-300, so the help and the error must agree. The blank after "--fps N" keeps a longer
    // placeholder from matching.
    for (const char* line :
         {"usage of saverhost run:", "--fps N ", "0.1 to 1000 (default 30)", "--window-id ID", "--config-dir DIR"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in:\n" << run.out;
    // The text runs across line ends, so --verbose must be the first option under the heading: the
    // list command shows none of its own before it.
    EXPECT_NE(host.run({"help", "list"}).out.find("\noptions:\n  --verbose "), std::string::npos);
    const ProcessResult render = host.run({"help", "render"});
    // The defaults must be written out in the help: the size, the number of frames, and that only
    // the last frame is kept when --every is not given.
    for (const char* line : {"(default 800x600)", "(default 300)", "(default: only the last)"})
        EXPECT_NE(render.out.find(line), std::string::npos) << line << " in:\n" << render.out;
    // An untyped value is read as its key's type ("yes" is stored as true), as the usage says.
    const ProcessResult defaults = host.run({"help", "defaults"});
    // The line break and the indent are part of the expected text, so wrapping the usage
    // differently fails this check even if the words stay the same.
    EXPECT_NE(defaults.out.find("without a type a value is read as its\n                           key's type"),
              std::string::npos)
        << defaults.out;
    // The usage must not also say the opposite, that an untyped value is stored just as it was
    // typed.
    EXPECT_EQ(defaults.out.find("stored as typed"), std::string::npos) << defaults.out;
}

}  // namespace
