/*
 * Shows a character's face by pointing one material at a texture and an offset inside it. Two
 * coroutines share that material and npcTalking decides between them: Blink runs while the flag is
 * clear, LipSync sets it and loops until other code clears it. The end of a talk goes through
 * ResetFace, which restores the resting face and starts Blink again. The cell table is built by
 * SetupFaces the first time SetFace or LipSync finds it empty.
 */
#include "progress/characters/npc_face_material_manager.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/random.h"

namespace keld {

namespace {
constexpr int kFacesPerTexture = 4;
constexpr float kBlinkMin = 3.0f, kBlinkMax = 4.0f, kBlinkLength = 0.1f;
constexpr int kMouthMinHundredths = 5, kMouthMaxHundredths = 39;
constexpr const char* kTalking = "Talking";
}  // namespace

void NPCFaceMaterialManager::Start() { blinkSequence_ = StartCoroutine(Blink()); }

// The debug switch is consumed at once, so one setting toggles the talk once. Clearing npcTalking
// does not stop LipSync directly; it leaves its loop after the wait under way.
void NPCFaceMaterialManager::Update() {
    if (!debugChangeLipSyncState) return;
    debugChangeLipSyncState = false;
    if (!npcTalking)
        StartCoroutine(LipSync());
    else
        npcTalking = false;
}

// Example: numberOfFaces 6 with two textures gives the four cells of texture 0, then (0, 0) and
// (0, 0.5) of texture 1.
void NPCFaceMaterialManager::SetupFaces() {
    // Texture by texture, column x and inside it row y: (0, 0), (0, 0.5),
    // (0.5, 0), (0.5, 0.5); up to numberOfFaces cells.
    faceLocations.clear();
    for (int texture = 0; texture < static_cast<int>(faceTextures.size()); ++texture)
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 2; ++y) {
                if (static_cast<int>(faceLocations.size()) >= numberOfFaces) return;
                faceLocations.emplace_back(texture, Vector2(x * 0.5f, y * 0.5f));
            }
    // Reached also when the textures hold exactly the number asked for, hence the comparison
    // before warning.
    if (static_cast<int>(faceLocations.size()) < numberOfFaces)
        Warn(gameObject()->name, "" + std::to_string(numberOfFaces) + " faces asked for, but " +
                   std::to_string(faceTextures.size()) + " textures hold only " +
                   std::to_string(faceTextures.size() * kFacesPerTexture));
}

// The index is checked before the material, so a bad one is logged even on a face without a
// material.
void NPCFaceMaterialManager::SetFace(int faceLocation) {
    if (faceLocations.empty()) SetupFaces();
    if (faceLocation < 0 || faceLocation >= static_cast<int>(faceLocations.size())) {
        Warn(gameObject()->name, "there is no face " + std::to_string(faceLocation) + " (" +
                   std::to_string(faceLocations.size()) + " built)");
        return;
    }
    if (!faceMaterial) return;
    const FaceLocation& cell = faceLocations[faceLocation];
    faceMaterial->mainTexture = faceTextures[cell.textureNumber];
    faceMaterial->mainTextureOffset = cell.offset;
}

// The smaller of the two counts matters when numberOfFaces is changed after the cells were built.
int NPCFaceMaterialManager::DrawableFaces() const {
    return std::min(numberOfFaces, static_cast<int>(faceLocations.size()));
}

// A talk may begin during either wait, so the flag is read again before each face change;
// otherwise a blink would overwrite a mouth face.
Routine NPCFaceMaterialManager::Blink() {
    while (!npcTalking) {
        co_yield WaitForSeconds(Random::Engine().Range(kBlinkMin, kBlinkMax));
        if (!npcTalking) SetFace(blinkFaceLocation);
        co_yield WaitForSeconds(kBlinkLength);
        if (!npcTalking) SetFace(defaultFaceLocation);
    }
}

Routine NPCFaceMaterialManager::LipSync() {
    npcTalking = true;
    // A later LipSync raises the counter, and this one then returns at its next wake-up without
    // calling ResetFace, which would disturb the newer talk.
    const unsigned generation = ++lipSyncGeneration_;
    if (faceLocations.empty()) SetupFaces();
    const int faces = DrawableFaces();
    const bool defaultDrawable = defaultFaceLocation >= 0 && defaultFaceLocation < faces;
    // Guards the redraw loop below, which could never end if the resting face were the sole
    // choice. With one face and default 0, 1 > 1 is false; with four faces, 4 > 1 is true.
    const bool anyMouth = faces > (defaultDrawable ? 1 : 0);
    int current = defaultFaceLocation;
    while (npcTalking) {
        if (anyMouth) {
            // Drawn again while it is the resting face.
            do current = Random::Engine().Range(0, faces);
            while (current == defaultFaceLocation);
            SetFace(current);
        }
        // With no mouth face to show, the resting face stays and the wait
        // still paces the loop.
        co_yield WaitForSeconds(
            static_cast<float>(Random::Engine().Range(kMouthMinHundredths, kMouthMaxHundredths + 1)) / 100.0f);
        if (generation != lipSyncGeneration_) co_return;  // a newer talk took over
    }
    ResetFace();
}

// npcTalking must be clear before this call, since a Blink started during a talk ends at once. The
// old sequence is stopped first so that two never blink together.
void NPCFaceMaterialManager::ResetFace() {
    SetFace(defaultFaceLocation);
    StopCoroutine(blinkSequence_);
    if (gameObject()->activeInHierarchy()) blinkSequence_ = StartCoroutine(Blink());
}

// LipSync raises npcTalking itself. Invoke finds StopTalking by name, so the string has to match
// the method registered below.
void NPCTalkTest::Update() {
    if (!startTalking) return;
    startTalking = false;
    if (animator) animator->SetBool(kTalking, true);
    if (materialManager) StartCoroutine(materialManager->LipSync());
    Invoke("StopTalking", talkTime);
}

void NPCTalkTest::StopTalking() {
    if (animator) animator->SetBool(kTalking, false);
    if (materialManager) materialManager->npcTalking = false;
}

KELD_REGISTER(FaceLocation, void)
    .Field("textureNumber", &FaceLocation::textureNumber)
    .Field("offset", &FaceLocation::offset);

KELD_REGISTER(NPCFaceMaterialManager, Behaviour)
    .Field("faceMaterial", &NPCFaceMaterialManager::faceMaterial)
    .Field("faceTextures", &NPCFaceMaterialManager::faceTextures)
    .Field("numberOfFaces", &NPCFaceMaterialManager::numberOfFaces)
    .Field("defaultFaceLocation", &NPCFaceMaterialManager::defaultFaceLocation)
    .Field("blinkFaceLocation", &NPCFaceMaterialManager::blinkFaceLocation)
    .Field("faceLocations", &NPCFaceMaterialManager::faceLocations)
    .Field("npcTalking", &NPCFaceMaterialManager::npcTalking)
    .Field("debugChangeLipSyncState", &NPCFaceMaterialManager::debugChangeLipSyncState)
    .Method("SetFace", &NPCFaceMaterialManager::SetFace)
    .Method("LipSync", &NPCFaceMaterialManager::LipSync)
    .Method("Blink", &NPCFaceMaterialManager::Blink)
    .Method("ResetFace", &NPCFaceMaterialManager::ResetFace)
    .Method("SetupFaces", &NPCFaceMaterialManager::SetupFaces);

KELD_REGISTER(NPCTalkTest, Behaviour)
    .Field("materialManager", &NPCTalkTest::materialManager)
    .Field("animator", &NPCTalkTest::animator)
    .Field("startTalking", &NPCTalkTest::startTalking)
    .Field("talkTime", &NPCTalkTest::talkTime)
    .Method("StopTalking", &NPCTalkTest::StopTalking);

}  // namespace keld
