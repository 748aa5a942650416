#pragma once
// `keld play`: plays a scene headless, driving the headset from a walkthrough
// (or from a person at a prompt), and prints a transcript of what the player
// would see, each line stamped with game time. The commands are listed in
// app/play_script.h, the transcript lines in app/transcript.h.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/run_command.h"

namespace keld::app {

struct PlayOptions {
    std::string scene = "Quarnel";
    std::string script;        // a walkthrough file; empty: the scene's own walkthrough
    bool interactive = false;  // commands from the input stream, at a prompt
    bool allLog = false;       // print every log line, not only the errors
    SessionOptions session;
};

// The walkthrough that comes with a scene: walkthroughs/<scene in lower case>.txt in the content folder.
std::filesystem::path WalkthroughPath(const std::string& scene);

std::string PlayHelp();
// The commands, one a line, as `help` shows them at the prompt.
std::string CommandsHelp();
// `args` are the words after "play"; the prompt reads standard input. Returns the exit code.
int PlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same, reading the prompt's commands from `in`.
int RunPlay(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
// Plays with options already read: exit 0 when the play ran to its end (or
// to `quit`), 1 when the scene or its walkthrough cannot be loaded, 2 for a
// bad script line.
int Play(const PlayOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace keld::app
