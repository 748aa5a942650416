/*
 * Switches a statue between its closed look, the question mark and effect, and its open hint
 * pages. A click from nearby opens it and puts DisableUI on the waypoint click event, so the
 * player's next move closes it; ChangeHint turns the pages in between. subscriptions_ counts how
 * often the statue is on that event. Start has to run before clicks have an effect, since it finds
 * the player.
 */
#include "progress/inventory/hint_statue.h"

#include "frame/vr_waypoint1.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

namespace {

void SetActiveIfSet(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

void HintStatue::Start() {
    // 1. The page shown first, and the player.
    activeHint = 0;
    for (std::size_t i = 0; i < hintTexts.size(); ++i)
        if (hintTexts[i] && hintTexts[i]->activeSelf()) {
            activeHint = static_cast<int>(i);
            break;
        }
    Player = GameObject::FindWithTag("Player");
    if (!Player) Warn("HintStatue", *this, "no object tagged \"Player\"; clicks are ignored");
}

void HintStatue::OnHintStatueClick() {
    // 2. Only from nearby; farther presses are ignored.
    if (!Player || !WithinReach(*this, *Player->transform())) return;
    SetOpen(true);
    // Clicking an open statue again adds another subscription, so they are counted instead of kept
    // as a flag.
    VRWaypoint1::onwaypointClick.Add(this, &HintStatue::DisableUI);
    ++subscriptions_;
}

void HintStatue::ChangeHint(bool goNext) {
    // 3. One page after the other, round at both ends.
    const int count = static_cast<int>(hintTexts.size());
    if (count == 0) return;
    if (activeHint >= 0 && activeHint < count) SetActiveIfSet(hintTexts[activeHint], false);
    const int step = goNext ? 1 : -1;
    // Adding count before the second % keeps the index from going negative: with 3 pages, back
    // from 0 gives (-1 + 3) % 3 = 2, and forward from 2 gives 0.
    activeHint = ((activeHint + step) % count + count) % count;
    SetActiveIfSet(hintTexts[activeHint], true);
}

void HintStatue::ChangeQuestionMarkScale(float scale) {
    // 4.
    if (questionMark) questionMark->transform()->localScale = Vector3(scale);
}

void HintStatue::DisableUI() {
    // 5. The player started a move.
    SetOpen(false);
    // The count is 0 when DisableUI is called directly on a closed statue; then there is nothing
    // to remove.
    if (subscriptions_ > 0) {
        VRWaypoint1::onwaypointClick.Remove(this, &HintStatue::DisableUI);
        --subscriptions_;
    }
}

void HintStatue::OnDisable() {
    // 6. A disabled statue is closed and no longer listens for moves.
    SetOpen(false);
    Unsubscribe();
}

void HintStatue::SetOpen(bool open) {
    SetActiveIfSet(questionMark, !open);
    SetActiveIfSet(regularEffect, !open);
    SetActiveIfSet(hintHolder, open);
}

void HintStatue::Unsubscribe() {
    for (; subscriptions_ > 0; --subscriptions_) VRWaypoint1::onwaypointClick.Remove(this, &HintStatue::DisableUI);
}

KELD_REGISTER(HintStatue, Behaviour)
    .Field("questionMark", &HintStatue::questionMark)
    .Field("hintHolder", &HintStatue::hintHolder)
    .Field("regularEffect", &HintStatue::regularEffect)
    .Field("hintTexts", &HintStatue::hintTexts)
    .Field("activeHint", &HintStatue::activeHint)
    .Field("Player", &HintStatue::Player)
    .Method("OnHintStatueClick", &HintStatue::OnHintStatueClick)
    .Method("ChangeHint", &HintStatue::ChangeHint)
    .Method("ChangeQuestionMarkScale", &HintStatue::ChangeQuestionMarkScale)
    .Method("DisableUI", &HintStatue::DisableUI);

}  // namespace keld
