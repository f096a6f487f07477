/*
 * Appends cursor and other control sequences to the caller's string, their decimal parameters
 * through append_number.
 */
#include "console/render/ecma48.h"

namespace ecma48 {

void append_number(std::string& out, int n) {
    char digits[12];
    int length = 0;
    // Digits come lowest first, so 120 is stored as 021 and copied backwards; 0 still gets one
    // digit.
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (length > 0) out += digits[--length];
}

void append_sequence(std::string& out, int n, char final_byte) {
    out += CSI;
    if (n != 1) append_number(out, n);
    out += final_byte;
}

void append_cup(std::string& out, int column, int row) {
    out += CSI;
    // Row 1 goes unwritten only at home: column 5 there gives 1;5H, column 1 of row 3 just 3H.
    if (row != 1 || column != 1) append_number(out, row);
    if (column != 1) {
        out += ';';
        append_number(out, column);
    }
    out += CUP;
}

}  // namespace ecma48
