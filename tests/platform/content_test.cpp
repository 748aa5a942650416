// Scenes and assets from content files: every kind of value, and every kind
// of fault reported with its file, object and cause, leaving no half-built scene.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content.h"
#include "platform/events.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// The values leave a gap, so reading 2 as Cross shows that the file holds the enum's value and not
// its position in the list.
enum class CtMood { Calm = 0, Cross = 2 };

// A plain value type, registered with void as its base because it is no component. Fields hold it
// directly or in lists, and a key left out of the file keeps the default given here.
struct CtRecord {
    KELD_RECORD;
    std::string name;
    int amount = 0;
};
KELD_REGISTER(CtRecord, void).Field("name", &CtRecord::name).Field("amount", &CtRecord::amount);

// Used as an asset through a shared pointer. A field can name it, which loads the file of that
// name under resources, or describe it in place as a JSON object.
struct CtBook {
    KELD_RECORD;
    std::string title;
    float weight = 0.0f;
    std::vector<CtRecord> rows;
};
KELD_REGISTER(CtBook, void).Field("title", &CtBook::title).Field("weight", &CtBook::weight).Field("rows", &CtBook::rows);

// The id shows which of several components a reference found, and bumps adds up the arguments that
// scene events pass in.
struct CtOther : Behaviour {
    int id = 0;
    int bumps = 0;
    void Bump(int n) { bumps += n; }
};
KELD_REGISTER(CtOther, Behaviour).Field("id", &CtOther::id).Method("Bump", &CtOther::Bump);

// Registers no fields of its own: "id" in the scene file reaches it through the registration of
// its base.
struct CtOtherChild : CtOther {};
KELD_REGISTER(CtOtherChild, CtOther);

// Notes every wake and enable, to show what woke and in which order.
struct CtWaker : Behaviour {
    // Shared by all instances, because the order between objects is what gets checked. It outlives
    // a test and has to be cleared before each phase.
    static inline std::vector<std::string> steps;
    // Counts calls from a scene event whose listener takes no argument.
    int hellos = 0;
    void Awake() override { steps.push_back(gameObject()->name + ".awake"); }
    void OnEnable() override { steps.push_back(gameObject()->name + ".enable"); }
    void Hello() { ++hellos; }
};
KELD_REGISTER(CtWaker, Behaviour).Method("Hello", &CtWaker::Hello);

// Has a field for each kind of value a scene file can give in these tests. The fault tables below
// break these same fields one at a time.
struct CtEverything : Behaviour {
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label = "default";
    Vector2 v2{0};
    Vector3 v3{0};
    glm::vec4 v4{0};
    // The constructor takes w first, so this is no rotation. In a file three numbers are angles in
    // degrees and four are x, y, z, w, so [0, 0, 0, 1] means the same as this default.
    Quaternion turn{1, 0, 0, 0};
    Quaternion exact{1, 0, 0, 0};
    Color tint;
    Color hex;
    CtMood mood = CtMood::Calm;
    std::vector<int> numbers;
    std::vector<std::string> words;
    std::vector<Vector3> points;
    CtRecord record;
    std::vector<CtRecord> records;
    Ref<GameObject> target;
    Ref<Transform> targetTransform;
    Ref<CtOther> other;
    Ref<CtOther> otherExact;
    Ref<CtOther> otherByType;
    // The file gives null for this one, which is accepted as an empty reference, while a path that
    // leads nowhere is a fault.
    Ref<CtOther> none{nullptr};
    std::vector<Ref<GameObject>> targets;
    std::shared_ptr<CtBook> book;
    std::shared_ptr<CtBook> inlineBook;
    SceneEvent onUse;
    // Left out of the scene file on purpose, to show that building a component does not reset what
    // the file does not mention.
    int untouched = 42;
};
// The names here are the keys accepted under "fields"; a key that is not registered is reported as
// an unknown field.
KELD_REGISTER(CtEverything, Behaviour)
    .Field("flag", &CtEverything::flag)
    .Field("count", &CtEverything::count)
    .Field("speed", &CtEverything::speed)
    .Field("label", &CtEverything::label)
    .Field("v2", &CtEverything::v2)
    .Field("v3", &CtEverything::v3)
    .Field("v4", &CtEverything::v4)
    .Field("turn", &CtEverything::turn)
    .Field("exact", &CtEverything::exact)
    .Field("tint", &CtEverything::tint)
    .Field("hex", &CtEverything::hex)
    .Field("mood", &CtEverything::mood)
    .Field("numbers", &CtEverything::numbers)
    .Field("words", &CtEverything::words)
    .Field("points", &CtEverything::points)
    .Field("record", &CtEverything::record)
    .Field("records", &CtEverything::records)
    .Field("target", &CtEverything::target)
    .Field("targetTransform", &CtEverything::targetTransform)
    .Field("other", &CtEverything::other)
    .Field("otherExact", &CtEverything::otherExact)
    .Field("otherByType", &CtEverything::otherByType)
    .Field("none", &CtEverything::none)
    .Field("targets", &CtEverything::targets)
    .Field("book", &CtEverything::book)
    .Field("inlineBook", &CtEverything::inlineBook)
    .Field("onUse", &CtEverything::onUse)
    .Field("untouched", &CtEverything::untouched);

// A scene of every kind of value. Arm's first component is a plain CtOther
// (id 8), its second a CtOtherChild (id 7).
const char* kEverything = R"({
  "objects": [
    {
      "name": "Root", "tag": "Respawn", "layer": 5,
      "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
      "components": [
        { "type": "CtWaker" },
        { "type": "CtEverything", "fields": {
            "flag": true, "count": -4, "speed": 2.5, "label": "hi",
            "v2": [1, 2], "v3": { "x": 1, "y": 2, "z": 3 }, "v4": [1, 2, 3, 4],
            "turn": [0, 90, 0], "exact": [0, 0, 0, 1],
            "tint": [1, 0, 0], "hex": "#00FF0080",
            "mood": 2,
            "numbers": [1, 2, 3], "words": ["a", "b"], "points": [[0, 0, 0], [1, 1, 1]],
            "record": { "name": "gem", "amount": 3 },
            "records": [ { "name": "a", "amount": 1 }, { "name": "b" } ],
            "target": "Second",
            "targetTransform": "Root/Arm/Hand",
            "other": "Root/Arm:CtOther",
            "otherExact": "Root/Arm:CtOtherChild",
            "otherByType": "Root/Arm",
            "none": null,
            "targets": ["Root", "Second", "Root/Off"],
            "book": "CtGuide",
            "inlineBook": { "title": "inline", "weight": 1 },
            "onUse": [
              { "target": "Root/Arm", "component": "CtOther", "method": "Bump", "argument": 5 },
              { "target": "Second:CtWaker", "method": "Hello" }
            ]
        } }
      ],
      "children": [
        { "name": "Arm", "position": [0, 1, 0],
          "components": [ { "type": "CtOther", "fields": { "id": 8 } }, { "type": "CtOtherChild", "fields": { "id": 7 } } ],
          "children": [ { "name": "Hand", "components": [ { "type": "CtWaker" } ] } ] },
        { "name": "Off", "active": false, "components": [ { "type": "CtWaker" } ] },
        { "name": "Quiet", "components": [ { "type": "CtWaker", "enabled": false }, { "type": "BoxCollider", "enabled": false } ] }
      ]
    },
    { "name": "Second", "tag": "Player", "components": [ { "type": "CtWaker" } ] }
  ]
})";

// The asset that "book": "CtGuide" refers to. SetUp writes it under resources by that name.
const char* kGuide = R"({ "type": "CtBook", "fields": { "title": "Guide", "weight": 0.5, "rows": [ { "name": "x", "amount": 2 } ] } })";

// Gives each test a content folder of its own inside the data folder, with one asset in it. Tests
// write their scene files there and load them by name, as a game would.
class ContentScene : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        CtWaker::steps.clear();
        root = dataDir / "content";
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "resources");
        // The loader reads from this folder from now on. The cache is cleared as well, since
        // assets are kept by name and one loaded by an earlier test could be handed out instead of
        // the new file.
        keld::Content::SetRoot(root);
        Resources::ClearCache();
        Write("resources/CtGuide.json", kGuide);
    }
    void TearDown() override {
        // The engine goes first, while the root and the cache its scene was built from are still
        // in place. Both are then reset so that later suites start without them.
        engine.reset();
        keld::Content::SetRoot({});
        Resources::ClearCache();
        test::EngineTest::TearDown();
    }
    void Write(const std::string& rel, const std::string& text) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a test loads it. Binary mode keeps the bytes as given.
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    std::filesystem::path root;
};

TEST_F(ContentScene, SceneFileBuildsObjectsComponentsAndEveryKindOfValue) {
    Write("scenes/Everything.json", kEverything);
    // On failure the message shows the last log line, which holds the loader's reason.
    ASSERT_TRUE(engine->LoadScene("Everything")) << (LogLines().empty() ? "" : LogLines().back().text);
    EXPECT_EQ(engine->activeScene().name(), "Everything");
    // Root, Arm, Hand, Off, Quiet and Second: inactive objects count too.
    EXPECT_EQ(engine->activeScene().AllObjects().size(), 6u);
    EXPECT_EQ(CtWaker::steps, (std::vector<std::string>{"Root.awake", "Root.enable", "Hand.awake", "Hand.enable",
                                                        "Quiet.awake", "Second.awake", "Second.enable"}))
        << "tree order; the inactive object does not wake, the disabled behaviour does not enable";
    GameObject* quiet = GameObject::Find("Root/Quiet");
    ASSERT_NE(quiet, nullptr);
    ASSERT_NE(quiet->GetComponent<BoxCollider>(), nullptr);
    EXPECT_FALSE(quiet->GetComponent<BoxCollider>()->enabled()) << "a collider can start switched off";

    GameObject* rootObj = GameObject::Find("Root");
    ASSERT_NE(rootObj, nullptr);
    EXPECT_EQ(rootObj->tag, "Respawn");
    EXPECT_EQ(rootObj->layer, 5);
    Transform* t = rootObj->transform();
    EXPECT_EQ(t->localPosition, Vector3(1, 2, 3));
    EXPECT_NEAR(t->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(t->localScale, Vector3(2, 2, 2));
    GameObject* arm = GameObject::Find("Root/Arm");
    ASSERT_NE(arm, nullptr);
    // The root's scale of 2 doubles the arm's offset (0, 1, 0), and (1, 2, 3) + (0, 2, 0) gives
    // (1, 4, 3). The root's turn about the y axis does not move a point on that axis.
    EXPECT_NEAR(glm::distance(arm->transform()->position(), Vector3(1, 4, 3)), 0.0f, 1e-4f);
    EXPECT_EQ(GameObject::Find("Root/Off"), nullptr) << "inactive";
    EXPECT_EQ(GameObject::FindWithTag("Player"), GameObject::Find("Second"));

    auto* e = rootObj->GetComponent<CtEverything>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, -4);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_EQ(e->label, "hi");
    EXPECT_EQ(e->v2, Vector2(1, 2));
    EXPECT_EQ(e->v3, Vector3(1, 2, 3));
    EXPECT_EQ(e->v4, glm::vec4(1, 2, 3, 4));
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(e->turn, Euler(0, 90, 0))), 1.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(e->exact, Quaternion(1, 0, 0, 0))), 1.0f, 1e-6f) << "[x, y, z, w]";
    // A colour given as three numbers gets an alpha of 1.
    EXPECT_EQ(e->tint, (Color{1, 0, 0, 1}));
    EXPECT_EQ(e->hex.g, 1.0f);
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(e->hex.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(e->mood, CtMood::Cross);
    EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e->words, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(e->points.size(), 2u);
    EXPECT_EQ(e->points[1], Vector3(1, 1, 1));
    EXPECT_EQ(e->record.name, "gem");
    EXPECT_EQ(e->record.amount, 3);
    ASSERT_EQ(e->records.size(), 2u);
    EXPECT_EQ(e->records[1].name, "b");
    EXPECT_EQ(e->records[1].amount, 0);
    EXPECT_EQ(e->target.get(), GameObject::Find("Second"));
    EXPECT_EQ(e->targetTransform.get(), GameObject::Find("Root/Arm/Hand")->transform());
    ASSERT_TRUE(e->other && e->otherExact && e->otherByType);
    EXPECT_EQ(e->other->id, 8) << "the first component of that type or a subclass";
    EXPECT_EQ(e->otherExact->id, 7);
    EXPECT_EQ(e->otherByType->id, 8);
    EXPECT_FALSE(e->none);
    ASSERT_EQ(e->targets.size(), 3u);
    EXPECT_EQ(e->targets[2]->name, "Off") << "references reach inactive objects";
    ASSERT_TRUE(e->book);
    EXPECT_EQ(e->book->title, "Guide");
    ASSERT_EQ(e->book->rows.size(), 1u);
    EXPECT_EQ(e->book->rows[0].amount, 2);
    // Compares the pointers: a second load of the name returns the object the field already holds.
    EXPECT_EQ(Resources::Load<CtBook>("CtGuide"), e->book) << "assets are shared by name";
    ASSERT_TRUE(e->inlineBook);
    EXPECT_EQ(e->inlineBook->title, "inline");
    EXPECT_EQ(e->untouched, 42) << "fields not in the file keep their defaults";

    ASSERT_EQ(e->onUse.GetPersistentEventCount(), 2);
    // The two listeners name their component in different ways, one with a "component" key and one
    // after a colon in the target. Both are called, one with the argument 5 and one without any.
    e->onUse.Invoke();
    // The bump landed on the plain component with id 8, the same one the `other` reference found.
    EXPECT_EQ(e->other->bumps, 5);
    EXPECT_EQ(GameObject::Find("Second")->GetComponent<CtWaker>()->hellos, 1);
    EXPECT_TRUE(LogLines().empty());
}

// One faulty scene, with the parts its error must mention. The wording between the fragments is
// left open, so a message can be rephrased without breaking the table.
struct FaultCase {
    const char* name;
    const char* scene;                   // the text of Bad.json
    std::vector<const char*> fragments;  // all in the one error line
};
// GoogleTest prints parameters through this function when it finds one, so a failing case shows
// its name and not its raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Wraps one object description into a scene whose first object would wake.
std::string SceneOf(const std::string& objects) {
  // The early object is sound and comes before the faulty one. If building started before the
  // whole scene was checked, its waker would leave a step behind.
  return R"({ "objects": [ { "name": "Early", "components": [ { "type": "CtWaker" } ] }, )" + objects + "] }";
}
// Gives the field faults a real target, so that a listener with a bad argument fails for the
// argument and not for its reference.
const std::string kArm = R"({ "name": "Arm", "components": [ { "type": "CtOther" } ] })";
// Puts the given text between the braces of "fields" of one component on Root. Early, from the
// wrapper, exists but has no CtOther, which the case of a component missing from an object relies
// on.
std::string WithFields(const std::string& fields) {
    return SceneOf(R"({ "name": "Root", "components": [ { "type": "CtEverything", "fields": {)" + fields +
                   R"(} } ], "children": [)" + kArm + "] }");
}

// Faults in the scene's structure, from text that does not parse up to the keys of a component.
// The layer 4294967301 is 2^32 + 5: cut to 32 bits it would become 5, a valid layer, so the range
// has to be checked before narrowing. In the case with two nameless children the first one is
// reported.
const FaultCase kFaults[] = {
    {"MalformedFile", R"({ "objects": [ { "name": "Early" } )", {"Bad.json", "malformed JSON"}},
    {"NotAScene", "[1, 2]", {"Bad.json", "a scene is an object with an \"objects\" list"}},
    {"ObjectNotAnObject", R"({ "objects": [ 3 ] })", {"Bad.json", "root object 0", "must be a JSON object"}},
    {"ObjectWithoutName", R"({ "objects": [ { "name": "A", "children": [ {}, {} ] } ] })",
     {"Bad.json", "child 0 of 'A'", "needs a \"name\""}},
    {"UnknownObjectKey", R"({ "objects": [ { "name": "A", "colour": 1 } ] })", {"Bad.json", "object 'A'", "unknown key 'colour'"}},
    {"LayerOutOfRange", R"({ "objects": [ { "name": "A", "layer": 32 } ] })", {"object 'A'", "\"layer\" must be an int from 0 to 31"}},
    {"LayerThatWouldWrap", R"({ "objects": [ { "name": "A", "layer": 4294967301 } ] })",
     {"object 'A'", "\"layer\" must be an int from 0 to 31"}},
    {"NumberTooLargeForTheParser", R"({ "objects": [ { "name": "A", "position": [1e400, 0, 0] } ] })",
     {"Bad.json", "malformed JSON", "number overflow"}},
    {"ActiveNotABool", R"({ "objects": [ { "name": "A", "active": "no" } ] })", {"object 'A'", "\"active\" must be a bool"}},
    {"BadPosition", R"({ "objects": [ { "name": "A", "position": [1, 2] } ] })", {"object 'A'", "position", "expected a list of 3 numbers"}},
    {"ChildrenNotAList", R"({ "objects": [ { "name": "A", "children": {} } ] })", {"object 'A'", "\"children\" must be a list"}},
    {"UnknownType", R"({ "objects": [ { "name": "A", "children": [ { "name": "Kid", "components": [ { "type": "CtNope" } ] } ] } ] })",
     {"Bad.json", "object 'A/Kid'", "unknown component type 'CtNope'"}},
    {"AbstractType", R"({ "objects": [ { "name": "A", "components": [ { "type": "Behaviour" } ] } ] })",
     {"object 'A'", "component type 'Behaviour' is abstract"}},
    {"SecondTransform", R"({ "objects": [ { "name": "A", "components": [ { "type": "Transform" } ] } ] })",
     {"object 'A'", "every object has its one Transform"}},
    {"ComponentWithoutType", R"({ "objects": [ { "name": "A", "components": [ { "fields": {} } ] } ] })",
     {"object 'A'", "every component needs a \"type\" string"}},
    {"ComponentUnknownKey", R"({ "objects": [ { "name": "A", "components": [ { "type": "CtWaker", "speed": 1 } ] } ] })",
     {"object 'A'", "component CtWaker", "unknown key 'speed'"}},
    {"EnabledNotABool", R"({ "objects": [ { "name": "A", "components": [ { "type": "CtWaker", "enabled": 1 } ] } ] })",
     {"object 'A'", "component CtWaker", "\"enabled\" must be a bool"}},
    {"EnabledOnARigidbody", R"({ "objects": [ { "name": "A", "components": [ { "type": "Rigidbody", "enabled": false } ] } ] })",
     {"object 'A'", "component Rigidbody", "\"enabled\" must be a bool on a behaviour or a collider"}},
    {"FieldsNotAnObject", R"({ "objects": [ { "name": "A", "components": [ { "type": "CtWaker", "fields": [] } ] } ] })",
     {"object 'A'", "\"fields\" must be an object"}},
};

// Faults in field values: each names the object, the component, the field and the fault.
struct FieldFault {
    const char* name;
    // The inside of a "fields" object, without its braces.
    const char* fields;
    std::vector<const char*> fragments;
};
// Several numbers are chosen so that a careless conversion would turn them into valid ones.
// 4294967298 is 2^32 + 2 and would become Cross, and 4294967296000 is 1000 * 2^32 and would become
// 0. 3.5e38 fits a double but lies just above the largest float, about 3.4e38. The assets named
// CtWrongKind and CtBroken are written by ExpectRefused before the load.
const FieldFault kFieldFaults[] = {
    {"UnknownField", R"("nope": 1)", {"unknown field 'nope'"}},
    {"NumberGivenText", R"("speed": "fast")", {"field 'speed'", "expected a number, got a string"}},
    {"IntGivenFraction", R"("count": 1.5)", {"field 'count'", "expected an int, got a number"}},
    {"BoolGivenNumber", R"("flag": 1)", {"field 'flag'", "expected a bool, got an int"}},
    {"StringGivenList", R"("label": ["x"])", {"field 'label'", "expected a string, got a list"}},
    {"VectorOfTwo", R"("v3": [1, 2])", {"field 'v3'", "expected a list of 3 numbers, got 2"}},
    {"VectorMissingAxis", R"("v3": { "x": 1, "y": 2 })", {"field 'v3'", "expected a number for 'z'"}},
    {"BadColourText", R"("tint": "#GG0000")", {"field 'tint'", "'#GG0000' is not a colour"}},
    {"EnumGivenText", R"("mood": "Cross")", {"field 'mood'", "expected an int for an enum"}},
    {"IntThatWouldWrap", R"("count": 4294967296000)", {"field 'count'", "expected an int from -2147483648 to 2147483647, got 4294967296000"}},
    {"IntJustPastTheTop", R"("count": 2147483648)", {"field 'count'", "got 2147483648"}},
    {"IntJustPastTheBottom", R"("count": -2147483649)", {"field 'count'", "got -2147483649"}},
    {"IntPastEvenALong", R"("numbers": [1, 18446744073709551615])", {"field 'numbers'", "item 1", "got 18446744073709551615"}},
    {"EnumThatWouldWrap", R"("mood": 4294967298)", {"field 'mood'", "got 4294967298"}},
    {"FloatThatWouldBeInfinite", R"("speed": 1e39)", {"field 'speed'", "out of range for a float"}},
    {"FloatNegativeInfinite", R"("speed": -1e39)", {"field 'speed'", "out of range for a float"}},
    {"VectorAxisThatWouldBeInfinite", R"("v3": [0, 3.5e38, 0])", {"field 'v3'", "out of range for a float"}},
    {"ListenerArgumentThatWouldWrap", R"("onUse": [ { "target": "Root/Arm", "method": "Bump", "argument": 4294967296 } ])",
     {"field 'onUse'", "a listener's argument", "got 4294967296"}},
    {"ListenerComponentNotText", R"("onUse": [ { "target": "Root/Arm", "method": "Bump", "component": 3 } ])",
     {"field 'onUse'", "\"component\" must be a string"}},
    {"ListItemOfWrongKind", R"("numbers": [1, "two"])", {"field 'numbers'", "item 1", "expected an int"}},
    {"RecordUnknownField", R"("record": { "nmae": "x" })", {"field 'record'", "unknown field 'nmae' of CtRecord"}},
    {"RecordInListFieldOfWrongKind", R"("records": [ { "amount": "many" } ])",
     {"field 'records'", "item 0", "field 'amount'", "expected an int"}},
    {"ReferenceToNothing", R"("target": "Root/Missing")", {"field 'target'", "reference to nothing", "'Root/Missing'"}},
    {"ReferenceNotText", R"("target": 3)", {"field 'target'", "expected a reference"}},
    {"ComponentNotOnObject", R"("other": "Early")", {"field 'other'", "'Early' has no component of the field's type"}},
    {"ComponentOfUnknownType", R"("other": "Root/Arm:CtNope")", {"field 'other'", "no component"}},
    {"MissingAsset", R"("book": "NoSuchBook")", {"field 'book'", "no asset 'NoSuchBook'"}},
    {"AssetOfAnotherType", R"("book": "CtWrongKind")", {"field 'book'", "CtWrongKind.json", "not a CtBook"}},
    {"MalformedAsset", R"("book": "CtBroken")", {"field 'book'", "CtBroken.json", "malformed JSON"}},
    {"EventListenerToNothing", R"("onUse": [ { "target": "Nowhere", "method": "Bump" } ])",
     {"field 'onUse'", "reference to nothing", "'Nowhere'"}},
    {"EventListenerWithoutMethod", R"("onUse": [ { "target": "Root" } ])", {"field 'onUse'", "needs \"target\" and \"method\""}},
};

// Every fault suite below goes through ExpectRefused, so they all hold the loader to the same
// promise: one error line, and the current scene as it was.
class ContentFault : public ContentScene {
protected:
    // Loads a good scene, then the bad one, and checks that the bad one left
    // nothing behind: the good scene stays, nothing of the bad one woke.
    void ExpectRefused(const std::string& text, const std::vector<const char*>& fragments) {
        Write("scenes/Good.json", R"({ "objects": [ { "name": "Keep", "components": [ { "type": "CtWaker" } ] } ] })");
        // Sound in itself, but a record where the field wants a book. The next one breaks off in
        // the middle of its text.
        Write("resources/CtWrongKind.json", R"({ "type": "CtRecord", "fields": { "name": "x" } })");
        Write("resources/CtBroken.json", "{ \"title\": ");
        // The good scene has to be running first, or there would be nothing to show that a refused
        // load leaves it alone.
        ASSERT_TRUE(engine->LoadScene("Good"));
        // The log and the steps are emptied after the good load, so whatever they hold later comes
        // from the bad one.
        ClearLog();
        CtWaker::steps.clear();
        Write("scenes/Bad.json", text);

        EXPECT_FALSE(engine->LoadScene("Bad"));
        // A fault gives exactly one line: the first one found is reported, with no follow-up
        // errors.
        ASSERT_EQ(LogLines().size(), 1u);
        const LogLine& line = LogLines().front();
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << "one line";
        EXPECT_NE(line.text.find("Scene 'Bad' couldn't be loaded"), std::string::npos) << line.text;
        for (const char* f : fragments) EXPECT_NE(line.text.find(f), std::string::npos) << "'" << f << "' in: " << line.text;

        EXPECT_EQ(engine->activeScene().name(), "Good");
        EXPECT_NE(GameObject::Find("Keep"), nullptr);
        EXPECT_EQ(GameObject::Find("Early"), nullptr);
        EXPECT_EQ(engine->activeScene().AllObjects().size(), 1u);
        // Passing true includes inactive objects, so a leftover that was built but not switched on
        // would be counted too. The one found belongs to Keep.
        EXPECT_EQ(FindObjectsOfType<CtWaker>(true).size(), 1u);
        EXPECT_TRUE(CtWaker::steps.empty()) << "nothing of the refused scene woke";
        // Runs a frame in case waking was merely put off until then.
        Frame();
        EXPECT_TRUE(CtWaker::steps.empty());
    }
};

// Combines the checks above with a table row, so that each row runs as a test of its own with a
// fresh engine and folder.
class ContentStructureFault : public ContentFault, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ContentStructureFault, IsReportedAndLeavesThePreviousScene) {
    ExpectRefused(GetParam().scene, GetParam().fragments);
}

// The row's name becomes the end of the test's name. GoogleTest wants such names unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Content, ContentStructureFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

void PrintTo(const FieldFault& c, std::ostream* os) { *os << c.name; }
class ContentFieldFault : public ContentFault, public ::testing::WithParamInterface<FieldFault> {};

TEST_P(ContentFieldFault, IsReportedWithObjectComponentAndField) {
    // Copied because the parameter is constant. The three fragments added below are the same for
    // every field fault, since WithFields places them all on Root's CtEverything.
    std::vector<const char*> fragments = GetParam().fragments;
    fragments.push_back("Bad.json");
    fragments.push_back("object 'Root'");
    fragments.push_back("component CtEverything");
    ExpectRefused(WithFields(GetParam().fields), fragments);
}

INSTANTIATE_TEST_SUITE_P(Content, ContentFieldFault, ::testing::ValuesIn(kFieldFaults),
                         [](const ::testing::TestParamInfo<FieldFault>& info) { return std::string(info.param.name); });

// Of several faulty fields, the one reported is the first in the order the
// objects, their components and the fields' keys come, whatever the kinds of
// the fields (plain values, references) and however late a fault of the
// scene's structure comes.
const FaultCase kFieldOrderFaults[] = {
    {"ReferenceBeforePlainValue",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "CtEverything", "fields": { "target": "Nowhere" } } ] },
                      { "name": "B", "components": [ { "type": "CtEverything", "fields": { "speed": "fast" } } ] } ] })",
     {"object 'A'", "field 'target'", "reference to nothing"}},
    {"PlainValueBeforeReference",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "CtEverything", "fields": { "speed": "fast" } } ] },
                      { "name": "B", "components": [ { "type": "CtEverything", "fields": { "target": "Nowhere" } } ] } ] })",
     {"object 'A'", "field 'speed'", "expected a number"}},
    {"UnknownFieldBeforePlainValue",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "CtEverything", "fields": { "nope": 1 } } ] },
                      { "name": "B", "components": [ { "type": "CtEverything", "fields": { "speed": "fast" } } ] } ] })",
     {"object 'A'", "unknown field 'nope'"}},
    {"ReferenceKeyBeforePlainKeyOfOneComponent",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "CtEverything", "fields": { "speed": "fast", "other": "Nowhere" } } ] } ] })",
     {"object 'A'", "field 'other'", "reference to nothing"}},
    {"PlainKeyBeforeReferenceKeyOfOneComponent",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "CtEverything", "fields": { "target": "Nowhere", "count": "x" } } ] } ] })",
     {"object 'A'", "field 'count'", "expected an int"}},
    {"LaterComponentOfAParentBeforeItsChild",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "CtEverything", "fields": { "speed": 1 } },
                                                       { "type": "CtEverything", "fields": { "target": "Nowhere" } } ],
                        "children": [ { "name": "K", "components": [ { "type": "CtEverything", "fields": { "speed": "fast" } } ] } ] } ] })",
     {"object 'A'", "field 'target'", "reference to nothing"}},
    {"StructureAfterAPlainValue",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "CtEverything", "fields": { "speed": "fast" } } ] },
                      { "name": "B", "colour": "red" } ] })",
     {"object 'B'", "unknown key 'colour'"}},
};

// Two rules of the order show in these cases. The keys of one component are taken alphabetically
// and not as written: with "speed" before "other" in the text, the fault in "other" is reported.
// And the structure of the whole scene is checked before any field value, so the unknown key of B
// wins over the bad speed of A.
class ContentFieldOrderFault : public ContentFault, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ContentFieldOrderFault, IsTheFirstInTheOrderTheFieldsCome) {
    ExpectRefused(GetParam().scene, GetParam().fragments);
}

INSTANTIATE_TEST_SUITE_P(Content, ContentFieldOrderFault, ::testing::ValuesIn(kFieldOrderFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A scene of one chain of objects `depth` levels deep, named L1, L2, ...
std::string Nested(int depth) {
    std::string text = R"({ "objects": [ )";
    // Every level opens an object and its list of children; the loop below closes both as often.
    // The innermost list stays empty.
    for (int i = 1; i <= depth; ++i) text += R"({ "name": "L)" + std::to_string(i) + R"(", "children": [ )";
    for (int i = 0; i < depth; ++i) text += "] }";
    return text + "] }";
}

TEST_F(ContentFault, NestingPastTheLimitIsRefusedWithTheDeepestPath) {
    // Taken from the loader's own constant, so the test follows if the limit changes.
    constexpr int kLimit = keld::Content::kMaxObjectDepth;
    Write("scenes/Deep.json", Nested(kLimit));
    // A scene exactly at the limit still loads, which fixes the boundary: the first refused depth
    // is one more.
    ASSERT_TRUE(engine->LoadScene("Deep"));
    int levels = 0;
    // Goes down through the first child until an object has none, counting the levels that were
    // really built.
    for (Transform* t = GameObject::Find("L1")->transform(); t; t = t->childCount() ? t->GetChild(0) : nullptr) ++levels;
    EXPECT_EQ(levels, kLimit);

    std::string deepest = "L1";
    for (int i = 2; i <= kLimit; ++i) deepest += "/L" + std::to_string(i);
    // The object that is too deep is described through its parent, the last one allowed, as its
    // first child.
    const std::string where = "child 0 of '" + deepest + "'";
    const std::string why = "objects nest deeper than " + std::to_string(kLimit) + " levels";
    // The second depth goes far past the limit and must give the same message as the first. The
    // reader therefore has to stop at the limit and not follow the nesting to its end, which could
    // use up the stack.
    for (const int depth : {kLimit + 1, 20000}) {
        SCOPED_TRACE(depth);
        ExpectRefused(Nested(depth), {"Bad.json", where.c_str(), why.c_str()});
    }
}

// Every object of the active scene in tree order, with what the file set on it.
std::vector<std::string> Described(Scene& scene) {
    std::vector<std::string> out;
    // A std::function and not a plain lambda, because it calls itself for the children.
    const std::function<void(GameObject*, const std::string&)> walk = [&](GameObject* go, const std::string& path) {
        const Transform* t = go->transform();
        // Begins with the full path, so an object that ended up under the wrong parent gives a
        // different line even if all its values are right.
        std::string line = path + "|" + go->tag + "|" + std::to_string(go->layer) + "|" +
                           (go->activeSelf() ? "on" : "off") + "|" + FloatToText(t->localPosition.x) + "," +
                           FloatToText(t->localPosition.y) + "," + FloatToText(t->localPosition.z) + "|" +
                           FloatToText(t->localRotation.w) + "," + FloatToText(t->localRotation.y) + "|" +
                           FloatToText(t->localScale.x);
        for (const auto& c : go->components()) {
            // A type that is not registered shows as "?" and still takes its place in the line.
            const TypeInfo* type = TypeRegistry::Get().Of(c.get());
            line += "|" + (type ? type->name : std::string("?"));
            // What follows the type name depends on the component: a behaviour adds + or - for
            // enabled, a CtOther adds its id. The switched-off one with id 4 reads "CtOther-#4".
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) line += b->enabled() ? "+" : "-";
            if (auto* o = dynamic_cast<CtOther*>(c.get())) line += "#" + std::to_string(o->id);
            // Includes the name of the referenced object, so a reference bound to the wrong target
            // shows up in the comparison.
            if (auto* e = dynamic_cast<CtEverything*>(c.get()))
                line += "[" + e->label + "," + std::to_string(e->count) + "," + FloatToText(e->speed) + "," +
                        (e->target ? e->target->name : std::string("-")) + "," + std::to_string(e->words.size()) + "]";
        }
        // Added before the children are visited, so a parent's line comes before theirs.
        out.push_back(line);
        for (Transform* child : go->transform()->children()) walk(child->gameObject(), path + "/" + child->gameObject()->name);
    };
    for (GameObject* root : scene.GetRootGameObjects()) walk(root, root->name);
    return out;
}

// Names and texts that a reader must not take for structure, keys out of
// order and given twice (the last counts), escapes and multi-byte text.
const char* kTrickyText = "\xEF\xBB\xBF" R"( {
  "objects": [
    { "name": "Brace{\"[quoted]\"}", "position": [1, -0.0, 2.5e0], "tag": "t}", "layer": 3,
      "components": [ { "fields": { "count": 7, "label": "a \"b\" {c} [d] \\", "count": 9, "speed": 1e-3,
                                    "target": "Caf\u00e9/K\u2192d", "words": ["]", "[", ",", "\u0000"] },
                        "type": "CtEverything" } ],
      "children": [ { "name": "Kid,", "rotation": [0, 0, 0, 1], "scale": { "x": 2, "y": 2, "z": 2 } } ] },
    { "name": "Café", "active": false, "name": "Café",
      "children": [ { "name": "K\u2192d", "components": [ { "type": "CtOther", "enabled": false, "fields": { "id": 4 } } ] } ] },
    { "name": "Last", "components": [ { "type": "CtWaker" }, { "type": "CtOther", "fields": { "id": -1 } } ] }
  ]
} )";

TEST_F(ContentScene, SceneFileBuildsTheSceneItsJsonValueBuilds) {
    Write("scenes/Tricky.json", kTrickyText);
    ASSERT_TRUE(engine->LoadScene("Tricky")) << (LogLines().empty() ? "" : LogLines().back().text);
    // Keeps the result as text, because the objects go away when the next scene is begun.
    const std::vector<std::string> fromFile = Described(engine->activeScene());
    const std::vector<std::string> steps = CtWaker::steps;
    // Two roots with one child each and a third without any.
    ASSERT_EQ(fromFile.size(), 5u);
    // The name comes through whole, with its braces, brackets and quotes.
    EXPECT_EQ(fromFile[0].substr(0, fromFile[0].find('|')), "Brace{\"[quoted]\"}");

    // Now the same text goes through the JSON library and is built from the parsed value. Both
    // ways have to give the same objects in the same order and wake them alike. The scene's own
    // name differs, but the descriptions do not contain it.
    CtWaker::steps.clear();
    engine->BeginScene("FromValue");
    const Outcome built = Content::BuildSceneFromJson(Json::parse(kTrickyText), "inline");
    ASSERT_TRUE(built.ok) << built.error;
    engine->EndScene();
    EXPECT_EQ(Described(engine->activeScene()), fromFile);
    EXPECT_EQ(CtWaker::steps, steps);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ContentScene, MalformedSceneFileIsReportedInTheParsersOwnWords) {
    // In order: a comma before the end of a list, an unknown escape, bytes that are not valid
    // UTF-8, a number with a leading zero, text after the end, and an empty file.
    const std::string texts[] = {
        R"({ "objects": [ { "name": "A" }, ] })",
        R"({ "objects": [ { "name": "A\q" } ] })",
        "{ \"objects\": [ { \"name\": \"\xC0\x80\" } ] }",
        R"({ "objects": [ { "name": "A", "position": [01, 0, 0] } ] })",
        R"({ "objects": [ ] } trailing)",
        "",
    };
    for (const std::string& text : texts) {
        // The expected words are taken from the parser while the test runs, so the test does not
        // depend on how a given release of the library phrases them.
        std::string expected;
        try {
            const Json parsed = Json::parse(text);
            // A text that parses would make the comparison below meaningless, so it is a failure
            // in itself.
            ADD_FAILURE() << "parses: " << parsed.dump();
        } catch (const Json::exception& e) {
            expected = e.what();
        }
        ASSERT_FALSE(expected.empty()) << text;
        Write("scenes/Bad.json", text);
        ClearLog();
        EXPECT_FALSE(engine->LoadScene("Bad"));
        ASSERT_EQ(LogLines().size(), 1u) << text;
        // Compares the entire line, with the file's path and the parser's message including its
        // position. A reader that handles the text in parts must still give positions in the whole
        // file.
        EXPECT_EQ(LogLines()[0].text, "Scene 'Bad' couldn't be loaded: " + (root / "scenes" / "Bad.json").string() +
                                          ": malformed JSON: " + expected);
    }
}

// A scene large enough to be read in parts: roots whose names and fields
// hold braces, brackets, commas and escaped quotes, each with children that
// refer across the scene.
std::string LargeScene(const std::string& lastRoot) {
    std::string text = "{\n  \"objects\": [\n";
    // Each round adds a root and its one child, 8000 objects in all. Every root's target is the
    // child of the first root, so references lead back to the start of the file from anywhere in
    // it.
    for (int i = 0; i < 4000; ++i) {
        const std::string n = std::to_string(i);
        text += R"(    { "name": "R)" + n + R"(,{\"}]", "layer": )" + std::to_string(i % 32) +
                R"(, "position": [)" + n + R"(, 0.5, -1], "components": [ { "type": "CtEverything", "fields": { "label": "[)" + n +
                R"(]\"{,}", "count": )" + n + R"(, "words": ["}", "]"], "target": "R0,{\"}]/Kid" } } ], "children": [ { "name": "Kid", "components": [ { "type": "CtOther", "fields": { "id": )" +
                n + R"( } } ] } ] },)" + "\n";
    }
    // Each root in the loop ends with a comma, so the text is valid JSON only if the last root is
    // an object and not empty.
    return text + lastRoot + "\n  ]\n}\n";
}

TEST_F(ContentScene, LargeSceneFileBuildsAndFailsAsWhenReadWhole) {
    const std::string good = LargeScene(R"({ "name": "Last", "components": [ { "type": "CtWaker" } ] })");
    ASSERT_GT(good.size(), std::size_t{1} << 20) << "large enough to be read in parts";
    Write("scenes/Large.json", good);
    ASSERT_TRUE(engine->LoadScene("Large")) << (LogLines().empty() ? "" : LogLines().back().text);
    const std::vector<std::string> fromFile = Described(engine->activeScene());
    // 4000 roots, 4000 children and the last root.
    ASSERT_EQ(fromFile.size(), 8001u);
    // The order is R0, its child, R1, its child, so index 3 is the child of R1.
    EXPECT_EQ(fromFile[3].substr(0, fromFile[3].find('|')), "R1,{\"}]/Kid");
    EXPECT_EQ(fromFile.back().substr(0, 5), "Last|");
    // The last root is the one object that carries a waker.
    EXPECT_EQ(CtWaker::steps, (std::vector<std::string>{"Last.awake", "Last.enable"}));
    CtWaker::steps.clear();
    engine->BeginScene("FromValue");
    const Outcome built = Content::BuildSceneFromJson(Json::parse(good), "inline");
    ASSERT_TRUE(built.ok) << built.error;
    engine->EndScene();
    EXPECT_EQ(Described(engine->activeScene()), fromFile);

    // The first fault is the one a whole reading meets first: malformed text
    // in the last part, before a bad field in the first.
    const std::string file = (root / "scenes" / "Bad.json").string();
    // Two faults at once: a layer out of range in the last root and, from the next line, text in
    // place of a number in the first.
    std::string badFirst = LargeScene(R"({ "name": "Last", "layer": 99 })");
    // Replaces the ten characters of the first match, which is the count of R0.
    badFirst.replace(badFirst.find("\"count\": 0"), 10, "\"count\": \"zero\"");
    const struct {
        const char* name;
        std::string text;
    } faults[] = {
        {"BadFieldFirstBadLayerLast", badFirst},
        {"MalformedLast", [&] {
             std::string t = badFirst;
             // Searching from the end finds the layer of the last root. 09 has a leading zero, so
             // the file no longer parses, and that must win over the bad field at its start.
             return t.replace(t.rfind("99"), 2, "09");
         }()},
        {"UnclosedStringInTheMiddle", [&] {
             std::string t = good;
             // The eleven characters of the name as written in the file are skipped and its
             // closing quote is removed. The string then runs on into the text that follows it.
             return t.erase(t.find(R"(R2000,{\"}]")") + 11, 1);
         }()},
    };
    for (const auto& f : faults) {
        // What to expect is not written down here but comes from parsing and building the text as
        // a whole: either the parser's exception or the error of the build.
        std::string expected;
        try {
            const Json scene = Json::parse(f.text);
            engine->BeginScene("Serial");
            const Outcome serial = Content::BuildSceneFromJson(scene, file);
            EXPECT_FALSE(serial.ok) << f.name;
            // Closes the scene even though the build was refused, so that the load below starts
            // from a finished one.
            engine->EndScene();
            expected = serial.error;
        } catch (const Json::exception& e) {
            expected = file + ": malformed JSON: " + e.what();
        }
        // The same text now goes through the file loader, and its log line has to match word for
        // word.
        Write("scenes/Bad.json", f.text);
        ClearLog();
        EXPECT_FALSE(engine->LoadScene("Bad")) << f.name;
        ASSERT_EQ(LogLines().size(), 1u) << f.name;
        EXPECT_EQ(LogLines()[0].text, "Scene 'Bad' couldn't be loaded: " + expected) << f.name;
    }
}

TEST_F(ContentScene, MissingOrUnsafeSceneNamesAreRefused) {
    // The first name is well formed and has no file. The others would lead out of the scenes
    // folder or name nothing, and they get a different message.
    const struct {
        const char* name;
        const char* fragment;
    } cases[] = {
        {"Nowhere", "there is no scene of that name"},
        {"../Escape", "is not a valid scene name"},
        {"/etc/passwd", "is not a valid scene name"},
        {"", "is not a valid scene name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        EXPECT_FALSE(engine->LoadScene(c.name));
        EXPECT_TRUE(LogContains(c.fragment));
        EXPECT_FALSE(keld::Content::HasScene(c.name));
    }
    // Asset names follow the same rule: a path that leads upwards gives null and a log line.
    EXPECT_EQ(Resources::Load<CtBook>("../CtGuide"), nullptr);
    EXPECT_TRUE(LogContains("is not a valid asset name"));
}

TEST_F(ContentScene, SceneLoadedMidFrameReplacesTheOldOneAtTheEndOfTheFrame) {
    Write("scenes/One.json", R"({ "objects": [ { "name": "A", "components": [ { "type": "CtWaker" } ] } ] })");
    Write("scenes/Two.json", R"({ "objects": [ { "name": "B", "components": [ { "type": "CtWaker" } ] } ] })");
    ASSERT_TRUE(engine->LoadScene("One"));
    // Asks for the new scene from inside an update, while the old scene's objects are still being
    // run. It is added from code, so it needs no registration.
    struct Loader : Behaviour {
        void Update() override { SceneManager::LoadScene("Two"); }
    };
    GameObject::Create("Loader")->AddComponent<Loader>();
    // Drops the steps of scene One, so the list below holds what happened during the frame.
    CtWaker::steps.clear();
    Frame();
    // By the end of that one frame the new scene is not just loaded but awake and enabled.
    EXPECT_EQ(CtWaker::steps, (std::vector<std::string>{"B.awake", "B.enable"}));
    EXPECT_EQ(engine->activeScene().name(), "Two");
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

}  // namespace
}  // namespace keld
