// The save store opened on a file of arbitrary bytes: refused, or opened and then read and
// written like the game does. Nothing it does may crash, whatever the file holds.

#include "FuzzSupport.h"
#include "platform/SqliteKeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = vx::fuzz::Scratch() / "store";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const auto file = vx::fuzz::WriteInput(folder / "save.db", data, size);
    std::string error;
    auto store = vx::SqliteKeyValueStore::Open(file, &error);
    if (!store) return 0;
    for (const char* key : {"Level", "coins", "Skin", "ShopMask", "jump_power", ""}) {
        (void)store->HasKey(key);
        (void)store->Get(key);
    }
    {
        vx::StoreTransaction transaction(store.get());
        store->SetInt("coins", 5);
        store->SetString("ShopMask", "11");
        (void)transaction.Commit();
    }
    store->SetFloat("jump_power", 1.5f);
    store->DeleteKey("Level");
    (void)store->IntegrityCheck(nullptr);
    return 0;
}
