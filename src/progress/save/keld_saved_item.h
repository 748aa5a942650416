#pragma once
// Marks a scene object for saving. Its saved-field list names the public
// fields of its components that go into the scene's save file; the object's
// name prefixes all its tags, so saved objects of one scene need distinct
// names.
#include <vector>

#include "platform/scene_object.h"
#include "progress/save/keld_save_object.h"

namespace keld {

class KeldSavedItem : public Behaviour {
public:
    std::vector<KeldSaveObject> objectsToSave;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLoaded();
};

}  // namespace keld
