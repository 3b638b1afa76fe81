// `saverhost defaults` against the bytes of the module's settings file.
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class Defaults : public testing::Test {
protected:
    ProcessResult defaults(std::vector<std::string> args)
    {
        args.insert(args.begin(), "defaults");
        args.insert(args.end(), {"--config-dir", config.str()});
        return host.run(args);
    }

    std::string fileBytes() const { return readFile(config.path() / "fixture.ini"); }

    TempDir config;
    HostProcess host;
};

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

TEST_F(Defaults, BadValueLeavesTheFileAsItWas)
{
    ASSERT_EQ(defaults({"write", "fixture", "antSize", "-int", "5"}).status, 0);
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
    EXPECT_NE(result.err.find("fixture has no key \"nothing\""), std::string::npos) << result.err;
}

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
    const std::string garbage("\0\xff[[=\n=\n\x01garbage", 17);
    writeFile(config.path() / "fixture.ini", garbage);
    const ProcessResult result = defaults({"read", "fixture", "antSize"});
    EXPECT_EQ(result.status, 1);
    const ProcessResult write = defaults({"write", "fixture", "antSize", "-int", "3"});
    EXPECT_EQ(write.status, 1);
    EXPECT_NE(write.err.find("fixture.ini: it is not a valid settings file; fix or remove it"), std::string::npos) << write.err;
    EXPECT_EQ(fileBytes(), garbage);
    ASSERT_EQ(defaults({"delete", "fixture"}).status, 0);
    EXPECT_EQ(defaults({"write", "fixture", "antSize", "-int", "3"}).status, 0);
    EXPECT_EQ(defaults({"read", "fixture", "antSize"}).out, "3\n");
}

TEST_F(Defaults, AFullDiskFailsTheWriteAndKeepsTheFile)
{
    // A 64 KiB file system of the test's own, full but for one page, in a mount namespace
    // that ends with the script; the settings file is copied out before it goes.
    const std::string dir = config.str() + "/small";
    const std::string script = "mkdir " + shellQuoted(dir) + " && cd " + shellQuoted(dir)
        + " && mount -t tmpfs -o size=64k tmpfs . && cd . || exit 10\n"
          "\"$1\" defaults write fixture antSize -int 5 --config-dir . || exit 11\n"
          "cat /dev/zero > filler 2>/dev/null; truncate -s -4096 filler\n"
          "\"$1\" defaults write fixture big \"$(head -c 12000 /dev/zero | tr '\\0' x)\" --config-dir .\n"
          "echo $?; cp fixture.ini ../kept.ini; ls -A";
    const ProcessResult result = host.runScript("exec unshare --mount sh -c " + shellQuoted(script) + " sh \"$1\"");
    EXPECT_EQ(result.out, "1\nfiller\nfixture.ini\n") << result.err;
    EXPECT_NE(result.err.find("saverhost: could not write ./fixture.ini: No space left on device\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(config.path() / "kept.ini"), "[General]\nantSize=5\n");
}

TEST_F(Defaults, AFifoOrADeviceAsTheSettingsFileEndsAtOnce)
{
    const fs::path ini = config.path() / "fixture.ini";
    ASSERT_EQ(mkfifo(ini.c_str(), 0644), 0);
    for (const char* device : {"", "/dev/zero"}) {
        if (*device) {
            fs::remove(ini);
            fs::create_symlink(device, ini);
        }
        // Blocking on the FIFO or reading /dev/zero without end would run into the bound.
        const ProcessResult write = host.run({"defaults", "write", "fixture", "k", "v", "--config-dir", config.str()}, 5000);
        EXPECT_EQ(write.status, 1) << write.err;
        EXPECT_NE(write.err.find("fixture.ini: it is not a regular file; fix or remove it"), std::string::npos) << write.err;
        EXPECT_EQ(host.run({"defaults", "read", "fixture", "--config-dir", config.str()}, 5000).status, 0);
    }
    EXPECT_EQ(fs::read_symlink(ini), "/dev/zero");
}

TEST_F(Defaults, AConfigFolderThatIsNotUtf8IsUsedExactlyAsNamed)
{
    const std::string folder = config.str() + "/caf\xe9\xff";
    EXPECT_EQ(host.run({"defaults", "write", "fixture", "k", "v", "--config-dir", folder}).status, 0);
    EXPECT_EQ(readFile(folder + "/fixture.ini"), "[General]\nk=v\n");
    EXPECT_EQ(config.entries(), std::vector<std::string>{"caf\xe9\xff"});
    EXPECT_EQ(host.run({"defaults", "read", "fixture", "k", "--config-dir", folder}).out, "v\n");
}

TEST_F(Defaults, AHomeThatDoesNotExistIsNotMade)
{
    host.setEnvironment("HOME", "/nonexistent");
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
    ASSERT_EQ(host.run({"defaults", "write", "fixture", "k", "v", "--config-dir", config.str()}).status, 0);
    for (const char* command : {"list", "--version", "--help", "defaults read fixture --config-dir ."}) {
        const ProcessResult result = host.runScript("cd " + shellQuoted(config.str()) + " && \"$1\" " + command + " >/dev/full");
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(result.err, "saverhost: cannot write standard output: No space left on device\n") << command;
    }
}

}  // namespace
