// The settings files' text against QSettings itself: the same bytes for what it writes, and
// every storable key and value read back unchanged.
#include "TempDir.h"
#include <saverkit/host/IniFormat.h>

#include <QSettings>

#include <gtest/gtest.h>

using namespace saverkit;

namespace {

using Values = std::map<std::string, std::string>;

// The values of a file, or nullopt when it is not one.
std::optional<Values> valuesOf(const std::string& bytes)
{
    const std::optional<IniFormat::File> file = IniFormat::parse(bytes);
    return file ? std::optional<Values>(file->values) : std::nullopt;
}

std::string writtenByQSettings(const Values& values)
{
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("written.ini"));
    {
        // The inner scope matters: QSettings writes pending changes at the latest in its
        // destructor, so the file is complete only once the object is gone.
        QSettings settings(path, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    }
    return readFile(path.toStdString());
}

// Packed as a table: several texts are split where a hex escape ends.
// clang-format off
const Values tricky = {
    {"plain", "word"}, {"sp ace", " lead"}, {"eq=ual", "trail "}, {"semi;", "a,b"}, {"com,ma", "a;b"},
    {"perc%", "a=b"}, {"#hash", "q\"q"}, {"back\\slash", "back\\s"}, {"tab\tkey", "nl\nx\n1"}, {"[br]", "cr\rx\t2"},
    {"@at", "@at"}, {"uml\xc3\xa4", "@@x"}, {"\xe2\x82\xac" "euro", "x@"}, {"ctl", "\x01" "ctl"}, {"ctl2", "a\x01" "b1z"},
    {"del", "\x7f" "del"}, {"utf8", "uml\xc3\xa4 \xe2\x82\xac \xc2\x80"}, {"esc", "\x1f" "a\x1b" "9"}, {"empty", ""},
    {"list", "1, 2"}, {"comment", ";semi"}, {"bell", "\a\b\f\v3"}, {"group/key", "g"}, {"group/sub/key", "s"},
    {"General/x", "gx"}, {"zz/last", "z"},
};
// clang-format on

TEST(IniFormat, WritesWhatQSettingsWrites)
{
    EXPECT_EQ(IniFormat::compose(tricky), writtenByQSettings(tricky));
    const Values simple = {{"antSize", "5"}, {"torus", "true"}, {"version", "1.0.2"}, {"zoom", "0.3"}};
    // Keys without a group go under [General], in the sorted order of the map.
    EXPECT_EQ(IniFormat::compose(simple), "[General]\nantSize=5\ntorus=true\nversion=1.0.2\nzoom=0.3\n");
    // Without any values there is no section header either, just empty text.
    EXPECT_EQ(IniFormat::compose({}), "");
}

TEST(IniFormat, ReadsBackEveryStorableKeyAndValue)
{
    for (const auto& [key, value] : tricky) {
        EXPECT_TRUE(IniFormat::canStoreKey(key)) << key;
        EXPECT_TRUE(IniFormat::canStoreValue(value)) << value;
    }
    EXPECT_EQ(valuesOf(IniFormat::compose(tricky)), tricky);
    // Parsed twice in a row, text of the same length still reads as itself.
    EXPECT_EQ(valuesOf("[General]\na=1\n"), (Values{{"a", "1"}}));
    EXPECT_EQ(valuesOf("[General]\na=2\n"), (Values{{"a", "2"}}));
}

// The toolkit's typed forms are kept as written, never decoded: @Variant and @DateTime would be
// read with QDataStream, which allocates whatever length their bytes claim. An '@' that an
// escape stands for starts a typed form too.
TEST(IniFormat, TypedFormsReadAsTheirTextAndAreNeverDecoded)
{
    const std::string bomb = "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\aQImage\\xff\\xff\\xff\\xf0)";
    const std::optional<IniFormat::File> file
        = IniFormat::parse("[General]\npoint=@Point(1 2)\nescaped=\"\\x40Size(3 4)\"\n"
                           "bomb="
                           + bomb + "\ndoubled=@@x\ninside=x\\100y\nlist=a, @Rect(1 2 3 4)\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->values,
              (Values{{"bomb", bomb},
                      {"doubled", "@x"},
                      {"escaped", "\"\\x40Size(3 4)\""},
                      {"inside", "x@y"},
                      {"list", "a, @Rect(1 2 3 4)"},
                      {"point", "@Point(1 2)"}}));
    EXPECT_EQ(
        IniFormat::compose(file->values, file->written),
        "[General]\nbomb=" + bomb
            + "\ndoubled=@@x\nescaped=\"\\x40Size(3 4)\"\ninside=x\\100y\nlist=a, @Rect(1 2 3 4)\npoint=@Point(1 2)\n");
}

// The text of each value is found in a copy of the file whose values are their line numbers:
// a copy as long as the file itself still reads as the copy, not as the file.
TEST(IniFormat, KeepsTheWrittenTextOfAFileAsLongAsItsNumberedCopy)
{
    const std::optional<IniFormat::File> file = IniFormat::parse("[General]\nk=,\nj=y\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->values, (Values{{"j", "y"}, {"k", ","}}));
    EXPECT_EQ(file->written, (Values{{"j", "y"}, {"k", ","}}));
}

TEST(IniFormat, RefusesWhatWouldNotReadBack)
{
    // Keys are paths of groups, so empty parts at the start, end or middle are refused, as are
    // invalid UTF-8 and NUL bytes. The explicit length 4 keeps the NUL, at which a plain literal
    // would end.
    for (const std::string& key : std::vector<std::string>{"", "/a", "a/", "a//b", "bad\xff", std::string("nul\0", 4)})
        EXPECT_FALSE(IniFormat::canStoreKey(key)) << key;
    // Values must be valid UTF-8: a lone 0xE9 is an unfinished sequence, and ED A0 80 encodes a
    // surrogate, which UTF-8 forbids.
    for (const std::string& value :
         std::vector<std::string>{"\xff\xfe", "caf\xe9", std::string("nul\0", 4), "\xed\xa0\x80"})
        EXPECT_FALSE(IniFormat::canStoreValue(value)) << value;
}

TEST(IniFormat, OnlySectionsKeyValuesAndCommentsAreSettings)
{
    EXPECT_EQ(valuesOf("; note\n# note\n\n  [General]  \r\nk = v\r\n"), (Values{{"k", "v"}}));
    for (const std::string& bytes :
         std::vector<std::string>{"[General]\njust words\n", "[General\nk=v\n", "k=\xff\n", std::string("k=\0\n", 4)})
        EXPECT_EQ(valuesOf(bytes), std::nullopt) << bytes;
}

}  // namespace
