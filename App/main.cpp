/*
 * Starts the application and returns its result as exit code.
 */
#include "Shell/ApplicationEntry.h"

int main(int argc, char** argv) {
    return brevanto::runApplication(argc, argv);
}
