// What a file-level nodelist operation came to: the file it wrote (or
// found), or the two lines of the error box that tell why not.
#pragma once

#include <string>

namespace nodelist {

struct Outcome {
    std::string path;     // the file written or found
    std::string failure;  // empty on success: what went wrong
    std::string remedy;   // what follows or what to do
    bool ok() const { return failure.empty(); }
};

inline Outcome failed(std::string failure, std::string remedy) {
    return Outcome{.failure = std::move(failure), .remedy = std::move(remedy)};
}

}  // namespace nodelist
