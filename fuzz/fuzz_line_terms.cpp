// The filelist line terms: any line. The columns picked lie inside the line,
// and a name picked is its 12-byte pick column (blanks for a line that offers none).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fido/line_terms.h"

namespace {

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    if (!inside(fido::pickColumn(line), line)) std::abort();
    if (!inside(fido::nameColumn(line), line)) std::abort();
    if (!inside(fido::baseName(line), line)) std::abort();
    const bool selectable = fido::isSelectable(line);
    const std::string name = fido::pickName(line);
    if (name.size() != 12 && name.size() != fido::pickColumn(line).size()) std::abort();
    if (!selectable && name != std::string(12, ' ')) std::abort();
    (void)fido::sizeField(line);
    (void)fido::isFileEntry(line);
    return 0;
}
