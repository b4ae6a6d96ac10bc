-- The entrance of the sample content's scripts: the functions the client
-- calls by name, and "Main", which brings the scripts up.
local host = ZarnGameUI.HostBindLua.GetInstance()

-- The game's own modules, forgotten again by UnRequireAllLuaFiles so that a
-- reload of the scripts reads their files anew.
local gameModules = {}
function GameRequire(name)
  gameModules[name] = true
  return require(name)
end

-- The play-through module, which every frame asks for, kept from its first
-- require until the modules are forgotten.
local playThroughModule

function UnRequireAllLuaFiles()
  for name in pairs(gameModules) do package.loaded[name] = nil end
  package.loaded["CSGuideAssistant"] = nil
  gameModules = {}
  playThroughModule = nil
end

-- The modules are asked for at each use, so that after a reload the new
-- files serve (require answers from the loaded modules after the first time).
local function panels() return GameRequire("ui.Panels") end
local function events() return GameRequire("ui.Events") end
local function playThrough()
  if not playThroughModule then playThroughModule = GameRequire("play.PlayThrough") end
  return playThroughModule
end

function Main()
  local flow = GameRequire("ui.StartFlow")
  flow.Start()
  host:LuaStartUpCallBack()
end

function InitGuide() end
function ShowPanelByName(name, panel, isNewPanel, params)
  panels().Show(name, panel, isNewPanel, params)
  playThrough().OnPanelShown(name, params)
end
function RefreshPanelByName(name) panels().Refresh(name) end
function OnClosePanelByName(name) panels().Close(name) end
function OnClosePanelByDevice(name) panels().Back(name) end
function UnloadPanelByName(name) panels().Unload(name) end
function DistributeCSEvents(eventId, args)
  events().Distribute(eventId, args)
  playThrough().OnEvent(eventId)
end
function DistributeIGBEvents(eventId, args) events().Distribute(eventId, args) end
function OnLevelWasLoaded() collectgarbage("step") end
function OnLocalNotificationInit(flags) end
function InitLocalSettings() end
function RegisterListenerForLua() end
function ExcutePomeloListenerCallback(route, message) events().Push(route, message) end

-- The frame driver's ticks.
local frames = 0
function OnFrame(deltaTime, unscaledDeltaTime)
  frames = frames + 1
  playThrough().OnFrame()
end
function OnLateFrame() end
function OnPhysicsStep(fixedDeltaTime) end
function FrameCount() return frames end

-- The sample play-through (play/PlayThrough.lua), started by the client when
-- it is asked to play the game through; the client takes its lines.
function StartPlayThrough() playThrough().Start() end
function TakePlayThroughLines() return playThrough().TakeLines() end
