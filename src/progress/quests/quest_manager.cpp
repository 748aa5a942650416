/*
 * Decides for the listed quests whether they open or complete, and shows the result on the book's
 * page, in the icons and through one queued cue. Start prepares characters, flags and old-save
 * progress, then builds the page; after that CallTrigger or a direct call runs a pass over the
 * whole list. A pass spawns or moves entries as it goes, and plays the cue and switches icons off
 * only at its end. completedQuests and calledTriggers hold the progress; positionInList ties a
 * quest to its flag, so it has to be set before that flag is used.
 */
#include "progress/quests/quest_manager.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "progress/characters/npc.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/old_save_rules.h"

namespace keld {

Ref<QuestManager> QuestManager::instance;

namespace {

// A missing character or an index outside its list counts as not finished, so a quest that asks
// for a conversation cannot pass without its character.
bool ConversationFinished(const NPC* npc, int index) {
    if (!npc || index < 0 || index >= static_cast<int>(npc->conversationsFinished.size())) return false;
    return npc->conversationsFinished[static_cast<std::size_t>(index)];
}

// Instantiate copies field values as they are, so a reference from an entry
// to its own text or icon still points into the template. This finds the
// same component in the copy.
template <class T>
T* Counterpart(T* original, const GameObject* templateObject, const GameObject* copy) {
    if (!original) return nullptr;
    // Holds sibling indexes from the component up to the template's root, so it is walked
    // backwards in the copy. A text in child 0 of child 2 gives 0, 2 and is found by taking child
    // 2, then child 0; a component on the root gives an empty path and so the copy itself.
    std::vector<int> path;
    const Transform* t = original->transform();
    while (t && t != templateObject->transform()) {
        path.push_back(t->GetSiblingIndex());
        t = t->parent();
    }
    if (!t) return original;  // lies outside the template
    const Transform* at = copy->transform();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (*it >= at->childCount()) return nullptr;
        at = at->GetChild(*it);
    }
    return at->gameObject()->GetComponent<T>();
}

}  // namespace

// ---- life cycle ----

void QuestManager::Awake() {
    // The first engine to wake takes `instance`; a second one destroys its own object, and the
    // tests in OnEnable and Start keep it away from the cues and the quest list meanwhile.
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        Destroy(gameObject());
    }
}

void QuestManager::OnEnable() {
    if (instance.get() != this) return;  // a duplicate, on its way out
    if (playQueuedAudioOnEnable) PlayQueuedQuestAudio();
    if (playQueuedParticlesOnEnable) PlayQueuedQuestParticles();
}

void QuestManager::Start() {
    if (instance.get() != this) return;  // a second engine, on its way out
    const std::shared_ptr<Quests> list = quests;
    const std::size_t count = list ? list->questsInfo.size() : 0;

    // 1. The characters and conversation icons of the quests.
    if (list) {
        for (QuestRequiredObjects& quest : list->questsInfo) {
            // The list is shared and keeps its runtime fields, so values left from earlier use are
            // cleared first. A filled questDisplay would make the passes treat the quest as
            // already open.
            quest.npcToCheck = nullptr;
            quest.conversationIconListPosition = -1;
            quest.questDisplay = nullptr;
            if (quest.npcToCheckScriptName.empty()) continue;
            quest.npcToCheck = FindNpcWith(quest.npcToCheckScriptName);
            // The icon object has to be named like the character's class plus "Icon"; without a
            // match the position is -1 and the icon steps skip this quest.
            if (quest.showConversationIcon)
                quest.conversationIconListPosition = ConversationIcon(quest.npcToCheckScriptName + "Icon");
        }
    }

    // 2. One completion flag per quest; a save made with a shorter list keeps its flags.
    if (completedQuests.size() < count) completedQuests.resize(count, false);

    // 3. Progress of an old-layout save file.
    if (checkQuestsFromOldSave) CheckQuestsFromOldSave();

    // 4. The book's page.
    InitializeQuestInBook();
    // Set only now, because a pass needs the positions, the name map and the entries. However many
    // passes were asked for earlier, one makes up for them, since it looks at the whole list.
    started_ = true;
    if (passAskedBeforeStart_) {
        passAskedBeforeStart_ = false;
        CheckForUpdatedQuests();
    }

    // 5. The start cue, unless the player is coming back from a vision.
    if (PlayerPrefs::GetInt("backvision") != 1) Invoke("GameStartQuestNotification", 2.0f);
}

void QuestManager::Update() {
    if (!check) return;
    check = false;
    CheckForUpdatedQuests();
}

// ---- driving the engine ----

void QuestManager::CallTrigger(const std::string& triggerName) {
    // A repeated trigger returns before the pass, as it adds nothing a quest could wait for. A new
    // name is stored before the pass so that the pass already sees it; a call before Start is kept
    // too.
    if (std::find(calledTriggers.begin(), calledTriggers.end(), triggerName) != calledTriggers.end()) return;
    calledTriggers.push_back(triggerName);
    CheckForUpdatedQuests();
}

void QuestManager::CheckForUpdatedQuests() {
    if (!started_) {
        // Flags, positions and the name map are not in place yet; the pass
        // runs at the end of the start step.
        passAskedBeforeStart_ = true;
        return;
    }
    const std::shared_ptr<Quests> list = quests;

    // 1. Fresh icon marks for this pass.
    stateOfIconChangedThisCycle.assign(conversationIcons.size(), 0);

    // 2. Every quest not yet completed, in list order.
    if (list) {
        // Flags change while the loop runs, so list order matters: when quest 3 completes, a quest
        // 5 that needs it can open in this same pass, while a quest 1 that needs it has to wait
        // for the next one.
        for (QuestRequiredObjects& quest : list->questsInfo) {
            if (IsCompleted(quest)) continue;
            // Completion is tested before opening and without looking at the prerequisites, so a
            // quest can finish without ever having been open. With four empty finish lists it
            // completes in its first pass.
            if (RequirementsPassed(quest, false)) {
                if (QuestDisplay* entry = quest.questDisplay.get()) {
                    entry->SetCompleted(quest.isOptional);
                    QueueQuestParticles(questAudioType::completedQuest, completedQuestParticles.get());
                    QueueQuestAudio(questAudioType::completedQuest, completedQuestClip);
                    // Raised before the move, because the entry now counts as part of the
                    // completed block.
                    ++completedQuestsAmount;
                    MoveEntry(entry, completedQuestsAmount);
                    // Only an untouched icon is marked for switching off; a 1 means that a quest
                    // opened on it earlier in this pass, so it has to stay on.
                    const int icon = quest.conversationIconListPosition;
                    if (quest.showConversationIcon && icon >= 0 &&
                        icon < static_cast<int>(stateOfIconChangedThisCycle.size()) &&
                        stateOfIconChangedThisCycle[static_cast<std::size_t>(icon)] == 0)
                        stateOfIconChangedThisCycle[static_cast<std::size_t>(icon)] = -1;
                } else {
                    // No entry was on the page, so one is added in its completed state, without a
                    // completion cue.
                    SpawnQuestDisplay(quest, true);
                }
                MarkCompleted(quest);
            } else if (!quest.questDisplay && RequirementsPassed(quest, true)) {
                SpawnQuestDisplay(quest, false);
                // A quest whose entry could not be made stays unopened, so it
                // does not cue again on every pass.
                if (quest.questDisplay) {
                    QueueQuestParticles(questAudioType::newQuest, newQuestParticles.get());
                    QueueQuestAudio(questAudioType::newQuest, newQuestClip);
                }
            }
        }
    }

    // 3. The waiting cue, then the icons.
    PlayQueuedQuestAudio();
    PlayQueuedQuestParticles();
    CheckConversationIconsState();
}

void QuestManager::GameStartQuestNotification() {
    QueueQuestParticles(questAudioType::newQuest, newQuestParticles.get());
    QueueQuestAudio(questAudioType::newQuest, newQuestClip);
    PlayQueuedQuestAudio();
    PlayQueuedQuestParticles();
}

// ---- requirements ----

bool QuestManager::RequirementsPassed(const QuestRequiredObjects& quest, bool isPrerequisites) {
    // All four tests run before they are combined, so QuestsPassed reports an unknown quest name
    // even when another requirement fails. An empty list counts as passed.
    const bool questsOk = QuestsPassed(isPrerequisites ? quest.prerequisiteQuests : quest.finishQuests);
    const bool conversationsOk =
        ConversationsPassed(quest.npcToCheck.get(),
                            isPrerequisites ? quest.prerequisiteConversationsCompleted : quest.finishConversationsCompleted);
    const bool itemsOk = ItemsPassed(isPrerequisites ? quest.prerequisiteItems : quest.finishItems);
    const bool triggersOk = TriggersPassed(isPrerequisites ? quest.prerequisiteTriggers : quest.finishTriggers);
    return questsOk && conversationsOk && itemsOk && triggersOk;
}

bool QuestManager::QuestsPassed(const std::vector<std::string>& questNames) {
    bool passed = true;
    for (const std::string& name : questNames) {
        auto it = questsDictionary.find(name);
        // An unknown name blocks the quest. The loop goes on after a failure so that further
        // unknown names get their warning too, and the set keeps later passes from repeating it.
        if (it == questsDictionary.end() || !quests ||
            it->second >= static_cast<int>(quests->questsInfo.size())) {
            if (unknownQuestNames_.insert(name).second) LogWarning("Quest list names an unknown quest: " + name);
            passed = false;
            continue;
        }
        if (!IsCompleted(quests->questsInfo[static_cast<std::size_t>(it->second)])) passed = false;
    }
    return passed;
}

bool QuestManager::ConversationsPassed(NPC* npcToCheck, const std::vector<int>& conversations) {
    for (int index : conversations)
        if (!ConversationFinished(npcToCheck, index)) return false;
    return true;
}

bool QuestManager::ItemsPassed(const std::vector<QuestRequiredItem>& items) {
    for (const QuestRequiredItem& item : items)
        if (!HasItem(item.itemName, item.itemAmount)) return false;
    return true;
}

bool QuestManager::TriggersPassed(const std::vector<std::string>& triggers) {
    for (const std::string& trigger : triggers)
        if (std::find(calledTriggers.begin(), calledTriggers.end(), trigger) == calledTriggers.end()) return false;
    return true;
}

// ---- the book's page ----

void QuestManager::SpawnQuestDisplay(QuestRequiredObjects& quest, bool startCompleted) {
    // 1. The template for the description's line count, as the last entry.
    GameObject* chosen = nullptr;
    // Counts outside 1 to 4, such as 0 or 7, fall to the fifth template.
    switch (quest.numberOfQuestDescriptionLines) {
        case 1: chosen = questDisplayTemplate1.get(); break;
        case 2: chosen = questDisplayTemplate2.get(); break;
        case 3: chosen = questDisplayTemplate3.get(); break;
        case 4: chosen = questDisplayTemplate4.get(); break;
        default: chosen = questDisplayTemplate5.get(); break;
    }
    // Checked before copying, so an unsuitable template leaves no stray object on the page. On
    // these early returns questDisplay stays empty, which CheckForUpdatedQuests reads as not
    // opened.
    if (!chosen || !questInfoParent || !chosen->GetComponent<QuestDisplay>()) return;
    GameObject* copy = Instantiate(chosen, questInfoParent.get());
    if (!copy) return;
    QuestDisplay* entry = copy->GetComponent<QuestDisplay>();
    if (!entry) return;
    // Has to come before text and colours are set, or they would go to the template and not to the
    // copy.
    entry->questDescriptionText = Counterpart(entry->questDescriptionText.get(), chosen, copy);
    entry->icon = Counterpart(entry->icon.get(), chosen, copy);
    quest.questDisplay = entry;

    // 2. Text and optional colours.
    entry->SetDescriptionText(quest.questDescription);
    if (quest.isOptional) entry->SetOptionalColor();

    if (startCompleted) {
        // 3. On top of the completed block.
        entry->SetCompleted(quest.isOptional);
        ++completedQuestsAmount;
        MoveEntry(entry, completedQuestsAmount);
    } else {
        // 4. Below the open quests, and its character's icon on.
        MoveEntry(entry, completedQuestsAmount + 1);
        // Switched on right away, while switching off waits for the end of the pass. The mark 1 is
        // written whatever stood there, so it also cancels a -1 from a quest completed earlier in
        // this pass.
        const int icon = quest.conversationIconListPosition;
        if (quest.showConversationIcon && icon >= 0 && icon < static_cast<int>(conversationIcons.size())) {
            if (GameObject* iconObject = conversationIcons[static_cast<std::size_t>(icon)].get())
                iconObject->SetActive(true);
            if (icon < static_cast<int>(stateOfIconChangedThisCycle.size()))
                stateOfIconChangedThisCycle[static_cast<std::size_t>(icon)] = 1;
        }
    }
}

void QuestManager::InitializeQuestInBook() {
    stateOfIconChangedThisCycle.assign(conversationIcons.size(), 0);
    const std::shared_ptr<Quests> list = quests;
    if (!list) return;
    for (std::size_t i = 0; i < list->questsInfo.size(); ++i) {
        QuestRequiredObjects& quest = list->questsInfo[i];
        quest.positionInList = static_cast<int>(i);
        // emplace leaves an existing name alone, so a name used twice keeps leading to the first
        // quest.
        if (!questsDictionary.emplace(quest.questName, static_cast<int>(i)).second)
            LogWarning("Quest list has the quest name twice: " + quest.questName);
        const bool completed = IsCompleted(quest);
        // A completed quest gets its entry even if its prerequisites no longer pass, for example
        // when an item it asked for has left the bag.
        if (RequirementsPassed(quest, true) || completed) SpawnQuestDisplay(quest, completed);
    }
}

void QuestManager::MoveEntry(QuestDisplay* entry, int fromEnd) {
    if (!entry || !questInfoParent) return;
    // Counts places from the end, with the moved entry already among the children. With 5
    // children, 2 of them completed, a new open entry asks for 3 and lands at index 2, below the
    // open ones at 0 and 1 and above the completed block at 3 and 4.
    entry->transform()->SetSiblingIndex(questInfoParent->childCount() - fromEnd);
}

// ---- conversation icons ----

int QuestManager::ConversationIcon(const std::string& nameOfIcon) const {
    for (std::size_t i = 0; i < conversationIcons.size(); ++i)
        if (conversationIcons[i] && conversationIcons[i]->name == nameOfIcon) return static_cast<int>(i);
    return -1;
}

void QuestManager::CheckConversationIconsState() {
    // Bounded by both lists, as their lengths can differ. The marks are reset afterwards so that a
    // -1 acts only once.
    for (std::size_t i = 0; i < stateOfIconChangedThisCycle.size() && i < conversationIcons.size(); ++i)
        if (stateOfIconChangedThisCycle[i] == -1 && conversationIcons[i]) conversationIcons[i]->SetActive(false);
    stateOfIconChangedThisCycle.assign(conversationIcons.size(), 0);
}

// ---- cues ----

void QuestManager::QueueQuestAudio(questAudioType type, const AudioClipRef& clip) {
    // A new-quest cue replaces whatever waits, a completion cue only fills an empty place. If one
    // quest completes and another opens in a pass, the new-quest sound plays, whichever came
    // first.
    if (type == questAudioType::newQuest || !queuedClip) queuedClip = clip;
}

void QuestManager::QueueQuestParticles(questAudioType type, ParticleSystem* particles) {
    if (type == questAudioType::newQuest || !queuedParticleSystem) queuedParticleSystem = particles;
}

void QuestManager::PlayQueuedQuestAudio() {
    if (!queuedClip) return;
    if (gameObject()->activeInHierarchy()) {
        if (audioSource) audioSource->PlayOneShot(queuedClip, 0.6f);
        queuedClip.reset();
        playQueuedAudioOnEnable = false;
    } else {
        // The clip stays queued for OnEnable; until then a later pass may still replace it.
        playQueuedAudioOnEnable = true;
    }
}

void QuestManager::PlayQueuedQuestParticles() {
    if (!queuedParticleSystem) return;
    if (gameObject()->activeInHierarchy()) {
        queuedParticleSystem->Play();
        queuedParticleSystem = nullptr;
        playQueuedParticlesOnEnable = false;
    } else {
        playQueuedParticlesOnEnable = true;
    }
}

// ---- old save files ----

void QuestManager::CheckQuestsFromOldSave() {
    const std::shared_ptr<Quests> list = quests;
    if (!list) return;
    for (std::size_t i = 0; i < list->questsInfo.size(); ++i) {
        QuestRequiredObjects& quest = list->questsInfo[i];
        // Set here already, because this runs before InitializeQuestInBook and MarkCompleted needs
        // it.
        quest.positionInList = static_cast<int>(i);
        const OldSaveRule* rule = FindOldSaveRule(quest.questName);
        if (!rule) continue;
        Log(quest.questName);
        // A rule can only add a completion; false leaves the saved flag as it was.
        // InitializeQuestInBook then makes the entry, without a completion cue.
        if (rule->completed(OldSaveCheck(*this, quest))) MarkCompleted(quest);
    }
}

// ---- helpers ----

bool QuestManager::IsCompleted(const QuestRequiredObjects& quest) const {
    const int at = quest.positionInList;
    return at >= 0 && at < static_cast<int>(completedQuests.size()) && completedQuests[static_cast<std::size_t>(at)];
}

void QuestManager::MarkCompleted(const QuestRequiredObjects& quest) {
    const int at = quest.positionInList;
    if (at >= 0 && at < static_cast<int>(completedQuests.size())) completedQuests[static_cast<std::size_t>(at)] = true;
}

NPC* QuestManager::FindNpcWith(const std::string& className) const {
    NPC* found = nullptr;
    // The loop does not stop at a match, so with several characters of that class the last one in
    // the list is taken.
    for (const Ref<NPC>& npc : npcs)
        if (npc && npc->gameObject()->GetComponent(className)) found = npc.get();
    return found;
}

bool QuestManager::HasItem(const std::string& itemName) const {
    return inventory && !itemName.empty() && inventory->HasItem(itemName);
}

bool QuestManager::HasItem(const std::string& itemName, int numberOfItems) const {
    return inventory && !itemName.empty() && inventory->HasItem(itemName, numberOfItems);
}

KELD_REGISTER(QuestManager, Behaviour)
    .Field("quests", &QuestManager::quests)
    .Field("completedQuests", &QuestManager::completedQuests)
    .Field("npcs", &QuestManager::npcs)
    .Field("conversationIcons", &QuestManager::conversationIcons)
    .Field("inventory", &QuestManager::inventory)
    .Field("questInfoParent", &QuestManager::questInfoParent)
    .Field("questDisplayTemplate1", &QuestManager::questDisplayTemplate1)
    .Field("questDisplayTemplate2", &QuestManager::questDisplayTemplate2)
    .Field("questDisplayTemplate3", &QuestManager::questDisplayTemplate3)
    .Field("questDisplayTemplate4", &QuestManager::questDisplayTemplate4)
    .Field("questDisplayTemplate5", &QuestManager::questDisplayTemplate5)
    .Field("calledTriggers", &QuestManager::calledTriggers)
    .Field("check", &QuestManager::check)
    .Field("map", &QuestManager::map)
    .Field("newQuestParticles", &QuestManager::newQuestParticles)
    .Field("completedQuestParticles", &QuestManager::completedQuestParticles)
    .Field("audioSource", &QuestManager::audioSource)
    .Field("newQuestClip", &QuestManager::newQuestClip)
    .Field("completedQuestClip", &QuestManager::completedQuestClip)
    .Field("checkQuestsFromOldSave", &QuestManager::checkQuestsFromOldSave)
    .Field("completedQuestsAmount", &QuestManager::completedQuestsAmount)
    .Field("stateOfIconChangedThisCycle", &QuestManager::stateOfIconChangedThisCycle)
    .Field("queuedClip", &QuestManager::queuedClip)
    .Field("queuedParticleSystem", &QuestManager::queuedParticleSystem)
    .Field("playQueuedAudioOnEnable", &QuestManager::playQueuedAudioOnEnable)
    .Field("playQueuedParticlesOnEnable", &QuestManager::playQueuedParticlesOnEnable)
    .Method("CallTrigger", &QuestManager::CallTrigger)
    .Method("CheckForUpdatedQuests", &QuestManager::CheckForUpdatedQuests)
    .Method("GameStartQuestNotification", &QuestManager::GameStartQuestNotification);

}  // namespace keld
