// Conditions of WaitUntil and WaitWhile that hold shared pointers and strings:
// each is released exactly once, whether the wait ends or its owner goes
// while it waits. Run under AddressSanitizer, a double release is a failure.
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

struct WcOwner : Behaviour {
    int ended = 0;
    bool ready = false;
};
KELD_REGISTER(WcOwner, Behaviour);

using Make = Routine (*)(WcOwner&, std::shared_ptr<int>, std::string);

struct ConditionCase {
    const char* name;
    Make make;
};
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

const std::string kLong(64, 'x');  // past the small-string buffer: the copy owns heap memory

const ConditionCase kConditions[] = {
    {"NamedLambdaOwningItsCaptures",
     [](WcOwner& o, std::shared_ptr<int> p, std::string s) -> Routine {
         auto ready = [p, s] { return *p > 0 && s == kLong; };
         co_yield WaitUntil(ready);
         ++o.ended;
     }},
    {"LambdaOverTheSequencesLocals",
     [](WcOwner& o, std::shared_ptr<int> p, std::string s) -> Routine {
         co_yield WaitUntil([&] { return *p > 0 && s == kLong; });
         ++o.ended;
     }},
    {"LambdaOverTheOwner",
     [](WcOwner& o, std::shared_ptr<int>, std::string) -> Routine {
         co_yield WaitUntil([&o] { return o.ready; });
         ++o.ended;
     }},
    {"NamedWaitWhile",
     [](WcOwner& o, std::shared_ptr<int> p, std::string s) -> Routine {
         auto waiting = [p, s] { return *p == 0 || s != kLong; };
         co_yield WaitWhile(waiting);
         ++o.ended;
     }},
#if !KELD_TEMPORARY_CONDITIONS_UNSAFE
    // Where the compiler builds it soundly: the lambda written in the operand.
    {"TemporaryLambdaOwningItsCaptures",
     [](WcOwner& o, std::shared_ptr<int> p, std::string s) -> Routine {
         co_yield WaitUntil([p, s] { return *p > 0 && s == kLong; });
         ++o.ended;
     }},
#endif
};

class WaitCondition : public test::EngineTest, public ::testing::WithParamInterface<ConditionCase> {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        engine->BeginScene("S");
        owner = GameObject::Create("Owner")->AddComponent<WcOwner>();
        engine->EndScene();
    }
    WcOwner* owner = nullptr;
};

TEST_P(WaitCondition, ItsCapturesAreReleasedOnceWhenTheWaitEnds) {
    auto flag = std::make_shared<int>(0);
    Coroutine c = owner->StartCoroutine(GetParam().make(*owner, flag, kLong));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(owner->ended, 0);
    *flag = 1;
    owner->ready = true;
    Frame();
    EXPECT_EQ(owner->ended, 1);
    EXPECT_FALSE(c.IsRunning());
    Frame();
    c = Coroutine();
    EXPECT_EQ(flag.use_count(), 1);
}

TEST_P(WaitCondition, ItsCapturesAreReleasedOnceWhenTheOwnerGoesWhileItWaits) {
    auto flag = std::make_shared<int>(0);
    Coroutine c = owner->StartCoroutine(GetParam().make(*owner, flag, kLong));
    Frame();
    DestroyImmediate(owner->gameObject());
    Frame();
    EXPECT_FALSE(c.IsRunning());
    c = Coroutine();
    EXPECT_EQ(flag.use_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sequence, WaitCondition, ::testing::ValuesIn(kConditions),
                         [](const ::testing::TestParamInfo<ConditionCase>& info) {
                             return std::string(info.param.name);
                         });

#if KELD_TEMPORARY_CONDITIONS_UNSAFE
// Where the compiler releases a temporary lambda's captures twice, such a
// lambda is no condition at all: the code does not build. Named callables and
// lambdas capturing only references, pointers and plain values are.
template <class F>
concept Waitable = requires(F&& f) { WaitUntil(std::forward<F>(f)); };

using OwningLambda = decltype([p = std::shared_ptr<int>(), s = std::string()] { return p && !s.empty(); });
using PlainLambda = decltype([n = 0, q = static_cast<int*>(nullptr)] { return q && n > 0; });
static_assert(!Waitable<OwningLambda>);
static_assert(!Waitable<std::function<bool()>>);
static_assert(Waitable<OwningLambda&>);
static_assert(Waitable<const OwningLambda&>);
static_assert(Waitable<PlainLambda>);
static_assert(Waitable<bool (*)()>);
static_assert(!Waitable<int>);
#endif

}  // namespace
}  // namespace keld
