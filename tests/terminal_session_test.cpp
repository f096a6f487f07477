// The terminal tests' one sign that a program wants a key: asleep in a wait
// without a time limit, in any of the calls a console may wait in, with
// this processor's own numbers for them.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/terminal_test.h"

namespace {

class TerminalSessionWaits : public TerminalTest {
protected:
    TerminalSession& start_waiter(const char* call) {
        TerminalSession::Options options;
        options.program = WAITER_PROGRAM;
        options.arguments = {call};
        options.directory = directory_.path();
        session_.emplace(options);
        return *session_;
    }
};

}  // namespace

TEST_F(TerminalSessionWaits, AWaitWithoutATimeLimitIsSeenInEachCall) {
    for (const char* call : {"read", "poll", "ppoll", "pselect"}) {
        TerminalSession& session = start_waiter(call);
        session.wait_for_input();
        EXPECT_EQ(session.text(1, 1, 5), "ready") << call;
        EXPECT_TRUE(session.waits_for_input()) << call;
        session.type("k\r");  // a line: the terminal is in canonical mode
        EXPECT_TRUE(exited_with_zero(session.wait_for_exit())) << call << ": the key ended the wait";
    }
}

TEST_F(TerminalSessionWaits, AWaitWithATimeLimitIsNone) {
    TerminalSession& session = start_waiter("timed-poll");
    for (int look = 0; look < 20; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        EXPECT_FALSE(session.waits_for_input()) << "look " << look;
        EXPECT_FALSE(session.has_exited());
    }
}
