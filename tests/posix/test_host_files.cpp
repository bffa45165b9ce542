// The save's folder lock: how long it waits for another holder, and when it lets go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/host_files.h"

namespace {

using std::chrono::milliseconds;
using State = HostFolderLock::State;

// Checks the folder lock against a rival flock taken in the same process. That works because an
// flock belongs to the open file description, so two separate opens of one folder shut each other
// out as two processes would. Each test gets its own temporary folder, which TearDown removes with
// all it holds.
class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/snake3-lock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // True when another process's save could lock the folder now.
    bool freeForOthers() const {
        const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Closing the descriptor also drops the lock the probe may just have got, so asking does
        // not itself keep the folder locked.
        if (fd >= 0) close(fd);
        return free;
    }
    std::string dir_;
};

TEST_F(FolderLockTest, WaitsItsPatienceForAnotherHolderThenIsBusy) {
    const int other = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    {
        const HostFolderLock lock(dir_, milliseconds(60));
        EXPECT_EQ(lock.state(), State::Busy);
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the whole patience was spent; the upper one is loose, to leave
    // room for a busy machine.
    EXPECT_GE(waited, milliseconds(60));
    EXPECT_LT(waited, milliseconds(2000));
    close(other);  // which lets it go

    {
        const HostFolderLock lock(dir_, milliseconds(60));
        EXPECT_EQ(lock.state(), State::Held);
        EXPECT_FALSE(freeForOthers());
    }
    EXPECT_TRUE(freeForOthers()) << "let go when it ends";
}

TEST_F(FolderLockTest, AFolderThatCannotBeOpenedFailsWithTheReason) {
    // The parent folder exists but "none" in it does not, so the reason is the system's text for
    // ENOENT.
    const HostFolderLock lock(dir_ + "/none", milliseconds(60));
    EXPECT_EQ(lock.state(), State::Failed);
    EXPECT_EQ(lock.why(), "No such file or directory");
}

}  // namespace
