// Whole writes and waiting reads on pipes that take part of a write, say
// "try again", or are interrupted by a signal.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "system/fd_io.h"

namespace {

std::atomic<int> interruptions{0};
void count_interruption(int) { interruptions.fetch_add(1, std::memory_order_relaxed); }

// A pipe of one page, read slowly by a thread of its own.
class SlowPipe {
public:
    SlowPipe() {
        if (pipe(ends_) != 0) throw std::runtime_error("pipe failed");
#ifdef F_SETPIPE_SZ
        fcntl(ends_[1], F_SETPIPE_SZ, 4096);  // Linux only; elsewhere the pipe keeps its own size
#endif
    }
    ~SlowPipe() {
        if (reader_.joinable()) reader_.join();
        close(ends_[0]);
        if (ends_[1] >= 0) close(ends_[1]);
    }

    int writer() const { return ends_[1]; }
    void close_writer() {
        close(ends_[1]);
        ends_[1] = -1;
    }
    void start_reading() {
        reader_ = std::thread([this] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);  // the signals are for the writer
            char chunk[1000];
            for (;;) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                const ssize_t count = read(ends_[0], chunk, sizeof chunk);
                if (count <= 0) return;
                received_.append(chunk, static_cast<std::size_t>(count));
            }
        });
    }
    const std::string& received() {
        reader_.join();
        return received_;
    }

private:
    int ends_[2];
    std::thread reader_;
    std::string received_;
};

std::string sample(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

}  // namespace

TEST(FdIo, WriteAllFinishesPartialAndRefusedWritesToANonBlockingPipe) {
    SlowPipe pipe;
    fcntl(pipe.writer(), F_SETFL, O_NONBLOCK);
    pipe.start_reading();
    const std::string bytes = sample(300000);
    EXPECT_EQ(write_all(pipe.writer(), bytes), bytes.size());
    pipe.close_writer();
    EXPECT_EQ(pipe.received(), bytes);
}

TEST(FdIo, WriteAllRetriesWritesThatASignalInterrupted) {
    struct sigaction action {};
    action.sa_handler = count_interruption;  // no SA_RESTART: calls end with EINTR or short
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    sigaction(SIGALRM, &action, &previous);
    const itimerval every_millisecond{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every_millisecond, nullptr);

    SlowPipe pipe;
    pipe.start_reading();
    const std::string bytes = sample(300000);
    const std::size_t written = write_all(pipe.writer(), bytes);

    const itimerval stop{};
    setitimer(ITIMER_REAL, &stop, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_EQ(written, bytes.size());
    pipe.close_writer();
    EXPECT_EQ(pipe.received(), bytes);
    EXPECT_GT(interruptions.load(), 0) << "the signals came while the write waited";
}

TEST(FdIo, ReadSomeWaitsOnANonBlockingPipeAndReportsTheEnd) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(ends[1], "key", 3), 3);
        close(ends[1]);
    });
    char buffer[16];
    EXPECT_EQ(read_some(ends[0], buffer, sizeof buffer), 3) << "waited for the bytes";
    EXPECT_EQ(read_some(ends[0], buffer, sizeof buffer), 0) << "then the end";
    writer.join();
    close(ends[0]);
}
