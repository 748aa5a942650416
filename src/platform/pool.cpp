/*
 * Keeps inactive objects in one queue per key, hands them out again, and copies the key's template
 * when the queue runs dry. PoolSystem holds the queues, the static ObjectPool functions pass
 * through to the current engine's PoolSystem, and PoolTemplates fills queues from content when it
 * wakes. A queued reference goes empty when its object is destroyed, so Take skips such entries
 * and SceneUnloaded clears them out.
 */
#include "platform/pool.h"

#include <algorithm>

#include "platform/log.h"

namespace keld {

// Makes an empty pool for an unknown key. The reference stays good while other keys are added,
// since std::map does not move its nodes, so callers may hold it across Instantiate.
PoolSystem::Pool& PoolSystem::PoolOf(std::string_view key) {
    auto it = pools_.find(key);
    if (it == pools_.end()) it = pools_.emplace(std::string(key), Pool{}).first;
    return it->second;
}

void PoolSystem::SceneUnloaded(Scene&) {
    for (auto& [key, pool] : pools_)
        std::erase_if(pool.free, [](const Ref<GameObject>& r) { return !r; });
}

// A second call for a key replaces the template but keeps the copies already waiting.
void PoolSystem::AddTemplate(const std::string& key, GameObject* prefab, int count) {
    if (!Alive(prefab)) {
        LogError("Pool '" + key + "': the template is missing");
        return;
    }
    Pool& pool = PoolOf(key);
    pool.prefab = prefab;
    for (int i = 0; i < count; ++i) {
        GameObject* copy = Instantiate(prefab);
        if (!copy) return;
        copy->SetActive(false);
        pool.free.push_back(copy);
    }
}

// Oldest first: with a destroyed object, A and B waiting, the destroyed entry is dropped, A is
// returned and B stays.
GameObject* PoolSystem::Take(std::string_view key, const Vector3* position, const Quaternion* rotation) {
    Pool& pool = PoolOf(key);
    GameObject* go = nullptr;
    while (!go && !pool.free.empty()) {
        go = pool.free.front().get();  // null when destroyed meanwhile
        pool.free.pop_front();
    }
    if (!go) {
        if (!pool.prefab) {
            LogError("Pool '" + std::string(key) + "' is empty and has no template");
            return nullptr;
        }
        go = Instantiate(pool.prefab.get());
        if (!go) return nullptr;
        go->SetActive(false);
    }
    // Placed before activation, so that the enable steps already see the new position and
    // rotation.
    if (position) go->transform()->SetPosition(*position);
    if (rotation) go->transform()->SetRotation(*rotation);
    go->SetActive(true);
    return go;
}

void PoolSystem::Return(std::string_view key, GameObject* go) {
    if (!Alive(go)) {
        LogWarning("Pool '" + std::string(key) + "': nothing to return");
        return;
    }
    go->SetActive(false);
    Pool& pool = PoolOf(key);
    // Returning an object twice queues it once; otherwise two takes could hand out the same
    // object.
    if (std::find(pool.free.begin(), pool.free.end(), Ref<GameObject>(go)) == pool.free.end()) pool.free.push_back(go);
}

// Looks the key up without PoolOf, so asking about an unknown key creates no pool.
int PoolSystem::FreeCount(std::string_view key) const {
    auto it = pools_.find(key);
    if (it == pools_.end()) return 0;
    return static_cast<int>(std::count_if(it->second.free.begin(), it->second.free.end(),
                                          [](const Ref<GameObject>& r) { return static_cast<bool>(r); }));
}

namespace {
PoolSystem& Pools() { return Engine::Current().GetSystem<PoolSystem>(); }
}  // namespace

void ObjectPool::AddTemplate(const std::string& key, GameObject* prefab, int count) { Pools().AddTemplate(key, prefab, count); }
GameObject* ObjectPool::Take(std::string_view key) { return Pools().Take(key, nullptr, nullptr); }
GameObject* ObjectPool::Take(std::string_view key, const Vector3& position, const Quaternion& rotation) {
    return Pools().Take(key, &position, &rotation);
}
void ObjectPool::Return(std::string_view key, GameObject* go) { Pools().Return(key, go); }
int ObjectPool::FreeCount(std::string_view key) { return Pools().FreeCount(key); }

void PoolTemplates::Awake() {
    for (const PoolEntry& e : pools) {
        if (e.key.empty()) {
            LogError("PoolTemplates on '" + gameObject()->name + "': a pool without a key");
            continue;
        }
        // When two entries share a key their copies add up, and the later living prefab becomes
        // the template.
        ObjectPool::AddTemplate(e.key, e.prefab.get(), std::max(0, e.count));
    }
}

KELD_REGISTER(PoolEntry, void)
    .Field("key", &PoolEntry::key)
    .Field("prefab", &PoolEntry::prefab)
    .Field("count", &PoolEntry::count);
KELD_REGISTER(PoolTemplates, Behaviour).Field("pools", &PoolTemplates::pools);

}  // namespace keld
