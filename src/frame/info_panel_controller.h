#pragma once
// The menu's information board: three panels (announcements, thanks, the
// crew), one shown at a time by its button, and the crew list's pages
// turned both ways, wrapping round.
#include <string>
#include <vector>

#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {

class InfoPanelController : public Behaviour {
public:
    Ref<Button> announceButton;
    Ref<Button> thanksButton;
    Ref<Button> crewButton;
    Ref<GameObject> announcePanel;
    Ref<GameObject> thankPanel;
    Ref<GameObject> crewPanel;
    std::vector<Ref<GameObject>> crewPages;
    int currentCrewPage = 0;

    // "Announcement", "Thanks" or "Crew"; any other name does nothing.
    void SetPanel(const std::string& panel);
    void ChangeCrewPage(bool isNext);
};

}  // namespace keld
