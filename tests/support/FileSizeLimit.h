#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace vq::test {

// No file of this process grows past `bytes`, nor is written beyond them, until the end of the scope:
// a write there fails (EFBIG) instead of ending the process. A disk that fails every write from some
// point on, the putting back of a file's old bytes too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*signal_)(int) = nullptr;
};

}  // namespace vq::test
