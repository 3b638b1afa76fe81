#include "Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Many saverhost processes save the same module's settings at the same moment, each one key of
// its own and one key they share. The file must stay a whole settings file: the shared key holds
// one of the written values and no process's own key is lost. The test module takes any key (the
// real ones take only their own).
TEST(ConcurrentSaveTest, SimultaneousWritesLeaveOneWholeFile)
{
    constexpr int writers = 16;
    TempDir scratch;
    const std::string host = "SAVERHOST_SAVERS=" + shellQuoted(FIXTURE_SAVERS_DIR) + " " + shellQuoted(SAVERHOST_BINARY)
        + " --config-dir " + shellQuoted((scratch.path() / "config").string());
    // A bare `wait` ends with status 0 whatever the writers did: each writer is waited for by
    // its process id, and the script fails when any of them did.
    std::string script = "failed=0\n";
    for (int round = 0; round < 2; ++round) {
        script += "writers=\n";
        for (int i = 0; i < writers; ++i) {
            const std::string n = std::to_string(i);
            script += "{ " + host + " defaults write fixture shared value-" + n + " && " + host
                + " defaults write fixture own" + n + " -int " + n + "; } &\nwriters=\"$writers $!\"\n";
        }
        script += "for writer in $writers; do wait \"$writer\" || failed=1; done\n";
    }
    script += "exit $failed\n";
    const ProcessResult run = runShell(script, scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const std::string file = readFile(scratch.path() / "config" / "fixture.ini");
    ASSERT_FALSE(file.empty());
    const ProcessResult shared = runShell(host + " defaults read fixture shared", scratch.path());
    ASSERT_EQ(shared.status, 0) << shared.err;
    std::set<std::string> written;
    for (int i = 0; i < writers; ++i)
        written.insert("value-" + std::to_string(i) + "\n");
    EXPECT_TRUE(written.count(shared.out)) << "shared = " << shared.out << "file:\n" << file;
    for (int i = 0; i < writers; ++i) {
        const ProcessResult own = runShell(host + " defaults read fixture own" + std::to_string(i), scratch.path());
        EXPECT_EQ(own.out, std::to_string(i) + "\n") << "own" << i << ", file:\n" << file;
    }
}

// Rounds of `first` and `second` started together on a store that does not exist yet, ten
// rounds at a time, each round in a config folder of its own ("$1"); the script's result.
ProcessResult concurrentRounds(const TempDir& scratch, int rounds, const std::string& first, const std::string& second)
{
    std::string script = "failed=0\nround() {\n  " + first + " &\n  a=$!\n  " + second
        + " &\n  b=$!\n  wait \"$a\" || failed=1\n  wait \"$b\" || failed=1\n  return $failed\n}\n";
    for (int batch = 0; batch < rounds; batch += 10) {
        script += "pids=\n";
        for (int r = batch; r < std::min(rounds, batch + 10); ++r)
            script += "round " + shellQuoted((scratch.path() / std::to_string(r)).string()) + " &\npids=\"$pids $!\"\n";
        script += "for p in $pids; do wait \"$p\" || failed=1; done\n";
    }
    return runShell(script + "exit $failed\n", scratch.path());
}

// A module's first run writes its defaults; one that runs while another process saves a value
// on a store that has never been stamped must not put its default back over that value.
TEST(ConcurrentSaveTest, AFirstRunKeepsWhatAnotherProcessSavedMeanwhile)
{
    constexpr int rounds = 100;
    TempDir scratch;
    const std::string host = "SAVERHOST_SAVERS=" + shellQuoted(SAVER_BUNDLES) + " " + shellQuoted(SAVERHOST_BINARY)
        + " --config-dir \"$1\"";
    const ProcessResult writes = concurrentRounds(scratch, rounds, host + " defaults write crawlgrid antSize -int 7",
                                                  host + " defaults write crawlgrid antNumber -int 9");
    ASSERT_EQ(writes.status, 0) << writes.err;
    EXPECT_EQ(writes.err, "");
    for (int r = 0; r < rounds; ++r) {
        const std::string file = readFile(scratch.path() / std::to_string(r) / "crawlgrid.ini");
        EXPECT_NE(file.find("\nantSize=7\n"), std::string::npos) << "round " << r << ":\n" << file;
        EXPECT_NE(file.find("\nantNumber=9\n"), std::string::npos) << "round " << r << ":\n" << file;
        EXPECT_NE(file.find("\nversion=1.0.2\n"), std::string::npos) << "round " << r << ":\n" << file;
    }

    // A render's view makes the module's first run as a full-screen run's views do.
    TempDir beside;
    const ProcessResult renders = concurrentRounds(
        beside, 40, "mkdir -p \"$1\" && " + host + " render crawlgrid --frames 1 --size 64x48 --out \"$1\" >/dev/null",
        host + " defaults write crawlgrid antSize -int 7");
    ASSERT_EQ(renders.status, 0) << renders.err;
    for (int r = 0; r < 40; ++r) {
        const std::string file = readFile(beside.path() / std::to_string(r) / "crawlgrid.ini");
        EXPECT_NE(file.find("\nantSize=7\n"), std::string::npos) << "round " << r << ":\n" << file;
    }

    // A write of a key the module does not have saves nothing, and takes back nothing that
    // another process saved meanwhile.
    TempDir refused;
    const ProcessResult mistyped = concurrentRounds(
        refused, 40, "{ " + host + " defaults write crawlgrid antSise -int 3 2>/dev/null; test $? = 2; }",
        host + " defaults write crawlgrid antSize -int 7");
    ASSERT_EQ(mistyped.status, 0) << mistyped.err;
    for (int r = 0; r < 40; ++r) {
        const std::string file = readFile(refused.path() / std::to_string(r) / "crawlgrid.ini");
        EXPECT_NE(file.find("\nantSize=7\n"), std::string::npos) << "round " << r << ":\n" << file;
        EXPECT_NE(file.find("\nversion=1.0.2\n"), std::string::npos) << "round " << r << ":\n" << file;
        EXPECT_EQ(file.find("antSise"), std::string::npos) << "round " << r << ":\n" << file;
    }
}

}  // namespace
