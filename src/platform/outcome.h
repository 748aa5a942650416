#pragma once

#include <string>
#include <utility>

namespace keld {

// Whether a step was done, or the one-line reason it was not.
struct [[nodiscard]] Outcome {
    bool ok = false;
    std::string error;

    static Outcome Done() { return {true, {}}; }
    static Outcome Failed(std::string why) { return {false, std::move(why)}; }
};

}  // namespace keld
