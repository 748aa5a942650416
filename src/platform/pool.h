#pragma once
// Object pooling by key. Taking an object makes it active (its enable steps
// run at once); returning it deactivates it and keeps it for the next take.
// A key's pool grows by copying the key's template when it is empty. Any
// object may be returned under any key, also one the pool did not make.
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/registry.h"

namespace keld {

class PoolSystem : public EngineSystem {
public:
    void SceneUnloaded(Scene& s) override;

    // The template that a key's pool copies, and how many inactive copies to make now.
    void AddTemplate(const std::string& key, GameObject* prefab, int count = 0);
    GameObject* Take(std::string_view key, const Vector3* position, const Quaternion* rotation);
    void Return(std::string_view key, GameObject* go);
    // Objects waiting in a key's pool.
    int FreeCount(std::string_view key) const;

private:
    struct Pool {
        Ref<GameObject> prefab;
        std::deque<Ref<GameObject>> free;
    };
    Pool& PoolOf(std::string_view key);
    std::map<std::string, Pool, std::less<>> pools_;
};

struct ObjectPool {
    static void AddTemplate(const std::string& key, GameObject* prefab, int count = 0);
    // Null (and a log line) when the pool is empty and the key has no template.
    static GameObject* Take(std::string_view key);  // where the object happens to be
    static GameObject* Take(std::string_view key, const Vector3& position, const Quaternion& rotation);
    static void Return(std::string_view key, GameObject* go);
    static int FreeCount(std::string_view key);
};

struct PoolEntry {
    KELD_RECORD;
    std::string key{};
    Ref<GameObject> prefab{};
    int count = 0;
};

// Content's list of pools: each key with its template object and the number
// of copies made when this component wakes.
// {"type": "PoolTemplates", "fields": {"pools": [{"key": "LavaBone", "prefab": "Templates/LavaBone", "count": 4}]}}
class PoolTemplates : public Behaviour {
public:
    std::vector<PoolEntry> pools{};
    void Awake() override;
};

}  // namespace keld
