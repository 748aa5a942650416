#pragma once
// Command-line pieces shared by the subcommands of `keld`: option parsing,
// number checks, help text and exit codes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace keld::cli {

// What `keld` returns.
enum Exit : int {
    kExitOk = 0,
    kExitContent = 1,  // the content could not be loaded (or the run failed)
    kExitUsage = 2,    // the command line is wrong
};

struct OptionSpec {
    std::string name;       // without the dashes: "seconds"
    std::string valueName;  // empty for a flag that takes no value
    std::string help;
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;  // options with values, and flags (value "")

    bool Has(const std::string& name) const { return values.count(name) > 0; }
    const std::string* Value(const std::string& name) const;
};

// Reads the arguments that follow a subcommand. Options are "--name value" or
// "--name=value"; "--" ends the options; "-h" is "--help" when `specs` has it.
// Not `ok`, with a one-line `error`, on an unknown option, a missing value, a
// value given to a flag, or an option given twice.
struct ParseResult {
    bool ok = false;
    ParsedArgs args;
    std::string error;
};
[[nodiscard]] ParseResult Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

// An option's value as a number within [min, max]: `value` is empty, with a
// one-line `error`, when the text is not such a number. Absent options give
// `fallback`.
template <class T>
struct OptionNumber {
    std::optional<T> value;
    std::string error;
};
[[nodiscard]] OptionNumber<double> Number(const ParsedArgs& args, const std::string& name, double fallback,
                                          double min, double max);
[[nodiscard]] OptionNumber<std::int64_t> Integer(const ParsedArgs& args, const std::string& name,
                                                 std::int64_t fallback, std::int64_t min, std::int64_t max);
[[nodiscard]] OptionNumber<std::uint64_t> Unsigned(const ParsedArgs& args, const std::string& name,
                                                   std::uint64_t fallback);

// One aligned line per option: "  --seconds S   help".
std::string OptionsHelp(const std::vector<OptionSpec>& specs);

}  // namespace keld::cli
