// Transforms: Euler conventions, world and local space under parents,
// reparenting, children, sibling order, look-at and point conversion.
#include <functional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// Tolerance per component for positions and directions. Checks on Euler angles pass 1e-2f instead,
// since degrees run up to 360 and go through a quaternion before they are read back.
constexpr float kTol = 1e-4f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// The same orientation, whichever of the two quaternion signs.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, kTol); }

// SetUp leaves the scene open, so tests can build objects straight away. A test that runs frames
// calls EndScene first.
class TransformTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        engine->BeginScene("S");
    }
    // Without a parent the object becomes a root of the scene. The returned transform belongs to
    // its game object, so tests never free it.
    Transform* Make(const std::string& name, Transform* parent = nullptr) {
        return GameObject::Create(name, parent)->transform();
    }
};

TEST_F(TransformTest, EulerAnglesTurnForwardAndReadBackInto0To360) {
    // Sine and cosine of 30 degrees: a pitch of 30 tips forward from (0, 0, 1) to (0, -0.5,
    // 0.866).
    const float s30 = 0.5f, c30 = 0.8660254f;
    struct Case {
        Vector3 euler;
        Vector3 forward, up;
        Vector3 readBack;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 90, 0}},        // turning right
        {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 270, 0}},     // read back positive
        {{0, 450, 0}, {1, 0, 0}, {0, 1, 0}, {0, 90, 0}},       // whole turns drop out
        {{30, 0, 0}, {0, -s30, c30}, {0, c30, s30}, {30, 0, 0}},  // positive pitch looks down
        {{-30, 0, 0}, {0, s30, c30}, {0, c30, -s30}, {330, 0, 0}},
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 90}},       // roll leaves forward
        {{30, 90, 0}, {c30, -s30, 0}, {s30, c30, 0}, {30, 90, 0}},  // pitch, then yaw
        {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}, {0, 90, 90}},      // roll first: up turns left, then yaw takes it forward
    };
    Transform* t = Make("T");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        t->SetEulerAngles(c.euler);
        ExpectNear(t->forward(), c.forward);
        ExpectNear(t->up(), c.up);
        ExpectNear(t->right(), glm::cross(c.up, c.forward));  // left-handed: right = up x forward
        const Vector3 back = t->eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // The range is half open: a full turn has to read back as 0, never as 360.
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        ExpectNear(back, c.readBack, 1e-2f);
    }
}

TEST_F(TransformTest, WorldAndLocalSpaceComposeThroughParents) {
    Transform* parent = Make("Parent");
    parent->localPosition = {1, 2, 3};
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->localScale = {2, 2, 2};
    Transform* child = Make("Child", parent);
    child->localPosition = {1, 0, 0};
    child->SetLocalEulerAngles({30, 0, 0});
    Transform* grandchild = Make("Grandchild", child);
    grandchild->localPosition = {0, 0, 1};

    ExpectNear(child->position(), {1, 2, 1});  // (1,0,0) scaled by 2, turned right 90 degrees: (0,0,-2)
    // The child's pitch is applied first and the parent's yaw after it. That is also the order
    // within one Euler triple, so the two combine to (30, 90, 0).
    ExpectNear(child->eulerAngles(), {30, 90, 0}, 1e-2f);
    ExpectNear(child->localEulerAngles(), {30, 0, 0}, 1e-2f);
    ExpectNear(child->lossyScale(), {2, 2, 2});
    // The offset (0, 0, 1) is doubled by the top parent's scale and runs along the child's forward
    // (0.866, -0.5, 0), which gives (2.732, 1, 1).
    ExpectNear(grandchild->position(), child->position() + child->forward() * 2.0f);

    // Setting world values writes the local ones that give them.
    child->SetPosition({5, 2, 3});
    // The world offset from the parent is (4, 0, 0). Undoing the right turn of 90 degrees makes it
    // (0, 0, 4), and undoing the scale of 2 makes it (0, 0, 2).
    ExpectNear(child->localPosition, {0, 0, 2});
    ExpectNear(child->position(), {5, 2, 3});
    child->SetRotation(Euler(0, 0, 0));
    // To face world forward under a parent yawed by 90, the child needs a local yaw of -90, which
    // reads back as 270.
    ExpectNear(child->localEulerAngles(), {0, 270, 0}, 1e-2f);
    ExpectNear(child->forward(), {0, 0, 1});

    // Moving the parent carries the children.
    parent->localPosition += Vector3(0, 10, 0);
    // A parent's scale does not act on its own position, so the child rises by 10 and not by 20.
    ExpectNear(child->position(), {5, 12, 3});
    EXPECT_EQ(grandchild->root(), parent);
    EXPECT_TRUE(grandchild->IsChildOf(parent));
    EXPECT_FALSE(parent->IsChildOf(grandchild));
}

TEST_F(TransformTest, TransformPointDirectionAndVectorRoundTrip) {
    Transform* t = Make("T");
    t->localPosition = {10, 0, 0};
    t->SetLocalEulerAngles({0, 90, 0});
    // Scaling x alone makes the order visible: scale, turn, move. (1, 0, 0) becomes (2, 0, 0),
    // then (0, 0, -2), then (10, 0, -2). Turning before scaling would leave z at -1.
    t->localScale = {2, 1, 1};

    ExpectNear(t->TransformPoint({1, 0, 0}), {10, 0, -2});
    ExpectNear(t->TransformDirection({1, 0, 0}), {0, 0, -1});  // no scale, no move
    ExpectNear(t->TransformVector({1, 0, 0}), {0, 0, -2});     // scale, no move
    // Every component differs and the length is not 1, so the round trips would show a swapped
    // axis, and also a direction method that normalises its input.
    const Vector3 p{3, -4, 5};
    ExpectNear(t->InverseTransformPoint(t->TransformPoint(p)), p);
    ExpectNear(t->TransformPoint(t->InverseTransformPoint(p)), p);
    ExpectNear(t->InverseTransformDirection(t->TransformDirection(p)), p);
    ExpectNear(t->InverseTransformVector(t->TransformVector(p)), p);
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    Transform* parent = Make("Parent");
    parent->localPosition = {0, 5, 0};
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->localScale = {2, 2, 2};

    Transform* kept = Make("Kept");
    kept->localPosition = {1, 0, 0};
    kept->SetLocalEulerAngles({0, 45, 0});
    // The local values are rewritten to hold the pose. The offset (1, -5, 0) from the parent
    // becomes (0, -2.5, 0.5) once yaw and scale are undone, and the scale drops to 0.5.
    kept->SetParent(parent);  // world pose stays
    ExpectNear(kept->position(), {1, 0, 0});
    ExpectNear(kept->eulerAngles(), {0, 45, 0}, 1e-2f);
    ExpectNear(kept->lossyScale(), {1, 1, 1});
    ExpectNear(kept->localScale, {0.5f, 0.5f, 0.5f});
    kept->SetParent(nullptr);
    ExpectNear(kept->localPosition, {1, 0, 0});
    ExpectNear(kept->localScale, {1, 1, 1});

    Transform* local = Make("Local");
    local->localPosition = {1, 0, 0};
    local->SetParent(parent, false);  // local values stay
    ExpectNear(local->localPosition, {1, 0, 0});
    ExpectNear(local->position(), {0, 5, -2});

    // A parent cannot become its own descendant's child.
    Transform* child = Make("Child", local);
    // Accepting this would close a loop of parents with no root at its top. The call is refused
    // and the old parent stays.
    local->SetParent(child);
    EXPECT_EQ(local->parent(), parent);
    EXPECT_TRUE(LogContains("'Local' cannot become a child of its own descendant"));
}

TEST_F(TransformTest, ChildrenByIndexAndNameInSiblingOrder) {
    Transform* root = Make("Root");
    Transform* a = Make("A", root);
    Transform* b = Make("B", root);
    Transform* c = Make("C", root);
    Transform* hand = Make("Hand", Make("Arm", b));
    auto order = [root] {
        std::string s;
        for (int i = 0; i < root->childCount(); ++i) s += root->GetChild(i)->gameObject()->name;
        return s;
    };

    EXPECT_EQ(order(), "ABC");
    EXPECT_EQ(root->GetChild(3), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);
    EXPECT_EQ(root->Find("B"), b);
    EXPECT_EQ(root->Find("B/Arm/Hand"), hand);
    EXPECT_EQ(root->Find("Hand"), nullptr) << "a name finds direct children only";
    EXPECT_EQ(root->Find("B/Nope"), nullptr);
    EXPECT_EQ(root->Find(""), nullptr);

    struct Move {
        Transform* who;
        // Because -1 and -2 serve as markers, the row that tests a negative index uses -5.
        int index;  // -1: SetAsFirstSibling, -2: SetAsLastSibling
        const char* order;
    } moves[] = {
        {c, 0, "CAB"}, {c, 2, "ABC"}, {a, 99, "BCA"}, {a, -5, "ABC"}, {b, -1, "BAC"}, {b, -2, "ACB"},
    };
    // The rows build on each other: each move starts from the order the row before it left. From
    // ABC, index 99 becomes the last place and gives BCA; from there -5 becomes 0 and gives ABC.
    for (const Move& m : moves) {
        if (m.index == -1) m.who->SetAsFirstSibling();
        else if (m.index == -2) m.who->SetAsLastSibling();
        else m.who->SetSiblingIndex(m.index);  // clamped into the list
        EXPECT_EQ(order(), m.order);
        EXPECT_EQ(root->GetChild(m.who->GetSiblingIndex()), m.who);
    }

    // Roots keep an order too.
    Transform* second = Make("Second");
    EXPECT_EQ(root->GetSiblingIndex(), 0);
    EXPECT_EQ(second->GetSiblingIndex(), 1);
    second->SetAsFirstSibling();
    EXPECT_EQ(second->GetSiblingIndex(), 0);
    EXPECT_EQ(engine->activeScene().GetRootGameObjects().front(), second->gameObject());

    // Reparenting appends at the end.
    a->SetParent(hand);
    EXPECT_EQ(order(), "CB");
    EXPECT_EQ(hand->GetChild(0), a);
    EXPECT_EQ(GameObject::Find("Root/B/Arm/Hand/A"), a->gameObject());
}

// Children B and D of Root (A to E) are destroyed, at once or at the frame's
// end; whatever reads Root's children next sees only the living, in order.
// Before the read, the scene's lists are read too, which frees the destroyed
// objects: a list still pointing at them would read freed memory.
TEST_F(TransformTest, DestroyedChildrenAreGoneFromEveryReadOfTheList) {
    engine->EndScene();
    struct Read {
        const char* what;
        std::function<std::string(Transform* root)> read;
        const char* expected;
    };
    auto names = [](Transform* root) {
        std::string s;
        for (int i = 0; i < root->childCount(); ++i) s += root->GetChild(i)->gameObject()->name;
        return s;
    };
    const std::vector<Read> reads = {
        {"by index", names, "ACE"},
        {"the list", [](Transform* root) {
             std::string s;
             for (Transform* c : root->children()) s += c->gameObject()->name;
             return s;
         }, "ACE"},
        {"by name", [](Transform* root) {
             return std::string(root->Find("B") ? "B" : "") + (root->Find("C") ? "C" : "") +
                    (GameObject::Find("Root/D") ? "D" : "");
         }, "C"},
        {"sibling index", [](Transform* root) { return std::to_string(root->Find("E")->GetSiblingIndex()); }, "2"},
        {"moved first", [names](Transform* root) {
             root->Find("E")->SetAsFirstSibling();
             return names(root);
         }, "EAC"},
        {"one moved out", [names](Transform* root) {
             // C becomes a root of the scene here, so the clean-up at the end of the round has to
             // remove it separately from Root.
             root->Find("C")->SetParent(nullptr);
             return names(root);
         }, "AE"},
        {"one added", [names](Transform* root) {
             GameObject::Create("F", root);
             return names(root);
         }, "ACEF"},
        {"the parent destroyed", [](Transform* root) {
             // Root takes A, C and E with it. The count covers the whole scene, so an object left
             // over from an earlier round would fail this row.
             DestroyImmediate(root->gameObject());
             return std::to_string(Engine::Current().activeScene().AllObjects().size());
         }, "0"},
    };
    for (bool atOnce : {true, false}) {
        for (const Read& r : reads) {
            SCOPED_TRACE(std::string(atOnce ? "at once, " : "at the frame's end, ") + r.what);
            Transform* root = Make("Root");
            for (const char* n : {"A", "B", "C", "D", "E"}) Make(n, root);
            for (const char* n : {"B", "D"}) {
                GameObject* go = root->Find(n)->gameObject();
                atOnce ? DestroyImmediate(go) : Destroy(go);
            }
            // Destroy takes effect at the end of a frame, so one has to pass before the read.
            // DestroyImmediate needs none.
            if (!atOnce) Frame();
            (void)engine->activeScene().AllObjects();
            EXPECT_EQ(r.read(root), r.expected);
            // The roots are held in a separate vector, so destroying them cannot disturb the loop
            // that walks it.
            const std::vector<GameObject*> left = engine->activeScene().GetRootGameObjects();
            for (GameObject* go : left) DestroyImmediate(go);
        }
    }
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    struct Case {
        Vector3 from, target;
        Vector3 euler;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 5}, {0, 0, 0}},
        {{0, 0, 0}, {3, 0, 3}, {0, 45, 0}},
        {{0, 0, 0}, {0, 0, -1}, {0, 180, 0}},
        {{1, 1, 1}, {1, 2, 2}, {315, 0, 0}},  // 45 degrees up reads as pitch 315
        {{0, 0, 0}, {0, -1, 1}, {45, 0, 0}},  // down is positive pitch
    };
    Transform* t = Make("T");
    Transform* target = Make("Target");
    for (const Case& c : cases) {
        // Only the positions are set for each case. The rotation of the case before remains, so
        // LookAt has to replace it completely.
        t->SetPosition(c.from);
        target->SetPosition(c.target);
        t->LookAt(target);
        ExpectNear(t->forward(), glm::normalize(c.target - c.from));
        ExpectNear(t->eulerAngles(), c.euler, 1e-2f);
        // The height of up is the cosine of the pitch. No case looks straight up or down, where it
        // would be 0; the steepest, 45 degrees, gives 0.707.
        EXPECT_GT(t->up().y, 0.0f) << "stays upright";
    }
    const Quaternion before = t->rotation();
    // The direction to its own position has length zero and cannot be normalised, so the old
    // rotation has to stay.
    t->LookAt(t->position());  // onto itself: no change
    ExpectSameRotation(t->rotation(), before);

    // Under a turned parent the world forward still points at the target.
    Transform* parent = Make("Parent");
    // With yaw and roll on the parent, LookAt has to convert the world rotation into a local one.
    // Written unconverted, it would be turned again by the parent.
    parent->SetEulerAngles({0, 120, 10});
    Transform* child = Make("Child", parent);
    child->LookAt(Vector3(4, 0, 4));
    ExpectNear(child->forward(), glm::normalize(Vector3(4, 0, 4) - child->position()));
}

}  // namespace
}  // namespace keld
