-- The driver of a scripted play (the play-through, the map tour): its steps
-- run in a coroutine that the frame driver resumes once a frame, and its
-- lines wait for the client to take them; at the end the last line is
-- "completed" or "failed: <why>".
local Steps = {}
Steps.__index = Steps

-- Within the steps: waits until done() is true, a frame at a time, for at
-- most maxFrames frames; then the steps fail naming what they waited for.
function Steps.WaitFor(what, done, maxFrames)
  for _ = 1, maxFrames do
    if done() then return end
    coroutine.yield()
  end
  error("gave up waiting for " .. what, 0)
end

function Steps.WaitFrames(count)
  for _ = 1, count do coroutine.yield() end
end

function Steps.New() return setmetatable({ lines = {} }, Steps) end

function Steps:Report(line) self.lines[#self.lines + 1] = line end

-- Starts the steps anew (a function run in the coroutine); the lines not
-- taken yet are dropped.
function Steps:Start(steps)
  self.lines = {}
  self.routine = coroutine.create(steps)
end

function Steps:Running() return self.routine ~= nil end

function Steps:OnFrame()
  if not self.routine then return end
  local ok, why = coroutine.resume(self.routine)
  if not ok then
    self.routine = nil
    self:Report("failed: " .. tostring(why))
  elseif coroutine.status(self.routine) == "dead" then
    self.routine = nil
    self:Report("completed")
  end
end

function Steps:TakeLines()
  local taken = self.lines
  self.lines = {}
  return taken
end

return Steps
