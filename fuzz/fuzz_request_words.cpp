// The split of a typed or stored subject into names and their passwords:
// every name is one word a request can carry (no blank, no control byte, no
// leading '!'), every password one word too, and the subject the names give
// back splits into the same names again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fido/file_request.h"
#include "fido/subjects.h"

namespace {

bool oneWord(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<fido::RequestedName> names = fido::splitRequestWords(text);
    std::string again;
    for (const fido::RequestedName& name : names) {
        if (!oneWord(name.name) || name.name.front() == '!') std::abort();
        if (!name.password.empty() && !oneWord(name.password)) std::abort();
        if (!again.empty()) again += ' ';
        again += fido::requestWord(name);
    }
    if (fido::splitRequestWords(again) != names) std::abort();
    // Packed into subjects, every name goes out once, in its order.
    std::string packed;
    for (const fido::Subject& subject : fido::packSubjects(names)) {
        if (subject.text.size() >= fido::kSubjectLimit && subject.nameCount != 1) std::abort();
        if (!packed.empty()) packed += ' ';
        packed += subject.text;
    }
    if (packed != again) std::abort();
    return 0;
}
