// `saverhost render` leaves only whole pictures: interrupted, on a full disk, over a symbolic
// link, in a folder whose name is not UTF-8, and past a million frames.
#include "HostProcess.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A PNG file that ends with its end chunk and decodes to the size asked.
void expectWholePng(const fs::path& file, QSize size)
{
    SCOPED_TRACE(file.string());
    const std::string bytes = readFile(file);
    // The length 12 is given because the literal starts with NUL bytes, which would otherwise end
    // the string at once. The bytes are a chunk length of zero (4), the type IEND (4) and its
    // checksum (4).
    static const std::string endChunk("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // Stops before the subtraction below, which would wrap around for a shorter file and make
    // substr throw.
    ASSERT_GE(bytes.size(), endChunk.size());
    EXPECT_EQ(bytes.substr(bytes.size() - endChunk.size()), endChunk);
    QImage image;
    // The right ending says nothing about the bytes before it, so the picture is decoded too. A
    // failed load leaves a null image, whose size of 0 x 0 fails the next check as well.
    EXPECT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "PNG"));
    EXPECT_EQ(image.size(), size);
}

// Every entry of the folder is a finished frame's whole PNG; returns how many there are.
std::size_t expectOnlyWholeFrames(const TempDir& folder, QSize size)
{
    // A name of any other form, such as a temporary file left behind, fails the test.
    static const std::regex frameName("fixture-[0-9]{6}\\.png");
    const std::vector<std::string> entries = folder.entries();
    for (const std::string& entry : entries) {
        EXPECT_TRUE(std::regex_match(entry, frameName)) << entry;
        expectWholePng(folder.path() / entry, size);
    }
    return entries.size();
}

TEST(RenderFiles, InterruptedRenderLeavesOnlyWholePictures)
{
    TempDir out, config;
    HostProcess host;
    // A million frames keep the render busy long after the first twenty files, so the signal meets
    // it at work.
    host.start({"render", "fixture", "--size", "600x400", "--frames", "1000000", "--every", "1", "--out", out.str(),
                "--config-dir", config.str()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Should the files not come within 30 seconds, the test goes on and fails at the count of 20
    // below.
    while (out.entries().size() < 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    host.signal(SIGINT);
    const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host.running() && std::chrono::steady_clock::now() < stopBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(host.running()) << "the render goes on after the interrupt";
    host.finish(1000);
    // Frames count from 0, so this is the last one. If it exists, the signal came too late and the
    // test has shown nothing.
    EXPECT_FALSE(fs::exists(out.path() / "fixture-999999.png")) << "the render ended by itself";
    EXPECT_GE(expectOnlyWholeFrames(out, QSize(600, 400)), 20u);
}

// Runs `render fixture` with `arguments`, "DISK" standing for a file system of `size` of its own
// (a tmpfs in a mount namespace of its own, mounted on `disk`, filled up before the render when
// `full`); what stands in it when the render has ended is copied to `kept`.
ProcessResult renderOnASmallDisk(const std::string& arguments, const std::string& size, const TempDir& disk,
                                 const TempDir& kept, bool full = false)
{
    TempDir config;
    std::string words = arguments;
    for (std::size_t at; (at = words.find("DISK")) != std::string::npos;)
        words.replace(at, 4, shellQuoted(disk.str()));
    const std::string script = "mount -t tmpfs -o size=" + size + " tmpfs " + shellQuoted(disk.str()) + " || exit 99; "
        + (full ? "cat /dev/zero > " + shellQuoted(disk.str() + "/fill") + " 2>/dev/null; " : "") + "SAVERHOST_SAVERS="
        + shellQuoted(FIXTURE_SAVERS_DIR) + " " + shellQuoted(SAVERHOST_BINARY) + " render fixture " + words
        + " --config-dir " + shellQuoted(config.str()) + " >/dev/null; status=$?; cp -a " + shellQuoted(disk.str())
        + "/. " + shellQuoted(kept.str()) + "; rm -f " + shellQuoted(kept.str() + "/fill") + "; exit $status";
    const ProcessResult result = runShell("unshare -rm sh -c " + shellQuoted(script));
    EXPECT_NE(result.status, 99) << "could not mount a small file system: " << result.err;
    return result;
}

void expectNoSpaceLeft(const ProcessResult& result)
{
    EXPECT_EQ(result.status, 1) << result.err;
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    EXPECT_EQ(result.err.rfind("saverhost: could not write ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(": No space left on device\n"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

TEST(RenderFiles, FullDiskEndsWithOneLineAndLeavesOnlyWholePictures)
{
    // The mount is not visible to this process, where `disk` stays an empty folder; the files are
    // looked at in `kept`.
    TempDir disk, kept;
    // With pages of 4 KiB, 256k holds at most 64 files that are not empty, far fewer than 500.
    const ProcessResult result
        = renderOnASmallDisk("--size 64x48 --frames 500 --every 1 --out DISK", "256k", disk, kept);
    expectNoSpaceLeft(result);
    // Files go in place in frame order: what stands is the frames before the one that failed.
    const std::size_t written = expectOnlyWholeFrames(kept, QSize(64, 48));
    EXPECT_LT(written, 500u);
    // As many names as there are files, counted from 0, leave no room for a gap: with frames 0, 1
    // and 3 in place, the third name would be missing.
    for (std::size_t n = 0; n < written; ++n) {
        char name[48];
        std::snprintf(name, sizeof name, "fixture-%06zu.png", n);
        EXPECT_TRUE(fs::exists(kept.path() / name)) << name;
    }
}

// Every format's writer fails the same way, on a disk that fills up during the render or one
// that is full from the start: one line, status 1, nothing under the name.
TEST(RenderFiles, AVideoThatDoesNotFitLeavesNothingUnderItsName)
{
    for (const bool full : {false, true})
        for (const char* format : {"apng", "webm", "mp4", "gif"}) {
            SCOPED_TRACE(std::string(format) + (full ? " on a full disk" : ""));
            TempDir disk, kept;
            const ProcessResult result = renderOnASmallDisk(
                std::string("--size 64x48 --frames 3000 --video DISK/fixture.") + format, "16k", disk, kept, full);
            expectNoSpaceLeft(result);
            EXPECT_EQ(kept.entries(), std::vector<std::string>{});
        }
}

// The encoders hold no file of their own: one file is open at a time however many threads
// encode, so a small descriptor limit still renders every frame.
TEST(RenderFiles, EveryFrameRendersUnderASmallDescriptorLimit)
{
    TempDir out, config;
    HostProcess host;
    host.setLimit("--nofile=16");
    const ProcessResult result = host.run({"render", "fixture", "--size", "960x540", "--frames", "200", "--every", "1",
                                           "--out", out.str(), "--config-dir", config.str()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(expectOnlyWholeFrames(out, QSize(960, 540)), 200u);
}

TEST(RenderFiles, ASymlinkUnderAFramesNameIsReplacedNotFollowed)
{
    TempDir out, elsewhere, config;
    const fs::path victim = elsewhere.path() / "precious.txt";
    writeFile(victim, "keep me");
    // The link has the very name of the one frame to be written; opening that name for writing
    // would follow it and overwrite the victim.
    fs::create_symlink(victim, out.path() / "fixture-000000.png");
    HostProcess host;
    const ProcessResult result = host.run(
        {"render", "fixture", "--size", "32x32", "--frames", "1", "--out", out.str(), "--config-dir", config.str()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(out.path() / "fixture-000000.png"));
    expectOnlyWholeFrames(out, QSize(32, 32));
}

TEST(RenderFiles, AnOutFolderThatIsNotUtf8IsUsedAsGiven)
{
    TempDir parent, config;
    // The bytes ff and fe never occur in UTF-8, so a path that went through a Unicode string would
    // not come back the same.
    const std::string folder = parent.str() + "/frames-\xff\xfe-\xe9t\xe9";
    fs::create_directory(folder);
    HostProcess host;
    const ProcessResult result = host.run(
        {"render", "fixture", "--size", "32x32", "--frames", "1", "--out", folder, "--config-dir", config.str()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, fs::canonical(folder).string() + "\n");
    // A folder made under a converted name would stand here as a second entry.
    EXPECT_EQ(parent.entries(), std::vector<std::string>{"frames-\xff\xfe-\xe9t\xe9"});
    expectWholePng(folder + "/fixture-000000.png", QSize(32, 32));
}

TEST(RenderFiles, FrameNumbersPastAMillionKeepOneWidth)
{
    TempDir out, config;
    HostProcess host;
    // Frames run from 0 to 1000000. Every 999999th is number 999998, and the last is written as
    // well; its seven digits set the width for both.
    const ProcessResult result = host.run({"render", "fixture", "--size", "4x4", "--frames", "1000001", "--every",
                                           "999999", "--out", out.str(), "--config-dir", config.str()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(out.entries(), (std::vector<std::string>{"fixture-0999998.png", "fixture-1000000.png"}));
}

}  // namespace
