/*
 * Loads real files through LoadTGA and checks its result, its log lines, the texture record and
 * the texture that OpenGL then holds. The fixture makes a small context current before each test,
 * and loadMessage turns a load into one string: empty for success, otherwise the reason given in
 * the second log line. Tests that load more than once use the same view, so they also show what a
 * later load does to the texture of an earlier one.
 */
#include "AstrowhirlFixture.h"
#include "TGACases.h"

#include <saverkit/OpenGLView.h>
#include <saverkit/testing/TestHooks.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace saverkit;

using namespace astrotest;

namespace {

const char* const unableToLoad = "unable to load texture image";

// A view that has not been created, with a GL context of its own current: LoadTGA needs only
// the texture record and a context.
class TextureLoadingTest : public AstrowhirlTest {
protected:
    // The context is made current last, once the base fixture is ready, because the texture calls
    // in a load need one. The attribute list ends with 0.
    void SetUp() override
    {
        AstrowhirlTest::SetUp();
        const std::uint32_t attributes[] = {OpenGLPFAColorSize, 16, 0};
        glView = std::make_unique<OpenGLView>(makeRect(0, 0, 8, 8), OpenGLPixelFormat(attributes));
        glView->openGLContext()->makeCurrentContext();
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp: the view that owns the context goes before the base
        // fixture cleans up.
        glView.reset();
        AstrowhirlTest::TearDown();
    }

    // Loads the file and returns the second log line ("" when it loaded and logged nothing).
    std::string loadMessage(const std::filesystem::path& path, bool* loaded = nullptr)
    {
        // Cleared on each call, so the count of two covers this load alone when a test loads
        // several files.
        logLines.clear();
        bool ok = view.LoadTGA(path.c_str());
        if (loaded)
            *loaded = ok;
        if (ok) {
            EXPECT_TRUE(logLines.empty());
            return "";
        }
        EXPECT_EQ(logLines.size(), 2u) << path;
        // The indexing below needs both lines. EXPECT does not leave the function and ASSERT
        // cannot be used in one that returns a value, so a wrong count ends here with a text that
        // no test expects.
        if (logLines.size() != 2)
            return "?";
        EXPECT_EQ(logLines[0], unableToLoad);
        return logLines[1];
    }

    std::unique_ptr<OpenGLView> glView;
    AstrowhirlView view;
};

}  // namespace

TEST_F(TextureLoadingTest, AcceptanceTable)
{
    for (const TGACase& c : tgaCases()) {
        std::filesystem::path path = tempPath("case.tga");
        writeFile(path, c.bytes);
        // One view serves all rows. After the first valid file this is no longer 0, and a rejected
        // file must leave that name in place.
        std::uint32_t texturesBefore = view.texture[0].texID;
        bool loaded = false;
        EXPECT_EQ(loadMessage(path, &loaded), c.message) << c.name;
        EXPECT_EQ(loaded, c.verdict == TGAVerdict::Valid) << c.name;
        if (loaded) {
            EXPECT_NE(view.texture[0].texID, 0u) << c.name;
            // glIsTexture is false for a name that was generated but never bound, so this asks for
            // more than a nonzero number.
            EXPECT_TRUE(glIsTexture(view.texture[0].texID)) << c.name;
            EXPECT_EQ(view.texture[0].bpp, 8u);
        } else {
            EXPECT_EQ(view.texture[0].texID, texturesBefore) << c.name;
        }
    }
}

TEST_F(TextureLoadingTest, UploadsTheRowsInFileOrder)
{
    std::vector<std::uint8_t> bytes = validTGA(0);
    for (int x = 0; x < 128; ++x)
        bytes[18 + x] = 77;  // the first row of the file
    writeFile(tempPath("rows.tga"), bytes);
    ASSERT_EQ(loadMessage(tempPath("rows.tga")), "");

    // Rows of 128 bytes are a multiple of OpenGL's default pack alignment of 4, so they are read
    // back without padding and texel 128 is the first one of the second row.
    std::vector<std::uint8_t> texels(128 * 128);
    glBindTexture(GL_TEXTURE_2D, view.texture[0].texID);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], 77);
    EXPECT_EQ(texels[127], 77);
    EXPECT_EQ(texels[128], 0);
}

TEST_F(TextureLoadingTest, RejectedHeaderStillRecordsItsSize)
{
    // A bare 18-byte header for 64 x 32 at 8 bits a pixel: its fixed bytes and depth pass, and its
    // size does not.
    writeFile(tempPath("small.tga"), std::vector<std::uint8_t>{0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 32, 0, 8, 0});
    loadMessage(tempPath("small.tga"));
    EXPECT_EQ(view.texture[0].width, 64u);
    EXPECT_EQ(view.texture[0].height, 32u);
    EXPECT_EQ(view.texture[0].texID, 0u);
}

TEST_F(TextureLoadingTest, HostileFilesGiveTheirTwoLines)
{
    std::filesystem::path missing = tempPath("missing.tga");
    EXPECT_EQ(loadMessage(missing), " resource \"" + missing.string() + "\" not found");

    // A link that points to itself never resolves, and the message is the one for a missing file.
    std::filesystem::path loop = tempPath("loop.tga");
    std::filesystem::create_symlink(loop, loop);
    EXPECT_EQ(loadMessage(loop), " resource \"" + loop.string() + "\" not found");

    // A FIFO would wait for a writer forever if it were opened.
    std::filesystem::path fifo = tempPath("fifo.tga");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(loadMessage(fifo), " resource \"" + fifo.string() + "\" not found");

    // A folder counts as a file without a usable header, not as a missing one.
    std::filesystem::create_directory(tempPath("x.tga"));
    EXPECT_EQ(loadMessage(tempPath("x.tga")), " not a valid uncompressed TGA file");

    // A device is not opened: reading one may never end.
    EXPECT_EQ(loadMessage("/dev/zero"), " resource \"/dev/zero\" not found");
}

TEST_F(TextureLoadingTest, NamesWithSpacesAndNonAsciiLettersLoad)
{
    // A two-byte and a three-byte UTF-8 character. The space and the dot after them end the hex
    // escapes, which would otherwise take in any hex digits that follow.
    std::filesystem::path path = tempPath("blaue Stern\xC3\xBC \xE2\x98\x85.tga");
    writeFile(path, validTGA());
    EXPECT_EQ(loadMessage(path), "");
}

TEST_F(TextureLoadingTest, MemoryExhaustionGivesSizeMessage)
{
    writeFile(tempPath("ok.tga"), validTGA());
    // Refuses only requests for exactly 16384 bytes, the size of the pixel block. The failure must
    // look like a file with too few pixels and leave neither a buffer nor a texture name.
    TestHooks::failAllocationWhen([](std::size_t bytes) { return bytes == 128 * 128; });
    EXPECT_EQ(loadMessage(tempPath("ok.tga")), " size does not mach");
    EXPECT_EQ(view.texture[0].imageData, nullptr);
    EXPECT_EQ(view.texture[0].texID, 0u);
}

TEST_F(TextureLoadingTest, ReloadReplacesTheTextureName)
{
    writeFile(tempPath("ok.tga"), validTGA());
    ASSERT_EQ(loadMessage(tempPath("ok.tga")), "");
    std::uint32_t first = view.texture[0].texID;
    ASSERT_EQ(loadMessage(tempPath("ok.tga")), "");
    EXPECT_TRUE(glIsTexture(view.texture[0].texID));
    // OpenGL may hand out a freed name again, and then the first number is the live texture. Only
    // a different number can show that the old texture was deleted.
    if (view.texture[0].texID != first) {
        EXPECT_FALSE(glIsTexture(first));
    }
}
