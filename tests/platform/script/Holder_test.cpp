// Reference objects through their weak handles, script-owned objects, and the
// storage of value objects.
#include "platform/script/Class.h"

#include "ScriptTest.h"

#include <map>
#include <memory>

namespace zarn::script::test {

// A reference class owned by C++ through shared_ptr.
struct Hero : std::enable_shared_from_this<Hero> {
  // Every Hero that comes to life is counted, since this is the one constructor and copying is
  // deleted. A count of zero therefore proves that each one was destroyed.
  explicit Hero(int h = 100) : hp(h) { ++alive; }
  ~Hero() { --alive; }
  Hero(const Hero&) = delete;
  Hero& operator=(const Hero&) = delete;
  [[nodiscard]] int Hit(int damage) { return hp -= damage; }
  int hp;
  static int alive;
};
int Hero::alive = 0;

// Holds the shared_ptr that keeps each Hero alive. A test ends an object's life by clearing the
// map.
std::map<int, std::shared_ptr<Hero>> g_heroes;  // the C++ owner in these tests
// Hands out a borrowed pointer while ownership stays with the map. An id that is not in the map
// gives nullptr, which the script sees as nil.
Hero* FindHero(int id) {
  auto it = g_heroes.find(id);
  return it == g_heroes.end() ? nullptr : it->second.get();
}

// A stand-in for the engine's handle: a slot table whose generations change when
// an object dies, plugged in through the two policies.
struct Slots {
  std::vector<std::pair<void*, int>> entries;  // object, generation
};
Slots g_slots;

struct Unit {
  int slot = -1;
  int power = 3;
};

template <class T> struct SlotHandle {
  int slot;
  int generation;
};

}  // namespace zarn::script::test

namespace zarn::script {
using test::g_slots;
using test::SlotHandle;
using test::Unit;

// A handle resolves when its generation equals the one now in its slot: {0, 1} yields the object
// while entry 0 has generation 1, and nullptr once it has 2. The slot must index an existing
// entry, as the lookup has no bounds check.
template <class T> struct WeakPolicy<SlotHandle<T>> {
  using Object = T;
  static T* Get(const SlotHandle<T>& h) {
    const auto& [object, generation] = g_slots.entries[static_cast<std::size_t>(h.slot)];
    return generation == h.generation ? static_cast<T*>(object) : nullptr;
  }
};
// Both specializations must be declared before the first code that would instantiate the general
// templates for these types, so they stand ahead of the tests.
template <> struct ReferencePolicy<Unit> {
  static constexpr bool kReference = true;
  // Copies the generation at the time of the call, so the unit's slot must already be set and its
  // entry present.
  static SlotHandle<Unit> MakeHandle(Unit* unit) { return {unit->slot, g_slots.entries[static_cast<std::size_t>(unit->slot)].second}; }
};

}  // namespace zarn::script

namespace zarn::script::test {
namespace {

// An alignment of 32 is more than Lua promises for a userdata block, so the value cannot simply be
// placed at the block's start.
struct alignas(32) Wide {
  Wide() = default;
  explicit Wide(float v) : x(v) {}
  [[nodiscard]] bool Aligned() const { return reinterpret_cast<std::uintptr_t>(this) % 32 == 0; }
  float x = 0;
};

struct Counted {
  Counted() { ++alive; }
  // Copies count as well, and moves end up here because declaring a copy constructor suppresses
  // the implicit move. Each value handed to Lua thus needs its own destructor call to bring the
  // count back.
  Counted(const Counted&) { ++alive; }
  ~Counted() { --alive; }
  static int alive;
};
int Counted::alive = 0;

class ScriptHolderTest : public ScriptTest {
protected:
  void SetUp() override {
    Class<Hero>(L, "ZarnGamePlay", "Hero")
        .Constructor<int>()
        .Property("hp", &Hero::hp)
        .Method("Hit", &Hero::Hit)
        .StaticMethod("Find", &FindHero);
    Class<Unit>(L, "ZarnGamePlay", "Unit").Property("power", &Unit::power);
    Class<Wide>(L, "ZarnGamePlay", "Wide").Constructor<float>().Property("x", &Wide::x).Method("Aligned", &Wide::Aligned);
    Class<Counted>(L, "ZarnGamePlay", "Counted").Constructor<>();
  }
  // The hero map and the slot table are globals that outlive the fixture, so entries left behind
  // would show up in the next test.
  void TearDown() override {
    g_heroes.clear();
    g_slots.entries.clear();
    ScriptTest::TearDown();
  }
};

TEST_F(ScriptHolderTest, ADestroyedReferenceObjectIsACleanScriptError) {
  g_heroes[1] = std::make_shared<Hero>(80);
  // Hit returns the hp that remains, 80 - 30 = 50, and the same number must then be found in the
  // C++ object.
  Run("hero = ZarnGamePlay.Hero.Find(1); first = hero:Hit(30)");
  EXPECT_EQ(Global<int>("first"), 50);
  EXPECT_EQ(g_heroes[1]->hp, 50);  // the script worked on the C++ object, not a copy

  g_heroes.clear();  // the owner destroys it while the script still holds it
  // Zero here shows that the script's handle holds no strong reference; otherwise the Hero would
  // have survived the map.
  EXPECT_EQ(Hero::alive, 0);
  // Reading a property, writing one and calling a method are separate ways into the object, and
  // each has to notice that it is gone.
  for (const char* code : {"return hero.hp", "hero.hp = 1", "hero:Hit(1)"})
    EXPECT_NE(ErrorOf(code).find("attempt to use a destroyed ZarnGamePlay.Hero"), std::string::npos) << code;
  Run("missing = ZarnGamePlay.Hero.Find(1) == nil");  // a gone object is pushed as nil
  EXPECT_TRUE(Global<bool>("missing"));
}

TEST_F(ScriptHolderTest, HandlesToTheSameObjectCompareEqual) {
  g_heroes[1] = std::make_shared<Hero>();
  g_heroes[2] = std::make_shared<Hero>();
  // Both Heroes have 100 hp, so the unequal result shows that identity is compared and not
  // contents.
  Run(R"(
    local H = ZarnGamePlay.Hero
    same = H.Find(1) == H.Find(1)
    different = H.Find(1) == H.Find(2)
  )");
  EXPECT_TRUE(Global<bool>("same"));
  EXPECT_FALSE(Global<bool>("different"));
}

TEST_F(ScriptHolderTest, AnEngineStyleHandlePlugsInThroughThePolicies) {
  Unit unit;
  g_slots.entries.push_back({&unit, 1});
  // Set before the push, because MakeHandle indexes the table with it; the default of -1 would
  // turn into a huge index.
  unit.slot = 0;
  Push(L, &unit);
  lua_setglobal(L, "unit");
  Run("unit.power = 9");
  EXPECT_EQ(unit.power, 9);

  // The Unit itself still exists on the C++ stack, so the error can come from the generation
  // alone: the handle holds 1, the entry now 2.
  g_slots.entries[0].second = 2;  // the engine destroyed it: the handle's generation is stale
  EXPECT_NE(ErrorOf("return unit.power").find("attempt to use a destroyed ZarnGamePlay.Unit"), std::string::npos);
  Push(L, SlotHandle<Unit>{0, 1});
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
}

TEST_F(ScriptHolderTest, ACheckedRefAsksItsOwnerWhetherTheObjectLives) {
  Unit unit;
  bool alive = true;
  // The callback captures the flag by reference, so changing it later affects the value already in
  // Lua. This Unit has no entry in the slot table, and its life is decided by the callback.
  Push(L, CheckedRef<Unit>{&unit, [&] { return alive; }});
  lua_setglobal(L, "unit");
  Run("before = unit.power");
  EXPECT_EQ(Global<int>("before"), 3);
  alive = false;
  EXPECT_NE(ErrorOf("return unit.power").find("destroyed"), std::string::npos);
}

TEST_F(ScriptHolderTest, AnObjectBuiltByAScriptIsOwnedByTheScript) {
  Run("mine = ZarnGamePlay.Hero.New(30)");
  EXPECT_EQ(Hero::alive, 1);
  Hero* hero = Global<Hero*>("mine");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->hp, 30);
  EXPECT_FALSE(hero->weak_from_this().expired());  // shared, so C++ can take a handle to it
  // Dropping the global removes the script's reference, and a full collection runs the finalizers.
  // The second pass picks up what became garbage through the first.
  Run("mine = nil; collectgarbage(); collectgarbage()");
  EXPECT_EQ(Hero::alive, 0);
}

TEST_F(ScriptHolderTest, OverAlignedValuesAreBoxedAndStayAligned) {
  // Fifty objects make it unlikely that all are aligned by chance, and comparing x with i shows
  // that each kept its own value.
  Run(R"(
    local list = {}
    for i = 1, 50 do list[i] = ZarnGamePlay.Wide.New(i) end
    aligned = true
    for i = 1, 50 do aligned = aligned and list[i]:Aligned() and list[i].x == i end
  )");
  EXPECT_TRUE(Global<bool>("aligned"));
  Push(L, Wide(2.5f));
  EXPECT_TRUE(Stack<Wide>::Get(L, -1).Aligned());
  lua_pop(L, 1);
}

TEST_F(ScriptHolderTest, CollectedObjectsDestroyTheirValues) {
  // Each object becomes unreachable when its iteration ends. The push that follows adds a value
  // that came from C++, so both origins are covered by the one count.
  Run("for i = 1, 20 do local c = ZarnGamePlay.Counted.New() end");
  Push(L, Counted());
  lua_pop(L, 1);
  Run("collectgarbage(); collectgarbage()");
  EXPECT_EQ(Counted::alive, 0);
}

TEST_F(ScriptHolderTest, PushingAnUnregisteredClassFailsCleanly) {
  // No Class registration exists for this type, so Push has no script class to give the value and
  // throws on the C++ side.
  struct Stranger {};
  EXPECT_THROW(Push(L, Stranger{}), ScriptError);
}

}  // namespace
}  // namespace zarn::script::test
