// Each layer is built as a library of its own; the programs gather them all.
// Every type registered anywhere in src/ must reach them, and the hooks the
// lower layers own must find the parts of the higher ones.
#include "keld_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "areas/creatures/dark_area_controller.h"
#include "areas/fire/meteorite_puzzle.h"
#include "frame/layer_hooks.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/save/keld_save_manager.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// The type names of every KELD_REGISTER in the source tree, with their files.
std::vector<std::pair<std::string, std::string>> RegisteredInSources() {
    // The content folder and src share a parent. If src is not there, the iterator below throws,
    // so the test fails instead of passing on an empty list.
    const std::filesystem::path src = std::filesystem::path(KELD_CONTENT_DIR).parent_path() / "src";
    // \s* also crosses line breaks, so a registration split over two lines is found. It matches
    // plain text: one inside a comment counts as well.
    const std::regex registration(R"(KELD_REGISTER\(\s*(\w+)\s*,)");
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // The match iterators point into this string, so it has to be a named one that outlives
        // the loop; the names found are copied out with str().
        const std::string body = text.str();
        for (std::sregex_iterator it(body.begin(), body.end(), registration), end; it != end; ++it)
            found.emplace_back((*it)[1].str(), entry.path().lexically_relative(src).string());
    }
    return found;
}

// The source text serves as the yardstick, because the registry alone cannot tell which types it
// lacks.
TEST(Layers, EveryTypeRegisteredInAnyLayerReachesTheProgram) {
    const auto registered = RegisteredInSources();
    std::vector<std::string> layersSeen;
    for (const auto& [type, file] : registered) {
        EXPECT_NE(TypeRegistry::Get().Find(type), nullptr) << type << " from " << file;
        // Keeps the first folder of the path: "areas/fire/x.cpp" gives "areas".
        layersSeen.push_back(file.substr(0, file.find('/')));
    }
    // Guards the loop above, which would check nothing and pass if the scan found no
    // registrations.
    for (const char* layer : {"platform", "frame", "progress", "areas", "scenery"})
        EXPECT_NE(std::find(layersSeen.begin(), layersSeen.end(), layer), layersSeen.end()) << layer;
}

using LayerHookTest = test::EngineTest;

// Each part is looked up through the lower layer's type and must come back as the very object
// created here.
TEST_F(LayerHookTest, TheFramesHooksFindThePartsOfTheHigherLayers) {
    GameObject* bag = GameObject::Create("Bag");
    auto* inventory = bag->AddComponent<InventoryController>();
    auto* hint = GameObject::Create("Hint")->AddComponent<HintObject>();
    auto* saver = GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>();
    auto* cannon = GameObject::Create("Cannon")->AddComponent<MeteoritePuzzle>();
    EXPECT_EQ(FindObjectOfType<PlayerBag>(), inventory);
    EXPECT_EQ(hint->gameObject()->GetComponent<HintPanel>(), hint);
    EXPECT_EQ(SceneSaver::current.get(), saver);
    EXPECT_EQ(CannonSeat::current.get(), cannon);
    EXPECT_FALSE(CannonSeat::current->PlayerInside());
    cannon->insideCannon = true;
    EXPECT_TRUE(CannonSeat::current->PlayerInside());
    // The hook is checked only after a frame has run, and cannon must not be used from here on.
    Destroy(cannon->gameObject());
    Frame();
    EXPECT_FALSE(CannonSeat::current);
}

TEST_F(LayerHookTest, APuzzleAnswersOnlyTheOldSaveFactsItKnows) {
    auto* area = GameObject::Create("DarkArea")->AddComponent<DarkAreaController>();
    area->torchUsed = true;
    const OldSaveFacts& facts = *area;
    EXPECT_EQ(facts.OldSaveFact("torchUsed"), std::optional<bool>(true));
    // A fact the area knows but that has not happened is false, which differs from nullopt, the
    // answer for a fact it does not know.
    EXPECT_EQ(facts.OldSaveFact("darkAreaEntered"), std::optional<bool>(false));
    EXPECT_EQ(facts.OldSaveFact("cannonFixed"), std::nullopt);
}

}  // namespace
}  // namespace keld
