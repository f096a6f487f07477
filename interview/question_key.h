#pragma once
// The name of each answer, in the order the interview asks for them.

#include <cstddef>

enum class QuestionKey : unsigned char {
    handle, full_name, state, country, voice_number, birth_date, computer, computer_type,
    modem_rate, underground_time, phreaking, anarchy, hacking, virii, cracking, training,
    carding, vmb_hacking, coding, vga_graphics, recent_1, recent_2, recent_3,
};

inline constexpr std::size_t question_count = 23;
