#pragma once
// The application's entry: one run of Brevanto from its command line to the end of its
// event loop.

#include "Model/AppModel.h"

#include <memory>

namespace brevanto {

class DesktopServices;

/// What the application model of a run with `launchKeys` is made of: the stored
/// preferences, the real index and history store opened on `work`, the pages' own
/// models reading that index and reaching the desktop through `desktop`, the file
/// chooser and the user's home.
AppServices applicationServices(LaunchKeys launchKeys, AsyncWork& work,
                                std::shared_ptr<DesktopServices> desktop);

/// Hands over to a Brevanto already running for the same index, or builds the
/// application model and its main window and runs the event loop; the exit code.
int runApplication(int argc, char** argv);

} // namespace brevanto
