#include "fido/subjects.h"

#include "platform/text.h"

namespace fido {

std::vector<Subject> packSubjects(std::string_view pending, const std::vector<std::string>& names,
                                  std::string_view password) {
    std::vector<Subject> subjects;
    Subject subject{platform::trimmed(pending), 0};
    for (const std::string& name : names) {
        const bool fits = subject.text.size() + name.size() + password.size() + 1 < kSubjectLimit;
        if (!fits && !subject.text.empty()) {
            subjects.push_back(std::move(subject));
            subject = Subject{};
        }
        if (!subject.text.empty()) subject.text += ' ';
        subject.text += name;
        subject.text += password;
        ++subject.nameCount;
    }
    if (!subject.text.empty()) subjects.push_back(std::move(subject));
    return subjects;
}

}  // namespace fido
