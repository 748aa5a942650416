/*
 * Switches objects on and off for a tabbed board. SetPanel turns a name into an index that picks
 * both the visible panel and the button that goes dead, while ChangeCrewPage steps currentCrewPage
 * through crewPages independently of the chosen panel.
 */
#include "frame/info_panel_controller.h"

#include "platform/registry.h"

namespace keld {

void InfoPanelController::SetPanel(const std::string& panel) {
    const int shown = panel == "Announcement" ? 0 : panel == "Thanks" ? 1 : panel == "Crew" ? 2 : -1;
    if (shown < 0) return;
    const Ref<GameObject> panels[] = {announcePanel, thankPanel, crewPanel};
    // Shares its order with the array above: index 1 must mean the thanks entry in both.
    const Ref<Button> buttons[] = {announceButton, thanksButton, crewButton};
    for (int i = 0; i < 3; ++i) {
        if (panels[i]) panels[i]->SetActive(i == shown);
        if (buttons[i]) buttons[i]->interactable = i != shown;
    }
}

void InfoPanelController::ChangeCrewPage(bool isNext) {
    const int pages = static_cast<int>(crewPages.size());
    if (pages == 0) return;
    // An index outside the list hides nothing here; the modulo below brings it back into range.
    if (currentCrewPage >= 0 && currentCrewPage < pages && crewPages[currentCrewPage])
        crewPages[currentCrewPage]->SetActive(false);
    // The remainder of a negative number is negative in C++, hence the added page count: stepping
    // back from 0 with 4 pages gives (-1 + 4) % 4 = 3.
    currentCrewPage = ((currentCrewPage + (isNext ? 1 : -1)) % pages + pages) % pages;
    if (crewPages[currentCrewPage]) crewPages[currentCrewPage]->SetActive(true);
}

KELD_REGISTER(InfoPanelController, Behaviour)
    .Field("announceButton", &InfoPanelController::announceButton)
    .Field("thanksButton", &InfoPanelController::thanksButton)
    .Field("crewButton", &InfoPanelController::crewButton)
    .Field("announcePanel", &InfoPanelController::announcePanel)
    .Field("thankPanel", &InfoPanelController::thankPanel)
    .Field("crewPanel", &InfoPanelController::crewPanel)
    .Field("crewPages", &InfoPanelController::crewPages)
    .Field("currentCrewPage", &InfoPanelController::currentCrewPage)
    .Method("SetPanel", &InfoPanelController::SetPanel)
    .Method("ChangeCrewPage", &InfoPanelController::ChangeCrewPage);

}  // namespace keld
