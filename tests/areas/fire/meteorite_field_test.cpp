// The meteorite field: the shower in full swing from the start, the death
// rule, the start-point draws, what a cannon ball does to each kind of
// meteor, when meteors show, and the shard heaps kept through a save.
#include <set>

#include "areas/fire/meteorite_fixture.h"
#include "areas/fire/meteorite_explosion.h"
#include "areas/fire/meteorite_hit_zone_controller.h"
#include "areas/fire/regular_meteorite_movement.h"
#include "platform/pool.h"
#include "platform/save_file.h"

namespace keld::test {

namespace {

TEST_F(MeteoriteFieldTest, SevenMeteorsStartPartWayThroughTheirFallAndAnEighthAtOnce) {
    LoadField();
    const std::vector<MeteoriteMovement*> listed = Listed();
    ASSERT_EQ(listed.size(), 8u);
    for (int i = 0; i < MeteoriteManager::kFastForwardMeteors; ++i) {
        SCOPED_TRACE(i);
        const MeteoriteMovement* m = listed[static_cast<std::size_t>(i)];
        EXPECT_TRUE(m->isFastForward);
        EXPECT_FLOAT_EQ(m->transform()->position().y, 46.0f + 7.5f * static_cast<float>(i));
        // Elapsed 52.5 down to 7.5, and the first frame counted (at the start and at its end).
        EXPECT_NEAR(m->currentTime, 52.5f - 7.5f * static_cast<float>(i) + 0.04f, 1e-4f);
    }
    EXPECT_FALSE(listed[7]->isFastForward);
    EXPECT_FLOAT_EQ(listed[7]->transform()->position().y, 100.0f);
    EXPECT_FLOAT_EQ(field->fastforwardMoveingTime, 60.0f);
    EXPECT_FLOAT_EQ(field->yPosition, 1.5f);
    for (const MeteoriteMovement* m : listed) EXPECT_EQ(m->transform()->parent(), field->MeteoriteHolder.get());

    // The lowest lands 7.5 s after the start: out of the list, its explosion on, gone 2 s later.
    const Ref<MeteoriteMovement> lowest(listed[0]);
    Run(7.4f);
    EXPECT_EQ(field->MeteoriteList.front().get(), lowest->gameObject());
    Run(0.2f);
    EXPECT_NE(field->MeteoriteList.front().get(), lowest->gameObject());
    EXPECT_EQ(field->MeteoriteList.front().get(), listed[1]->gameObject());
    EXPECT_TRUE(lowest->Expolosion->activeSelf());
    EXPECT_FALSE(MeteoriteMovement::Shown(lowest->gameObject()));
    Run(2.1f);
    EXPECT_FALSE(lowest);
}

TEST_F(MeteoriteFieldTest, AListThatStartsLongerThanSevenGetsNoFastForwardedMeteors) {
    // Content may list meteors of its own; the start must not keep adding
    // until the list holds exactly seven (it never would).
    LoadField(0, [this] {
        for (int i = 0; i < 9; ++i) field->MeteoriteList.emplace_back(GameObject::Create("Listed" + std::to_string(i)));
    });
    EXPECT_EQ(field->MeteoriteList.size(), 10u);  // the nine, and the first regular meteor
    EXPECT_FLOAT_EQ(field->yPosition, 54.0f);
}

TEST_F(MeteoriteFieldTest, ALandingKillsOnlyAPlayerInsideTheAreaWithoutTheShell) {
    struct Case {
        const char* name;
        bool inside;
        bool shell;
        bool dies;
    };
    for (const Case& c :
         std::vector<Case>{{.name = "inside, no shell", .inside = true, .shell = false, .dies = true},
                           {.name = "inside, with the shell", .inside = true, .shell = true, .dies = false},
                           {.name = "outside, no shell", .inside = false, .shell = false, .dies = false}}) {
        SCOPED_TRACE(c.name);
        SaveFile::DeleteAll();
        LoadField();
        if (c.inside)
            PlayerInField();
        else
            PlayerOutside();
        if (c.shell) Give(MeteoriteManager::kShell);
        Run(7.4f);
        EXPECT_EQ(field->playerInArea, c.inside);
        EXPECT_FALSE(hub->isDead);
        Run(0.2f);  // the first landing, at 7.5 s
        EXPECT_EQ(hub->isDead, c.dies);
        if (c.dies) {
            EXPECT_EQ(Message(), "You Died!\nGot Hit by a Meteorite!");
            continue;
        }
        Run(16.0f);  // two more landings
        EXPECT_FALSE(hub->isDead);
    }
}

TEST_F(MeteoriteFieldTest, StartPointDrawsNeverRepeatAndTheFirstOfARunIsNeverZero) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Random::Engine().InitState(seed);
        MeteoriteManager::lastRandomNumber = 0;
        EXPECT_NE(MeteoriteManager::generateRandomNumber(0, 4), 0);
        int last = MeteoriteManager::lastRandomNumber;
        for (int i = 0; i < 50; ++i) {
            const int drawn = MeteoriteManager::generateRandomNumber(0, 3);
            ASSERT_NE(drawn, last);
            ASSERT_GE(drawn, 0);
            ASSERT_LT(drawn, 3);
            EXPECT_EQ(MeteoriteManager::lastRandomNumber, drawn);
            last = drawn;
        }
    }
    // A range with nothing but the last number, or nothing at all, gives its
    // lower end instead of drawing for ever.
    MeteoriteManager::lastRandomNumber = 0;
    EXPECT_EQ(MeteoriteManager::generateRandomNumber(0, 1), 0);
    MeteoriteManager::lastRandomNumber = 3;
    EXPECT_EQ(MeteoriteManager::generateRandomNumber(3, 4), 3);
    EXPECT_EQ(MeteoriteManager::generateRandomNumber(2, 2), 2);
}

TEST_F(MeteoriteFieldTest, TwoFastForwardedMeteorsInARowNeverShareAStartPoint) {
    LoadField();
    const std::vector<MeteoriteMovement*> listed = Listed();
    for (int i = 1; i < MeteoriteManager::kFastForwardMeteors; ++i) {
        const Vector3 a = listed[static_cast<std::size_t>(i - 1)]->transform()->position();
        const Vector3 b = listed[static_cast<std::size_t>(i)]->transform()->position();
        EXPECT_NE(a.x, b.x) << i;
    }
    EXPECT_NE(listed[0]->transform()->position().x, kFieldAt.x - 5.0f);  // index 0 is never the first
}

TEST_F(MeteoriteFieldTest, ACannonBallStopsARegularMeteorAndBringsDownAnElectromagneticOne) {
    LoadField();
    PlayerInField();
    Give(MeteoriteManager::kShell);  // the landings of the others do not end the test

    // A regular meteor: out of the list, never lands, gone after 2 s; the ball goes at once.
    const Ref<MeteoriteMovement> regular(Listed().back());
    const Ref<GameObject> ball(Ball(regular->transform()->position()));
    const std::size_t before = field->MeteoriteList.size();
    HitBy(regular.get(), ball.get());
    EXPECT_EQ(field->MeteoriteList.size(), before - 1);
    EXPECT_FALSE(regular->GetComponent<Collider>()->enabled());
    EXPECT_EQ(Tween::Count(regular->gameObject()), 0);
    EXPECT_TRUE(regular->Expolosion->activeSelf());
    EXPECT_FALSE(MeteoriteMovement::Shown(regular->gameObject()));
    EXPECT_EQ(LastClip(regular->aud.get()), "Boom");
    EXPECT_FLOAT_EQ(regular->aud->maxDistance, 80.0f);
    Frame();
    EXPECT_FALSE(ball);
    Run(1.9f);
    ASSERT_TRUE(regular);
    EXPECT_FALSE(MeteoriteMovement::Shown(regular->gameObject()));  // its clock does not show it again
    Run(0.2f);
    EXPECT_FALSE(regular);

    // Anything but a cannon ball is ignored.
    MeteoriteMovement* other = Listed().back();
    GameObject* rock = GameObject::Create("Rock");
    rock->AddComponent<SphereCollider>();
    HitBy(other, rock);
    EXPECT_TRUE(other->GetComponent<Collider>()->enabled());
    EXPECT_EQ(field->MeteoriteList.size(), before - 1);

    // An electromagnetic meteor drops a heap that comes to rest within 2 units of the resting place.
    Run(3.0f);  // it set off at 5 s
    MeteoriteMovement* em = field->ElectromagneticMeteoriteClone->GetComponent<MeteoriteMovement>();
    ASSERT_TRUE(em->isElectroMegnetic);
    HitBy(em, Ball(em->transform()->position()));
    EXPECT_EQ(field->shardsOnGround, 1);
    EXPECT_FALSE(em->GetComponent<Collider>()->enabled());
    const Ref<GameObject> heap = em->ElectroMegneticShadersClone;  // the meteor itself goes after 2 s
    ASSERT_TRUE(heap);
    EXPECT_EQ(Heaps().size(), 1u);
    Run(5.1f);
    ASSERT_TRUE(heap);
    const Vector3 rest = heap->transform()->position();
    EXPECT_LE(std::fabs(rest.x - shardsRest->position().x), 2.0f);
    EXPECT_LE(std::fabs(rest.z - shardsRest->position().z), 2.0f);
    EXPECT_FLOAT_EQ(rest.y, shardsRest->position().y);
    EXPECT_FALSE(hub->isDead);
}

TEST_F(MeteoriteFieldTest, AFlyingBallHitsAMeteorOnceThroughThePhysics) {
    LoadField();
    MeteoriteMovement* target = Listed().back();
    auto fire = [this, target](float behind) {
        GameObject* ball = Ball(target->transform()->position() + Vector3(0.0f, 0.0f, -behind));
        auto* body = ball->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->AddForce(Vector3(0.0f, 0.0f, 100.0f), ForceMode::Impulse);
        return Ref<GameObject>(ball);
    };
    const Ref<GameObject> first = fire(20.0f);
    const Ref<GameObject> second = fire(30.0f);
    const std::size_t before = field->MeteoriteList.size();
    Run(0.4f);
    EXPECT_FALSE(first);
    EXPECT_EQ(field->MeteoriteList.size(), before - 1);
    // The second ball flies through: the meteor's collider went off with the first.
    ASSERT_TRUE(second);
    EXPECT_GT(second->transform()->position().z, target->transform()->position().z);
}

TEST_F(MeteoriteFieldTest, AnUnshotElectromagneticMeteorVanishesAtItsEndWithoutADeathCheck) {
    LoadField();
    PlayerInField();
    field->gameScript = nullptr;  // a death check would log that it cannot kill
    Run(5.1f);
    const Ref<GameObject> em = field->ElectromagneticMeteoriteClone;
    ASSERT_TRUE(em);
    EXPECT_EQ(std::count(field->MeteoriteList.begin(), field->MeteoriteList.end(), em), 0);
    Run(20.0f);  // at its end point now, shrinking
    ASSERT_TRUE(em);
    EXPECT_NEAR(em->transform()->position().x, kFieldAt.x + 50.0f, 1e-3f);
    Run(1.1f);
    EXPECT_FALSE(em);
    EXPECT_EQ(field->shardsOnGround, 0);
}

TEST_F(MeteoriteFieldTest, MeteorsShowFromTheirShowTimeOutsideTheCannonAndAlwaysInside) {
    struct Case {
        const char* name;
        bool inside;
        float elapsed;
        bool shown;
    };
    const std::vector<Case> cases = {
        {.name = "outside, young", .inside = false, .elapsed = kShowAt - 1.0f, .shown = false},
        {.name = "outside, old", .inside = false, .elapsed = kShowAt + 1.0f, .shown = true},
        {.name = "inside, young", .inside = true, .elapsed = kShowAt - 1.0f, .shown = true},
        {.name = "inside, old", .inside = true, .elapsed = kShowAt + 1.0f, .shown = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFile::DeleteAll();
        LoadField();
        MeteoriteMovement* m = Listed().back();
        m->currentTime = c.elapsed;
        cannon->insideCannon = c.inside;
        field->CheckForEnableDisableRenderer();
        Frame();
        EXPECT_EQ(MeteoriteMovement::Shown(m->gameObject()), c.shown);
        // The template goes with the player, so new meteors start as the others show.
        EXPECT_EQ(MeteoriteMovement::Shown(meteorTemplate), c.inside);
        Run(7.5f);
        EXPECT_EQ(MeteoriteMovement::Shown(Listed().back()->gameObject()), c.inside);
    }
    // Leaving the cannon hides only meteors past their show time (they show again
    // by their own clock); young ones stay as they were.
    cannon->insideCannon = false;
    MeteoriteMovement* young = Listed().back();
    field->CheckForEnableDisableRenderer();
    EXPECT_TRUE(MeteoriteMovement::Shown(young->gameObject()));
}

TEST_F(MeteoriteFieldTest, AnEmptyListLeavesTheTemplateAsItIs) {
    LoadField();
    for (const Ref<GameObject>& m : field->MeteoriteList) Destroy(m.get());
    field->MeteoriteList.clear();
    cannon->insideCannon = true;
    field->CheckForEnableDisableRenderer();
    EXPECT_FALSE(MeteoriteMovement::Shown(meteorTemplate));
}

TEST_F(MeteoriteFieldTest, SavedShardHeapsComeBackAroundTheRestingPlaceAndArePickedUpOneByOne) {
    LoadField(3);
    field->shardsOnGround = 3;
    manager->Save();

    LoadField();
    EXPECT_EQ(field->shardsOnGround, 3);
    std::vector<MeteoriteShards*> heaps = Heaps();
    ASSERT_EQ(heaps.size(), 3u);
    for (const MeteoriteShards* h : heaps) {
        const Vector3 d = h->transform()->position() - shardsRest->position();
        EXPECT_LE(std::fabs(d.x), 2.0f);
        EXPECT_LE(std::fabs(d.z), 2.0f);
        EXPECT_EQ(h->transform()->parent(), nullptr);
    }
    EXPECT_EQ(field->ElectromagneticShardsClone.get(), heaps.back()->gameObject());

    rig->transform()->SetPosition(heaps.front()->transform()->position() + Vector3(2.0f, 0.0f, 0.0f));
    PointAndPress(heaps.front()->gameObject());
    Frame();
    EXPECT_EQ(Count(MeteoriteShards::kItem), 1);
    EXPECT_EQ(field->shardsOnGround, 2);
    Run(5.5f);  // the flight
    EXPECT_EQ(Heaps().size(), 2u);
    manager->Save();

    LoadField();
    EXPECT_EQ(Heaps().size(), 2u);
    EXPECT_EQ(Count(MeteoriteShards::kItem), 1);
}

// A hit zone beside the field, with its pooled meteors and explosions.
class HitZoneTest : public MeteoriteFieldTest {
protected:
    static inline const Vector3 kZoneAt{-100.0f, 0.0f, 100.0f};

    void LoadZone() {
        LoadField(0, [this] {
            GameObject* templates = GameObject::Create("PoolTemplates");
            templates->SetActive(false);
            GameObject* meteor = GameObject::Create("PooledMeteor", templates->transform());
            meteor->AddComponent<MeshRenderer>();
            meteor->AddComponent<AudioSource>();
            GameObject* blast = GameObject::Create("PooledBlast", templates->transform());
            blast->AddComponent<MeteoriteExplosion>();
            ObjectPool::AddTemplate(MeteoriteHitZoneController::kMeteorPool, meteor);
            ObjectPool::AddTemplate(MeteoriteHitZoneController::kExplosionPool, blast);

            GameObject* object = GameObject::Create("HitZone");
            object->transform()->SetPosition(kZoneAt);
            auto* box = object->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = Vector3(10.0f);
            zone = object->AddComponent<MeteoriteHitZoneController>();
            zone->spawningTimeInSeconds = 10.0f;
            zone->timeToHitGround = 3.0f;
            zone->gameScript = hub;
            zone->invScript = inv;
            zone->movingClip = Clip("Whoosh", 3.0f);
            zone->explosionClip = Clip("Blast", 1.0f);
            GameObject* from = GameObject::Create("From", object->transform());
            from->transform()->SetPosition(kZoneAt + Vector3(0.0f, 40.0f, 0.0f));
            GameObject* to = GameObject::Create("To", object->transform());
            to->transform()->SetPosition(kZoneAt);
            zone->meteoriteSpawnPositions = {from->transform()};
            zone->meteoriteHitPositions = {to->transform()};
        });
    }
    // Frames until the zone's first meteor sets off (its flight's sound plays).
    Ref<GameObject> AwaitFaller() {
        for (int i = 0; i < 200; ++i) {
            Frame();
            for (AudioSource* a : FindObjectsOfType<AudioSource>())
                if (a->clip && a->clip->name == "Whoosh" && a->isPlaying()) return Ref<GameObject>(a->gameObject());
        }
        return {};
    }
    MeteoriteHitZoneController* zone = nullptr;
};

TEST_F(HitZoneTest, APooledMeteorFallsExplodesAndGoesBackToItsPoolAfterTwoSeconds) {
    LoadZone();
    PlayerOutside();
    const Ref<GameObject> faller = AwaitFaller();
    ASSERT_TRUE(faller);
    EXPECT_LE(engine->time(), 2.1);  // the first wait is at most 2 s
    EXPECT_TRUE(faller->GetComponent<AudioSource>()->loop);
    EXPECT_TRUE(faller->GetComponent<MeshRenderer>()->enabled);
    Run(1.02f);
    EXPECT_EQ(faller->transform()->localScale, Vector3(2.0f));  // grown to twice its size

    Run(2.0f);  // landed 3 s after it set off
    EXPECT_FALSE(faller->GetComponent<MeshRenderer>()->enabled);
    EXPECT_EQ(LastClip(faller->GetComponent<AudioSource>()), "Blast");
    EXPECT_FALSE(faller->GetComponent<AudioSource>()->loop);
    EXPECT_FALSE(hub->isDead);
    ASSERT_TRUE(faller->activeSelf());
    const int freeMeteors = ObjectPool::FreeCount(MeteoriteHitZoneController::kMeteorPool);
    const int freeBlasts = ObjectPool::FreeCount(MeteoriteHitZoneController::kExplosionPool);
    Run(2.1f);
    EXPECT_TRUE(faller->activeSelf());
    Run(0.2f);  // 2.2 s after the landing: the meteor and its explosion are back
    EXPECT_FALSE(faller->activeSelf());
    EXPECT_EQ(ObjectPool::FreeCount(MeteoriteHitZoneController::kMeteorPool), freeMeteors + 1);
    EXPECT_EQ(ObjectPool::FreeCount(MeteoriteHitZoneController::kExplosionPool), freeBlasts + 1);
}

TEST_F(HitZoneTest, ALandingKillsAPlayerInTheZoneWithoutTheShell) {
    for (bool shell : {false, true}) {
        SCOPED_TRACE(shell ? "with the shell" : "without");
        SaveFile::DeleteAll();
        LoadZone();
        rig->transform()->SetPosition(kZoneAt + Vector3(2.0f, 0.0f, 0.0f));
        if (shell) Give(MeteoriteManager::kShell);
        ASSERT_TRUE(AwaitFaller());
        Run(2.9f);
        EXPECT_TRUE(zone->playerInZone);
        EXPECT_FALSE(hub->isDead);
        Run(0.2f);
        EXPECT_EQ(hub->isDead, !shell);
    }
}

TEST_F(MeteoriteFieldTest, AScriptedLandingExplodesAndRemovesTheObject) {
    LoadField();
    GameObject* rock = GameObject::Create("Rock");
    auto* landing = rock->AddComponent<RegularMeteoriteMovement>();
    landing->aud = rock->AddComponent<AudioSource>();
    landing->explosionClip = Clip("Boom", 1.0f);
    landing->Expolosion = GameObject::Create("Blast", rock->transform());
    landing->Expolosion->SetActive(false);
    const Ref<GameObject> kept(rock);
    landing->ReachedLand();
    EXPECT_TRUE(landing->Expolosion->activeSelf());
    EXPECT_EQ(LastClip(landing->aud.get()), "Boom");
    Run(1.9f);
    EXPECT_TRUE(kept);
    Run(0.2f);
    EXPECT_FALSE(kept);
}

}  // namespace

}  // namespace keld::test
