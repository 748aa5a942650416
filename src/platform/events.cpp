#include "platform/events.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace keld {

void SceneEvent::Invoke(const MethodArg& dynamicArg) const {
    for (const auto& e : entries) {
        Object* o = e.target.get();
        if (!o) continue;
        const MethodArg& arg = std::holds_alternative<std::monostate>(e.argument) ? dynamicArg : e.argument;
        Component* target = dynamic_cast<Component*>(o);
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            target = nullptr;
            if (!e.component.empty()) {
                target = FindComponentOfType(go, e.component);
            } else {
                for (const auto& c : go->components())
                    if (TypeRegistry::HasMethod(c.get(), e.method)) {
                        target = c.get();
                        break;
                    }
            }
            if (!target) {
                LogWarning("Scene event: no component on '" + go->name + "' has a method '" + e.method + "'");
                continue;
            }
        }
        if (target) TypeRegistry::Call(target, e.method, arg);
    }
}

bool Codec<SceneEvent>::Read(SceneEvent& v, const Json& j, LoadContext& ctx, std::string& err) {
    if (!j.is_array()) {
        err = "expected a list of listeners, got " + JsonKind(j);
        return false;
    }
    SceneEvent out;
    for (const auto& item : j) {
        if (!item.is_object() || !item.contains("target") || !item.contains("method") || !item["method"].is_string()) {
            err = "a listener needs \"target\" and \"method\"";
            return false;
        }
        SceneEventEntry e;
        ObjectRef target = ResolveObjectRef(item["target"], ctx);
        if (!target.object) {
            err = std::move(target.error);
            return false;
        }
        e.target = target.object;
        std::string comp = std::move(target.component);
        if (auto c = item.find("component"); c != item.end()) {
            if (!c->is_string()) {
                err = "a listener's \"component\" must be a string";
                return false;
            }
            comp = c->get<std::string>();
        }
        e.component = comp;
        e.method = item["method"].get<std::string>();
        if (auto a = item.find("argument"); a != item.end()) {
            long long whole = 0;
            float number = 0.0f;
            if (a->is_boolean()) e.argument = a->get<bool>();
            else if (a->is_number_integer()) {
                if (!JsonIntegerIn(*a, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), whole, err)) {
                    err = "a listener's argument: " + err;
                    return false;
                }
                e.argument = static_cast<int>(whole);
            } else if (a->is_number()) {
                if (!JsonToFloat(*a, number, err)) {
                    err = "a listener's argument: " + err;
                    return false;
                }
                e.argument = number;
            } else if (a->is_string()) e.argument = a->get<std::string>();
            else if (a->is_object() && a->size() == 1 && a->contains("object")) {
                // {"object": "Path"}: a scene object passed to the method (`"Path:Type"`: its component).
                ObjectRef argRef = ResolveObjectRef((*a)["object"], ctx);
                if (!argRef.object) {
                    err = std::move(argRef.error);
                    return false;
                }
                Object* arg = argRef.object;
                if (!argRef.component.empty()) {
                    arg = FindComponentOfType(argRef.object, argRef.component);
                    if (!arg) {
                        err = "a listener's argument: object '" + (*a)["object"].get<std::string>() +
                              "' has no component of that type";
                        return false;
                    }
                }
                e.argument = Ref<Object>(arg);
            } else {
                err = "a listener's argument must be a bool, number, string or {\"object\": path}";
                return false;
            }
        }
        out.entries.push_back(std::move(e));
    }
    v = std::move(out);
    return true;
}

}  // namespace keld
