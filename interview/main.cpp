#include "console/fd_io.h"
#include "interview/run_interview.h"

int main() {
    // Were the screen's descriptor closed, the application file would be
    // opened on it and the screens written into the application.
    keep_standard_descriptors_open();
    return run_interview();
}
