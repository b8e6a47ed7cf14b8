/*
 * Turns free text into request names with passwords, and back into words. splitRequestWords cuts
 * the text at white space and passes each word through requestableName, which ends it at the first
 * control byte; requestWord writes one name in the form the splitter reads.
 */
#include "fido/file_request.h"

#include <algorithm>

#include "platform/text.h"

namespace fido {

bool isControlByte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool holdsBlankOrControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c == ' ' || isControlByte(c); });
}

std::string requestableName(std::string_view text) {
    const auto end = std::find_if(text.begin(), text.end(), isControlByte);
    return platform::trimmed(text.substr(0, static_cast<std::size_t>(end - text.begin())));
}

std::string requestWord(const RequestedName& name) {
    return name.password.empty() ? name.name : name.name + " !" + name.password;
}

std::vector<RequestedName> splitRequestWords(std::string_view text) {
    std::vector<RequestedName> names;
    bool passwordTaken = false;
    std::string_view rest = text;
    for (;;) {
        const std::size_t start = rest.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        const std::string word = requestableName(rest.substr(0, end));
        rest.remove_prefix(end);
        if (word.empty()) continue;
        // With "A.ZIP !x !y B.ZIP", A.ZIP gets x, !y is passed over, and B.ZIP may take a password
        // of its own; a lone "!" does not use that chance up.
        if (word.front() != '!') {
            names.push_back(RequestedName{word, {}});
            passwordTaken = false;
        } else if (!names.empty() && !passwordTaken && word.size() > 1) {
            names.back().password = word.substr(1);
            passwordTaken = true;
        }
    }
    return names;
}

}  // namespace fido
