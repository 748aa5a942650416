// Finding objects by name and by tag: which one answers when several could.
#include <functional>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace keld {
namespace {

// The fixture gives the tests a fixed cast whose order decides the answers. SetUp makes the two
// persistent objects once per test, and BuildLevel makes the rest and can run again within a test.
// The persistent pair is created first, so a search by plain creation order would give twin3 for
// "Twin"; the tests expect twin1.
class FindTest : public test::EngineTest {
public:
    // Persistent: Kept, Twin(3). Level: Twin(1), Twin(2), Sleeper (inactive),
    // Sleeper, Nest > Sleeper, Doomed, Doomed, Late.
    void SetUp() override {
        // The base set-up comes first, since the objects and the scene calls below need the
        // engine.
        test::EngineTest::SetUp();
        kept = GameObject::Create("Kept");
        twin3 = GameObject::Create("Twin");
        twin3->tag = "Marked";
        DontDestroyOnLoad(kept);
        DontDestroyOnLoad(twin3);
        BuildLevel();
    }
    // Unloads the level there is and builds it afresh.
    void BuildLevel() {
        // Each run overwrites the level pointers below, so one copied before a rebuild must not be
        // used after it. kept and twin3 stay valid.
        engine->BeginScene("Level");
        twin1 = GameObject::Create("Twin");
        twin2 = GameObject::Create("Twin");
        sleeperOff = GameObject::Create("Sleeper");
        // The inactive Sleeper comes before the active one, so a search that ignored the active
        // state would stop here and fail the test.
        sleeperOff->SetActive(false);
        sleeperOn = GameObject::Create("Sleeper");
        nest = GameObject::Create("Nest");
        nested = GameObject::Create("Sleeper", nest->transform());
        doomed1 = GameObject::Create("Doomed");
        doomed2 = GameObject::Create("Doomed");
        late = GameObject::Create("Late");
        // sleeperOff, nested, doomed1 and late stay unmarked. The tag test marks the first two
        // later to show that only the active one joins the result.
        for (GameObject* go : {twin1, twin2, sleeperOn, nest, doomed2}) go->tag = "Marked";
        engine->EndScene();
    }

    GameObject *twin1 = nullptr, *twin2 = nullptr, *twin3 = nullptr, *sleeperOff = nullptr, *sleeperOn = nullptr;
    GameObject *nest = nullptr, *nested = nullptr, *doomed1 = nullptr, *doomed2 = nullptr, *late = nullptr;
    GameObject* kept = nullptr;
};

TEST_F(FindTest, ByNameTheFirstActiveInSceneOrderAnswers) {
    struct Case {
        const char* what;
        std::function<void(FindTest&)> change;
        std::string name;
        // A function and not a pointer, because the level is rebuilt for each case after this
        // table is filled. It is read after the change, from the objects of that case.
        std::function<GameObject*(FindTest&)> expected;
    };
    auto none = [](FindTest&) {};
    const std::vector<Case> cases{
        {"duplicates: the first created", none, "Twin", [](FindTest& t) { return t.twin1; }},
        {"the level before the persistent objects", none, "Kept", [](FindTest& t) { return t.kept; }},
        {"an inactive one is passed over", none, "Sleeper", [](FindTest& t) { return t.sleeperOn; }},
        {"a child of an inactive parent is passed over",
         [](FindTest& t) {
             // With the other Sleepers inactive, only nested could answer. It is never switched
             // off itself, so a null result shows that the parent's state counts.
             t.sleeperOn->SetActive(false);
             t.nest->SetActive(false);
         },
         "Sleeper", [](FindTest&) { return nullptr; }},
        {"a child is found by name too", [](FindTest& t) { t.sleeperOn->SetActive(false); }, "Sleeper",
         [](FindTest& t) { return t.nested; }},
        {"renamed to the name, earlier in order", [](FindTest& t) { t.sleeperOff->name = "Late"; }, "Late",
         [](FindTest& t) { return t.late; }},
        {"renamed to the name, earlier and active",
         [](FindTest& t) { t.sleeperOn->name = "Late"; }, "Late", [](FindTest& t) { return t.sleeperOn; }},
        {"renamed away", [](FindTest& t) { t.twin1->name = "Other"; }, "Twin", [](FindTest& t) { return t.twin2; }},
        {"every level copy renamed away: the persistent one",
         [](FindTest& t) {
             t.twin1->name = "Other";
             t.twin2->name = "Other";
         },
         "Twin", [](FindTest& t) { return t.twin3; }},
        {"destroyed this frame, still in the scene", [](FindTest& t) { Destroy(t.doomed1); }, "Doomed",
         [](FindTest& t) { return t.doomed2; }},
        {"destroyed at once", [](FindTest& t) { DestroyImmediate(t.doomed1); }, "Doomed",
         [](FindTest& t) { return t.doomed2; }},
        {"both destroyed", [](FindTest& t) {
             // One deferred and one immediate destroy, so neither way may leave a Doomed that can
             // be found.
             Destroy(t.doomed1);
             DestroyImmediate(t.doomed2);
         },
         "Doomed", [](FindTest&) { return nullptr; }},
        {"a path from a root", none, "Nest/Sleeper", [](FindTest& t) { return t.nested; }},
        {"a path starts at a root only", none, "Sleeper/Nest", [](FindTest&) { return nullptr; }},
        {"nobody has it", none, "Missing", [](FindTest&) { return nullptr; }},
        {"an empty name", none, "", [](FindTest&) { return nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh level undoes the renames, deactivations and destroys of the case before. That is
        // enough, as no case changes a persistent object.
        BuildLevel();
        c.change(*this);
        EXPECT_EQ(GameObject::Find(c.name), c.expected(*this));
        Frame();  // destroys done, the lists swept
        // The search is repeated once the deferred destroy is carried out: the answer must be the
        // same before and after the object leaves the scene.
        if (c.name == "Doomed") {
            EXPECT_EQ(GameObject::Find(c.name), c.expected(*this));
        }
    }
}

TEST_F(FindTest, ByTagActiveOnesInSceneOrder) {
    EXPECT_EQ(GameObject::FindWithTag("Marked"), twin1);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Marked"),
              (std::vector<GameObject*>{twin1, twin2, sleeperOn, nest, doomed2, twin3}));

    // From the first list twin1 drops out as inactive, twin2 as destroyed and nest as untagged,
    // while nested joins in the place of its parent. That leaves sleeperOn, nested, doomed2,
    // twin3.
    twin1->SetActive(false);
    Destroy(twin2);
    sleeperOff->tag = "Marked";  // inactive: still passed over
    nested->tag = "Marked";
    nest->tag = "Untagged";
    EXPECT_EQ(GameObject::FindWithTag("Marked"), sleeperOn);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Marked"),
              (std::vector<GameObject*>{sleeperOn, nested, doomed2, twin3}));
    // Completing the destroy of twin2 must neither change the list nor disturb its order.
    Frame();
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Marked"),
              (std::vector<GameObject*>{sleeperOn, nested, doomed2, twin3}));
    EXPECT_EQ(GameObject::FindWithTag("Nobody"), nullptr);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Nobody").empty());
}

}  // namespace
}  // namespace keld
