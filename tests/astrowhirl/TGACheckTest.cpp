#include "TGACheck.h"
#include "AstrowhirlFixture.h"
#include "TGACases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace saverkit;

using namespace astrotest;

namespace {

// The bytes in a heap block of exactly their size, so a read past them is caught.
TGACheck checkExactly(const std::vector<std::uint8_t>& bytes)
{
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return checkTGA(copy.get(), bytes.size());
}

}  // namespace

TEST(TGACheck, AcceptsOnlyTheSubset)
{
    for (const TGACase& c : tgaCases())
        EXPECT_EQ(checkExactly(c.bytes).verdict, c.verdict) << c.name;
}

TEST(TGACheck, ReportsTheHeaderSizeOnceTheFixedBytesPass)
{
    std::vector<std::uint8_t> bytes = validTGA();
    bytes[12] = 64;
    bytes[15] = 1;  // height 384
    TGACheck check = checkExactly(bytes);
    EXPECT_TRUE(check.hasDimensions);
    EXPECT_EQ(check.width, 64u);
    EXPECT_EQ(check.height, 384u);

    bytes[0] = 1;
    EXPECT_FALSE(checkExactly(bytes).hasDimensions);
}

TEST(TGACheck, EveryTruncationIsRejected)
{
    const std::vector<std::uint8_t> whole = validTGA();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + length);
        TGAVerdict expected = length < tgaHeaderSize ? TGAVerdict::NotUncompressedTGA : TGAVerdict::ShortPixels;
        ASSERT_EQ(checkExactly(cut).verdict, expected) << "cut at " << length;
    }
    EXPECT_EQ(checkExactly(whole).verdict, TGAVerdict::Valid);
}

// Random headers and lengths: never a read past the bytes, and only the subset passes.
TEST(TGACheck, SurvivesRandomHeaders)
{
    const std::vector<std::uint8_t> reference = validTGA();
    srandom(5);
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::uint8_t> bytes = validTGA();
        int changes = 1 + random() % 4;
        for (int i = 0; i < changes; ++i)
            bytes[random() % tgaHeaderSize] = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 4);
        bytes.resize(random() % 3 == 0 ? random() % bytes.size() : bytes.size());

        TGACheck check = checkExactly(bytes);
        if (check.verdict == TGAVerdict::Valid) {
            // Only the image descriptor may differ from the one valid header.
            ASSERT_EQ(bytes.size(), tgaBytesNeeded);
            ASSERT_TRUE(std::equal(bytes.begin(), bytes.begin() + 17, reference.begin()));
        }
    }
}
