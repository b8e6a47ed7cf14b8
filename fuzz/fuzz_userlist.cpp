// The user-list readers: the index region of the settings file (records read
// and written back are byte-identical) and the name and address of a line of
// FIDOUSER.LST.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "userlist/name_lookup.h"
#include "userlist/userlist_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> region(data, data + size);
    const std::vector<userlist::IndexRecord> records = userlist::decodeIndexRecords(region);
    const std::vector<uint8_t> written = userlist::encodeIndexRecords(records);
    if (userlist::decodeIndexRecords(written) != records) std::abort();
    if (userlist::encodeIndexRecords(userlist::decodeIndexRecords(written)) != written)
        std::abort();
    (void)userlist::indexTable(records);

    const std::string_view line(reinterpret_cast<const char*>(data), size);
    (void)userlist::sysopOfLine(line);
    const std::string address = userlist::addressOfLine(line, "2:240/5");
    (void)userlist::sameAddress(line, address, "2:240/5");
    return 0;
}
