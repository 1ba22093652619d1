#pragma once
// The application's entry: one run of Brevanto from its command line to the end of its
// event loop.

namespace brevanto {

/// Hands over to a Brevanto already running for the same index, or builds the
/// application model and its main window and runs the event loop; the exit code.
int runApplication(int argc, char** argv);

} // namespace brevanto
