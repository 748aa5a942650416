/*
 * Holds one table from C++ type to its save name and type-erased adapter, which it owns. A pointer
 * handed out by the lookup lasts until that type is registered again or removed.
 */
#include "platform/save_types.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/log.h"

namespace keld {
namespace {

struct Entry {
    std::string name;
    std::shared_ptr<const void> adapter;
};

// Built on first use, so registrations made by static objects in other files find it ready
// whatever the start-up order.
std::map<std::type_index, Entry>& entries() {
    static std::map<std::type_index, Entry> e;
    return e;
}

}  // namespace

void SaveTypeRegistry::add(std::type_index type, std::string_view name, std::shared_ptr<const void> adapter) {
    for (const auto& [other, entry] : entries())
        if (other != type && entry.name == name)
            LogWarning("Save types: \"" + std::string(name) +
                       "\" is registered for two C++ types; their records cannot be told apart");
    entries()[type] = Entry{std::string(name), std::move(adapter)};
}

const void* SaveTypeRegistry::find(std::type_index type) {
    const auto it = entries().find(type);
    return it == entries().end() ? nullptr : it->second.adapter.get();
}

void SaveTypeRegistry::remove(std::type_index type) { entries().erase(type); }

namespace save_detail {

std::string DescribeCppType(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates with malloc, hence free rather than delete; a null result may be
    // freed too.
    std::free(demangled);
    return out;
}

}  // namespace save_detail
}  // namespace keld
