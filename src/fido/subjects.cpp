/*
 * Packs names greedily in their given order, closing a subject once the next word would not fit.
 */
#include "fido/subjects.h"

namespace fido {

std::vector<Subject> packSubjects(const std::vector<RequestedName>& names) {
    std::vector<Subject> subjects;
    Subject subject;
    for (const RequestedName& name : names) {
        const std::string word = requestWord(name);
        // The 1 is the joining blank: 60 characters take a word of 8 (69 < 70) but not of 9.
        const bool fits = subject.text.size() + word.size() + 1 < kSubjectLimit;
        if (!fits && !subject.text.empty()) {
            subjects.push_back(std::move(subject));
            subject = Subject{};
        }
        if (!subject.text.empty()) subject.text += ' ';
        subject.text += word;
        ++subject.nameCount;
    }
    if (!subject.text.empty()) subjects.push_back(std::move(subject));
    return subjects;
}

}  // namespace fido
