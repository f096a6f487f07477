// The entry in a web page: the interview alone.  A page gives its program
// no command line, and so no door to run as.

#include "interview/run_interview.h"

int main() { return run_interview(); }
