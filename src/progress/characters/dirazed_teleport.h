#pragma once
// Dirazed's teleport away: the character stops taking presses, sparks where
// it stands and where it arrives (that second burst stays in the world when
// the character goes), and 6 s later it is gone: `teleported` set, its map
// icon off and its holder (this component's object) switched off, which
// saves the level through the character's disable step.
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class DirazedNPCQuarnel;
class DirazedNPCTolvanir;
class NPC;

class DirazedTeleport : public Behaviour {
public:
    static constexpr float kTeleportSeconds = 6.0f;
    static constexpr const char* kMapIcon = "DirazedIcon";

    Ref<GameObject> particleStart;
    Ref<GameObject> particleEnd;
    Ref<DirazedNPCQuarnel> dirazedQuarnel;    // exactly one of the two is set
    Ref<DirazedNPCTolvanir> dirazedTolvanir;

    Routine ITeleport();
    // Starts the teleport unless it is under way.
    void Teleport();
    bool Teleporting() const { return sequence_.IsRunning(); }

private:
    NPC* Character() const;
    void MarkTeleported();

    Coroutine sequence_;
};

// Marks the Dirazed characters' objects; it has no behaviour.
class Dirazed : public Behaviour {};

}  // namespace keld
