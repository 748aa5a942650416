#pragma once
// The quest engine of a scene. It keeps which quests are completed and which
// triggers have been called, fills the quest book's page with one entry per
// open or completed quest, plays a cue when quests open or complete,
// switches the characters' conversation icons, and turns the progress of old
// save files into completed quests. Other components drive it only through
// CallTrigger and CheckForUpdatedQuests, reached through `instance`.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/scene_object.h"
#include "progress/quests/map.h"
#include "progress/quests/quest_display.h"
#include "progress/quests/quests.h"

namespace keld {

class NPC;
class InventoryController;
class ParticleSystem;

class QuestManager : public Behaviour {
public:
    enum class questAudioType { newQuest = 0, completedQuest = 1 };

    std::shared_ptr<Quests> quests;
    std::vector<bool> completedQuests;  // saved; by positionInList
    std::vector<Ref<NPC>> npcs;
    std::vector<Ref<GameObject>> conversationIcons;
    Ref<InventoryController> inventory;
    Ref<Transform> questInfoParent;
    Ref<GameObject> questDisplayTemplate1;
    Ref<GameObject> questDisplayTemplate2;
    Ref<GameObject> questDisplayTemplate3;
    Ref<GameObject> questDisplayTemplate4;
    Ref<GameObject> questDisplayTemplate5;
    std::vector<std::string> calledTriggers;  // saved; in order of first call
    static Ref<QuestManager> instance;
    bool check = false;  // debugging: the next frame runs one pass
    Ref<Map> map;
    Ref<ParticleSystem> newQuestParticles;
    Ref<ParticleSystem> completedQuestParticles;
    Ref<AudioSource> audioSource;
    AudioClipRef newQuestClip;
    AudioClipRef completedQuestClip;
    bool checkQuestsFromOldSave = false;  // set by the save manager for an old-layout file
    std::map<std::string, int> questsDictionary;  // quest name -> index in the list
    int completedQuestsAmount = 0;
    std::vector<int> stateOfIconChangedThisCycle;  // per icon: 0 untouched, 1 on, -1 to switch off
    AudioClipRef queuedClip;
    Ref<ParticleSystem> queuedParticleSystem;
    bool playQueuedAudioOnEnable = false;
    bool playQueuedParticlesOnEnable = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // Records a trigger the first time it is called and runs one pass.
    void CallTrigger(const std::string& triggerName);
    // One evaluation pass over the quest list.
    void CheckForUpdatedQuests();
    // The start cue: the new-quest sound and particles, new quest or not.
    // Started by name as a delayed call.
    void GameStartQuestNotification();

private:
    friend class OldSaveCheck;
    bool RequirementsPassed(const QuestRequiredObjects& quest, bool isPrerequisites);
    bool QuestsPassed(const std::vector<std::string>& questNames);
    bool ConversationsPassed(NPC* npcToCheck, const std::vector<int>& conversations);
    bool ItemsPassed(const std::vector<QuestRequiredItem>& items);
    bool TriggersPassed(const std::vector<std::string>& triggers);
    void SpawnQuestDisplay(QuestRequiredObjects& quest, bool startCompleted);
    void InitializeQuestInBook();
    int ConversationIcon(const std::string& nameOfIcon) const;
    void CheckConversationIconsState();
    void QueueQuestAudio(questAudioType type, const AudioClipRef& clip);
    void QueueQuestParticles(questAudioType type, ParticleSystem* particles);
    void PlayQueuedQuestAudio();
    void PlayQueuedQuestParticles();
    void CheckQuestsFromOldSave();

    bool IsCompleted(const QuestRequiredObjects& quest) const;
    void MarkCompleted(const QuestRequiredObjects& quest);
    void MoveEntry(QuestDisplay* entry, int fromEnd);
    NPC* FindNpcWith(const std::string& className) const;
    bool HasItem(const std::string& itemName) const;
    bool HasItem(const std::string& itemName, int numberOfItems) const;

    bool started_ = false;
    bool passAskedBeforeStart_ = false;
    std::set<std::string> unknownQuestNames_;  // logged once each
};

}  // namespace keld
