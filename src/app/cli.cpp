/*
 * Turns a subcommand's words into checked values in two steps. Parse sorts the words into
 * positionals and named texts, using the OptionSpec table only to learn which names exist and
 * which take a value. Number, Integer and Unsigned then convert one named text each, or give the
 * fallback unchecked when the option is absent. Errors travel back as text in the results, and
 * printing them is left to the caller.
 */
#include "app/cli.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace keld::cli {
namespace {

const OptionSpec* FindSpec(const std::vector<OptionSpec>& specs, const std::string& name) {
    for (const auto& s : specs)
        if (s.name == name) return &s;
    return nullptr;
}

std::string Shown(const std::string& text) { return "'" + text + "'"; }

}  // namespace

// Null means the option was not given; a flag, or an option written as "--script=", gives a
// pointer to an empty text instead. The pointer refers into `values` and lasts as long as that
// entry.
const std::string* ParsedArgs::Value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

ParseResult Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
    ParseResult result;
    ParsedArgs& out = result.args;
    bool optionsOver = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty word and a lone "-" are positionals, as is every word after "--". A word such
        // as "-5" is refused as an unknown option unless an option before it takes it as its
        // value.
        if (optionsOver || a.size() < 2 || a[0] != '-') {
            out.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsOver = true;
            continue;
        }
        std::string name, value;
        bool inlineValue = false;
        // Goes through the same lookup as a long option, so it fails as "--help" when the specs
        // have no such entry.
        if (a == "-h") {
            name = "help";
        } else if (a.rfind("--", 0) == 0) {
            name = a.substr(2);
            // Splits at the first '=' only: "--script=a=b" gives the name "script" and the value
            // "a=b".
            if (auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                inlineValue = true;
            }
        } else {
            result.error = "unknown option " + Shown(a);
            return result;
        }
        const OptionSpec* spec = FindSpec(specs, name);
        if (!spec) {
            result.error = "unknown option " + Shown("--" + name);
            return result;
        }
        if (out.Has(name)) {
            result.error = "--" + name + " is given twice";
            return result;
        }
        if (spec->valueName.empty()) {
            if (inlineValue) {
                result.error = "--" + name + " takes no value";
                return result;
            }
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) {
                result.error = "--" + name + " needs a value (" + spec->valueName + ")";
                return result;
            }
            // The next word is taken whatever it looks like, so "--script --log" names a file
            // "--log", and "--seed -5" reaches the number check.
            value = args[++i];
        }
        out.values[name] = value;
    }
    result.ok = true;
    return result;
}

OptionNumber<double> Number(const ParsedArgs& args, const std::string& name, double fallback, double min,
                            double max) {
    OptionNumber<double> read;
    const std::string* text = args.Value(name);
    if (!text) {
        read.value = fallback;
        return read;
    }
    double v = 0.0;
    const char* end = text->data() + text->size();
    auto r = std::from_chars(text->data(), end, v);
    // from_chars stops at the first character it cannot use, so "1.5s" reads 1.5 but leaves `ptr`
    // short of the end. The isfinite test is needed for "nan", which would slip past both range
    // comparisons.
    if (text->empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v) || v < min || v > max) {
        read.error = "--" + name + " must be a number from " + std::to_string(static_cast<long long>(min)) +
                     " to " + std::to_string(static_cast<long long>(max)) + ", not " + Shown(*text);
        return read;
    }
    read.value = v;
    return read;
}

OptionNumber<std::int64_t> Integer(const ParsedArgs& args, const std::string& name, std::int64_t fallback,
                                   std::int64_t min, std::int64_t max) {
    OptionNumber<std::int64_t> read;
    const std::string* text = args.Value(name);
    if (!text) {
        read.value = fallback;
        return read;
    }
    std::int64_t v = 0;
    const char* end = text->data() + text->size();
    auto r = std::from_chars(text->data(), end, v);
    // "1.5" fails because reading stops at the point; a number too large for 64 bits sets `ec`
    // instead of wrapping.
    if (text->empty() || r.ec != std::errc() || r.ptr != end || v < min || v > max) {
        read.error = "--" + name + " must be a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not " + Shown(*text);
        return read;
    }
    read.value = v;
    return read;
}

OptionNumber<std::uint64_t> Unsigned(const ParsedArgs& args, const std::string& name, std::uint64_t fallback) {
    OptionNumber<std::uint64_t> read;
    const std::string* text = args.Value(name);
    if (!text) {
        read.value = fallback;
        return read;
    }
    std::uint64_t v = 0;
    const char* end = text->data() + text->size();
    auto r = std::from_chars(text->data(), end, v);
    // For an unsigned type from_chars accepts no minus sign, so "-1" is an error and does not
    // become a huge number.
    if (text->empty() || r.ec != std::errc() || r.ptr != end) {
        read.error = "--" + name + " must be a whole number of 0 or more, not " + Shown(*text);
        return read;
    }
    read.value = v;
    return read;
}

std::string OptionsHelp(const std::vector<OptionSpec>& specs) {
    std::vector<std::string> heads;
    std::size_t width = 0;
    for (const auto& s : specs) {
        heads.push_back("--" + s.name + (s.valueName.empty() ? "" : " " + s.valueName));
        width = std::max(width, heads.back().size());
    }
    std::string out;
    // The longest head gets 3 spaces; with a longest of 11, a head of 5 gets 11 - 5 + 3 = 9.
    // `width` is never below a head's size, so the subtraction cannot wrap.
    for (std::size_t i = 0; i < specs.size(); ++i)
        out += "  " + heads[i] + std::string(width - heads[i].size() + 3, ' ') + specs[i].help + "\n";
    return out;
}

}  // namespace keld::cli
