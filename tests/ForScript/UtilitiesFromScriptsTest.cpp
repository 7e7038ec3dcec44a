// The utilities that scripts hold on to across frames: scene objects they keep after the
// scene destroyed them, tasks they wrap, jobs whose fields they read back, and the walk
// over a property dictionary.
#include <gtest/gtest.h>

#include "Engine/Core/Scene.h"
#include "tests/ForScript/ScriptFixture.h"

namespace {

// Scripts create objects, tasks, jobs and dictionaries, and the tests check what the script sees
// of them later. Where frames have to pass in between, the Lua values are globals, because a local
// would end with its chunk; C++ then steps the frames and asks about the same values through Eval.
// The other tests do all their work in one chunk, where a failed Lua assert leaves Run as an
// exception.
class UtilitiesFromScriptsTest : public t7test::ScriptTest {};

TEST_F(UtilitiesFromScriptsTest, IsNullSeesADestroyedGameObjectTheScriptStillHolds) {
  Run(R"lua(
    local E = T7Framework.Utils.EngineUtils
    held = Engine.GameObject("held")
    other = Engine.GameObject("other")
    assert(E.IsNull(held) == false, "alive")
    Engine.GameObject.Destroy(held)
    assert(E.IsNull(held) == true, "destroyed in this frame")
    assert(E.IsNull(other) == false, "its neighbour lives")
  )lua");
  Frames(2);
  EXPECT_TRUE(Eval<bool>("return T7Framework.Utils.EngineUtils.IsNull(held)")) << "after the frame's sweep";

  // Destroyed from C++, by the scene.
  Engine::Scene::Destroy(Engine::Scene::Active().Find("other"));
  // No frame passes between the destruction and this question, so the script sees it at once, as
  // it did with its own Destroy call.
  EXPECT_TRUE(Eval<bool>("return T7Framework.Utils.EngineUtils.IsNull(other)"));
}

TEST_F(UtilitiesFromScriptsTest, AsyncOperationToTaskFinishesOnTheFrameAfterTheOperation) {
  Run(R"lua(
    local E = T7Framework.Utils.EngineUtils
    source = Engine.Async.Start(function() coroutine.yield() return "payload" end)
    wrapped = E.AsyncOperationToTask(source)
    failing = E.AsyncOperationToTask(Engine.Async.Start(function() coroutine.yield() error("broke") end))
    assert(Engine.Async.IsTask(wrapped) and not wrapped:IsDone())
  )lua");
  // Stepping one frame at a time stops right in the frame where the source ends, which the check
  // on the wrapper below depends on. The limit of 100 turns an operation that never ends into a
  // failed assertion instead of a hang.
  for (int i = 0; i < 100 && !Eval<bool>("return source:IsDone()"); ++i) Frames(1);
  ASSERT_TRUE(Eval<bool>("return source:IsDone()"));
  EXPECT_FALSE(Eval<bool>("return wrapped:IsDone()")) << "not in the frame the operation ended";
  Frames(2);
  EXPECT_EQ(Eval<std::string>("return wrapped:GetResult()"), "payload");
  // The error is only read once the task is known to have ended.
  ASSERT_TRUE(Eval<bool>("return failing:IsDone()"));
  EXPECT_NE(Eval<std::string>("return failing:GetError()").find("broke"), std::string::npos);
  // A failure inside a wrapped operation stays in the task for whoever asks, and the error handler
  // hears nothing of it.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(UtilitiesFromScriptsTest, JobFieldsReadBackWhatTheScriptSet) {
  // Lua compares functions and tables by identity, so the equality checks prove that the same
  // values come back and not copies. ObjValue takes a table as well as a string, while a callback
  // field takes a function or nil and raises an error for a number. No frame passes between Done
  // and the check of its callback, so the callback runs inside that call.
  Run(R"lua(
    local job = T7Framework.Utils.JobRequest()
    assert(job.OnComplete == nil and job.OnCheck == nil and job.ObjValue == nil, "unset")
    local done = function() completed = true end
    local check = function() end
    job.OnComplete = done
    job.OnCheck = check
    assert(job.OnComplete == done and job.OnCheck == check, "the functions themselves")
    local payload = {hp = 7}
    job.ObjValue = payload
    assert(job.ObjValue == payload, "the same table")
    job.ObjValue = "text"
    assert(job.ObjValue == "text")
    job:Done(true)
    assert(completed, "the callback still runs")
    job.OnComplete = nil
    job.ObjValue = nil
    assert(job.OnComplete == nil and job.ObjValue == nil, "cleared")
    local ok, err = pcall(function() job.OnCheck = 5 end)
    assert(not ok and err:find("function expected"), err)
    job.ObjValue = payload
    job:Rest()
    assert(job.ObjValue == nil and job.OnCheck == nil, "Rest clears them")
  )lua");
}

TEST_F(UtilitiesFromScriptsTest, PropertyDictionaryEnumeratorWalksInListOrder) {
  // The keys are added in an order that is not alphabetical, so a sorted walk would give
  // name,size,speed and fail. The enumerator starts before the first entry, which is why Current
  // is nil until MoveNext has been called, and nil again once MoveNext has returned false.
  Run(R"lua(
    local U = T7Framework.Utils
    local d = U.SerializablePropDictionary()
    for _, key in ipairs({"speed", "name", "size"}) do d:Add(key, U.Property()) end
    local e = d:GetEnumerator()
    assert(e.Current == nil, "before the first step")
    local seen = {}
    while e:MoveNext() do seen[#seen + 1] = e.Current.Key end
    assert(table.concat(seen, ",") == "speed,name,size", table.concat(seen, ","))
    assert(e.Current == nil and not e:MoveNext(), "past the end")
    -- It walks the list it was made from, whatever happens to the dictionary meanwhile.
    e:Reset()
    d:Clear()
    assert(e:MoveNext() and e.Current.Key == "speed", "after Reset")
    assert(not d:GetEnumerator():MoveNext(), "an empty dictionary")
  )lua");
}

}  // namespace
