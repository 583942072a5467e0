// The scrolling file list (ACh-B2h, C3h).
#include "host/VirtualHost.h"
#include "host/VirtualHostImpl.h"

namespace host {

void VirtualHost::listSetAttributes(uint16_t, uint16_t, uint16_t attributeArea, uint16_t,
                                    uint16_t) {
    impl_->list.attributeArea = attributeArea;
}

void VirtualHost::listSetNames(uint8_t, uint16_t, uint16_t, uint16_t nameArea, uint16_t, uint16_t) {
    impl_->list.nameArea = nameArea;
}

void VirtualHost::listSetCount(uint16_t, uint16_t count, uint16_t, uint16_t) {
    impl_->list.count = count;
}

void VirtualHost::listSetArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
                              uint8_t columns, uint8_t itemWidth, uint16_t, uint16_t segment) {
    FileList& list = impl_->list;
    list.left = left;
    list.top = top;
    list.right = right;
    list.bottom = bottom;
    list.columns = columns == 0 ? 1 : columns;
    list.itemWidth = itemWidth;
    list.segment = segment;
}

ListRunResult VirtualHost::listRun(uint8_t) {
    return {};
}
void VirtualHost::listSaveState(std::span<uint8_t, kListStateSize>) {}
void VirtualHost::listRestoreState(std::span<const uint8_t, kListStateSize>) {}
void VirtualHost::listSetExitKeys(std::span<const uint8_t>) {}

}  // namespace host
