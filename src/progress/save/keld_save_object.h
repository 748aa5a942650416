#pragma once
// One saved field of a scene object: the name of a public field, its type
// text ("System.Boolean", "System.Single", "System.Int32" or
// "System.String"), its value as text, and the type name of the component on
// the same object that holds the field.
#include <string>

#include "platform/registry.h"

namespace keld {

struct KeldSaveObject {
    KELD_RECORD;
    std::string variableName;
    std::string variableType;
    std::string variableValue;
    std::string variableScript;

    KeldSaveObject() = default;
    KeldSaveObject(std::string variableName, std::string variableType, std::string variableValue,
                   std::string variableScript);

    // "Name: <name>\nType: <type>\nValue: <value>\nScript: <script>"
    std::string ToString() const;

    bool operator==(const KeldSaveObject&) const = default;
};

}  // namespace keld
