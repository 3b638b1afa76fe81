/*
 * Checks how a bundle finds its resources, how the bundle of a class is located, and how path
 * strings are taken apart and joined. Resource lookups run against real files in a temporary
 * folder, and the class lookup against the running program and a shared library. The path
 * functions are pure string work, so tables of input and expected output suffice.
 */
#include "TempDir.h"
#include <saverkit/Bundle.h>
#include <saverkit/ScreenSaverView.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace saverkit;

namespace {
struct DefinedInThisProgram {
    virtual ~DefinedInThisProgram() = default;
};
}  // namespace

TEST(Bundle, ResourcesAreLookedUpInsideTheBundle)
{
    TempDir dir;
    const std::string bundlePath = dir.file("Astrowhirl.saver");
    // A folder with an extension counts as a resource too, so one is created beside the plain
    // files.
    std::filesystem::create_directories(bundlePath + "/Resources/sub.lproj");
    writeFile(bundlePath + "/Resources/star.tga", "tga");
    writeFile(bundlePath + "/Resources/README", "plain");
    const Bundle bundle(bundlePath);
    EXPECT_EQ(bundle.resourcePath(), bundlePath + "/Resources");
    EXPECT_EQ(bundle.pathForResource("star", "tga"), bundlePath + "/Resources/star.tga");
    EXPECT_EQ(bundle.pathForResource("README", ""), bundlePath + "/Resources/README");
    EXPECT_EQ(bundle.pathForResource("sub", "lproj"), bundlePath + "/Resources/sub.lproj");
    // A missing file gives an empty string rather than a path that does not exist; the extension
    // has to match as well as the name.
    EXPECT_EQ(bundle.pathForResource("star", "png"), "");
    EXPECT_EQ(bundle.pathForResource("missing", "tga"), "");
    EXPECT_EQ(Bundle("").pathForResource("star", "tga"), "");
}

TEST(Bundle, TheBundleOfAClassIsTheFolderOfItsBinary)
{
    // Here the class lives in the test program itself, so its folder is the bundle.
    char exe[4096];
    // readlink does not terminate the string, so one byte is kept free for the zero added below.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    const Bundle bundle = Bundle::bundleForClass(typeid(DefinedInThisProgram));
    // Canonical paths compare equal even when one side was reached through a symlink or a relative
    // path.
    EXPECT_EQ(std::filesystem::canonical(bundle.bundlePath()), std::filesystem::path(exe).parent_path());
    // A class of a shared library: the library's folder, as for a module in its bundle.
    EXPECT_EQ(std::filesystem::canonical(Bundle::bundleForClass(typeid(ScreenSaverView)).bundlePath()),
              std::filesystem::canonical(SAVERKIT_LIBRARY_DIR));
}

TEST(PathString, BehavesLikeThePlatformsPathStrings)
{
    using namespace PathString;
    // A trailing slash is ignored, so "/tmp/lock/" has the parent "/tmp". The root is its own
    // parent, and a bare name has an empty one.
    const std::pair<const char*, const char*> parent[] = {
        {"/a/b.saver", "/a"}, {"/tmp/lock/", "/tmp"}, {"/tmp", "/"}, {"/", "/"},
        {"name", ""},         {"a/b", "a"},           {"a//b", "a"}, {"", ""},
    };
    for (const auto& [path, expected] : parent)
        EXPECT_EQ(deletingLastPathComponent(path), expected) << path;

    // Only a dot inside the last component counts, and not a leading one: "a.b/c" and ".hidden"
    // have no extension.
    const std::pair<const char*, const char*> extension[] = {
        {"x.tga", "tga"},
        {"x", ""},
        {"/tmp/scratch.tiff", "tiff"},
        {".scratch.tiff", "tiff"},
        {"/tmp/", ""},
        {"a.b/c", ""},
        {".hidden", ""},
        {"dots..tga", "tga"},
        {"end.", ""},
        {"dir.saver/", "saver"},
    };
    for (const auto& [path, expected] : extension)
        EXPECT_EQ(pathExtension(path), expected) << path;

    // Just the last dot and what follows it are removed, so "scratch..tiff" keeps one dot. A name
    // that is only a dot and letters stays whole.
    const std::pair<const char*, const char*> stem[] = {
        {"/tmp/scratch.tiff", "/tmp/scratch"},
        {"/tmp/", "/tmp"},
        {"scratch.bundle/", "scratch"},
        {"scratch..tiff", "scratch."},
        {".tiff", ".tiff"},
        {"/", "/"},
        {"a.b/c", "a.b/c"},
    };
    for (const auto& [path, expected] : stem)
        EXPECT_EQ(deletingPathExtension(path), expected) << path;

    EXPECT_EQ(lastPathComponent("/tmp/scratch.tiff"), "scratch.tiff");
    EXPECT_EQ(lastPathComponent("/tmp/"), "tmp");
    EXPECT_EQ(lastPathComponent("/"), "/");
    EXPECT_EQ(lastPathComponent("plain"), "plain");
    EXPECT_EQ(appendingPathComponent("/tmp", "scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(appendingPathComponent("/tmp/", "scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(appendingPathComponent("/", "scratch.tiff"), "/scratch.tiff");
    EXPECT_EQ(appendingPathComponent("", "scratch.tiff"), "scratch.tiff");
    // Exactly one slash joins the parts, whichever side brings its own, and a trailing slash is
    // dropped.
    EXPECT_EQ(appendingPathComponent("/a", "/b/"), "/a/b");
}
