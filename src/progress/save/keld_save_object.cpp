/*
 * Fills a saved-field record from four texts, joins it into one labelled text, and registers its
 * fields by name.
 */
#include "progress/save/keld_save_object.h"

#include <utility>

namespace keld {

// In the initialisers the bare names mean the parameters, which the moves leave with unspecified
// content; a body added here would have to reach the fields through this->.
KeldSaveObject::KeldSaveObject(std::string variableName, std::string variableType, std::string variableValue,
                               std::string variableScript)
    : variableName(std::move(variableName)),
      variableType(std::move(variableType)),
      variableValue(std::move(variableValue)),
      variableScript(std::move(variableScript)) {}

std::string KeldSaveObject::ToString() const {
    return "Name: " + variableName + "\nType: " + variableType + "\nValue: " + variableValue +
           "\nScript: " + variableScript;
}

KELD_REGISTER(KeldSaveObject, void)
    .Field("variableName", &KeldSaveObject::variableName)
    .Field("variableType", &KeldSaveObject::variableType)
    .Field("variableValue", &KeldSaveObject::variableValue)
    .Field("variableScript", &KeldSaveObject::variableScript);

}  // namespace keld
