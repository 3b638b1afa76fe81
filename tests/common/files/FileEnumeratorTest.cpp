/*
 * Builds small folder trees in a temporary directory and compares what enumeratorAtPath returns
 * for them with complete lists of expected paths. Lists are sorted before comparison, because
 * order between siblings is left open; one test looks at the unsorted result for the order that
 * does matter, parent before child. The remaining tests cover paths that give nothing, symbolic
 * links and a folder that cannot be read.
 */
#include "Process.h"
#include "TempDir.h"
#include <saverkit/FileEnumerator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

using namespace saverkit;

namespace fs = std::filesystem;

namespace {
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}
}  // namespace

TEST(FileEnumerator, ListsEverythingBelowAFolderRelativeToIt)
{
    TempDir dir;
    fs::create_directories(dir.file("images/more"));
    writeFile(dir.file("images/a.tga"), "");
    writeFile(dir.file("images/more/b.tga"), "");
    writeFile(dir.file("top.txt"), "");
    EXPECT_EQ(sorted(enumeratorAtPath(dir.path())),
              (std::vector<std::string>{"images", "images/a.tga", "images/more", "images/more/b.tga", "top.txt"}));
    // A trailing slash on the start folder must not leak into the results: "a.tga" comes back, not
    // "/a.tga".
    EXPECT_EQ(sorted(enumeratorAtPath(dir.file("images/"))), (std::vector<std::string>{"a.tga", "more", "more/b.tga"}));
    // Each folder's contents follow the folder itself.
    const auto order = enumeratorAtPath(dir.path());
    const auto more = std::find(order.begin(), order.end(), "images/more");
    EXPECT_LT(more, std::find(order.begin(), order.end(), "images/more/b.tga"));
}

TEST(FileEnumerator, MissingFoldersGiveNothing)
{
    TempDir dir;
    writeFile(dir.file("file"), "");
    EXPECT_TRUE(enumeratorAtPath(dir.file("absent")).empty());
    // An ordinary file as the start folder is treated like a missing one: an empty list, not the
    // file itself.
    EXPECT_TRUE(enumeratorAtPath(dir.file("file")).empty());
    EXPECT_TRUE(enumeratorAtPath("").empty());
}

TEST(FileEnumerator, LinkLoopsAreListedButNotFollowed)
{
    TempDir dir;
    fs::create_directories(dir.file("a/b"));
    writeFile(dir.file("a/b/star.tga"), "");
    fs::create_directory_symlink("..", dir.file("a/b/up"));        // a loop
    fs::create_directory_symlink(dir.path(), dir.file("a/root"));  // another
    fs::create_symlink("nowhere", dir.file("a/dangling"));
    EXPECT_EQ(sorted(enumeratorAtPath(dir.path())),
              (std::vector<std::string>{"a", "a/b", "a/b/star.tga", "a/b/up", "a/dangling", "a/root"}));
}

TEST(FileEnumerator, UnreadableSubfoldersAreSkipped)
{
    TempDir dir{TempDir::readableByAll};
    fs::create_directories(dir.file("open"));
    fs::create_directories(dir.file("closed/inner"));
    writeFile(dir.file("open/x.tga"), "");
    writeFile(dir.file("closed/secret.tga"), "");
    // Mode 0 does not stop a privileged user from reading, so the listing runs in a child process
    // that drops its privileges. The closed folder is still listed by name, since only its parent
    // has to be readable for that.
    chmod(dir.file("closed").c_str(), 0);
    std::vector<std::string> found;
    const int status = runInChildProcess(
        [&] {
            const auto entries = sorted(enumeratorAtPath(dir.path()));
            return entries == std::vector<std::string>{"closed", "open", "open/x.tga"} ? 0 : 1;
        },
        true);
    chmod(dir.file("closed").c_str(), 0755);
    EXPECT_EQ(status, 0);
}
