// The name editor (BDh).
#include "host/VirtualHost.h"
#include "host/VirtualHostImpl.h"

namespace host {

EditResult VirtualHost::editText(std::span<uint8_t>, uint8_t, uint8_t, uint8_t) {
    return {};
}

}  // namespace host
