#include "Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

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

}  // namespace
