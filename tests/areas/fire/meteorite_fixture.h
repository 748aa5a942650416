/*
 * Puts a meteorite field into the fountain scene and gives tests the handles to drive it.
 * LoadField hands the scene a callback that gives the rig a trigger sphere, calls BuildField and
 * then runs the test's own additions, so pointers such as field, cannon and the templates stay
 * null until that callback has run. Tests then move the rig with PlayerInField and PlayerOutside,
 * read the outcome through Listed and Heaps, and feed a collision straight to a meteor with HitBy.
 * Another load fills the pointers again, so copies taken before it must not be used.
 */
#pragma once
// The meteorite field of a level, added to the fountain area's scene:
//
//   Field (MeteoriteManager, a 40-unit trigger box, KeldSavedItem)    around kFieldAt
//     Start0..2 (100 up), Land0..1 (on the ground), Em0..5 (the electromagnetic path
//     from the west to the east, entry 4 unused), ShardsRest, Holder
//   Templates (inactive) > Meteor, EmMeteor (each: MeshRenderer, SphereCollider,
//     AudioSource, MeteoriteMovement > Trail, Explosion), Shards (MeteoriteShards)
//   Cannon (MeteoritePuzzle), far from everything
//
// The player rig carries a small trigger sphere, so the field sees it walk in.
#include <algorithm>
#include <string>
#include <vector>

#include "areas/creatures/fountain_fixture.h"
#include "areas/fire/meteorite_manager.h"
#include "areas/fire/meteorite_movement.h"
#include "areas/fire/meteorite_puzzle.h"
#include "areas/fire/meteorite_shards.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/tween.h"

namespace keld::test {

class MeteoriteFieldTest : public FountainAreaTest {
protected:
    static inline const Vector3 kFieldAt{100.0f, 0.0f, 100.0f};
    static constexpr float kShowAt = 40.0f;  // elapsed fall time from which a meteor is seen from the ground

    void SetUp() override {
        FountainAreaTest::SetUp();
        // The value is static, so it outlives the scene and the test object. Without this reset a
        // number left by one test would carry into the next one in the same process.
        MeteoriteManager::lastRandomNumber = 0;  // a new run
    }

    // The fountain area with the field; `more` adds objects before the wake steps.
    void LoadField(int shardsOnGround = 0, std::function<void()> more = nullptr) {
        FountainArea area;
        // shardsOnGround and more are captured by copy, so the callback does not depend on this
        // call's arguments. It writes members through this.
        area.extra = [this, shardsOnGround, more] {
            // The order counts: kShell goes in first and the shards item second. BuildField gives
            // the shards template the number kItems.size() + 1, which is the second item's index
            // when the list already holds the kItems entries.
            for (const char* item : {MeteoriteManager::kShell, MeteoriteShards::kItem}) {
                InventoryItem entry;
                entry.itemSceneObjectName = item;
                inv->inventoryItems.push_back(entry);
            }
            auto* body = rig->AddComponent<SphereCollider>();
            body->isTrigger = true;
            body->radius = 0.3f;
            BuildField(shardsOnGround);
            // Runs last, so the test's callback can already use field, cannon and the templates.
            if (more) more();
        };
        Load(area);
    }

    // ---- the field as it stands ----

    std::vector<MeteoriteMovement*> Listed() const {
        // Keeps the order of MeteoriteList but skips entries whose object is gone, so the size is
        // the number of live meteors and not the length of the list.
        std::vector<MeteoriteMovement*> out;
        for (const Ref<GameObject>& m : field->MeteoriteList)
            if (m) out.push_back(m->GetComponent<MeteoriteMovement>());
        return out;
    }
    // Shard heaps in the world (not the template).
    std::vector<MeteoriteShards*> Heaps() const {
        // The template is left out by identity, so the count is right whether or not the search
        // returns inactive objects.
        std::vector<MeteoriteShards*> out;
        for (MeteoriteShards* s : FindObjectsOfType<MeteoriteShards>())
            if (s->gameObject() != shardsTemplate) out.push_back(s);
        return out;
    }
    // Five units from the centre of a box that reaches 20 each way, so well inside. It sets the
    // position and runs no frame.
    void PlayerInField() { rig->transform()->SetPosition(kFieldAt + Vector3(0.0f, 0.0f, 5.0f)); }
    // Lands at x = 160, while the box ends at x = 120, so the rig's 0.3 sphere is clear of it.
    void PlayerOutside() { rig->transform()->SetPosition(kFieldAt + Vector3(60.0f, 0.0f, 0.0f)); }

    // A cannon ball (tagged, solid) where the test puts it.
    GameObject* Ball(const Vector3& at) {
        GameObject* ball = GameObject::Create("Ball");
        ball->tag = "CannonBall";
        ball->transform()->SetPosition(at);
        // isTrigger keeps its default here, unlike on the rig's sphere, which is what makes the
        // ball solid.
        ball->AddComponent<SphereCollider>()->radius = 0.25f;
        return ball;
    }
    // Calls the handler directly, so the result depends neither on a physics step nor on where the
    // two objects are. Just the collider is filled in; the rest of the Collision keeps its
    // defaults. The other object needs a Collider, as Ball gives it.
    static void HitBy(MeteoriteMovement* meteor, GameObject* other) {
        Collision c;
        c.collider = other->GetComponent<Collider>();
        meteor->OnCollisionEnter(c);
    }

    MeteoriteManager* field = nullptr;
    MeteoritePuzzle* cannon = nullptr;
    GameObject* meteorTemplate = nullptr;
    GameObject* emTemplate = nullptr;
    GameObject* shardsTemplate = nullptr;
    Transform* shardsRest = nullptr;

private:
    // Sets the world position after parenting. The callers pass positions that already include
    // kFieldAt, so setting them as local ones would add the field's offset twice.
    Transform* Point(const std::string& name, Transform* parent, const Vector3& at) {
        GameObject* p = GameObject::Create(name, parent);
        p->transform()->SetPosition(at);
        return p->transform();
    }
    // Shared by both templates, which differ in the electromagnetic flag. The renderer starts
    // disabled and both children inactive, so a test that later finds one of them on knows that
    // the code under test did it.
    GameObject* Meteor(const std::string& name, Transform* parent, bool electromagnetic) {
        GameObject* m = GameObject::Create(name, parent);
        m->AddComponent<MeshRenderer>()->enabled = false;
        m->AddComponent<SphereCollider>()->radius = 3.0f;
        auto* aud = m->AddComponent<AudioSource>();
        auto* movement = m->AddComponent<MeteoriteMovement>();
        movement->isElectroMegnetic = electromagnetic;
        movement->timeToShowMeteoriteRenderer = kShowAt;
        movement->aud = aud;
        movement->explosionClip = Clip("Boom", 1.0f);
        GameObject::Create("Trail", m->transform())->SetActive(false);
        GameObject* explosion = GameObject::Create("Explosion", m->transform());
        explosion->SetActive(false);
        // The explosion is handed over as a reference, whereas Trail is just a child and is
        // assigned to no field here.
        movement->Expolosion = explosion;
        return m;
    }
    void BuildField(int shardsOnGround) {
        GameObject* object = GameObject::Create("Field");
        object->transform()->SetPosition(kFieldAt);
        auto* area = object->AddComponent<BoxCollider>();
        area->isTrigger = true;
        // One value for the three axes: the box spans 80 to 120 on x and z and -20 to 20 on y. The
        // landing points at height 0 are inside it, the start points at height 100 are above it.
        area->size = Vector3(40.0f);
        field = object->AddComponent<MeteoriteManager>();
        field->shardsOnGround = shardsOnGround;
        field->gameScript = hub;
        field->invScript = inv;
        field->electromagneticTimeToRich = 20;
        field->ElectromagneticStartTime = 5.0f;
        // The row names the field and its component as text, so it has to follow any renaming of
        // shardsOnGround or MeteoriteManager.
        object->AddComponent<KeldSavedItem>()->objectsToSave = {
            {"shardsOnGround", "System.Int32", "0", "MeteoriteManager"}};
        Transform* t = object->transform();
        // Gives x = 95, 100 and 105 at a height of 100, so a start position tells which point was
        // picked.
        for (int i = 0; i < 3; ++i)
            field->MeteoriteCreatingPoints.emplace_back(
                Point("Start" + std::to_string(i), t, kFieldAt + Vector3(-5.0f + 5.0f * i, 100.0f, 0.0f)));
        // Gives x = 97 and 103, so neither landing point lies straight below a start point.
        for (int i = 0; i < 2; ++i)
            field->MeteoriteLandPoints.emplace_back(Point("Land" + std::to_string(i), t, kFieldAt + Vector3(-3.0f + 6.0f * i, 0.0f, 0.0f)));
        for (int i = 0; i < 6; ++i) {
            // Entries 0 to 4 stand at x = 50 and differ only in z, 100 to 104, which lets a test
            // tell them apart. Entry 5 is the far end at x = 150, z = 100.
            const Vector3 at = i < 5 ? kFieldAt + Vector3(-50.0f, 60.0f, static_cast<float>(i)) : kFieldAt + Vector3(50.0f, 60.0f, 0.0f);
            field->ElectromagneticLandPoints.emplace_back(Point("Em" + std::to_string(i), t, at));
        }
        shardsRest = Point("ShardsRest", t, kFieldAt + Vector3(0.0f, 0.0f, -10.0f));
        field->ShadersLandPoints = shardsRest;
        field->MeteoriteHolder = Point("Holder", t, kFieldAt);

        GameObject* templates = GameObject::Create("Templates");
        // Switched off before the children are added, so nothing built under it is ever active in
        // the hierarchy, not even while the scene is being put together.
        templates->SetActive(false);
        shardsTemplate = GameObject::Create("Shards", templates->transform());
        shardsTemplate->AddComponent<BoxCollider>();
        shardsTemplate->AddComponent<AudioSource>();
        shardsTemplate->AddComponent<MeteoriteShards>()->inventoryItemNumber = static_cast<int>(kItems.size()) + 1;
        meteorTemplate = Meteor("Meteor", templates->transform(), false);
        emTemplate = Meteor("EmMeteor", templates->transform(), true);
        // Done after Meteor returns, since only the electromagnetic template gets the shards. The
        // shards template must exist by this point.
        emTemplate->GetComponent<MeteoriteMovement>()->ElectroMegneticShaders = shardsTemplate;
        field->MeteoriteOri = meteorTemplate;
        field->ElectromagneticMeteorite = emTemplate;
        field->electroMagneticShards = shardsTemplate;

        GameObject* cannonObject = GameObject::Create("Cannon");
        cannonObject->transform()->SetPosition(Vector3(-200.0f, 0.0f, -200.0f));
        cannon = cannonObject->AddComponent<MeteoritePuzzle>();
        field->meteoritePuzzle = cannon;
    }
};

}  // namespace keld::test
