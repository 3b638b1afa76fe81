/*
 * Installs the build into a scratch folder and checks the result from outside: files in place,
 * libraries found and kept apart, modules rendering, and desktop, completion, manual and service
 * files well formed. SetUpTestSuite installs once and the tests work on that one tree, mostly by
 * running installed programs or tools such as ldd and readelf through runShell and searching their
 * output. Some tests delete a library to see how the program does without it, and nothing puts it
 * back while the test program runs.
 */
#include "Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// One installation of the build into <scratch>/stage/usr (DESTDIR and prefix, as the package
// does it), shared by the tests below. The scratch folder lies outside the build tree, so the
// installed saverhost has no reason to look there.
class InstallTest : public ::testing::Test {
protected:
    // The outcome of the install is only stored here; SetUp checks it before each test, so a
    // failed install fails them all with its output.
    static void SetUpTestSuite()
    {
        scratch = new TempDir;
        fs::create_directories(scratch->path() / "home");
        fs::create_directories(scratch->path() / "elsewhere");
        // DESTDIR goes in front of the prefix: <scratch>/stage and /usr put the program at
        // <scratch>/stage/usr/bin/saverhost, while the installation still believes it lives in
        // /usr.
        installed = runShell("DESTDIR=" + shellQuoted(stage().string()) + " " + shellQuoted(CMAKE_COMMAND)
                                 + " --install " + shellQuoted(SAVER_BUILD_DIR) + " --prefix /usr",
                             scratch->path());
    }
    static void TearDownTestSuite()
    {
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override { ASSERT_EQ(installed.status, 0) << installed.out << installed.err; }

    static fs::path stage() { return scratch->path() / "stage"; }
    static fs::path prefix() { return stage() / "usr"; }
    static fs::path savers() { return prefix() / "lib/saverhost/savers"; }

    // The installed saverhost, run from an unrelated folder with no bundle path of ours and no
    // library path: only what the installation itself holds can be found.
    static ProcessResult installedHost(const std::string& arguments)
    {
        // The home folder is shared by the calls in this suite, so settings written by one run are
        // there for the next.
        const std::string home = (scratch->path() / "home").string();
        // The arguments go into the shell line as they are, so one string can hold several words.
        // Callers must quote paths in it with shellQuoted.
        return runShell("env -u SAVERHOST_SAVERS -u SAVERHOST_CONFIG_DIR -u LD_LIBRARY_PATH HOME=" + shellQuoted(home)
                            + " XDG_CONFIG_HOME=" + shellQuoted(home + "/config") + " "
                            + shellQuoted((prefix() / "bin/saverhost").string()) + " " + arguments,
                        scratch->path() / "elsewhere");
    }

    // Owned by the suite: made in SetUpTestSuite and null before it and after TearDownTestSuite.
    // The path functions above dereference it, so they may be called only in between.
    static TempDir* scratch;
    static ProcessResult installed;
};

TempDir* InstallTest::scratch = nullptr;
ProcessResult InstallTest::installed;

TEST_F(InstallTest, PutsEveryPieceInItsPlace)
{
    // EXPECT rather than ASSERT, so that one run names every missing file.
    for (const char* file : {"bin/saverhost",
                             "lib/saverhost/libsaverkit.so",
                             "lib/saverhost/libsaverkit-core.so",
                             "lib/saverhost/libsaverhost-base.so",
                             "lib/saverhost/libsaverhost-commands.so",
                             "lib/saverhost/libsaverhost-daemon.so",
                             "lib/saverhost/libsaverhost-run.so",
                             "lib/saverhost/libsaverhost-video.so",
                             "lib/saverhost/libsaverkit-http.so",
                             "lib/saverhost/libsaverkit-sheet.so",
                             "lib/saverhost/libsaverkit-paths.so",
                             "lib/saverhost/libsaverkit-gl.so",
                             "lib/saverhost/savers/Crawlgrid.saver/manifest.ini",
                             "lib/saverhost/savers/Crawlgrid.saver/libCrawlgrid.so",
                             "lib/saverhost/savers/Crawlgrid.saver/Resources/Crawlgrid.ui",
                             "lib/saverhost/savers/Astrowhirl.saver/manifest.ini",
                             "lib/saverhost/savers/Astrowhirl.saver/libAstrowhirl.so",
                             "lib/saverhost/savers/Astrowhirl.saver/Resources/Astrowhirl.ui",
                             "lib/saverhost/savers/Astrowhirl.saver/Resources/star.tga",
                             "share/applications/saverhost.desktop",
                             "share/man/man1/saverhost.1.gz",
                             "share/doc/saverhost/README.md",
                             "share/doc/saverhost/copyright",
                             "share/doc/saverhost/changelog.Debian.gz",
                             "share/icons/hicolor/scalable/apps/saverhost.svg",
                             "share/icons/hicolor/16x16/apps/saverhost.png",
                             "share/icons/hicolor/48x48/apps/saverhost.png",
                             "share/icons/hicolor/256x256/apps/saverhost.png",
                             "share/bash-completion/completions/saverhost",
                             "share/zsh/vendor-completions/_saverhost"})
        EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
    // The kit is the host's own, not a library for everyone.
    EXPECT_FALSE(fs::exists(prefix() / "lib/libsaverkit.so"));
    // The folder must be installed although nothing is in it; an install rule that copies only
    // files would leave it out.
    EXPECT_TRUE(fs::is_directory(savers() / "AstrowhirlImages"));
    EXPECT_TRUE(fs::is_empty(savers() / "AstrowhirlImages"));
}

TEST_F(InstallTest, TheInstalledReadmeFindsItsPictures)
{
    const fs::path doc = prefix() / "share/doc/saverhost";
    const std::string readme = readFile(doc / "README.md");
    int pictures = 0;
    // Markdown links have the form [text](target). In "[x](a.png)" the "](" is at 2 and the ")" at
    // 9, so the target starts at 4 and is 9 - 2 - 2 = 5 characters long: "a.png".
    for (std::size_t link = readme.find("]("); link != std::string::npos; link = readme.find("](", link + 2)) {
        const std::string target = readme.substr(link + 2, readme.find(')', link) - link - 2);
        // Web addresses are left out; what remains is relative to the folder of the README and
        // must exist there.
        if (target.find("://") != std::string::npos)
            continue;
        ++pictures;
        EXPECT_TRUE(fs::is_regular_file(doc / target)) << target;
    }
    // Without this a README with no relative links, or an empty one, would pass unchecked.
    EXPECT_GT(pictures, 0);
}

TEST_F(InstallTest, InstalledListFindsBothModulesInTheInstallation)
{
    const ProcessResult list = installedHost("list");
    ASSERT_EQ(list.status, 0) << list.err;
    // The columns are part of the check: the name is padded to 12 characters, so "astrowhirl" is
    // followed by two spaces and "crawlgrid" by three.
    EXPECT_NE(list.out.find("astrowhirl  1.1.2    " + (savers() / "Astrowhirl.saver").string() + "\n"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("crawlgrid   1.0.2    " + (savers() / "Crawlgrid.saver").string() + "\n"),
              std::string::npos)
        << list.out;
    // A path into the build tree would mean that the program works only on the machine that built
    // it.
    EXPECT_EQ(list.out.find(SAVER_BUILD_DIR), std::string::npos) << list.out;
}

TEST_F(InstallTest, ProgramAndBundlesFindTheirPrivateLibrariesThroughRunpath)
{
    // One pair to check: the loader must resolve `library` for `binary` to the copy in this
    // installation.
    struct Needs {
        fs::path binary;
        std::string library;  // found beside libsaverkit in lib/saverhost
    };
    // The bundles lie two folders deeper than the libraries, so both depths are covered: a module
    // reaching up to lib/saverhost, and libraries finding their neighbours.
    for (const Needs& needs : {Needs{savers() / "Crawlgrid.saver/libCrawlgrid.so", "libsaverkit.so"},
                               Needs{savers() / "Astrowhirl.saver/libAstrowhirl.so", "libsaverkit.so"},
                               Needs{prefix() / "lib/saverhost/libsaverkit.so", "libsaverkit-core.so"},
                               Needs{prefix() / "lib/saverhost/libsaverkit-sheet.so", "libsaverkit.so"},
                               Needs{prefix() / "lib/saverhost/libsaverkit-gl.so", "libsaverkit.so"},
                               Needs{prefix() / "lib/saverhost/libsaverhost-base.so", "libsaverkit-core.so"},
                               Needs{prefix() / "lib/saverhost/libsaverhost-daemon.so", "libsaverhost-base.so"},
                               Needs{prefix() / "lib/saverhost/libsaverhost-commands.so", "libsaverkit.so"},
                               Needs{prefix() / "lib/saverhost/libsaverhost-run.so", "libsaverhost-base.so"},
                               Needs{prefix() / "lib/saverhost/libsaverhost-commands.so", "libsaverhost-run.so"},
                               Needs{prefix() / "lib/saverhost/libsaverhost-video.so", "libsaverhost-commands.so"}}) {
        SCOPED_TRACE(needs.binary.string());
        const ProcessResult ldd
            = runShell("env -u LD_LIBRARY_PATH ldd " + shellQuoted(needs.binary.string()), scratch->path());
        ASSERT_EQ(ldd.status, 0) << ldd.err;
        // The arrow belongs to the search: "libsaverkit.so => " cannot match the line of
        // libsaverkit-core.so.
        const std::string arrow = needs.library + " => ";
        const auto start = ldd.out.find(arrow);
        ASSERT_NE(start, std::string::npos) << ldd.out;
        const auto from = start + arrow.size();
        // An ldd line reads "name => path (address)", so the path runs from behind the arrow to
        // the next " (".
        const fs::path found = ldd.out.substr(from, ldd.out.find(" (", from) - from);
        // A run path relative to $ORIGIN can leave ".." in the path ldd prints; canonical()
        // removes it, so that the same file compares equal.
        EXPECT_EQ(fs::canonical(found), fs::canonical(prefix() / "lib/saverhost" / needs.library));
        const ProcessResult dynamic = runShell("readelf -d " + shellQuoted(needs.binary.string()), scratch->path());
        // The text follows the layout of readelf, spaces included. Starting at $ORIGIN makes the
        // path relative to the binary, which is why it also holds under the staging folder.
        EXPECT_NE(dynamic.out.find("(RUNPATH)            Library runpath: [$ORIGIN"), std::string::npos) << dynamic.out;
    }
    // The program loads its commands when one runs: by itself it needs only the C++ runtime.
    const ProcessResult program = runShell("readelf -d " + shellQuoted((prefix() / "bin/saverhost").string()));
    // These are beginnings of names: "libav" stands for libavcodec, libavformat and their like,
    // whatever their version.
    for (const char* library : {"libQt6", "libsaverkit", "libav", "libcurl"})
        EXPECT_EQ(program.out.find(library), std::string::npos) << program.out;
    // FFmpeg comes with the video module alone, libcurl with the network module alone, Cairo
    // with the path library alone.
    for (const char* library : {"libsaverhost-commands.so", "libsaverkit.so"}) {
        const ProcessResult dynamic
            = runShell("readelf -d " + shellQuoted((prefix() / "lib/saverhost" / library).string()));
        for (const char* large : {"libav", "libcurl", "libcairo"})
            EXPECT_EQ(dynamic.out.find(large), std::string::npos) << library << ":\n" << dynamic.out;
    }
    const ProcessResult paths
        = runShell("readelf -d " + shellQuoted((prefix() / "lib/saverhost/libsaverkit-paths.so").string()));
    // The counterpart to the check above: the path library must really link Cairo, or its absence
    // elsewhere would prove little.
    EXPECT_NE(paths.out.find("[libcairo.so.2]"), std::string::npos) << paths.out;
}

// The program binds its libraries' symbols as they are first called: each one must find every
// symbol it uses in what it links, or a command would end halfway with a lookup error.
TEST_F(InstallTest, EveryPrivateLibraryFindsEverySymbolItUses)
{
    int libraries = 0;
    // The iterator does not descend, so the modules under savers are not part of this test.
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix() / "lib/saverhost")) {
        if (entry.path().extension() != ".so")
            continue;
        ++libraries;
        // With -r, ldd also binds functions and data, so a symbol that would be missed only at its
        // first call shows up now.
        const ProcessResult ldd
            = runShell("env -u LD_LIBRARY_PATH ldd -r " + shellQuoted(entry.path().string()), scratch->path());
        EXPECT_EQ(ldd.status, 0) << entry.path() << ": " << ldd.err;
        // Both streams are searched, so the check depends neither on where ldd reports a missing
        // symbol nor on its exit status.
        EXPECT_EQ((ldd.out + ldd.err).find("undefined symbol"), std::string::npos) << entry.path() << ":\n" << ldd.err;
    }
    // Guards against a loop that found nothing. The first test lists eleven libraries here; less
    // the three that other tests delete, eight remain.
    EXPECT_GE(libraries, 8);
}

// The daemon and the bus-control commands, with every library they bring: Qt Core, D-Bus, X11
// and the kit's core, none of the drawing, windows, sheets or encoders.
TEST_F(InstallTest, TheDaemonLibraryBringsNoGuiDrawingOrEncoderLibrary)
{
    const fs::path daemon = prefix() / "lib/saverhost/libsaverhost-daemon.so";
    // ldd follows the dependencies all the way down, so a library brought in by another one counts
    // here too.
    const ProcessResult ldd = runShell("env -u LD_LIBRARY_PATH ldd " + shellQuoted(daemon.string()), scratch->path());
    ASSERT_EQ(ldd.status, 0) << ldd.err;
    for (const char* needed :
         {"libsaverkit-core.so", "libQt6Core.so", "libQt6DBus.so", "libX11.so", "libXss.so", "libXrandr.so"})
        EXPECT_NE(ldd.out.find(needed), std::string::npos) << needed << ":\n" << ldd.out;
    // The kit is written with its ".so", because "libsaverkit" alone would also match
    // libsaverkit-core.so, which the daemon needs.
    for (const char* large :
         {"libQt6Gui", "libQt6Widgets", "libQt6UiTools", "libQt6OpenGL", "libsaverkit.so", "libsaverhost-commands.so",
          "libcairo", "libplist", "libEGL", "libGL", "libav", "libcurl", "libdeflate"})
        EXPECT_EQ(ldd.out.find(large), std::string::npos) << large << ":\n" << ldd.out;
}

// `run` on its own library, with every library it brings: Qt Core, X11 and the kit, none of
// the toolkit's windows or sheets, nor the daemon's D-Bus and Wayland, nor the commands
// library, which it loads only for a display that is not X11, nor EGL and OpenGL, which come
// with the GL library at the first OpenGL view.
TEST_F(InstallTest, TheRunLibraryBringsNoGuiOrEncoderLibrary)
{
    const fs::path run = prefix() / "lib/saverhost/libsaverhost-run.so";
    const ProcessResult ldd = runShell("env -u LD_LIBRARY_PATH ldd " + shellQuoted(run.string()), scratch->path());
    ASSERT_EQ(ldd.status, 0) << ldd.err;
    for (const char* needed : {"libsaverkit.so", "libQt6Core.so", "libX11.so", "libXrandr.so", "libXext.so"})
        EXPECT_NE(ldd.out.find(needed), std::string::npos) << needed << ":\n" << ldd.out;
    // Names without ".so" match every version and every library that begins so; "libwayland"
    // covers the client and the cursor library alike.
    for (const char* large :
         {"libQt6Gui", "libQt6Widgets", "libQt6UiTools", "libQt6OpenGL", "libQt6DBus", "libwayland",
          "libsaverhost-daemon", "libsaverhost-commands.so", "libsaverkit-sheet.so", "libsaverkit-gl.so", "libcairo",
          "libEGL", "libOpenGL", "libGLdispatch", "libGLX", "libav", "libcurl", "libdeflate"})
        EXPECT_EQ(ldd.out.find(large), std::string::npos) << large << ":\n" << ldd.out;
}

// EGL and OpenGL come with the GL library alone: the kit, the libraries `run` stands on and a
// module that draws no GL bring neither. Without the GL library such a module still renders,
// and an OpenGL module's render says in one line what is missing.
TEST_F(InstallTest, OnlyTheGLLibraryBringsEGLAndOpenGL)
{
    // Returns the full ldd listing. It uses EXPECT because an ASSERT can stand only in a function
    // that returns nothing.
    auto libraries = [](const fs::path& binary) {
        const ProcessResult ldd
            = runShell("env -u LD_LIBRARY_PATH ldd " + shellQuoted(binary.string()), scratch->path());
        EXPECT_EQ(ldd.status, 0) << binary << ": " << ldd.err;
        return ldd.out;
    };
    const std::string gl = libraries(prefix() / "lib/saverhost/libsaverkit-gl.so");
    for (const char* needed : {"libEGL.so", "libOpenGL.so", "libGLdispatch.so", "libsaverkit.so"})
        EXPECT_NE(gl.find(needed), std::string::npos) << needed << ":\n" << gl;
    for (const fs::path& binary :
         {prefix() / "lib/saverhost/libsaverkit.so", prefix() / "lib/saverhost/libsaverhost-base.so",
          prefix() / "lib/saverhost/libsaverhost-run.so", savers() / "Crawlgrid.saver/libCrawlgrid.so"}) {
        const std::string brought = libraries(binary);
        for (const char* library : {"libEGL", "libOpenGL", "libGLdispatch", "libGLX", "libsaverkit-gl"})
            EXPECT_EQ(brought.find(library), std::string::npos) << binary << ": " << library << ":\n" << brought;
    }

    // Only now, as the checks above still needed the file. The renders below run in an
    // installation that lacks it.
    fs::remove(prefix() / "lib/saverhost/libsaverkit-gl.so");
    const fs::path out = scratch->path() / "without-gl";
    fs::create_directories(out);
    const ProcessResult crawlgrid
        = installedHost("render crawlgrid --size 64x40 --frames 3 --out " + shellQuoted(out.string()));
    EXPECT_EQ(crawlgrid.status, 0) << crawlgrid.err;
    // Frames are counted from 0, so the last of three is 000002.
    EXPECT_TRUE(fs::is_regular_file(out / "crawlgrid-000002.png")) << crawlgrid.out;
    const ProcessResult astrowhirl
        = installedHost("render astrowhirl --size 64x40 --frames 3 --out " + shellQuoted(out.string()));
    EXPECT_EQ(astrowhirl.status, 1);
    // The message names the full path in this installation and ends in the loader's own words, so
    // it tells the user which file to put back.
    const std::string line
        = "OpenGL: the GL library cannot be loaded: " + (prefix() / "lib/saverhost/libsaverkit-gl.so").string()
        + ": cannot open shared object file: No such file or directory\n";
    const std::size_t said = astrowhirl.err.find(line);
    EXPECT_NE(said, std::string::npos) << astrowhirl.err;
    // The search goes on one character behind the first hit, so any hit is a repetition. Three
    // frames are asked for, but the line may appear only once.
    EXPECT_EQ(astrowhirl.err.find(line, said + 1), std::string::npos) << "said twice:\n" << astrowhirl.err;
    // The failure also has to reach the end of the render: with frames 0 to 2, the last one is
    // reported as unreadable and the status is 1.
    EXPECT_NE(astrowhirl.err.find("saverhost: the picture of frame 2 cannot be read\n"), std::string::npos)
        << astrowhirl.err;
}

// The modules and the kit bring no widget toolkit: the sheet library does, loaded with a sheet.
// Without it everything but the sheets works.
TEST_F(InstallTest, TheModulesBringNoWidgetToolkitAndRenderWithoutTheSheetLibrary)
{
    // The ldd checks come before the removal below and look at the modules as they were installed.
    for (const fs::path& module :
         {savers() / "Crawlgrid.saver/libCrawlgrid.so", savers() / "Astrowhirl.saver/libAstrowhirl.so"}) {
        const ProcessResult ldd
            = runShell("env -u LD_LIBRARY_PATH ldd " + shellQuoted(module.string()), scratch->path());
        ASSERT_EQ(ldd.status, 0) << ldd.err;
        EXPECT_NE(ldd.out.find("libsaverkit.so"), std::string::npos) << ldd.out;
        for (const char* toolkit : {"libQt6Gui", "libQt6Widgets", "libQt6UiTools"})
            EXPECT_EQ(ldd.out.find(toolkit), std::string::npos) << module << ": " << toolkit << ":\n" << ldd.out;
    }
    fs::remove(prefix() / "lib/saverhost/libsaverkit-sheet.so");
    const ProcessResult list = installedHost("list");
    EXPECT_EQ(list.status, 0) << list.err;
    const fs::path out = scratch->path() / "without-sheets";
    fs::create_directories(out);
    const ProcessResult render
        = installedHost("render crawlgrid --size 64x40 --frames 3 --out " + shellQuoted(out.string()));
    EXPECT_EQ(render.status, 0) << render.err;
    // Some output is enough here; whether the picture is right is the matter of the test that
    // compares it with the build tree's.
    EXPECT_FALSE(fs::is_empty(out));
}

// A package without the video module: everything but WebM, MP4 and APNG works, and those say
// in one line what is missing.
TEST_F(InstallTest, WithoutTheVideoModuleOnlyItsFormatsAreMissing)
{
    // The commands below then run as they would from a package that leaves this file out.
    fs::remove(prefix() / "lib/saverhost/libsaverhost-video.so");
    const ProcessResult version = installedHost("--version");
    EXPECT_EQ(version.status, 0) << version.err;
    const ProcessResult list = installedHost("list");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("crawlgrid"), std::string::npos) << list.out;
    const fs::path out = scratch->path() / "without-video";
    fs::create_directories(out);
    const std::string gif = (out / "crawlgrid.gif").string();
    // GIF does not come from the video module, so this must succeed while the WebM below fails
    // with otherwise equal arguments.
    const ProcessResult render = installedHost("render crawlgrid --size 64x40 --frames 3 --video " + shellQuoted(gif));
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_TRUE(fs::is_regular_file(gif));
    const std::string webm = (out / "crawlgrid.webm").string();
    const ProcessResult video = installedHost("render crawlgrid --size 64x40 --frames 3 --video " + shellQuoted(webm));
    EXPECT_EQ(video.status, 1);
    // rfind with position 0 looks only at the beginning, so this says that stderr starts with the
    // text.
    EXPECT_EQ(video.err.rfind("saverhost: --video " + webm + " needs saverhost's video module: ", 0), 0u) << video.err;
    EXPECT_NE(video.err.find("/libsaverhost-video.so: cannot open shared object file"), std::string::npos) << video.err;
    // One newline means one line: the reason has to stand in the same line as the message.
    EXPECT_EQ(std::count(video.err.begin(), video.err.end(), '\n'), 1) << video.err;
    // A failed render must not leave a file behind that could be taken for a video.
    EXPECT_FALSE(fs::exists(webm));
}

// The installed modules draw what the build tree's draw from the same seed: a module that lost
// a resource or a default on the way draws something else.
TEST_F(InstallTest, InstalledModulesRenderTheBuildTreesPicture)
{
    for (const std::string module : {"crawlgrid", "astrowhirl"}) {
        SCOPED_TRACE(module);
        // Both renders use this same text. The fixed seed is what makes the two pictures
        // comparable.
        const std::string render = " " + module + " --size 64x40 --frames 12 --seed 5 --out ";
        const fs::path installedOut = scratch->path() / ("render-" + module);
        fs::create_directories(installedOut);
        const ProcessResult installed = installedHost("render" + render + shellQuoted(installedOut.string()));
        ASSERT_EQ(installed.status, 0) << installed.err;

        // New folders in each round: the empty configuration keeps the user's own settings out of
        // the build tree's picture, and no old picture can be compared by mistake.
        const TempDir buildOut, config;
        const ProcessResult built = runShell(
            "env SAVERHOST_SAVERS=" + shellQuoted(SAVER_BUNDLES) + " " + shellQuoted(SAVERHOST_BINARY)
                + " --config-dir " + shellQuoted(config.str()) + " render" + render + shellQuoted(buildOut.str()),
            scratch->path());
        ASSERT_EQ(built.status, 0) << built.err;
        // Twelve frames are numbered 0 to 11, so this is the last one.
        const std::string last = module + "-000011.png";
        const std::string picture = readFile(installedOut / last);
        // Two empty strings would compare equal, so an empty picture has to fail before the
        // comparison.
        ASSERT_FALSE(picture.empty()) << last;
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both PNG files into the log
        // when they differ.
        EXPECT_TRUE(picture == readFile(buildOut.path() / last))
            << "the installed " << module << " drew another picture";
    }
}

TEST_F(InstallTest, DesktopEntryOpensTheSettingsWindow)
{
    const std::string entry = readFile(prefix() / "share/applications/saverhost.desktop");
    // The newlines on both sides make this a whole line; an Exec with further arguments would not
    // match.
    EXPECT_NE(entry.find("\nExec=saverhost settings\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos) << entry;
    // A missing tool is a failure and not a skip, so the check cannot drop out unnoticed.
    ASSERT_EQ(runShell("command -v desktop-file-validate", scratch->path()).status, 0)
        << "desktop-file-validate is missing; scripts/install-deps.sh --test installs desktop-file-utils";
    const ProcessResult valid
        = runShell("desktop-file-validate " + shellQuoted((prefix() / "share/applications/saverhost.desktop").string()),
                   scratch->path());
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    // The validator can print warnings and still return 0, so its output must be empty as well.
    EXPECT_EQ(valid.out, "");
    // An icon of its own, and the description software centres show.
    EXPECT_NE(entry.find("\nIcon=saverhost\n"), std::string::npos) << entry;
    const fs::path metainfo = prefix() / "share/metainfo/org.example.savers.saverhost.metainfo.xml";
    EXPECT_NE(readFile(metainfo).find("<launchable type=\"desktop-id\">saverhost.desktop</launchable>"),
              std::string::npos);
    ASSERT_EQ(runShell("command -v appstreamcli", scratch->path()).status, 0)
        << "appstreamcli is missing; scripts/install-deps.sh --test installs appstream";
    // --no-net keeps the result independent of the network: links in the file are not fetched.
    const ProcessResult described
        = runShell("appstreamcli validate --no-net --pedantic " + shellQuoted(metainfo.string()), scratch->path());
    EXPECT_EQ(described.status, 0) << described.out << described.err;
}

// The installed bash completion, as bash-completion loads it: what it offers after the words.
TEST_F(InstallTest, ShellCompletionOffersModulesAndKeys)
{
    const fs::path complete = scratch->path() / "complete.sh";
    // The script does what bash does at a Tab: it loads the completion file, fills COMP_WORDS with
    // the remaining arguments and points COMP_CWORD at the last. For saverhost run '' these are
    // three words and index 2, the empty word being completed. It then prints each offer on a
    // line.
    writeFile(complete,
              ". \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _saverhost\n"
              "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    const std::string home = (scratch->path() / "home").string();
    // The installed bin folder comes first in PATH, so a completion that calls saverhost by name
    // gets this one.
    const std::string bash = "env -u SAVERHOST_SAVERS -u LD_LIBRARY_PATH HOME=" + shellQuoted(home)
        + " PATH=" + shellQuoted((prefix() / "bin").string()) + ":\"$PATH\" bash " + shellQuoted(complete.string())
        + " " + shellQuoted((prefix() / "share/bash-completion/completions/saverhost").string()) + " ";
    // The words go to the shell unquoted, so that '' arrives as an empty argument, meaning that
    // nothing has been typed yet.
    const auto offered = [&](const std::string& words) { return runShell(bash + words, scratch->path()).out; };
    EXPECT_EQ(offered("saverhost run ''"), "astrowhirl\ncrawlgrid\n");
    EXPECT_EQ(offered("saverhost defaults write crawlgrid antS"), "antSize\n");
    EXPECT_EQ(offered("saverhost defaults wr"), "write\n");
    EXPECT_EQ(offered("saverhost render crawlgrid --fr"), "--frames\n");
    EXPECT_EQ(offered("saverhost re"), "render\n");
    // With no offers, printf still runs its format once, so a lone newline stands for an empty
    // list.
    EXPECT_EQ(offered("saverhost list ''"), "\n") << "a command's description is no word to type";
    // The completion system of zsh reads the first line to learn which command the file serves, so
    // the tag must be at the very start.
    EXPECT_EQ(readFile(prefix() / "share/zsh/vendor-completions/_saverhost").rfind("#compdef saverhost\n", 0), 0u);
}

TEST_F(InstallTest, CopyrightFileIsMachineReadableAndChangelogIsGzipped)
{
    const std::string copyright = readFile(prefix() / "share/doc/saverhost/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
        << copyright;
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: "), std::string::npos) << copyright;
    const ProcessResult changelog = runShell(
        "gzip -dc " + shellQuoted((prefix() / "share/doc/saverhost/changelog.Debian.gz").string()), scratch->path());
    EXPECT_EQ(changelog.status, 0) << changelog.err;
    // Checks the unpacked text, so a file that merely carries the .gz ending would already fail at
    // gzip.
    EXPECT_EQ(changelog.out.rfind("saverhost (1.0.0-1) ", 0), 0u) << changelog.out;
}

TEST_F(InstallTest, TheDaemonHasAUserUnitAndAnAutostartEntry)
{
    const std::string unit = readFile(prefix() / "lib/systemd/user/saverhost.service");
    // The path has no staging folder in it: the unit must name the place where the program lies
    // once the package is installed.
    EXPECT_NE(unit.find("\nExecStart=/usr/bin/saverhost daemon\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nWantedBy=graphical-session.target\n"), std::string::npos) << unit;
    // WantedBy starts the daemon with the graphical session once the unit is enabled; PartOf makes
    // it stop with the session.
    EXPECT_NE(unit.find("\nPartOf=graphical-session.target\n"), std::string::npos) << unit;
    // It lies outside the autostart folders that a desktop session reads, so installing it does
    // not by itself start a second daemon beside the unit's.
    const fs::path autostart = prefix() / "share/saverhost/autostart/saverhost-daemon.desktop";
    EXPECT_NE(readFile(autostart).find("\nExec=saverhost daemon\n"), std::string::npos);
    const ProcessResult valid = runShell("desktop-file-validate " + shellQuoted(autostart.string()), scratch->path());
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    EXPECT_EQ(valid.out, "");
}

TEST_F(InstallTest, ManualPageFormatsWithoutWarnings)
{
    // -ww turns on all of groff's warnings, and -P-cbou has the terminal driver leave out colours,
    // overstriking and underlining, so that the words can be searched as plain text.
    const ProcessResult page = runShell("gzip -dc " + shellQuoted((prefix() / "share/man/man1/saverhost.1.gz").string())
                                            + " | groff -man -Tascii -ww -P-cbou",
                                        scratch->path());
    ASSERT_EQ(page.status, 0) << page.err;
    // groff warns without failing, so stderr has to be empty too.
    EXPECT_EQ(page.err, "");
    for (const char* word : {"saverhost list",
                             "--window-id",
                             "defaults write",
                             "check-updates",
                             "SAVERHOST_SAVERS",
                             "SEE ALSO",
                             "xsecurelock(1)",
                             "loginctl(1)",
                             "antNumber",
                             "mainScreenOnly",
                             "SAVERHOST_VERSION_URL",
                             "SSL_CERT_FILE",
                             "/usr/lib/saverhost/libsaverkit.so",
                             "saverhost daemon",
                             "idleDelay",
                             "saverhost.service",
                             "SIGHUP",
                             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                             "lockOnSleep",
                             "saverhost inhibit"})
        EXPECT_NE(page.out.find(word), std::string::npos) << word;
    // A terminal without a UTF-8 locale shows only ASCII.
    const ProcessResult source
        = runShell("gzip -dc " + shellQuoted((prefix() / "share/man/man1/saverhost.1.gz").string()), scratch->path());
    // Where char is signed, as on x86, the bytes from 0x80 up are negative, and those are the ones
    // outside ASCII.
    const auto foreign = std::find_if(source.out.begin(), source.out.end(), [](char c) { return c < 0; });
    // On failure the message shows 40 bytes from the first foreign one, enough to find the place.
    EXPECT_EQ(foreign, source.out.end()) << source.out.substr(foreign - source.out.begin(), 40);
    // What `defaults write` does before a module's first run is said under defaults.
    const std::size_t defaultsEntry = source.out.find(".B defaults read");
    const std::size_t firstRun = source.out.find("Before the module's first run");
    // The two comparisons pin the sentence between the defaults entry and the next command. If it
    // were missing, its position would be npos, the largest value, and the second comparison would
    // fail.
    EXPECT_LT(defaultsEntry, firstRun);
    EXPECT_LT(firstRun, source.out.find(".BI check\\-updates"));
    // Every option and environment variable that the program's own help names.
    std::string help = installedHost("help").out;
    for (const char* command :
         {"list", "run", "render", "defaults", "settings", "check-updates", "daemon", "status", "inhibit"})
        help += installedHost(std::string("help ") + command).out;
    std::string text = source.out;  // the page's source, where no line break splits a word
    // Manual pages write a hyphen as "\-". Only the backslash is erased and the search goes on
    // from the same place, so "\-\-size" becomes "--size" and matches the help's spelling.
    for (std::size_t dash = text.find("\\-"); dash != std::string::npos; dash = text.find("\\-", dash))
        text.erase(dash, 1);
    // The first group takes an option with its dashes, the second a variable without its "$":
    // "$SAVERHOST_SAVERS" gives "SAVERHOST_SAVERS", so the page may name it either way.
    const std::regex named(R"((--[a-z][a-z-]*)|\$([A-Z_]+))");
    for (auto match = std::sregex_iterator(help.begin(), help.end(), named); match != std::sregex_iterator(); ++match) {
        const std::string word = (*match)[1].matched ? (*match)[1].str() : (*match)[2].str();
        EXPECT_NE(text.find(word), std::string::npos) << word << " is in the help, not in the manual page";
    }
}

}  // namespace
