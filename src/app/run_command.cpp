/*
 * Runs a content scene without a headset and reports what happened as stamped log lines and one
 * summary. RunCommand reads the command line, has ReadSessionOptions and ApplySessionOptions check
 * and apply the settings, and then calls RunScene, which owns the engine for the length of the
 * run. The content root, the data folder and the log listener are set outside the engine, so they
 * must be in place before it starts. LogPrinter spans the whole run and supplies both the load
 * error text and the counts in the summary.
 */
#include "app/run_command.h"

#include "app/transcript.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

#include "platform/content.h"
#include "platform/data_folder.h"
#include "platform/engine.h"

namespace keld::app {

// The help texts repeat the defaults of SessionOptions and the fps limits of ReadSessionOptions;
// change them together.
std::vector<cli::OptionSpec> SessionOptionSpecs() {
    return {
        {"fps", "N", "frames per second of game time (1 to 1000; default 72)"},
        {"seed", "N", "seed of the engine's random generator (default 1)"},
        {"content", "DIR", "content folder holding scenes/ and resources/ (default: $KELD_CONTENT_DIR, else the "
                           "source tree's content/)"},
        {"data-dir", "DIR", "folder for saves, preferences and analytics (default: $KELD_DATA_DIR, else the "
                            "per-user data folder)"},
    };
}

SessionOptionsRead ReadSessionOptions(const cli::ParsedArgs& args) {
    SessionOptionsRead read;
    SessionOptions out;
    // `out` starts with the defaults and is handed over as the fallback value. It reaches
    // `read.options` only at the end, so a wrong value never leaves the caller with half-read
    // options.
    auto fps = cli::Integer(args, "fps", out.fps, 1, 1000);
    if (!fps.value) {
        read.error = std::move(fps.error);
        return read;
    }
    auto seed = cli::Unsigned(args, "seed", out.seed);
    if (!seed.value) {
        read.error = std::move(seed.error);
        return read;
    }
    out.fps = static_cast<int>(*fps.value);
    out.seed = *seed.value;
    // An empty value acts like an option not given, since ApplySessionOptions tests both folders
    // for being empty.
    if (const std::string* c = args.Value("content")) out.contentDir = *c;
    if (const std::string* d = args.Value("data-dir")) out.dataDir = *d;
    read.options = std::move(out);
    return read;
}

namespace {

// Makes `folder` when it is missing and writes and removes a file in it, so
// that a folder the game cannot save into is found before the game starts.
// The system's reason when it cannot; nothing when the folder takes files.
std::optional<std::string> DataFolderFault(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code is tested and not the return value, because create_directories also returns
    // false when the folder already exists.
    if (ec) return ec.message();
    // When the path exists but is no folder, `ec` is clear, so the reason is taken from ENOTDIR
    // instead.
    if (!std::filesystem::is_directory(folder, ec)) return ec ? ec.message() : std::string(std::strerror(ENOTDIR));
    // mkstemp overwrites the six X's in place, so the string must be writable; afterwards it holds
    // the real file name for unlink.
    std::string probe = (folder / ".keld-write-check-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return std::string(std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

}  // namespace

std::filesystem::path DataFolderFromEnvironment() {
    const char* env = std::getenv("KELD_DATA_DIR");
    // A variable that is unset and one that is set but empty give the same empty path, so callers
    // have one case to test.
    return env && *env ? std::filesystem::path(env) : std::filesystem::path();
}

Outcome ApplySessionOptions(const SessionOptions& o) {
    std::error_code ec;
    if (!o.contentDir.empty()) {
        if (!std::filesystem::is_directory(o.contentDir, ec)) {
            return Outcome::Failed("--content: '" + o.contentDir + "' is not a folder");
        }
        Content::SetRoot(o.contentDir);
    }
    // A folder given by the environment is checked like one given on the command line.
    const std::filesystem::path data = !o.dataDir.empty() ? std::filesystem::path(o.dataDir) : DataFolderFromEnvironment();
    // With neither the option nor the variable set, nothing is checked and the default folder
    // stays in use.
    if (!data.empty()) {
        if (std::optional<std::string> reason = DataFolderFault(data)) {
            return Outcome::Failed(std::string(!o.dataDir.empty() ? "--data-dir" : "$KELD_DATA_DIR") +
                                   ": cannot keep saves in '" + data.string() + "': " + *reason);
        }
        // A folder from the environment is only checked here; just the command-line one is handed
        // on.
        if (!o.dataDir.empty()) SetDataFolder(o.dataDir);
    }
    return Outcome::Done();
}

std::string TimeStamp(double seconds) {
    char buf[32];
    // The number is padded to seven characters to line up the texts: 12.5 becomes "[ 12.500] ".
    // From 1000 s on the stamp grows wider.
    std::snprintf(buf, sizeof buf, "[%7.3f] ", seconds);
    return buf;
}

std::string FormatLogLine(double seconds, const LogLine& line) {
    // Lines of other levels get no prefix.
    const char* level = line.level == LogLevel::Error ? "error: " : line.level == LogLevel::Warning ? "warning: " : "";
    return TimeStamp(seconds) + level + line.text;
}

LogPrinter::LogPrinter(std::ostream& out) : out_(out) {
    // The listener holds `this`, so the printer has to stay at one address while installed; that
    // is why it cannot be copied.
    SetLogListener([this](const LogLine& line) {
        if (line.level == LogLevel::Warning) ++warnings_;
        if (line.level == LogLevel::Error) {
            ++errors_;
            // Only the latest error is kept; RunScene shows it as the reason when a scene fails to
            // load.
            lastError_ = line.text;
        }
        // Lines logged while no engine is current are stamped 0.
        const double t = Engine::HasCurrent() ? Engine::Current().time() : 0.0;
        out_ << FormatLogLine(t, line) << '\n';
        out_.flush();
    });
}

// Without this the next log line would call into a destroyed printer.
LogPrinter::~LogPrinter() { SetLogListener({}); }

namespace {

std::vector<cli::OptionSpec> RunOptionSpecs() {
    // The limit and default named here are repeated by the range check in RunCommand and by
    // RunOptions.
    std::vector<cli::OptionSpec> specs{{"seconds", "S", "seconds of game time to run (0 to 86400; default 5)"}};
    for (auto& s : SessionOptionSpecs()) specs.push_back(std::move(s));
    specs.push_back({"help", "", "show this help"});
    return specs;
}

std::string FormatSeconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", s);
    return buf;
}

}  // namespace

std::string RunHelp() {
    return "Usage: keld run SCENE [options]\n"
           "Loads the content scene SCENE (content/scenes/SCENE.json) and steps it without a headset,\n"
           "printing the engine log stamped with game time, then a summary line.\n"
           "\n"
           "Options:\n" +
           cli::OptionsHelp(RunOptionSpecs()) +
           "\n"
           "Exit status: 0 when the run completed, 1 when the scene could not be loaded, 2 for a wrong command "
           "line.\n";
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto usage = [&err](const std::string& why) {
        err << "keld run: " << why << " (see 'keld run --help')\n";
        return cli::kExitUsage;
    };
    cli::ParseResult read = cli::Parse(args, RunOptionSpecs());
    if (!read.ok) return usage(read.error);
    cli::ParsedArgs parsed = std::move(read.args);
    // Help is answered before SCENE is required, so "keld run --help" works alone. A line that
    // does not parse still fails first.
    if (parsed.Has("help")) {
        out << RunHelp();
        return cli::kExitOk;
    }
    if (parsed.positional.empty()) return usage("needs a SCENE to run");
    if (parsed.positional.size() > 1) return usage("runs one SCENE; also got '" + parsed.positional[1] + "'");

    RunOptions options;
    options.scene = parsed.positional[0];
    const auto seconds = cli::Number(parsed, "seconds", options.seconds, 0.0, 86400.0);
    if (!seconds.value) return usage(seconds.error);
    options.seconds = static_cast<float>(*seconds.value);
    SessionOptionsRead session = ReadSessionOptions(parsed);
    if (!session.options) return usage(session.error);
    options.session = std::move(*session.options);
    // A folder that cannot be used counts as a wrong command line, so it ends with the usage exit
    // code before an engine exists.
    if (Outcome applied = ApplySessionOptions(options.session); !applied.ok) return usage(applied.error);
    return RunScene(options, out, err);
}

int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err) {
    // Declared outside the try block so that it outlives the engine: what the engine logs while
    // being destroyed, also after an exception, is still printed and counted.
    LogPrinter printer(out);
    try {
        auto engine = std::make_unique<Engine>();
        Content::Install(*engine);
        InstallTranscript();  // fades, messages and the game's other visible events as log lines
        // Seeded before the scene loads, so that random draws made during loading repeat from run
        // to run as well.
        engine->random().InitState(options.session.seed);
        if (!engine->LoadScene(options.scene)) {
            err << "keld: " << (printer.lastError().empty() ? "scene '" + options.scene + "' couldn't be loaded"
                                                            : printer.lastError())
                << '\n';
            return cli::kExitContent;
        }
        const std::size_t objects = engine->activeScene().AllObjects().size();
        Log("Loaded scene '" + options.scene + "' (" + std::to_string(objects) + " objects)");

        const int fps = options.session.fps;
        // Rounded to the nearest whole frame: 0.1 s at 72 fps is 7.2, so 7 frames run. Zero
        // seconds loads the scene and steps no frame.
        const long frames = std::lround(static_cast<double>(options.seconds) * fps);
        const float dt = 1.0f / static_cast<float>(fps);
        long ran = 0;
        while (ran < frames && !engine->quitRequested()) {
            engine->Step(dt);
            ++ran;
        }
        engine->Quit();  // the game hears of the end as of any application quit
        // Time, object count and scene name are read now because the engine is gone when the
        // summary is built. The name is that of the scene active at the end, which need not be the
        // one asked for.
        const double gameTime = engine->time();
        const std::size_t left = engine->AllObjects().size();
        const std::string scene = engine->activeScene().name();
        engine.reset();  // unloading may log too; that goes before the summary
        RemoveTranscript();

        // Counted before the summary line itself is logged.
        const int warnings = printer.warnings(), errors = printer.errors();
        const std::string summary = "Ran '" + scene + "' for " + FormatSeconds(gameTime) + " s: " +
                                    std::to_string(ran) + " frames at " + std::to_string(fps) + " fps, seed " +
                                    std::to_string(options.session.seed) + "; " + std::to_string(left) +
                                    " objects; " + std::to_string(warnings) + " warnings, " + std::to_string(errors) +
                                    " errors";
        // Written straight to `out` and not through Log, with the saved time as its stamp, since
        // no engine is left to ask.
        out << TimeStamp(gameTime) << summary << '\n';
        return cli::kExitOk;
    } catch (const std::exception& e) {
        err << "keld: the run failed: " << e.what() << '\n';
        return cli::kExitContent;
    }
}

}  // namespace keld::app
