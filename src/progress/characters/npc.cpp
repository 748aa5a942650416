/*
 * Runs a character's talk from the press to the finished flag. OnPointerDown() passes a click to
 * the running talk or starts AdvanceDialog(), where a character picks a conversation for
 * HandleConversation(). That runner takes each exchange through host line, rewards, player's reply
 * and taken items, and the steps set their flags in saveConversation, so a talk cut off resumes at
 * the first clear flag. An empty saveConversation means that no talk is under way. Clicks reach
 * the waiting coroutines through advanceDialog, and clickedToSkip carries one on to the next wait.
 */
#include "progress/characters/npc.h"

#include <algorithm>

#include "frame/game_controller.h"
#include "frame/vr_waypoint1.h"
#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "platform/render_settings.h"
#include "platform/utf8.h"
#include "progress/characters/npc_face_material_manager.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/world_item.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

namespace {

constexpr const char* kTalking = "Talking";
constexpr const char* kCoins = "Coins";
constexpr const char* kRewardHolderSuffix = "WLOD";
constexpr float kBusySeconds = 5.0f;
constexpr float kRewardWait = 3.0f;
constexpr float kTakenWait = 1.0f;
constexpr float kLettersPerSecond = 20.0f;
constexpr float kReplySecondsPerLetter = 0.125f;
constexpr float kLookWeight = 0.8f;
constexpr float kLODLookWeight = 1.0f;

// Characters as the player sees them (a letter outside ASCII counts once).
int Letters(const std::string& text) { return static_cast<int>(Utf8ToUtf16(text).size()); }

std::string Joined(const std::vector<std::string>& names) {
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out + "]";
}

Transform* MainCameraTransform() {
    Camera* cam = Camera::main();
    return cam ? cam->transform() : nullptr;
}

}  // namespace

// ---- life cycle ----

void NPC::OnEnable() {
    loaded_.Subscribe(this);
    // Looked up again at each enabling. It may come back null, which is why the uses below test
    // it.
    inventoryScript = FindObjectOfType<InventoryController>();
}

void NPC::Start() {
    SetCursor(opaque);
    anim = GetComponent<Animator>();
    head = MainCameraTransform();
    aud = GetComponent<AudioSource>();
    WirePointerEvents();
    CheckResumeState();
}

// Shared by disabling and quitting. It leaves saveConversation alone, so the scene is saved with
// the place the talk had reached. disabledWhileTalking later lets the resumed talk show its line
// without first waiting for a click.
void NPC::LeaveConversation() {
    if (talking) {
        startAdvanceSequence = true;
        disabledWhileTalking = true;
    }
    StopFace();
    if (faceMaterialManager) faceMaterialManager->SetFace(faceMaterialManager->defaultFaceLocation);
    SetText(playerText, "");
    SetText(characterText, "");
    ShowAdvanceIcon(true);
    SetCursor(opaque);
    // A taken item's copy in flight would stay in the air: its flight ended.
    for (const Ref<GameObject>& copy : takenCopies_)
        if (copy) Destroy(copy.get());
    takenCopies_.clear();
    SaveScene();
}

void NPC::OnDisable() {
    // A disabled character's conversation waits for the next press, also when
    // only the component is switched off (which by itself leaves sequences running).
    StopAllCoroutines();
    // OnPointerDown() asks this handle whether a talk is running. With an empty handle, the next
    // press starts the sequence again instead of sending its click to a stopped one.
    advanceDialogSequence = Coroutine();
    loaded_.Unsubscribe(this);
    UnsubscribeClearText();
    LeaveConversation();
}

void NPC::OnDestroy() {
    loaded_.Unsubscribe(this);
    UnsubscribeClearText();
}

void NPC::OnApplicationQuit() { LeaveConversation(); }

void NPC::OnAnimatorIK(int /*layerIndex*/) {
    if (!anim || !head) return;
    anim->SetLookAtWeight(kLookWeight);
    anim->SetLookAtPosition(head->position());
}

void NPC::SaveScene() {
    if (KeldSaveManager* manager = KeldSaveManager::instance.get())
        manager->Save();
    else
        Log(gameObject()->name + ": no save manager in the scene; the conversation is not saved");
}

void NPC::CheckResumeState() {
    // The list grows but does not shrink, and new entries are false: a save with 5 flags for 7
    // conversations keeps its 5 and gains two unfinished ones.
    if (conversationsFinished.size() < conversations.size()) conversationsFinished.resize(conversations.size(), false);
    if (saveConversation.empty()) {
        itemsDoneInStep = 0;
        return;
    }
    const bool known = saveConversationNumber >= 0 &&
                       saveConversationNumber < static_cast<int>(conversations.size()) &&
                       conversations[saveConversationNumber];
    // Progress is kept if it has one entry for each exchange. Ten saved entries fit a conversation
    // of ten exchanges; against one of eight they are dropped, since their flags would belong to
    // other steps.
    if (known && conversations[saveConversationNumber]->conversation.size() == saveConversation.size()) return;
    Warn(gameObject()->name, "the saved progress (" + std::to_string(saveConversation.size()) +
               " exchanges) does not fit conversation " + std::to_string(saveConversationNumber) +
               "; it is dropped and the conversation starts afresh");
    saveConversation.clear();
    // The count belongs to a step of the dropped progress; left in place, it would make the next
    // talk pass over its first items.
    itemsDoneInStep = 0;
}

// ---- the press ----

void NPC::OnPointerDown() {
    // 1. Within reach of the camera.
    if (!head) head = MainCameraTransform();
    // Reach ends just short of interactionDistance: a press at exactly that distance is ignored.
    if (!head || Distance(transform()->position(), head->position()) >= interactionDistance) return;

    // 2-3. The item in the hand, and the reply cleared by the next waypoint click.
    selectedItem = inventoryScript ? inventoryScript->SelectedItem() : "";
    SubscribeClearText();

    // 4. The icon goes back to the bag, except for the shell shown to the ghost.
    const bool ghostRule = gameObject()->name == "ghost_fbx" && selectedItem == "SingingShell" &&
                           !ConversationFinished(1) && ConversationFinished(0);
    // Stays false under the ghost rule, so the shell remains selected and does not set off the
    // busy message.
    bool itemOffer = false;
    if (!ghostRule) {
        // selectedItem already holds the name, so AdvanceDialog() can still react to the item
        // after the hand has been emptied.
        if (inventoryScript) inventoryScript->ResetCurrentlySelectedItem();
        itemOffer = !selectedItem.empty() &&
                    std::find(conversationItems.begin(), conversationItems.end(), selectedItem) != conversationItems.end();
    }

    // 5. An item offered while a conversation is under way.
    if (!saveConversation.empty() && itemOffer) {
        // The press ends here without touching advanceDialog or talking, so the talk under way
        // keeps its place and does not take the offer for a click.
        if (gameScript)
            gameScript->ShowMessage(kBusyMessage, kBusySeconds);
        else
            Warn(gameObject()->name, "no gameScript; the busy message is not shown");
        return;
    }

    // 6-8. The click goes to the running conversation, or starts one.
    SetAdvanceIconAlpha(0.5f);
    if (talking) {
        advanceDialog = true;
        // A running sequence picks the click up from advanceDialog. If talking is set but nothing
        // runs, as after a disable, the press falls through and starts the sequence again.
        if (advanceDialogSequence.IsRunning()) return;
        startAdvanceSequence = !saveConversation.empty();
    } else {
        // Set before the sequence starts, so that the next press counts as a click. The
        // character's AdvanceDialog() has to clear it on the paths where the runner does not.
        talking = true;
        startAdvanceSequence = false;
    }
    advanceDialogSequence = StartCoroutine(AdvanceDialog());
}

void NPC::SubscribeClearText() {
    // Several presses before the next waypoint click still leave one handler. clearText() removes
    // it again, so the event reaches this character once per round of talking.
    if (clearTextSubscribed_) return;
    VRWaypoint1::onwaypointClick.Add(this, &NPC::clearText);
    clearTextSubscribed_ = true;
}

void NPC::UnsubscribeClearText() {
    if (!clearTextSubscribed_) return;
    VRWaypoint1::onwaypointClick.Remove(this, &NPC::clearText);
    clearTextSubscribed_ = false;
}

void NPC::clearText() {
    SetText(playerText, "");
    UnsubscribeClearText();
}

// ---- the runner ----

Routine NPC::HandleConversation(int conversationNum) {
    // 1. Fresh flags, or the ones of the conversation under way.
    conversationCompleted_ = false;
    // Characters ask for fixed numbers, so content with too few conversations, or with an empty
    // slot, ends the talk here instead of being read out of range.
    if (conversationNum < 0 || conversationNum >= static_cast<int>(conversations.size()) ||
        !conversations[conversationNum]) {
        AbandonConversation("there is no conversation " + std::to_string(conversationNum));
        co_return;
    }
    const ConversationRef conversation = conversations[conversationNum];
    const std::size_t exchanges = conversation->conversation.size();
    // The flags are matched to exchanges by index, so progress of another length would skip or
    // repeat the wrong steps.
    if (!saveConversation.empty() && saveConversation.size() != exchanges) {
        Warn(gameObject()->name, "progress of " + std::to_string(saveConversation.size()) +
                   " exchanges does not fit conversation " + std::to_string(conversationNum) + " of " +
                   std::to_string(exchanges) + "; it starts afresh");
        saveConversation.clear();
    }
    if (saveConversation.empty()) {
        // One entry per exchange with its flags clear. A conversation without exchanges leaves the
        // list empty, passes over the loop and counts as completed at once.
        saveConversation.assign(exchanges, SaveConversation{});
        itemsDoneInStep = 0;
    }

    // 2. Exchange by exchange, the steps whose flags are clear.
    for (std::size_t i = 0; i < exchanges; ++i) {
        const DialogArray& dialog = conversation->conversation[i];
        const int n = static_cast<int>(i);
        Log("has dialog array " + std::to_string(conversationNum) + " " + std::to_string(i) + " " +
            dialog.ToString() + "     " + Joined(dialog.rewardItems));
        // Checked anew for each exchange because the steps wait, and during a wait other code can
        // change the progress that is indexed below.
        if (saveConversation.size() != exchanges) {
            AbandonConversation("its progress was changed while it ran");
            co_return;
        }
        if (!saveConversation[i].finishedHostSpeak) {
            // A click that cut the previous pause short, or a disable in the middle of the talk,
            // stands in for the click this line would wait for. Both flags are used up here, so
            // they excuse one wait.
            const bool skip = disabledWhileTalking || clickedToSkip;
            disabledWhileTalking = clickedToSkip = false;
            co_yield HostSpeak(dialog, n, !skip);
        }
        if (!saveConversation[i].finishedRewardItems) co_yield RewardItems(dialog, n);
        if (!saveConversation[i].finishedPlayerSpeak) {
            const bool skip = disabledWhileTalking || clickedToSkip;
            if (skip) {
                disabledWhileTalking = false;
                if (!dialog.playerSpeak.empty()) clickedToSkip = false;
            }
            co_yield PlayerSpeak(dialog, conversationNum, n, !skip);
        }
        if (!saveConversation[i].finishedTakenItems) co_yield TakenItems(dialog, n);
    }

    // 3. Done.
    saveConversation.clear();
    itemsDoneInStep = 0;
    talking = false;
    startAdvanceSequence = false;
    SetAdvanceIconAlpha(1.0f);
    // Set on this path alone. FinishIfAllowed() reads it after the runner returns, so an abandoned
    // talk is not marked finished.
    conversationCompleted_ = true;
}

// Drops the talk without finishing it: conversationCompleted_ stays false and the progress is
// emptied, so the next press chooses a conversation from the beginning.
void NPC::AbandonConversation(const std::string& reason) {
    LogError(gameObject()->name + ": the conversation stops: " + reason);
    saveConversation.clear();
    itemsDoneInStep = 0;
    talking = false;
    startAdvanceSequence = false;
    advanceDialogSequence = Coroutine();
    SetAdvanceIconAlpha(1.0f);
}

Routine NPC::HostSpeak(DialogArray dialogArray, int dialogNum, bool shouldWaitPlayerInput) {
    // 1. Every exchange after the first waits for a click.
    if (shouldWaitPlayerInput && dialogNum > 0) {
        // A click made before this point is forgotten; the wait needs a new one.
        advanceDialog = false;
        while (!advanceDialog) co_yield nullptr;
    }

    // 2. The line.
    ShowAdvanceIcon(false);
    if (anim) anim->SetBool(kTalking, true);
    if (faceMaterialManager) StartCoroutine(faceMaterialManager->LipSync());
    SetText(characterText, SpliceText(dialogArray.hostSpeak, kLineLength));

    if (dialogArray.hostSpeakClip) {
        // 3. The voice sets the time; the pause after it, a quarter of it, a click cuts short.
        const float length = dialogArray.hostSpeakClip->length;
        if (aud) {
            aud->clip = dialogArray.hostSpeakClip;
            aud->Play();
        }
        co_yield WaitForSeconds(length);
        // Clicks made while the voice played are dropped, so the line is heard to its end. A clip
        // of 8 s is followed by a pause of up to 2 s, in which a click does count.
        advanceDialog = false;
        if (anim) anim->SetBool(kTalking, false);
        StopFace();
        for (const float end = Time::time() + length * 0.25f; Time::time() < end;) {
            if (advanceDialog) {
                advanceDialog = false;
                // Tells the runner that the player has already clicked, so the next step need not
                // ask again.
                clickedToSkip = true;
                break;
            }
            co_yield nullptr;
        }
    } else {
        // 4. Without a voice the length of the line sets the time, and the pause.
        const float seconds = static_cast<float>(Letters(dialogArray.hostSpeak)) / kLettersPerSecond;
        // At 20 letters a second, a line of 40 letters stands for 2 s, and then for up to 2 s more
        // that a click can end.
        co_yield WaitForSeconds(seconds);
        advanceDialog = false;
        for (const float end = Time::time() + seconds; Time::time() < end;) {
            if (advanceDialog) {
                advanceDialog = false;
                break;
            }
            co_yield nullptr;
        }
    }

    // 5. Done.
    if (anim) anim->SetBool(kTalking, false);
    StopFace();
    SetText(characterText, "");
    // Set last, so a talk cut off during the line shows the line again. The size is tested because
    // the progress may have been emptied during the waits.
    if (dialogNum < static_cast<int>(saveConversation.size())) saveConversation[dialogNum].finishedHostSpeak = true;
}

Routine NPC::RewardItems(DialogArray dialogArray, int dialogNum) {
    // Rewards already handed over before a save are not given again.
    for (std::size_t k = static_cast<std::size_t>(std::max(0, itemsDoneInStep)); k < dialogArray.rewardItems.size(); ++k) {
        const std::string& name = dialogArray.rewardItems[k];
        // The holder is named after the item, such as "LavaLampWLOD" for "LavaLamp", and its first
        // child must carry the WorldItem. Without one, the item still reaches the bag.
        Transform* holder = worldItems ? worldItems->transform()->Find(name + kRewardHolderSuffix) : nullptr;
        WorldItem* item = holder && holder->childCount() > 0 ? holder->GetChild(0)->gameObject()->GetComponent<WorldItem>()
                                                              : nullptr;
        if (item)
            StartCoroutine(item->MoveToPlayerInventory());
        else
            Warn(gameObject()->name, "no reward object " + name + kRewardHolderSuffix +
                       " with a WorldItem; " + name + " goes into the bag without its flight");
        if (inventoryScript) inventoryScript->AddItem(name, false);
        if (item) item->ShowMessage("");
        // Counted right after the item enters the bag and before the wait. If the talk is cut off
        // in the first of two waits, the count is 1 and the resumed step begins with the second
        // item, so the first is not given twice.
        itemsDoneInStep = static_cast<int>(k) + 1;
        co_yield WaitForSeconds(kRewardWait);
    }
    if (dialogNum < static_cast<int>(saveConversation.size())) saveConversation[dialogNum].finishedRewardItems = true;
    // TakenItems() uses the same counter and must find it at 0. No wait lies between this and the
    // flag above, so the two change together.
    itemsDoneInStep = 0;
    advanceDialog = false;
}

Routine NPC::PlayerSpeak(DialogArray dialogArray, int /*conversationNum*/, int dialogNum, bool shouldWaitPlayerInput) {
    // 1. Nothing to say.
    ShowAdvanceIcon(true);
    if (!dialogArray.playerSpeak.empty()) {
        // 2-3. The click that lets the player answer.
        if (shouldWaitPlayerInput) {
            // The click that brought the talk this far must not also answer for the player, so the
            // flag starts clear.
            advanceDialog = false;
            while (!advanceDialog) co_yield nullptr;
        }
        ShowAdvanceIcon(false);

        if (dialogArray.playerSpeak.size() == 1) {
            // 4. One reply shows; the pause after it a click cuts short.
            const std::string& line = dialogArray.playerSpeak.front();
            const float letters = static_cast<float>(Letters(line));
            SetText(playerText, SpliceText(line, kLineLength));
            SetCursor(clear);
            // A reply gets an eighth of a second per letter, a quarter of that fixed: 32 letters
            // make 4 s, of which the first 1 s cannot be cut short and the other 3 s can.
            co_yield WaitForSeconds(letters * kReplySecondsPerLetter * 0.25f);
            advanceDialog = false;
            for (const float end = Time::time() + letters * kReplySecondsPerLetter * 0.75f; Time::time() < end;) {
                if (advanceDialog) {
                    advanceDialog = false;
                    clickedToSkip = true;
                    break;
                }
                co_yield nullptr;
            }
        }
        // 5. (Two or more show nothing.)
        SetText(playerText, "");
    }

    // 6. Done.
    SetCursor(opaque);
    ShowAdvanceIcon(true);
    advanceDialog = false;
    // Also set when there was no reply, so that a resumed talk goes straight on to the taken
    // items.
    if (dialogNum < static_cast<int>(saveConversation.size())) saveConversation[dialogNum].finishedPlayerSpeak = true;
}

Routine NPC::TakenItems(DialogArray dialogArray, int dialogNum) {
    // Items already taken before a save are not taken again.
    for (std::size_t k = static_cast<std::size_t>(std::max(0, itemsDoneInStep)); k < dialogArray.takenItems.size(); ++k) {
        const std::string& name = dialogArray.takenItems[k];
        // Looked up when the item's turn comes, so an item that has left the bag since the talk
        // began is passed over.
        InventoryItem* entry = inventoryScript ? inventoryScript->GetItemProperties(name) : nullptr;
        if (!entry || !entry->hasItem) {
            // 1. Not held: skipped without a sound or a wait.
            advanceDialog = false;
            // A missing item counts as dealt with, so a resumed talk does not come back to it.
            itemsDoneInStep = static_cast<int>(k) + 1;
            continue;
        }
        GameObject* icon = entry->itemSceneObject.get();
        if (icon && icon->transform()->childCount() > 0) {
            // The copy flies while the icon's own model stays in the bag. Listing it in
            // takenCopies_ lets LeaveConversation() destroy it if the talk is cut off in flight.
            GameObject* copy = Instantiate(icon->transform()->GetChild(0)->gameObject());
            takenCopies_.emplace_back(copy);
            StartCoroutine(MoveTakenItemFromPlayer(copy));
        } else {
            Warn(gameObject()->name, "the icon of " + name + " has no model to fly; it is taken without");
        }
        // The item leaves the bag after this wait. Cut off before then, the talk still finds the
        // item held and not counted, and takes it on resuming.
        co_yield WaitForSeconds(kTakenWait);
        if (aud && takenItemClip) aud->PlayOneShot(takenItemClip);
        if (inventoryScript) {
            // Coins go by the amount set in the exchange; other items use the default of
            // RemoveItem().
            if (name == kCoins)
                inventoryScript->RemoveItem(name, dialogArray.coinsValue);
            else
                inventoryScript->RemoveItem(name);
        }
        itemsDoneInStep = static_cast<int>(k) + 1;
        advanceDialog = false;
    }
    // A copy flies for 2 s, of which 1 s has passed when its item is removed; this second lets the
    // last flight end before the talk goes on. It is also waited when the listed items were all
    // missing.
    if (!dialogArray.takenItems.empty()) co_yield WaitForSeconds(kTakenWait);
    if (dialogNum < static_cast<int>(saveConversation.size())) saveConversation[dialogNum].finishedTakenItems = true;
    itemsDoneInStep = 0;
}

Routine NPC::MoveTakenItemFromPlayer(GameObject* takenItemObject) {
    // Tested again on each frame, because LeaveConversation() can destroy the copy while it is in
    // the air.
    const Ref<GameObject> item(takenItemObject);
    if (!item) co_return;
    const Vector3 fullScale = item->transform()->localScale;
    // The bag and the hand are read again every frame: both move with the player.
    const auto bagPosition = [this, &item]() -> Vector3 {
        // Without a first menu object there is no bag to start from, so the copy's own position is
        // used.
        if (inventoryScript && !inventoryScript->localMenuObjects.empty() && inventoryScript->localMenuObjects[0])
            return inventoryScript->localMenuObjects[0]->transform()->position();
        return item->transform()->position();
    };
    const auto target = [this]() -> Vector3 {
        if (itemTakeSceneObject) return itemTakeSceneObject->position();
        // With no hand set, the copy flies to a point 2 units above the character's origin.
        return transform()->position() + Vector3(0.0f, 2.0f, 0.0f);
    };
    item->transform()->SetPosition(bagPosition());
    const float start = Time::time();
    while (item) {
        const float t = Time::time() - start;
        if (t >= 2.0f) break;
        // First second: out of the bag, growing; second: on to the hand, shrinking.
        const float fraction = t < 1.0f ? t * 0.5f : (t - 1.0f) * 0.5f + 0.5f;
        // Size rises to half and falls back to nothing. At 0.5 s the copy is a quarter of the way
        // along at scale 0.25, at 1 s halfway at 0.5, and at 1.5 s three quarters along at 0.25
        // again.
        const float scale = t < 1.0f ? t * 0.5f : 1.0f - fraction;
        item->transform()->SetPosition(Lerp(bagPosition(), target(), fraction));
        item->transform()->localScale = fullScale * scale;
        co_yield WaitForEndOfFrame();
    }
    if (item) Destroy(item.get());
    // Takes out this copy along with entries whose object is gone, so the list does not grow from
    // talk to talk.
    std::erase_if(takenCopies_, [&item](const Ref<GameObject>& c) { return !c || c == item; });
}

// Breaks a line after the word that takes its count past lineLength, so a line can run longer than
// that. Blanks are not counted. With a length of 10, "hello brave world" counts 5, 10 and 15, and
// the break comes after "world". An empty text comes back as a single blank.
std::string NPC::SpliceText(const std::string& inputText, int lineLength) {
    std::string out;
    int letters = 0;
    std::size_t begin = 0;
    while (true) {
        const std::size_t blank = inputText.find(' ', begin);
        const std::string word = inputText.substr(begin, blank == std::string::npos ? std::string::npos : blank - begin);
        out += word;
        out += ' ';
        letters += Letters(word);
        if (letters > lineLength) {
            out += '\n';
            letters = 0;
        }
        if (blank == std::string::npos) break;
        begin = blank + 1;
    }
    return out;
}

// ---- ending a conversation ----

bool NPC::ConversationFinished(int conversationNum) const {
    // A number outside the list, including one whose flag has not been added yet, counts as
    // unfinished.
    return conversationNum >= 0 && conversationNum < static_cast<int>(conversationsFinished.size()) &&
           conversationsFinished[conversationNum];
}

void NPC::FinishConversation(int conversationNum) {
    if (conversationNum >= 0 && conversationNum < static_cast<int>(conversations.size())) {
        // Makes room first, since a conversation can end before the list has been brought to full
        // length.
        if (conversationsFinished.size() < conversations.size()) conversationsFinished.resize(conversations.size(), false);
        conversationsFinished[conversationNum] = true;
    }
    // Comes after the flag is set, so a quest that depends on this conversation sees it finished.
    // The quests are checked even if the number was out of range.
    if (QuestManager* quests = QuestManager::instance.get()) quests->CheckForUpdatedQuests();
}

// ---- small helpers ----

void NPC::StayOrLeave(bool gone) {
    // Switching off the parent takes along whatever else hangs under it; a character without a
    // parent switches off just itself.
    if (gone) {
        if (Transform* holder = transform()->parent())
            holder->gameObject()->SetActive(false);
        else
            gameObject()->SetActive(false);
    } else if (faceMaterialManager) {
        faceMaterialManager->SetFace(faceMaterialManager->defaultFaceLocation);
    }
    SetCursor(opaque);
}

bool NPC::Listed(const std::vector<int>& canFinish, int conversationNum) {
    return std::find(canFinish.begin(), canFinish.end(), conversationNum) != canFinish.end();
}

bool NPC::FinishIfAllowed(const std::vector<int>& canFinish, int conversationNum) {
    // Both conditions matter: the runner must have reached its end, and the character must list
    // the number. Callers take a true result as leave to start what follows the talk.
    if (!ConversationCompleted() || !Listed(canFinish, conversationNum)) return false;
    FinishConversation(conversationNum);
    return true;
}

void NPC::SetAdvanceIconAlpha(float alpha) {
    if (advanceIcon) advanceIcon->color = Color{1.0f, 1.0f, 1.0f, alpha};
}

void NPC::ShowAdvanceIcon(bool shown) {
    if (advanceIcon) advanceIcon->enabled = shown;
}

void NPC::SetCursor(const Color& c) {
    if (cursorMat) cursorMat->color = c;
}

void NPC::SetText(const Ref<TextMesh>& text, const std::string& value) {
    if (text) text->text = value;
}

void NPC::StopFace() {
    if (!faceMaterialManager) return;
    faceMaterialManager->npcTalking = false;
}

// ---- the level-of-detail copy ----

void NPCLODController::Start() {
    anim = GetComponent<Animator>();
    head = MainCameraTransform();
}

void NPCLODController::OnAnimatorIK(int /*layerIndex*/) {
    if (!anim || !head) return;
    // The copy turns fully towards the camera, at a weight of 1.0 against the 0.8 of the character
    // itself.
    anim->SetLookAtWeight(kLODLookWeight);
    anim->SetLookAtPosition(head->position());
}

NPCBackup::~NPCBackup() = default;
NPCBackup2::~NPCBackup2() = default;

// saveConversation, saveConversationNumber and itemsDoneInStep together describe the place in a
// talk. Resuming needs all three: the flags, the conversation they belong to, and the items
// already handled in the current step.
KELD_REGISTER(NPC, Clickable)
    .Field("conversations", &NPC::conversations)
    .Field("conversationsFinished", &NPC::conversationsFinished)
    .Field("conversationItems", &NPC::conversationItems)
    .Field("characterText", &NPC::characterText)
    .Field("playerText", &NPC::playerText)
    .Field("advanceIcon", &NPC::advanceIcon)
    .Field("worldItems", &NPC::worldItems)
    .Field("advanceDialog", &NPC::advanceDialog)
    .Field("talking", &NPC::talking)
    .Field("startAdvanceSequence", &NPC::startAdvanceSequence)
    .Field("disabledWhileTalking", &NPC::disabledWhileTalking)
    .Field("clickedToSkip", &NPC::clickedToSkip)
    .Field("anim", &NPC::anim)
    .Field("head", &NPC::head)
    .Field("inventoryScript", &NPC::inventoryScript)
    .Field("aud", &NPC::aud)
    .Field("cursorMat", &NPC::cursorMat)
    .Field("opaque", &NPC::opaque)
    .Field("clear", &NPC::clear)
    .Field("takenItemClip", &NPC::takenItemClip)
    .Field("faceMaterialManager", &NPC::faceMaterialManager)
    .Field("interactionDistance", &NPC::interactionDistance)
    .Field("selectedItem", &NPC::selectedItem)
    .Field("gameScript", &NPC::gameScript)
    .Field("itemTakeSceneObject", &NPC::itemTakeSceneObject)
    .Field("saveConversation", &NPC::saveConversation)
    .Field("saveConversationNumber", &NPC::saveConversationNumber)
    .Field("itemsDoneInStep", &NPC::itemsDoneInStep)
    .Method("OnLoaded", &NPC::OnLoaded)
    .Method("clearText", &NPC::clearText);

KELD_REGISTER(NPCLODController, Behaviour).Field("anim", &NPCLODController::anim).Field("head", &NPCLODController::head);
KELD_REGISTER(NPCBackup, Behaviour);
KELD_REGISTER(NPCBackup2, Behaviour);

}  // namespace keld
