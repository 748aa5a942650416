#pragma once
// A bag entry held by its place in the bag's list. It reads empty once the
// bag is gone or the list has no entry at that place any more, so a holder
// never reads a stale entry after the list was replaced or resized.
#include "platform/object.h"

namespace keld {

class InventoryController;
struct InventoryItem;

class InventoryItemRef {
public:
    InventoryItemRef() = default;
    InventoryItemRef(InventoryController* bag, int index);

    InventoryItem* get() const;
    InventoryItem* operator->() const { return get(); }
    InventoryItem& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    int index() const { return index_; }

private:
    Ref<InventoryController> bag_;
    int index_ = -1;
};

}  // namespace keld
