-- Frame-stepped coroutines from the script side: waits on Delay and NextFrame, results and
-- arguments, Then, and failures read through GetError, GetResult and await. The file
-- itself runs as such a coroutine, so it awaits at top level.
local T = dofile(debug.getinfo(1, "S").source:match("^@(.-)[^/\\]*$") .. "testlib.lua")
local A = Engine.Async
local Time = Engine.Time

-- NextFrame resumes at the next frame, Delay after that much scaled time.
do
  local f0 = Time.frameCount
  local task = A.NextFrame()
  T.eq(A.IsTask(task), true, "NextFrame gives a task")
  T.eq(task:IsDone(), false, "NextFrame is not done in the frame that asked")
  await(task)
  T.eq(Time.frameCount, f0 + 1, "NextFrame resumes one frame later")

  -- Frames are paced in real time, and a loaded machine may stretch any of them: the
  -- checks hold for any frame lengths.
  local t0, f1 = Time.time, Time.frameCount
  await(A.Delay(0.1))
  local waited = Time.time - t0
  T.truthy(waited >= 0.1, "Delay(0.1) waited " .. waited)
  T.truthy(waited - Time.deltaTime < 0.1, "Delay(0.1) ended in the frame that reached it, waited " .. waited)
  T.truthy(Time.frameCount > f1, "Delay(0.1) spans frames")

  -- Scaled time: at double speed a 0.2 s delay is over in half the real time.
  Time.timeScale = 2
  local s0, u0 = Time.time, Time.unscaledTime
  await(A.Delay(0.2))
  local scaled, unscaled, last = Time.time - s0, Time.unscaledTime - u0, Time.deltaTime
  Time.timeScale = 1
  T.truthy(scaled >= 0.2, "scaled delay reached its scaled time")
  T.truthy(scaled - last < 0.2, "scaled delay ended in the frame that reached it, after " .. scaled)
  T.truthy(math.abs(scaled - 2 * unscaled) < 1e-9, "scaled delay took " .. unscaled .. " s of real time for " .. scaled)
end

-- Start passes its arguments, runs to the first wait at once, and its task's result is the
-- function's first result. Two coroutines step in turn, one step per frame each.
do
  local order = {}
  local function worker(name, steps)
    for i = 1, steps do
      order[#order + 1] = name .. i
      await(A.NextFrame())
    end
    return name .. " done", "second result dropped"
  end
  local a, b = A.Start(worker, "a", 3), A.Start(worker, "b", 2)
  T.eq(table.concat(order, " "), "a1 b1", "Start runs up to the first wait")
  T.raises("task result read before the task finished", "GetResult too early", a.GetResult, a)
  T.eq(await(a), "a done", "await gives the first result")
  T.eq(b:GetResult(), "b done", "GetResult of a finished task")
  T.eq(table.concat(order, " "), "a1 b1 a2 b2 a3", "coroutines interleave frame by frame")
  T.eq(A.Start(function() return nil end):GetResult(), nil, "a coroutine without a result")
end

-- Then: called with the task once it finishes, or at once when it already has.
do
  local calls = {}
  local task = A.Start(function(x)
    await(A.NextFrame())
    return x * 2
  end, 21)
  task:Then(function(t)
    calls[#calls + 1] = "first " .. tostring(t == task) .. " " .. t:GetResult()
  end)
  T.eq(#calls, 0, "Then waits for the task")
  await(task)
  T.eq(table.concat(calls, ","), "first true 42", "Then ran when the task finished")
  task:Then(function(t) calls[#calls + 1] = "late " .. t:GetResult() end)
  T.eq(table.concat(calls, ","), "first true 42,late 42", "Then on a finished task runs at once")
  T.raises("bad argument #1 to 'Then' (function expected, got nil)", "Then without a function", task.Then, task)
end

-- A coroutine that fails after a wait: its task carries the message. (The task has to be
-- held before it fails; a failure nobody has looked at ends the run as an uncaught error.)
do
  local failing = A.Start(function()
    await(A.NextFrame())
    error("lost the connection")
  end)
  T.eq(failing:GetError(), nil, "no error before the failure")
  T.eq(failing:IsDone(), false, "not done before the failure")
  local ok, msg = pcall(await, failing)
  T.eq(ok, false, "await of a failing task raises")
  T.truthy(msg:find("lost the connection", 1, true), "await raises the task's message: " .. tostring(msg))
  T.eq(failing:IsDone(), true, "a failed task is done")
  T.truthy(failing:GetError():find("tasks.lua:%d+: lost the connection$"), "GetError: " .. failing:GetError())
  T.raises("lost the connection", "GetResult of a failed task", failing.GetResult, failing)

  -- Seen only through Then, a failure is handled too, and an error object that is not text
  -- is still described.
  local seen
  A.Start(function()
    await(A.NextFrame())
    error({ code = 7 })
  end):Then(function(t) seen = t:GetError() end)
  await(A.Delay(0.05))
  T.eq(seen, "(error object is a table value)", "failure seen through Then")

  -- A failure inside the awaiting coroutine reaches the one that awaits it.
  local outer = A.Start(function()
    local inner = A.Start(function()
      await(A.NextFrame())
      error("inner failed", 0)
    end)
    return select(2, pcall(await, inner)) .. ", handled by outer"
  end)
  T.eq(await(outer), "inner failed, handled by outer", "failure passed up through await")
end

-- Misuse is reported to the caller.
T.raises("await expects a task, got number", "await of a number", await, 5)
T.raises("bad argument #1 to 'Start' (function expected, got number)", "Start without a function", A.Start, 5)
do
  local plain = coroutine.create(function() return pcall(await, A.NextFrame()) end)
  local _, ok, msg = coroutine.resume(plain)
  T.eq(ok, false, "await in a plain coroutine fails")
  T.truthy(tostring(msg):find("await needs a coroutine started by Engine.Async.Start", 1, true),
    "await in a plain coroutine: " .. tostring(msg))
end

T.done()
