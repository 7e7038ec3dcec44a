/*
 * Keeps Lua values reachable from C++ by parking them in registry slots. Pop is where a handle
 * gains its slot, also for At and for copies, and Reset is where it gives the slot back. Pop
 * raises the core's liveRefs and Reset lowers it, while moves carry the slot over without touching
 * the count.
 */
#include "Engine/Lua/Ref.h"

#include "Engine/Lua/Stack.h"

namespace Engine::Lua {

namespace {
// A set `closing` flag counts as gone even while L is still there.
bool Alive(const std::shared_ptr<EnvCore>& core) { return core && core->L && !core->closing; }
}  // namespace

Ref Ref::At(lua_State* L, int idx) {
  lua_pushvalue(L, idx);
  return Pop(L);
}

Ref Ref::Pop(lua_State* L) {
  Ref r;
  // Nil takes no slot, so an empty handle and a handle on nil are the same thing.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return r;
  }
  r.core_ = CoreOf(L)->shared_from_this();
  r.ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  ++r.core_->liveRefs;
  return r;
}

// A copy gets a slot of its own, so each handle can free its slot independently. Copying a
// disposed handle gives an empty one.
Ref::Ref(const Ref& other) {
  if (!other.Valid()) return;
  lua_State* L = other.core_->L;
  lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
  *this = Pop(L);
}

Ref& Ref::operator=(const Ref& other) {
  if (this != &other) *this = Ref(other);
  return *this;
}

Ref::Ref(Ref&& other) noexcept : core_(std::move(other.core_)), ref_(other.ref_) { other.ref_ = LUA_NOREF; }

Ref& Ref::operator=(Ref&& other) noexcept {
  if (this != &other) {
    Reset();
    core_ = std::move(other.core_);
    ref_ = other.ref_;
    other.ref_ = LUA_NOREF;
  }
  return *this;
}

Ref::~Ref() { Reset(); }

void Ref::Reset() {
  if (core_ && ref_ != LUA_NOREF) {
    // After dispose the slots are gone with the state and the count was settled there.
    if (Alive(core_)) {
      luaL_unref(core_->L, LUA_REGISTRYINDEX, ref_);
      --core_->liveRefs;
    }
  }
  core_.reset();
  ref_ = LUA_NOREF;
}

bool Ref::Valid() const { return ref_ != LUA_NOREF && Alive(core_); }

void Ref::Push(lua_State* L) const {
  if (ref_ == LUA_NOREF) {
    lua_pushnil(L);
    return;
  }
  if (!Alive(core_)) throw DisposedError();
  // Slot numbers mean something only within one registry; elsewhere the same number could fetch an
  // unrelated value.
  if (CoreOf(L) != core_.get()) throw std::logic_error("a Lua handle was used with another environment");
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
}

lua_State* Ref::state() const { return Valid() ? core_->L : nullptr; }

int Ref::type() const {
  if (!Valid()) return LUA_TNIL;
  lua_State* L = core_->L;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  int t = lua_type(L, -1);
  lua_pop(L, 1);
  return t;
}

bool Ref::operator==(const Ref& other) const {
  if (!Valid() || !other.Valid()) return !Valid() && !other.Valid();
  if (core_ != other.core_) return false;
  lua_State* L = core_->L;
  StackGuard guard(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
  return lua_rawequal(L, -1, -2) != 0;
}

}  // namespace Engine::Lua
