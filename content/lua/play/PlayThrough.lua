-- The sample play-through: from the main city the player fights the level
-- 9801 battle, the plot battle of level 9804, joins the team mission that the
-- game server starts in its battle room, and watches the recorded arena
-- battle, closing each result and coming back to the main city each time. It
-- plays with the client's own interfaces only: the battle coordinator, the
-- scene changes, the panel manager, the game-server session and the bus.
--
-- The client starts it with Start() once the main city is in and takes its
-- lines with TakeLines(): "in the main city" once it has settled there,
-- each battle's start and result in words, and at the end "completed" or
-- "failed: <why>". The steps run in a coroutine that the frame driver
-- resumes once a frame.
local cjson = require("cjson")

local PlayThrough = {}

-- The team the team panel chooses: the lancer, the knight and the two archers.
local kTeam = { 100, 101, 102, 103 }
local kSeed = 7
-- The longest any one wait may take, in frames (the game runs 60 a second).
local kMaxWaitFrames = 60 * 300
-- Frames in the main city before the next battle (the loading panel closes).
local kFramesInCity = 30

local Steps = GameRequire("play.Steps")
local steps = Steps.New()
local resultPanel      -- {name, params} of the last result panel shown
local cityArrivals = 0 -- the client's "back in the main city" events seen
local missionEnds = 0  -- the game server's ends of a team mission seen
local panelShows = {}  -- how often each panel was shown, by name

local function report(line) steps:Report(line) end

local function center() return ZarnNotification.NotificationCenter.GetInstance() end

local function waitFor(what, done) Steps.WaitFor(what, done, kMaxWaitFrames) end
local waitFrames = Steps.WaitFrames

local function isResultPanel(name)
  return name == "ArenaVictoryPanel" or (name:match("^Battle") ~= nil and name:match("Panel$") ~= nil)
end

-- The server's reply that a result panel shows (its first parameter), in words.
local function describeReply(params)
  local reply = type(params) == "table" and params[1] or nil
  if type(reply) ~= "table" or type(reply.body) ~= "table" then return "" end
  local body = reply.body
  return ("; the reply to %s: mission %s, stars %s, revives %s, %.2f s"):format(tostring(reply.route),
    tostring(body.missionId), tostring(body.starLevel), tostring(body.reviveCount), tonumber(body.battleDuration) or -1)
end

-- The result panel's button: the panel closes and the battle is left for
-- the main city; back there once the client says so.
local function closeResultAndGoBack(kind, level)
  waitFor("the result panel", function() return resultPanel ~= nil end)
  local panel = resultPanel
  resultPanel = nil
  local arrivals = cityArrivals
  ZarnGameUI.UIManager.CloseUIPanelByName(panel.name, false, false)
  ZarnGamePlay.BattleManager.Instance:EndBattle()
  waitFor("the main city", function() return cityArrivals > arrivals end)
  waitFrames(kFramesInCity)
  local scene = ZarnDaemon.AsyncLoadSceneManager.Instance.CurrentAsyncLoadScene
  if scene ~= "MainScene" then error("back in \"" .. tostring(scene) .. "\", not the main city", 0) end
  local count = ZarnGamePlay.DataCenterManager.GetInstance():GetUserDataByKey("user_mission&&attackCount&&" .. level)
  report(("battle %s %d result %s%s; attack count %s"):format(kind, level, panel.name, describeReply(panel.params),
                                                              tostring(count)))
end

local function startScene(level)
  if not ZarnDaemon.AsyncLoadSceneManager.Instance:AsyncLoadScene(level) then
    error("the scene change to level " .. level .. " was refused", 0)
  end
end

-- A battle the client fights, as the level panel starts it.
local function clientBattle(kind, level, battleType)
  local B = ZarnGamePlay.BattleManager.Instance
  local ended = false
  local function onEnd() ended = true end
  center():AddEventHandler(ZarnNotification.Events.BATTLE_IS_END, onEnd)
  B.CurrentBattleType = battleType
  B.CurrentBattleModule = ZarnGamePlay.BattleModules.PVE_Normal
  B.BattleSeed = kSeed
  B:SetAutoBattleStateOnDisk(true)
  ZarnGamePlay.ClientBattleManager.Instance:InitMapLevelInfo(level)
  startScene(level)
  report(("battle %s %d started"):format(kind, level))
  local ok, why = pcall(waitFor, "the end of the battle", function() return ended end)
  center():RemoveEventHandler(ZarnNotification.Events.BATTLE_IS_END, onEnd)
  if not ok then error(why, 0) end
  closeResultAndGoBack(kind, level)
end

-- The recorded arena battle: births at "0", two hits a second apart that
-- fell the goblin, the attackers' win at "3000".
local kRecordedArenaBattle = [==[{
  "0": [[1, 1, 1, 100, 1, [-2, 4], 500, 500, [], [], 1001, 0, [], [], 1, 4.5, 0, 1, -1, 0, 0],
        [2, 1, 2, 101, 1, [-1, 4], 500, 500, [], [], 1001, 0, [], [], 1, 4.5, 0, 1, -1, 0, 0],
        [3, 1, 10, 9101, 1, [0, 4], 500, 500, [], [], 2002, 0, [], [], 2, 4.5, 0, 1, -1, 0, 0]],
  "1000": [[4, 15, 10, 300, 200, 1]],
  "2000": [[5, 15, 10, 200, 0, 2], [6, 2, 10]],
  "3000": [[7, 99, 1]]
}]==]

-- A team mission: the game server answers, then pushes the battle of its
-- battle room; once the room's battle scene is chosen and the multi-player
-- loading panel is shown, it starts the loading scene. The room plays the battle out, the game
-- server pushes the mission's end (the client stops the server battle) and
-- the reward's way out leaves the battle.
local function teamMission(level)
  local answered, accepted
  ZarnGamePlay.NetWorkConnection.Instance:Request("connector.teamHandler.startMission", { missionId = level },
                                                  function(ok) answered, accepted = true, ok end)
  waitFor("the team mission's reply", function() return answered end)
  if not accepted then error("the game server refused the team mission", 0) end
  local loader = ZarnDaemon.AsyncLoadSceneManager.Instance
  waitFor("the room's battle", function()
    local scene = loader.CurrentAsyncLoadScene
    return scene ~= nil and scene ~= "" and scene ~= "MainScene"
  end)
  waitFor("the multi-player loading panel", function() return (panelShows.MultiPlayersLoadingPanel or 0) > 0 end)
  local ends, arrivals = missionEnds, cityArrivals
  loader:LoadLoadingScene(false)
  local room = ZarnServerBattle.ServerBattleManager.Instance
  waitFor("the room's battle to start", function() return room.IsBattleStart end)
  report(("battle MPVE %d started (battle room)"):format(level))
  waitFor("the end of the team mission", function() return missionEnds > ends end)
  -- The mission's reward is shown; its way out leaves the battle.
  ZarnGamePlay.BattleManager.Instance:EndBattle()
  waitFor("the main city", function() return cityArrivals > arrivals end)
  waitFrames(kFramesInCity)
  report(("battle MPVE %d result the room's end, the game server's end of mission %d"):format(level, level))
end

local function recordedReplay(level)
  local B = ZarnGamePlay.BattleManager.Instance
  B.CurrentBattleType = ZarnGamePlay.BattleTypes.PVP
  B.CurrentBattleModule = ZarnGamePlay.BattleModules.PVP_Normal
  ZarnServerBattle.ServerBattleManager.Instance:RecieveReportData(assert(cjson.decode(kRecordedArenaBattle)))
  startScene(level)
  report(("battle PVP %d started (recorded replay)"):format(level))
  closeResultAndGoBack("PVP", level)
end

local function play()
  local player = ZarnDaemon.Daemon.Player
  if not player then error("no player is signed in", 0) end
  player.PlayerTeamIds = kTeam
  waitFrames(kFramesInCity)
  -- Said a frame before the first battle, so that the client counts what it
  -- holds in the settled main city.
  report("in the main city")
  coroutine.yield()
  clientBattle("PVE", 9801, ZarnGamePlay.BattleTypes.PVE)
  clientBattle("PLOT", 9804, ZarnGamePlay.BattleTypes.PLOT)
  teamMission(9801)
  recordedReplay(9801)
end

function PlayThrough.Start()
  resultPanel, cityArrivals, missionEnds, panelShows = nil, 0, 0, {}
  steps:Start(play)
end

function PlayThrough.OnFrame() steps:OnFrame() end
function PlayThrough.TakeLines() return steps:TakeLines() end

function PlayThrough.OnPanelShown(name, params)
  panelShows[name] = (panelShows[name] or 0) + 1
  if steps:Running() and isResultPanel(name) then resultPanel = { name = name, params = params } end
end

function PlayThrough.OnEvent(eventId)
  local E = ZarnNotification.Events
  if eventId == E.LUA_EVENT_AFTER_BATTLE_TO_MAINSCENE then cityArrivals = cityArrivals + 1 end
  if eventId == E.LUA_EVENT_INSTANCE_GET_REWARD then missionEnds = missionEnds + 1 end
end

return PlayThrough
