// Registers this area's windows with the main window.
#include "masters/register_windows.h"

namespace pelm::masters {

void register_lists_windows() {}

}  // namespace pelm::masters
