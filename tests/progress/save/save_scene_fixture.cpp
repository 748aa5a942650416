/*
 * Registers SaveProbe's six data fields by name, so that saved entries can find them; its
 * announcement counters stay unregistered.
 */
#include "progress/save/save_scene_fixture.h"

#include "platform/registry.h"

namespace keld::test {

KELD_REGISTER(SaveProbe, Behaviour)
    .Field("flag", &SaveProbe::flag)
    .Field("number", &SaveProbe::number)
    .Field("amount", &SaveProbe::amount)
    .Field("label", &SaveProbe::label)
    .Field("note", &SaveProbe::note)
    .Field("notText", &SaveProbe::notText);

}  // namespace keld::test
