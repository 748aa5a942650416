// keld: the game's headless runner. Each subcommand is one entry of the
// table below; its handler gets the words after the subcommand's name.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/play.h"
#include "app/run_command.h"

namespace {

struct Command {
    const char* name;
    const char* synopsis;
    const char* summary;
    int (*handler)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

// Declared ahead because the table points to Help, while Help searches the table through Find.
int Help(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

const Command kCommands[] = {
    {"play", "play [options]", "play the demo world along a walkthrough, or at a prompt", keld::app::PlayCommand},
    {"run", "run SCENE [options]", "load a content scene and step it headless", keld::app::RunCommand},
    {"help", "help [COMMAND]", "show this text, or a command's own help", Help},
};

std::string Usage() {
    std::string out = "keld - the game, headless\n\nUsage:\n";
    std::size_t width = 0;
    for (const Command& c : kCommands) width = std::max(width, std::string(c.synopsis).size());
    for (const Command& c : kCommands)
        out += "  keld " + std::string(c.synopsis) + std::string(width - std::string(c.synopsis).size() + 3, ' ') +
               c.summary + "\n";
    // "--help" takes 6 characters of the synopsis column. The widest synopsis, "run SCENE
    // [options]", has 19, so 19 - 6 + 3 = 16 spaces follow; the test keeps the unsigned
    // subtraction from wrapping if the table gets narrower.
    out += "  keld --help" + std::string(width > 6 ? width - 6 + 3 : 3, ' ') + "the same as 'keld help'\n";
    out += "\n'keld COMMAND --help' shows a command's options.\n";
    return out;
}

const Command* Find(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

int Help(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        out << Usage();
        return keld::cli::kExitOk;
    }
    const Command* c = Find(args[0]);
    // "help help" is answered here with the usage text. Passed on below, Help would get "--help"
    // as a command name and report it as unknown.
    if (!c || c->handler == Help) {
        if (c) {
            out << Usage();
            return keld::cli::kExitOk;
        }
        err << "keld help: unknown command '" << args[0] << "' (see 'keld help')\n";
        return keld::cli::kExitUsage;
    }
    // The command prints its own help, and its exit status becomes this one's.
    return c->handler({"--help"}, out, err);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "keld: needs a command (see 'keld help')\n";
        return keld::cli::kExitUsage;
    }
    // A copy, since the erase below removes the element it comes from; the handler gets just the
    // words after the name.
    const std::string name = args.front();
    args.erase(args.begin());
    // Checked before Find because the table has no such names. Further words are ignored: "keld
    // --help run" shows the general usage.
    if (name == "--help" || name == "-h") return Help({}, std::cout, std::cerr);
    const Command* c = Find(name);
    if (!c) {
        std::cerr << "keld: unknown command '" << name << "' (see 'keld help')\n";
        return keld::cli::kExitUsage;
    }
    return c->handler(args, std::cout, std::cerr);
}
