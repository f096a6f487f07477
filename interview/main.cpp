#include "interview/run_interview.h"

int main() { return run_interview(); }
