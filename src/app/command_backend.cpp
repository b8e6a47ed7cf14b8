#include "app/command_backend.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text.h"
#include "ui/cp437.h"

namespace app {

namespace {

// A script cannot answer; a program that asks again and again is given up.
constexpr int kMostWaits = 100;

}  // namespace

void reportLines(std::ostream& report, std::string_view cp437Text) {
    std::string_view rest = cp437Text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string line = platform::trimmed(rest.substr(0, end));
        if (!line.empty()) report << "varo: " << ui::cp437ToUtf8(line) << "\n";
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
}

void reportFailure(std::ostream& report, const std::string& line1, const std::string& line2) {
    reportLines(report, line1 + "\n" + line2);
}

ui::Key CommandLineBackend::readKey(int timeoutMs) {
    // A look at the keyboard: nobody has typed.
    if (timeoutMs >= 0) return ui::key::kNone;
    if (++waits_ > kMostWaits) throw std::runtime_error("the program kept asking for keys");
    if (!plain_.empty()) {
        reportLines(report_, plain_);
        plain_.clear();
    }
    return ui::key::kEsc;
}

}  // namespace app
