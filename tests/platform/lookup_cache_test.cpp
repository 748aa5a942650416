// Answers the engine keeps between asks (whether an object is active in the
// hierarchy, where a component's part of a type lies): each must follow every
// change that alters it, and never hand back the answer of another object.
#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/scene_object.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

class LookupCache : public test::EngineTest {};

TEST_F(LookupCache, ActiveInHierarchyFollowsEveryFlagAndParentChange) {
    struct Tree {
        GameObject *root, *mid, *leaf, *shelf;
    };
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        bool leafActive;
    };
    const Case cases[] = {
        {"nothing changed", nullptr, true},
        {"the root switched off", [](Tree& t) { t.root->SetActive(false); }, false},
        {"the root switched off and on", [](Tree& t) { t.root->SetActive(false); t.root->SetActive(true); }, true},
        {"the leaf switched off", [](Tree& t) { t.leaf->SetActive(false); }, false},
        {"moved under an inactive shelf", [](Tree& t) { t.leaf->transform()->SetParent(t.shelf->transform()); }, false},
        {"the shelf switched on under it",
         [](Tree& t) {
             t.leaf->transform()->SetParent(t.shelf->transform());
             (void)t.leaf->activeInHierarchy();
             t.shelf->SetActive(true);
         },
         true},
        {"moved out of the switched-off middle",
         [](Tree& t) {
             t.mid->SetActive(false);
             (void)t.leaf->activeInHierarchy();
             t.leaf->transform()->SetParent(nullptr);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->BeginScene("Tree");
        Tree t{};
        t.root = GameObject::Create("Root");
        t.mid = GameObject::Create("Mid", t.root->transform());
        t.leaf = GameObject::Create("Leaf", t.mid->transform());
        t.shelf = GameObject::Create("Shelf");
        t.shelf->SetActive(false);
        engine->EndScene();
        ASSERT_TRUE(t.leaf->activeInHierarchy());
        ASSERT_FALSE(t.shelf->activeInHierarchy());
        if (c.change) c.change(t);
        EXPECT_EQ(t.leaf->activeInHierarchy(), c.leafActive);
        EXPECT_EQ(t.mid->activeInHierarchy(), t.root->activeSelf() && t.mid->activeSelf());
    }
}

// A part that is not the first base, so a component and its part of this
// type lie at different addresses.
struct Listener {
    virtual ~Listener() = default;
    virtual std::string Heard() const = 0;
};
struct PlainPart : Behaviour {};
struct ListeningPart : Behaviour, Listener {
    std::string word = "listening";
    std::string Heard() const override { return word; }
};
struct LaterListeningPart : PlainPart, Listener {
    std::string Heard() const override { return "later"; }
};
struct DeeperListeningPart : ListeningPart {
    int extra[7] = {};
};
KELD_REGISTER(PlainPart, Behaviour);
KELD_REGISTER(ListeningPart, Behaviour);
KELD_REGISTER(LaterListeningPart, Behaviour);
KELD_REGISTER(DeeperListeningPart, Behaviour);

// Objects of different types asked in turn, over and over: each answer is
// the one a dynamic cast gives, at that object's own address.
TEST_F(LookupCache, ComponentCastsAnswerForEachConcreteType) {
    engine->BeginScene("Parts");
    std::vector<Component*> parts;
    for (int round = 0; round < 3; ++round) {
        parts.push_back(GameObject::Create("Plain")->AddComponent<PlainPart>());
        parts.push_back(GameObject::Create("Listening")->AddComponent<ListeningPart>());
        parts.push_back(GameObject::Create("Later")->AddComponent<LaterListeningPart>());
        parts.push_back(GameObject::Create("Deeper")->AddComponent<DeeperListeningPart>());
        parts.push_back(GameObject::Create("Bare")->transform());
    }
    engine->EndScene();
    static_cast<ListeningPart*>(parts[1])->word = "first";
    for (int pass = 0; pass < 2; ++pass)
        for (Component* c : parts) {
            SCOPED_TRACE(c->name);
            EXPECT_EQ(ComponentAs<Listener>(c), dynamic_cast<Listener*>(c));
            EXPECT_EQ(ComponentAs<Behaviour>(c), dynamic_cast<Behaviour*>(c));
            EXPECT_EQ(ComponentAs<PlainPart>(c), dynamic_cast<PlainPart*>(c));
            EXPECT_EQ(c->gameObject()->GetComponent<Listener>(), dynamic_cast<Listener*>(c));
        }
    EXPECT_EQ(parts[1]->gameObject()->GetComponent<Listener>()->Heard(), "first");
    EXPECT_EQ(parts[2]->gameObject()->GetComponent<Listener>()->Heard(), "later");
    EXPECT_EQ(parts[3]->gameObject()->GetComponent<Listener>()->Heard(), "listening");
    EXPECT_EQ(ComponentAs<Listener>(static_cast<Component*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace keld
