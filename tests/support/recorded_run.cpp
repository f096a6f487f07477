#include "support/recorded_run.h"

#include <gtest/gtest.h>

#include "support/example_application.h"
#include "support/piped_process.h"
#include "support/scratch_directory.h"

RecordedRun recorded_example() {
    ScratchDirectory directory;
    const std::string recording = run_piped(appgen_program, directory.path(), example_input_lines("app") + "ab").output;
    RecordedRun run;
    run.recording = recording;
    std::size_t taken = 0;
    auto take_through = [&](std::string_view text, bool through) {
        std::size_t at = recording.find(text, taken);
        EXPECT_NE(at, std::string::npos) << testing::PrintToString(std::string(text));
        if (through) at += text.size();
        run.text += recording.substr(taken, at - taken);
        run.waits.push_back(run.text.size());
        taken = at;
    };
    take_through("\033[1;31mE\033[0;31mn", false);
    take_through("plication : ", true);
    run.text += "app\n";
    for (std::size_t i = 0; i < answer_cells.size(); ++i) {
        take_through("\033[" + std::to_string(answer_cells[i].row) + ";" + std::to_string(answer_cells[i].column) + "H",
                     true);
        run.text += std::string(example_answers[i]) + "\n";
    }
    take_through("\033[40m\033[2J\033[11;24H", false);
    run.text += recording.substr(taken);
    run.waits.push_back(run.text.size());
    return run;
}
