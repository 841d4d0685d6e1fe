/*
 * Keeps the one installed device factory in a function-local static, starting as NoOutletDevices,
 * and hands out references to it.
 */
#include "data/outlet_devices.h"

namespace {
std::shared_ptr<OutletDevices>& slot() {
    static std::shared_ptr<OutletDevices> devices = std::make_shared<NoOutletDevices>();
    return devices;
}
}  // namespace

void install_outlet_devices(std::shared_ptr<OutletDevices> devices) {
    slot() = devices ? std::move(devices) : std::make_shared<NoOutletDevices>();
}

OutletDevices& outlet_devices() {
    return *slot();
}
