// Registration of the service tools and the service-call register windows.
#pragma once

namespace pelm::maintenance {

void register_service_windows();

}  // namespace pelm::maintenance
