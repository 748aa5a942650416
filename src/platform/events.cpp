#include "platform/events.h"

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
        std::string comp;
        GameObject* go = ResolveObjectRef(item["target"], ctx, comp, err);
        if (!go) return false;
        e.target = go;
        e.component = item.value("component", comp);
        e.method = item["method"].get<std::string>();
        if (auto a = item.find("argument"); a != item.end()) {
            if (a->is_boolean()) e.argument = a->get<bool>();
            else if (a->is_number_integer()) e.argument = a->get<int>();
            else if (a->is_number()) e.argument = a->get<float>();
            else if (a->is_string()) e.argument = a->get<std::string>();
            else {
                err = "a listener's argument must be a bool, number or string";
                return false;
            }
        }
        out.entries.push_back(std::move(e));
    }
    v = std::move(out);
    return true;
}

}  // namespace keld
