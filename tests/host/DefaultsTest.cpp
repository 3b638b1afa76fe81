// `saverhost defaults` against the bytes of the module's settings file.
#include "HostProcess.h"

#include <gtest/gtest.h>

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

TEST_F(Defaults, GarbageFileReadsAsEmptyWithoutACrash)
{
    writeFile(config.path() / "fixture.ini", std::string("\0\xff[[=\n=\n\x01garbage", 17));
    const ProcessResult result = defaults({"read", "fixture", "antSize"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(defaults({"write", "fixture", "antSize", "-int", "3"}).status, 0);
    EXPECT_EQ(defaults({"read", "fixture", "antSize"}).out, "3\n");
}

}  // namespace
