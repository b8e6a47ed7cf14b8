#include "app/startup.h"

namespace app {

int runVaro() { return 1; }

}  // namespace app
