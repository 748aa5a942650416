#pragma once
// Base of every talking character. A press within reach starts (or
// advances) a conversation, which the runner plays exchange by exchange, each
// as four resumable steps: the character's line, the items it gives, the
// player's reply and the items it takes. Each step sets its flag in
// `saveConversation` when it ends, so a conversation left part-way (the
// character disabled, the game saved and quit) resumes at the first step
// whose flag is clear. Which conversation a press starts, and what follows
// when it ends, is each character's own AdvanceDialog.
//
// The contract of AdvanceDialog: with `saveConversation` not empty, run
// HandleConversation(saveConversationNumber) to its end; otherwise choose a
// conversation, store its number in saveConversationNumber and run it, or
// clear `talking` when none is due. When the runner ends, mark the
// conversation finished where the character lets it, run a quest pass
// (FinishConversation does both) and clear `talking`.
#include <memory>
#include <string>
#include <vector>

#include "frame/clickable.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/sprite_renderer.h"
#include "platform/ui.h"
#include "progress/characters/conversation.h"
#include "progress/characters/save_conversation.h"
#include "progress/save/loaded_subscription.h"

namespace keld {

class GameController;
class InventoryController;
class NPCFaceMaterialManager;

class NPC : public Clickable, public AnimatorIKReceiver {
public:
    static constexpr int kLineLength = 30;
    static constexpr const char* kBusyMessage = "Try to do that again when you are\ndone with the current conversation!";

    std::vector<ConversationRef> conversations;
    std::vector<bool> conversationsFinished;  // saved; read by the quests
    std::vector<std::string> conversationItems;
    Ref<TextMesh> characterText;
    Ref<TextMesh> playerText;
    Ref<SpriteRenderer> advanceIcon;
    Ref<GameObject> worldItems;  // one child per reward: name + "WLOD", its first child the WorldItem
    bool advanceDialog = false;
    bool talking = false;
    bool startAdvanceSequence = false;
    bool disabledWhileTalking = false;
    bool clickedToSkip = false;
    Ref<Animator> anim;
    Ref<Transform> head;
    Ref<InventoryController> inventoryScript;
    Ref<AudioSource> aud;
    MaterialRef cursorMat;
    Color opaque{1.0f, 1.0f, 1.0f, 1.0f};
    Color clear{1.0f, 1.0f, 1.0f, 0.0f};
    AudioClipRef takenItemClip;
    Ref<NPCFaceMaterialManager> faceMaterialManager;
    float interactionDistance = 5.0f;
    std::string selectedItem;
    Ref<GameController> gameScript;
    Ref<Transform> itemTakeSceneObject;
    std::vector<SaveConversation> saveConversation;  // saved
    int saveConversationNumber = 0;
    Coroutine advanceDialogSequence;
    // How many items of the give or take step under way have already left or
    // reached the bag; saved with saveConversation, so that a save made in
    // the middle of such a step gives or takes none of them again. 0 between
    // steps.
    int itemsDoneInStep = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;
    void OnAnimatorIK(int layerIndex) override;

    virtual Routine AdvanceDialog() = 0;
    virtual void OnLoaded() = 0;

    void OnPointerDown() override;

    Routine HandleConversation(int conversationNum);
    Routine HostSpeak(DialogArray dialogArray, int dialogNum, bool shouldWaitPlayerInput);
    Routine RewardItems(DialogArray dialogArray, int dialogNum);
    Routine PlayerSpeak(DialogArray dialogArray, int conversationNum, int dialogNum, bool shouldWaitPlayerInput);
    Routine TakenItems(DialogArray dialogArray, int dialogNum);
    Routine MoveTakenItemFromPlayer(GameObject* takenItemObject);
    static std::string SpliceText(const std::string& inputText, int lineLength);
    void clearText();

protected:
    // The end of a conversation for a character that lets it finish: the
    // flag (when the number is one of the conversations) and a quest pass.
    void FinishConversation(int conversationNum);
    // True when the conversation is finished; false for a number out of range.
    bool ConversationFinished(int conversationNum) const;
    // Puts the resume state in step with the conversations: flags that do not
    // fit the conversation under way are dropped, conversationsFinished is
    // padded to one flag per conversation.
    void CheckResumeState();
    void SetCursorOpaque() { SetCursor(opaque); }
    // The enable and load step of a character that can leave the level:
    // gone, its parent object (the character's holder) is switched off;
    // otherwise it shows its default face. The cursor is opaque either way.
    void StayOrLeave(bool gone);
    // True when the number is one of `canFinish`.
    static bool Listed(const std::vector<int>& canFinish, int conversationNum);
    // After HandleConversation: a conversation that ran to its end and may
    // finish is finished (FinishConversation). True when it was.
    bool FinishIfAllowed(const std::vector<int>& canFinish, int conversationNum);
    // The last HandleConversation ran to its end (not stopped by a content fault).
    bool ConversationCompleted() const { return conversationCompleted_; }

private:
    // The step the runner was in cannot go on (content fault): logged, and
    // the character is left ready for a fresh press.
    void AbandonConversation(const std::string& reason);
    void SetAdvanceIconAlpha(float alpha);
    void ShowAdvanceIcon(bool shown);
    void SetCursor(const Color& c);
    void SetText(const Ref<TextMesh>& text, const std::string& value);
    void StopFace();
    // Waits up to `seconds` of game time; a click ends it early and is
    // consumed. True when a click ended it.
    Routine Pause(float seconds, bool* clicked);
    Routine WaitForClick();
    void SubscribeClearText();
    void UnsubscribeClearText();
    void SaveScene();
    void LeaveConversation();

    bool conversationCompleted_ = false;
    LoadedSubscription loaded_;
    bool clearTextSubscribed_ = false;
    std::vector<Ref<GameObject>> takenCopies_;  // flights under way
};

// A character's level-of-detail copy: looks at the player too.
class NPCLODController : public Behaviour, public AnimatorIKReceiver {
public:
    Ref<Animator> anim;
    Ref<Transform> head;

    void Start() override;
    void OnAnimatorIK(int layerIndex) override;
};

// Placeholders kept for scenes that carry them; they do nothing.
class NPCBackup : public Behaviour {
public:
    ~NPCBackup() override = 0;
};
class NPCBackup2 : public Behaviour {
public:
    ~NPCBackup2() override = 0;
};

}  // namespace keld
