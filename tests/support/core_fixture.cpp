#include "core_fixture.h"

#include "settings/config.h"

namespace varo_test {

void CoreTest::SetUp() {
    HeadlessTest::SetUp();
    settings::resetConfig();
}

}  // namespace varo_test
