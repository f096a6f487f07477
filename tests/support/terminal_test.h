#pragma once
// A test that runs a program in a pseudo-terminal, in a directory of its own.

#include <gtest/gtest.h>

#include <optional>

#include "support/scratch_directory.h"
#include "support/terminal_session.h"
#include "support/wait_status.h"

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string_view reason = waits_hidden_because(); !reason.empty()) GTEST_SKIP() << reason;
    }

    // Starts the program and waits for it at the title screen.
    TerminalSession& start(const std::filesystem::path& program, bool bold_is_bright = true) {
        TerminalSession::Options options;
        options.program = program;
        options.bold_is_bright = bold_is_bright;
        return start(options);
    }
    TerminalSession& start(TerminalSession::Options options) {
        options.directory = directory_.path();
        session_.emplace(options);
        session_->wait_for_input();
        return *session_;
    }

    // Types keys and waits until the program wants more.
    void press(std::string_view bytes) {
        session_->type(bytes);
        session_->wait_for_input();
    }

    // Types a line and waits until the program wants the next one.
    void line(std::string_view text) { press(std::string(text) + "\r"); }

    // Types the run's last key and expects a clean end: status 0, and the
    // terminal's modes as they were before.
    void expect_clean_end_after(std::string_view last_key) {
        session_->type(last_key);
        EXPECT_TRUE(exited_with_zero(session_->wait_for_exit()));
        expect_modes_restored();
    }

    // Single bytes, unechoed: the console reads and echoes for itself.
    bool in_key_mode() const { return (session_->modes().c_lflag & (ICANON | ECHO | ISIG)) == 0; }

    // Types the run's last key and expects it to end with that status, the
    // terminal's modes as they were, and a line on the terminal below the
    // screen that says why.
    void expect_end_after(std::string_view last_key, int status, std::string_view line) {
        session_->type(last_key);
        EXPECT_TRUE(exited_with(session_->wait_for_exit(), status));
        expect_modes_restored();
        EXPECT_TRUE(shows_a_row_starting(line)) << "no line " << line;
    }

    bool shows_a_row_starting(std::string_view text) const {
        for (int row = 1; row <= 25; ++row)
            if (session_->text(row).starts_with(text)) return true;
        return false;
    }

    void expect_modes_restored() {
        EXPECT_TRUE(same_modes(session_->modes(), session_->initial_modes())) << "terminal modes changed";
    }

    ScratchDirectory directory_;
    std::optional<TerminalSession> session_;
};
