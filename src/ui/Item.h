#pragma once
// One slot of the skin shop as the scene lists it: the slot's button and a price that the scene
// may carry for the designer's reference. The shop never reads `price`; what a skin costs comes
// from the remote prices (MenuShop::GetPrice) and is fixed into the button when the shop is made.

#include "engine/Ref.h"
#include "engine/Registry.h"
#include "ui/BuyItemButton.h"

namespace vx {

struct Item {
    Ref<BuyItemButton> itemButton;
    int price = 0;

    static void Reflect(RecordBuilder<Item>& b) {
        b.Field("itemButton", &Item::itemButton).Field("price", &Item::price);
    }
};

}  // namespace vx
