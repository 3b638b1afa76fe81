// The plain files read without QSettings read as QSettings reads them; anything else is left
// to QSettings.
#include "settings/PlainIniReader.h"
#include "settings/QSettingsReader.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace saverkit;

namespace {

// The caller must know that readPlainIni takes the bytes, because `plain` is read here without a
// check; both callers ask first. The written text is compared as well as the values, since
// IniFormat::compose can put it back into a file.
void expectReadAsQSettingsReads(const std::string& bytes)
{
    const std::optional<IniFormat::File> plain = readPlainIni(bytes), qt = readWithQSettings(bytes);
    ASSERT_TRUE(qt) << bytes;
    EXPECT_EQ(plain->values, qt->values) << bytes;
    EXPECT_EQ(plain->written, qt->written) << bytes;
}

TEST(PlainIniReader, ReadsManifestsAndWrittenSettingsAsQSettings)
{
    for (const std::string bytes : {
             "[Bundle]\nprincipalClass=Crawlgrid\nmoduleName=crawlgrid\nversion=1.0.2\nlibrary=libCrawlgrid.so\n",
             "[General]\nantNumber=2\nantSize=4\nantsCentered=false\ncolorMode=0\nspeed=0.5\n",
             "top=1\n[General]\nsecond=2\n[Other]\nthird=3\n[General]\nfourth=4\n",
             "  ; a comment\n# another\n\n[A.b-c_d]  \r\n  key.x-y_z  =  some value (with: marks/and+more!)  "
             "\r\nempty=\n",
             "[General]\nname=Hello   World\npath=/usr/share/x%20y\nodd=[not a section]\n",
         }) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(readPlainIni(bytes));
        expectReadAsQSettingsReads(bytes);
    }
}

// Being refused says nothing bad about a file: a="quoted" is good settings text, but it needs
// rules the plain reader does not take on. It then returns nothing instead of guessing.
TEST(PlainIniReader, LeavesEveryOtherFileToQSettings)
{
    for (const std::string bytes :
         {"a=\"quoted\"\n", "a=back\\\\slash\n", "a=one,two\n", "a=@Point(1 2)\n", "a=1\na=2\n", "[general]\na=1\n",
          "[Sec tion]\na=1\n", "[A]\n[B\n", "a%20b=1\n", "key with space=1\n", "=value\n", "text\n", "a=caf\xc3\xa9\n",
          "a=x=y\n", "a=semi;colon\n", "a=hash#mark\n", "a=tab\there\n", "a\\b=1\n"}) {
        EXPECT_FALSE(readPlainIni(bytes)) << bytes;
    }
}

// Lines of letters, blanks and every mark QSettings might read its own way: whatever the plain
// reader takes, it reads as QSettings does.
TEST(PlainIniReader, AgreesWithQSettingsOnEveryFileItTakes)
{
    // A fixed seed makes the same 3000 files on each run, so a mismatch can be reproduced.
    srandom(26);
    const std::string alphabet = "abAB09 _-.+:/()!?*&$%<>|~^{}[]'`=;#,\"\\@\t";
    int taken = 0;
    for (int file = 0; file < 3000; ++file) {
        std::string bytes;
        for (int line = random() % 5; line >= 0; --line) {
            if (random() % 4 == 0)
                bytes += "[" + std::string(1, "AbGx"[random() % 4]) + (random() % 3 ? "" : "eneral") + "]\n";
            bytes += std::string(1, "abk"[random() % 3]);
            // Key characters come from the first twelve of the alphabet, up to the colon. That
            // lets in a blank, which inside a key makes the plain reader refuse the file. The
            // values below draw on the whole alphabet.
            for (int i = random() % 3; i > 0; --i)
                bytes += alphabet[random() % 12];
            bytes += random() % 8 ? "=" : " = ";
            for (int i = random() % 8; i > 0; --i)
                bytes += alphabet[random() % alphabet.size()];
            bytes += "\n";
        }
        if (readPlainIni(bytes)) {
            ++taken;
            expectReadAsQSettingsReads(bytes);
        }
    }
    EXPECT_GT(taken, 100);  // the cases above reach the plain reader
}

}  // namespace
