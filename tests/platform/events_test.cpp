// Static events (multicast over a snapshot) and scene events (bound listeners).
#include <algorithm>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

std::vector<std::string> calls;

struct EvListener : Behaviour {
    std::string label = "l";
    std::function<void()> whenCalled;
    void OnRaised(int n) {
        calls.push_back(label + ":" + std::to_string(n));
        if (whenCalled) whenCalled();
    }
    void OnOther(int n) { calls.push_back(label + ".other:" + std::to_string(n)); }

    // Scene-event targets.
    void Hit() { calls.push_back(label + ".Hit"); }
    void Say(std::string s) { calls.push_back(label + ".Say " + s); }
    void Count(int n) { calls.push_back(label + ".Count " + std::to_string(n)); }
};
KELD_REGISTER(EvListener, Behaviour)
    .Field("label", &EvListener::label)
    .Method("Hit", &EvListener::Hit)
    .Method("Say", &EvListener::Say)
    .Method("Count", &EvListener::Count);

StaticEvent<int> raised;

class Events : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        calls.clear();
        raised.Clear();
        engine->BeginScene("S");
        for (const char* n : {"a", "b", "c"}) {
            auto* l = GameObject::Create(std::string("L") + n)->AddComponent<EvListener>();
            l->label = n;
            listeners.push_back(l);
        }
        engine->EndScene();
    }
    void TearDown() override {
        raised.Clear();
        test::EngineTest::TearDown();
    }
    // `count` listeners in a scene of their own, "M0", "M1", ... labelled by their number.
    std::vector<EvListener*> NumberedListeners(int count) {
        engine->BeginScene("Many");
        std::vector<EvListener*> made;
        for (int i = 0; i < count; ++i) {
            auto* l = GameObject::Create("M" + std::to_string(i))->AddComponent<EvListener>();
            l->label = std::to_string(i);
            made.push_back(l);
        }
        engine->EndScene();
        return made;
    }
    std::vector<std::string> Raise(int n) {
        calls.clear();
        raised.Invoke(n);
        return calls;
    }
    std::vector<EvListener*> listeners;
};

using Calls = std::vector<std::string>;

TEST_F(Events, StaticEventCallsInSubscriptionOrderWithDuplicatesAndRemovesOneCopy) {
    EvListener *a = listeners[0], *b = listeners[1];
    EXPECT_FALSE(raised.HasListeners());
    raised.Invoke(0);  // nobody listens: nothing happens
    raised.Add(b, &EvListener::OnRaised);
    raised.Add(a, &EvListener::OnRaised);
    raised.Add(b, &EvListener::OnRaised);
    raised.Add(b, &EvListener::OnOther);
    EXPECT_TRUE(raised.HasListeners());
    EXPECT_EQ(Raise(1), (Calls{"b:1", "a:1", "b:1", "b.other:1"}));

    raised.Remove(b, &EvListener::OnRaised);  // the last copy of that pair
    EXPECT_EQ(Raise(2), (Calls{"b:2", "a:2", "b.other:2"}));
    raised.Remove(a, &EvListener::OnOther);  // never added: nothing changes
    EXPECT_EQ(Raise(3), (Calls{"b:3", "a:3", "b.other:3"}));
    raised.Remove(b, &EvListener::OnRaised);
    raised.Remove(b, &EvListener::OnOther);
    raised.Remove(a, &EvListener::OnRaised);
    EXPECT_FALSE(raised.HasListeners());
    EXPECT_TRUE(Raise(4).empty());
}

TEST_F(Events, StaticEventRaisesASnapshot) {
    EvListener *a = listeners[0], *b = listeners[1], *c = listeners[2];
    raised.Add(a, &EvListener::OnRaised);
    raised.Add(b, &EvListener::OnRaised);
    a->whenCalled = [&] {
        raised.Remove(b, &EvListener::OnRaised);
        raised.Add(c, &EvListener::OnRaised);
    };
    EXPECT_EQ(Raise(1), (Calls{"a:1", "b:1"})) << "removed during the raise: still called this time";
    a->whenCalled = nullptr;
    EXPECT_EQ(Raise(2), (Calls{"a:2", "c:2"})) << "added during the raise: called from the next one";

    // A listener may also remove itself while it runs.
    c->whenCalled = [&] { raised.Remove(c, &EvListener::OnRaised); };
    EXPECT_EQ(Raise(3), (Calls{"a:3", "c:3"}));
    EXPECT_EQ(Raise(4), (Calls{"a:4"}));
}

// Removals made during a raise, also from a raise within it, leave that raise
// as it began; the removed slots are reclaimed later without changing the
// order or which copy of a duplicate goes next.
TEST_F(Events, StaticEventSnapshotHoldsThroughNestedRaisesAndReclaiming) {
    const std::vector<EvListener*> many = NumberedListeners(8);
    for (EvListener* l : many) raised.Add(l, &EvListener::OnRaised);
    raised.Add(many[2], &EvListener::OnRaised);  // a duplicate, last

    // Listener 0 removes 5, 6 and 7, then raises again: the inner raise
    // began after those removals and leaves them out; the outer one calls them.
    bool nested = false;
    many[0]->whenCalled = [&] {
        if (nested) return;
        nested = true;
        for (int i : {7, 5, 6}) raised.Remove(many[static_cast<std::size_t>(i)], &EvListener::OnRaised);
        raised.Add(many[5], &EvListener::OnOther);  // before the inner raise, after the outer
        raised.Invoke(-1);
    };
    EXPECT_EQ(Raise(1), (Calls{"0:1", "0:-1", "1:-1", "2:-1", "3:-1", "4:-1", "2:-1", "5.other:-1",  // the inner raise
                               "1:1", "2:1", "3:1", "4:1", "5:1", "6:1", "7:1", "2:1"}));
    many[0]->whenCalled = nullptr;
    EXPECT_EQ(Raise(2), (Calls{"0:2", "1:2", "2:2", "3:2", "4:2", "2:2", "5.other:2"}));

    // Enough removals to reclaim the slots; removing listener 2 once more
    // takes its later copy, then its first.
    for (int i : {0, 4, 3, 1}) raised.Remove(many[static_cast<std::size_t>(i)], &EvListener::OnRaised);
    EXPECT_EQ(Raise(3), (Calls{"2:3", "2:3", "5.other:3"}));
    raised.Add(many[1], &EvListener::OnRaised);
    raised.Remove(many[2], &EvListener::OnRaised);
    EXPECT_EQ(Raise(4), (Calls{"2:4", "5.other:4", "1:4"}));
    raised.Remove(many[2], &EvListener::OnRaised);
    raised.Remove(many[2], &EvListener::OnRaised);  // none left: nothing changes
    EXPECT_EQ(Raise(5), (Calls{"5.other:5", "1:5"}));

    // Clearing during a raise ends the subscriptions but not that raise.
    many[5]->whenCalled = [&] { raised.Clear(); };
    raised.Add(many[5], &EvListener::OnRaised);
    EXPECT_EQ(Raise(6), (Calls{"5.other:6", "1:6", "5:6"}));
    EXPECT_FALSE(raised.HasListeners());
    EXPECT_TRUE(Raise(7).empty());
}

TEST_F(Events, DestroyedListenerIsNeverCalled) {
    EvListener *a = listeners[0], *b = listeners[1], *c = listeners[2];
    raised.Add(a, &EvListener::OnRaised);
    raised.Add(b, &EvListener::OnRaised);
    raised.Add(c, &EvListener::OnRaised);

    // Destroyed at once by an earlier listener of the same raise.
    a->whenCalled = [&] { DestroyImmediate(b->gameObject()); };
    EXPECT_EQ(Raise(1), (Calls{"a:1", "c:1"}));
    a->whenCalled = nullptr;

    // Destroyed the usual way: gone after the frame.
    Destroy(c->gameObject());
    Frame();
    EXPECT_EQ(Raise(2), (Calls{"a:2"}));
    Destroy(a);
    Frame();
    EXPECT_TRUE(Raise(3).empty());
    EXPECT_FALSE(raised.HasListeners());
}

// Once a raise has found every owner alive, later raises trust them until
// an object is destroyed: however an owner goes after that, between raises
// or by an earlier listener of a raise, its listener is not called again.
TEST_F(Events, OwnersGoneAfterARaiseFoundThemAllAreNeverCalled) {
    // Listeners 0 to 3; listener 2 goes (and with it 1 where `alsoOne`),
    // `destroy` taking them down between raises or, `byListenerOne`, from
    // listener 1's call.
    const struct {
        const char* how;
        bool byListenerOne, alsoOne;
        std::function<void(const std::vector<EvListener*>&)> destroy;
    } cases[] = {
        {"its object at once", false, false, [](const auto& l) { DestroyImmediate(l[2]->gameObject()); }},
        {"the component at the frame's end", false, false,
         [this](const auto& l) {
             Destroy(l[2]);
             Frame();
         }},
        {"its object at the frame's end", false, false,
         [this](const auto& l) {
             Destroy(l[2]->gameObject());
             Frame();
         }},
        {"by an earlier listener", true, false, [](const auto& l) { DestroyImmediate(l[2]->gameObject()); }},
        {"with an earlier listener's own object", true, true,
         [](const auto& l) {
             l[2]->transform()->SetParent(l[1]->transform());
             DestroyImmediate(l[1]->gameObject());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        raised.Clear();
        std::vector<EvListener*> l;
        std::vector<Ref<GameObject>> objects;
        for (int i = 0; i < 4; ++i) {
            objects.emplace_back(GameObject::Create("T" + std::to_string(i)));
            l.push_back(objects.back()->AddComponent<EvListener>());
            l.back()->label = std::to_string(i);
            raised.Add(l.back(), &EvListener::OnRaised);
        }
        EXPECT_EQ(Raise(1), (Calls{"0:1", "1:1", "2:1", "3:1"}));
        EXPECT_EQ(Raise(2), (Calls{"0:2", "1:2", "2:2", "3:2"}));
        if (c.byListenerOne) {
            l[1]->whenCalled = [&] {
                l[1]->whenCalled = nullptr;
                c.destroy(l);
            };
            EXPECT_EQ(Raise(3), (Calls{"0:3", "1:3", "3:3"}));
        } else {
            c.destroy(l);
            EXPECT_EQ(Raise(3), (Calls{"0:3", "1:3", "3:3"}));
        }
        EXPECT_EQ(Raise(4), c.alsoOne ? (Calls{"0:4", "3:4"}) : (Calls{"0:4", "1:4", "3:4"}));
        EXPECT_EQ(raised.Count(), c.alsoOne ? 2u : 3u);
        for (const Ref<GameObject>& o : objects)
            if (o) DestroyImmediate(o.get());
    }
}

// A removal first tries the key its owner kept of its latest subscription,
// which may be another event's or spent: it takes that one only when it is
// the owner's only copy of the pair here, so the last copy still goes first,
// and an owner made in a destroyed one's memory never takes the old one's.
TEST_F(Events, ARemovalTakesTheLastCopyWhateverKeyItsOwnerKept) {
    EvListener *a = listeners[0], *b = listeners[1], *c = listeners[2];
    StaticEvent<int> other;
    raised.Add(a, &EvListener::OnRaised);
    raised.Add(b, &EvListener::OnRaised);
    raised.Add(a, &EvListener::OnRaised);
    other.Add(a, &EvListener::OnOther);  // a now keeps the key of its first copy here
    raised.Remove(a, &EvListener::OnRaised);
    EXPECT_EQ(Raise(1), (Calls{"a:1", "b:1"})) << "the last copy goes";
    other.Add(c, &EvListener::OnOther);
    other.Add(b, &EvListener::OnOther);  // b's only copy here has the key b now keeps
    raised.Remove(b, &EvListener::OnRaised);
    EXPECT_EQ(Raise(2), (Calls{"a:2"}));

    // A key spent and given again, and pairs subscribed anew after a removal.
    for (int round = 0; round < 3; ++round) {
        raised.Add(c, &EvListener::OnRaised);
        raised.Add(b, &EvListener::OnRaised);
        raised.Add(c, &EvListener::OnRaised);
        raised.Remove(c, &EvListener::OnRaised);
        raised.Remove(b, &EvListener::OnRaised);
        EXPECT_EQ(Raise(3), (Calls{"a:3", "c:3"}));
        raised.Remove(c, &EvListener::OnRaised);
        raised.Remove(c, &EvListener::OnRaised);  // none left: nothing changes
        EXPECT_EQ(Raise(4), (Calls{"a:4"}));
    }

    // An owner destroyed with its subscription in place, and one made in its
    // memory (the objects' memory is used again) subscribing the same way.
    auto* gone = GameObject::Create("Gone")->AddComponent<EvListener>();
    gone->label = "gone";
    raised.Add(gone, &EvListener::OnRaised);
    DestroyImmediate(gone->gameObject());
    auto* fresh = GameObject::Create("Fresh")->AddComponent<EvListener>();
    fresh->label = "fresh";
    other.Add(fresh, &EvListener::OnRaised);
    raised.Remove(fresh, &EvListener::OnRaised);  // never subscribed here: nothing changes
    raised.Add(fresh, &EvListener::OnRaised);
    EXPECT_EQ(Raise(5), (Calls{"a:5", "fresh:5"}));
    raised.Remove(fresh, &EvListener::OnRaised);
    EXPECT_EQ(Raise(6), (Calls{"a:6"}));
    raised.Add(fresh, &EvListener::OnRaised);
    EXPECT_EQ(Raise(7), (Calls{"a:7", "fresh:7"}));
    EXPECT_EQ(raised.Count(), 2u);
}

TEST_F(Events, FreeListenersAreCalledInOrderAndRemovedById) {
    std::vector<int> seen;
    const int first = raised.AddListener([&](int n) { seen.push_back(n); });
    raised.Add(listeners[0], &EvListener::OnRaised);
    raised.AddListener([&](int n) { seen.push_back(n * 10); });
    raised.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{2, 20}));
    EXPECT_EQ(calls, (Calls{"a:2"}));
    raised.RemoveListener(first);
    raised.Invoke(3);
    EXPECT_EQ(seen, (std::vector<int>{2, 20, 30}));
}

// A listener that subscribes many more during a raise makes the list grow
// under the raise; the raise still calls exactly those that were there when
// it began, the removed ones included, and the next raise the new ones after.
TEST_F(Events, StaticEventSnapshotHoldsWhileTheListGrowsDuringTheRaise) {
    EvListener *a = listeners[0], *b = listeners[1], *c = listeners[2];
    std::vector<int> added;
    raised.Add(a, &EvListener::OnRaised);
    const int freeId = raised.AddListener([&](int n) { calls.push_back("free:" + std::to_string(n)); });
    raised.Add(b, &EvListener::OnRaised);
    raised.Add(c, &EvListener::OnRaised);
    a->whenCalled = [&] {
        raised.RemoveListener(freeId);
        raised.Remove(c, &EvListener::OnRaised);
        for (int i = 0; i < 1000; ++i)
            raised.AddListener([&added, i](int) { added.push_back(i); });
        raised.Add(c, &EvListener::OnOther);
        raised.Remove(b, &EvListener::OnRaised);  // leaves the snapshot's copy: still called this time
    };
    EXPECT_EQ(Raise(1), (Calls{"a:1", "free:1", "b:1", "c:1"}));
    EXPECT_TRUE(added.empty()) << "added during the raise";

    a->whenCalled = nullptr;
    EXPECT_EQ(Raise(2), (Calls{"a:2", "c.other:2"}));
    ASSERT_EQ(added.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(added[static_cast<std::size_t>(i)], i) << "in subscription order";
    EXPECT_EQ(raised.Count(), 1002u);
}

// Forgetting the listeners of destroyed owners, and reclaiming their slots,
// leaves the others in order and the duplicates' removal order intact.
TEST_F(Events, StaticEventForgetsDestroyedOwnersAndKeepsTheRestInOrder) {
    EvListener *a = listeners[0], *b = listeners[1], *c = listeners[2];
    raised.Add(a, &EvListener::OnRaised);
    raised.Add(b, &EvListener::OnRaised);
    raised.Add(c, &EvListener::OnRaised);
    raised.Add(a, &EvListener::OnOther);
    raised.Add(a, &EvListener::OnRaised);
    EXPECT_EQ(raised.Count(), 5u);
    DestroyImmediate(b->gameObject());
    EXPECT_EQ(raised.Count(), 4u) << "a destroyed owner's listener is not counted";
    EXPECT_TRUE(raised.HasListeners());

    // b is forgotten and c removes itself during the raise; removing a's
    // later copy afterwards leaves most slots spent, and they are reclaimed.
    c->whenCalled = [&] { raised.Remove(c, &EvListener::OnRaised); };
    EXPECT_EQ(Raise(1), (Calls{"a:1", "c:1", "a.other:1", "a:1"}));
    raised.Remove(a, &EvListener::OnRaised);  // the later copy
    EXPECT_EQ(Raise(2), (Calls{"a:2", "a.other:2"}));
    EXPECT_EQ(raised.Count(), 2u);
}

// A copy of an event (a component's event copied with it) has its own free
// listeners: it calls them after the original is gone.
TEST_F(Events, StaticEventCopyKeepsItsOwnListeners) {
    std::vector<int> seen;
    auto original = std::make_unique<StaticEvent<int>>();
    original->Add(listeners[0], &EvListener::OnRaised);
    original->AddListener([&](int n) { seen.push_back(n); });
    StaticEvent<int> copy(*original);
    original.reset();
    copy.Invoke(4);
    EXPECT_EQ(calls, (Calls{"a:4"}));
    EXPECT_EQ(seen, (std::vector<int>{4}));
    StaticEvent<int> assigned;
    assigned = copy;
    copy.Clear();
    assigned.Invoke(5);
    EXPECT_EQ(seen, (std::vector<int>{4, 5}));
}

// Removals in a scrambled order, with duplicates and free listeners mixed in,
// reclaim slots many times over; after each one the event calls what a plain
// list would (removing the last copy of a pair), and a second removal of a
// pair takes the copy before.
TEST_F(Events, StaticEventRemovalsMatchAPlainListAcrossReclaiming) {
    const std::vector<EvListener*> owners = NumberedListeners(6);
    struct Sub {
        EvListener* owner;  // null: a free listener
        bool other;
        int id;
    };
    std::vector<Sub> added;
    for (int round = 0; round < 40; ++round) {
        EvListener* o = owners[static_cast<std::size_t>(round * 7 % 6)];
        if (round % 5 == 4) {
            const int id = raised.AddListener(
                [round](int n) { calls.push_back("free" + std::to_string(round) + ":" + std::to_string(n)); });
            added.push_back({nullptr, false, id});
        } else if (round % 3 == 2) {
            raised.Add(o, &EvListener::OnOther);
            added.push_back({o, true, 0});
        } else {
            raised.Add(o, &EvListener::OnRaised);  // many duplicates
            added.push_back({o, false, 0});
        }
    }
    std::vector<Sub> model = added;  // what is subscribed, in order
    auto expected = [&](int n) {
        Calls out;
        for (const Sub& s : model) {
            if (!s.owner) {
                const auto at = std::find_if(added.begin(), added.end(), [&](const Sub& a) { return a.id == s.id; });
                out.push_back("free" + std::to_string(at - added.begin()) + ":" + std::to_string(n));
            } else {
                out.push_back(s.owner->label + (s.other ? ".other:" : ":") + std::to_string(n));
            }
        }
        return out;
    };
    ASSERT_EQ(Raise(0), expected(0));
    for (int step = 1; !model.empty(); ++step) {
        const Sub pick = model[static_cast<std::size_t>(step * 11) % model.size()];
        if (!pick.owner) {
            raised.RemoveListener(pick.id);
            std::erase_if(model, [&](const Sub& s) { return !s.owner && s.id == pick.id; });
        } else {
            if (pick.other) raised.Remove(pick.owner, &EvListener::OnOther);
            else raised.Remove(pick.owner, &EvListener::OnRaised);
            for (auto it = model.rbegin(); it != model.rend(); ++it)
                if (it->owner == pick.owner && it->other == pick.other) {
                    model.erase(std::next(it).base());
                    break;
                }
        }
        ASSERT_EQ(Raise(step), expected(step)) << "after removal " << step;
        ASSERT_EQ(raised.Count(), model.size());
    }
    EXPECT_FALSE(raised.HasListeners());
}

// Thousands of random subscriptions, removals, free listeners, destroyed
// owners and raises that change the list while they run, checked after each
// step against a plain list: reclaiming slots and using their bookkeeping
// again many times over never changes which listeners a raise calls, in
// what order, or which copy of a duplicate a removal takes. A copy made on
// the way goes on as the list was when it was made.
TEST_F(Events, StaticEventMatchesAPlainListThroughRandomChanges) {
    // A few owners, each with many copies of its pairs; then many, each
    // mostly with one (what it added last, removed without a look-up).
    for (const int ownerCount : {12, 300}) {
        SCOPED_TRACE(std::to_string(ownerCount) + " owners");
        raised.Clear();
        struct Sub {
            EvListener* owner;  // null: a free listener
            bool other;
            int id;     // a free listener's
            int label;  // a free listener's
        };
        std::vector<EvListener*> owners = NumberedListeners(ownerCount);
        int made = static_cast<int>(owners.size());
        std::vector<Sub> model;
        std::vector<int> ids;  // every free listener's id, removed ones too
        std::mt19937 random(static_cast<unsigned>(7 + ownerCount));
        auto label = [](const Sub& s, int n) {
            if (!s.owner) return "free" + std::to_string(s.label) + ":" + std::to_string(n);
            return s.owner->label + (s.other ? ".other:" : ":") + std::to_string(n);
        };
        auto expected = [&](const std::vector<Sub>& subs, int n) {
            Calls out;
            for (const Sub& s : subs) out.push_back(label(s, n));
            return out;
        };
        auto alive = [&](const Sub& s) { return !s.owner || std::find(owners.begin(), owners.end(), s.owner) != owners.end(); };
        auto add = [&] {
            if (random() % 5 == 0) {
                const int n = static_cast<int>(ids.size());
                const int id = raised.AddListener(
                    [n](int k) { calls.push_back("free" + std::to_string(n) + ":" + std::to_string(k)); });
                ids.push_back(id);
                model.push_back({nullptr, false, id, n});
                return;
            }
            EvListener* o = owners[random() % owners.size()];
            const bool other = random() % 3 == 0;
            if (other) raised.Add(o, &EvListener::OnOther);
            else raised.Add(o, &EvListener::OnRaised);
            model.push_back({o, other, 0, 0});
        };
        auto remove = [&] {
            if (random() % 4 == 0 && !ids.empty()) {
                const int id = ids[random() % ids.size()];  // maybe removed already
                raised.RemoveListener(id);
                std::erase_if(model, [&](const Sub& s) { return !s.owner && s.id == id; });
                return;
            }
            EvListener* o = owners[random() % owners.size()];  // maybe not subscribed
            const bool other = random() % 3 == 0;
            if (other) raised.Remove(o, &EvListener::OnOther);
            else raised.Remove(o, &EvListener::OnRaised);
            for (auto it = model.rbegin(); it != model.rend(); ++it)
                if (it->owner == o && it->other == other) {
                    model.erase(std::next(it).base());
                    break;
                }
        };
        // Destroys one owner (not `keep`) and puts a new one in its place.
        auto destroy = [&](const EvListener* keep) {
            const std::size_t at = random() % owners.size();
            if (owners[at] == keep) return;
            DestroyImmediate(owners[at]->gameObject());
            auto* fresh = GameObject::Create("M" + std::to_string(made))->AddComponent<EvListener>();
            fresh->label = std::to_string(made++);
            owners[at] = fresh;
            std::erase_if(model, [&](const Sub& s) { return !alive(s); });
        };

        std::unique_ptr<StaticEvent<int>> copy;
        std::vector<Sub> copyModel;
        for (int step = 1; step <= 4000; ++step) {
            const unsigned roll = random() % 100;
            // Mostly adding, then mostly removing, by turns: the list grows and shrinks.
            const unsigned adding = (step / 500) % 2 == 0 ? 55 : 35;
            if (roll < adding) {
                add();
            } else if (roll < 88) {
                remove();
            } else if (roll < 92) {
                destroy(nullptr);
            } else if (roll < 97 && !model.empty() && model.front().owner && !model.front().other) {
                // The first listener changes the list while the raise runs: those
                // it removes are still called in it, those it adds are not, and
                // those whose owners it destroys are not.
                const std::vector<Sub> before = model;
                EvListener* first = model.front().owner;
                bool done = false;
                first->whenCalled = [&] {
                    if (std::exchange(done, true)) return;
                    for (int k = 0; k < 4; ++k) {
                        const unsigned what = random() % 3;
                        if (what == 0) add();
                        else if (what == 1) remove();
                        else destroy(first);
                    }
                };
                const Calls got = Raise(-step);
                first->whenCalled = nullptr;
                Calls during;
                for (const Sub& s : before)
                    if (alive(s)) during.push_back(label(s, -step));
                ASSERT_EQ(got, during) << "the raise at step " << step;
            } else if (!copy) {
                copy = std::make_unique<StaticEvent<int>>(raised);
                copyModel = model;
            } else {
                std::erase_if(copyModel, [&](const Sub& s) { return !alive(s); });
                calls.clear();
                copy->Invoke(step);
                ASSERT_EQ(calls, expected(copyModel, step)) << "the copy at step " << step;
                ASSERT_EQ(copy->Count(), copyModel.size()) << "the copy at step " << step;
                copy.reset();
            }
            ASSERT_EQ(Raise(step), expected(model, step)) << "after step " << step;
            ASSERT_EQ(raised.Count(), model.size()) << "after step " << step;
        }
        while (!model.empty()) {
            remove();
            ASSERT_EQ(Raise(0), expected(model, 0));
        }
        EXPECT_FALSE(raised.HasListeners());
    }
}

// The look-up of a subscription by owner and method keeps, through growing
// and removals in any order, exactly what a plain map keeps: owners lying
// side by side and far apart, owners with several methods, methods told
// apart only by their second half, and runs of neighbouring slots that wrap
// around the end of the table.
TEST(ListenerPairs, KeepWhatAPlainMapKeepsThroughGrowingAndRemovalsInAnyOrder) {
    // Only their addresses are used: a few thousand objects side by side, then ones far apart.
    std::vector<const void*> owners;
    for (std::uintptr_t i = 0; i < 300; ++i)
        owners.push_back(reinterpret_cast<const void*>(i < 200 ? 0x10000 + i * 192 : 0x4000000 + i * 65536));
    std::vector<detail::ListenerMethod> methods(6);
    for (std::size_t m = 0; m < methods.size(); ++m) methods[m][m < 3 ? m : 8 + m] = static_cast<unsigned char>(m + 1);
    using Pair = std::pair<const void*, detail::ListenerMethod>;
    std::map<Pair, std::uint64_t> model;
    detail::ListenerPairs pairs;
    std::mt19937 random(12);
    auto pick = [&] {
        return Pair{owners[random() % owners.size()], methods[random() % methods.size()]};
    };
    auto expectSame = [&](int step) {
        ASSERT_EQ(pairs.size(), model.size()) << "step " << step;
        for (const auto& [pair, stamp] : model) {
            const std::uint64_t* found = pairs.Find(pair.first, pair.second);
            ASSERT_TRUE(found) << "step " << step;
            ASSERT_EQ(*found, stamp) << "step " << step;
        }
    };
    std::uint64_t stamp = 0;
    for (int step = 0; step < 30000; ++step) {
        const Pair p = pick();
        const auto known = model.find(p);
        // Mostly adding while the table grows, mostly removing towards the end.
        if (random() % 30000 > static_cast<unsigned>(step)) {
            const auto [kept, added] = pairs.Insert(p.first, p.second, ++stamp);
            ASSERT_EQ(added, known == model.end()) << "step " << step;
            if (added) model[p] = stamp;
            else ASSERT_EQ(*kept, known->second) << "step " << step;
        } else if (std::uint64_t* found = pairs.Find(p.first, p.second)) {
            ASSERT_NE(known, model.end()) << "step " << step;
            pairs.Erase(found);
            model.erase(known);
        } else {
            ASSERT_EQ(known, model.end()) << "step " << step;
        }
        if (step % 499 == 0) expectSame(step);
    }
    expectSame(30000);
    while (!model.empty()) {
        const auto victim = std::next(model.begin(), static_cast<long>(random() % model.size()));
        pairs.Erase(pairs.Find(victim->first.first, victim->first.second));
        model.erase(victim);
        if (model.size() % 101 == 0) expectSame(-1);
    }
    EXPECT_EQ(pairs.Find(owners[0], methods[0]), nullptr);
    pairs.Clear();
    EXPECT_TRUE(pairs.Insert(owners[1], methods[5], 7).second);
    EXPECT_EQ(*pairs.Find(owners[1], methods[5]), 7u);
}

TEST_F(Events, SceneEventWithoutListenersDoesNothing) {
    SceneEvent none;
    EXPECT_EQ(none.GetPersistentEventCount(), 0);
    none.Invoke();
    none.Invoke(MethodArg{5});
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(Events, SceneEventCallsEachBoundListenerWithItsArgument) {
    EvListener *a = listeners[0], *b = listeners[1], *c = listeners[2];
    SceneEvent e;
    e.AddListener(a, "Hit");
    e.AddListener(b->gameObject(), "Say", std::string("hello"));  // an object: its first component with the method
    e.AddListener(c, "Count");                                   // no fixed argument: the raised value goes on
    e.AddListener(a, "Missing");
    EXPECT_EQ(e.GetPersistentEventCount(), 4);
    e.Invoke(MethodArg{7});
    EXPECT_EQ(calls, (Calls{"a.Hit", "b.Say hello", "c.Count 7"}));
    EXPECT_TRUE(LogContains("EvListener.Missing"));

    calls.clear();
    DestroyImmediate(b->gameObject());
    e.Invoke();
    EXPECT_EQ(calls, (Calls{"a.Hit", "c.Count 0"})) << "a destroyed target is skipped";
}

}  // namespace
}  // namespace keld
