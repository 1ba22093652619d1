#pragma once
// Programs the tests run beside the code they check (find, du, findmnt, inotifywait),
// started with an argument vector, never a shell, standard input from /dev/null.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto::test {

/// A program's exit status and what it wrote.
struct ProgramRun {
    int exitStatus = 0;
    std::string output;
};

/// A program that runs while the test goes on, its output read as it comes. Ended with
/// SIGTERM (if still running) and reaped when dropped.
class RunningProgram {
public:
    /// `arguments[0]` is an absolute path; the environment is this process's plus
    /// `extraEnvironment`. With `errorsWithOutput` standard error goes where standard
    /// output goes; else it is read apart.
    /// `readOpened` gives the child further descriptors, each open for reading on its file,
    /// as a shell's `3<file` would; they are open once the constructor returns.
    explicit RunningProgram(std::vector<std::string> arguments,
                            std::vector<std::string> extraEnvironment = {}, bool errorsWithOutput = false,
                            const std::vector<std::pair<int, std::string>>& readOpened = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ > 0; }
    /// Its process id; -1 when it never started.
    int pid() const { return pid_; }
    /// Reads until standard output holds `text`; false at the deadline or its end.
    bool waitForOutput(std::string_view text, std::chrono::seconds deadline = std::chrono::seconds(60));
    /// Reads until standard error holds `text`.
    bool waitForErrors(std::string_view text, std::chrono::seconds deadline = std::chrono::seconds(60));
    /// Reads until the program closes its output and reaps it: its exit status, absent
    /// when a signal ended it or it never started.
    std::optional<int> finish();

    const std::string& output() const { return output_; }
    const std::string& errors() const { return errors_; }
    /// The output's complete lines.
    std::vector<std::string> outputLines() const;

private:
    bool readUntil(int fd, std::string& into, std::string_view text, std::chrono::seconds deadline);

    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string output_;
    std::string errors_;
};

/// Runs a program to its end, as `RunningProgram` starts it: its status and standard
/// output (with standard error too when asked; else standard error is dropped). Absent
/// when it cannot be started or a signal ended it.
std::optional<ProgramRun> runProgram(std::vector<std::string> arguments,
                                     std::vector<std::string> extraEnvironment = {}, bool withErrors = false);

} // namespace brevanto::test
