#pragma once
// `keld run SCENE`: loads a content scene and steps it headless on a fixed
// frame rate, printing the engine log stamped with game time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "platform/log.h"
#include "platform/outcome.h"

namespace keld::app {

// The settings every command that runs the game takes.
struct SessionOptions {
    int fps = 72;               // the headset's refresh rate
    std::uint64_t seed = 1;     // the engine's own starting seed
    std::string contentDir;     // empty: $KELD_CONTENT_DIR, else the source tree's content/
    std::string dataDir;        // empty: $KELD_DATA_DIR, else the per-user folder
};

struct RunOptions {
    std::string scene;
    float seconds = 5.0f;
    SessionOptions session;
};

// The options of SessionOptions, for a command's own option list.
std::vector<cli::OptionSpec> SessionOptionSpecs();
// The session options read: `options` is empty, with a one-line `error`,
// when a value is wrong. Options not given keep their defaults.
struct SessionOptionsRead {
    std::optional<SessionOptions> options;
    std::string error;
};
[[nodiscard]] SessionOptionsRead ReadSessionOptions(const cli::ParsedArgs& args);
// Points the content loader and the data folder where the options say. The
// data folder (--data-dir, else $KELD_DATA_DIR when set) is made when missing
// and must take a file; not `ok`, with a one-line `error` and the system's
// reason, when it cannot.
Outcome ApplySessionOptions(const SessionOptions& o);
// $KELD_DATA_DIR, or empty when it is not set or empty.
std::filesystem::path DataFolderFromEnvironment();

// "[  1.250] " for 1.25 s of game time.
std::string TimeStamp(double seconds);
// One printed log line: stamp, level, text.
std::string FormatLogLine(double seconds, const LogLine& line);

// Prints every log line as it comes, stamped with the current engine's game
// time, and counts warnings and errors. Installed for its lifetime.
class LogPrinter {
public:
    explicit LogPrinter(std::ostream& out);
    ~LogPrinter();
    LogPrinter(const LogPrinter&) = delete;
    LogPrinter& operator=(const LogPrinter&) = delete;

    int warnings() const { return warnings_; }
    int errors() const { return errors_; }
    const std::string& lastError() const { return lastError_; }

private:
    std::ostream& out_;
    int warnings_ = 0;
    int errors_ = 0;
    std::string lastError_;
};

std::string RunHelp();
// `args` are the words after "run". Returns the process exit code.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace keld::app
