-- The sample tour of the map screens and mini-games: from the main city the
-- player opens each map scene in turn through the scene changes, plays it
-- with its controls and the components' bound members, and comes back to
-- the main city: the secret area (its node map revealed battle by battle,
-- its patrol's route, its mission-map points), the talent tree levelled
-- along its lines, the chapter map and the level grid opening the level
-- information, the demonstration world map leading to its scene, and the
-- running-hero and flying-bird games played to their ends.
--
-- It has the play-through's interface (Start, OnFrame, TakeLines,
-- OnPanelShown, OnEvent): a client whose scripts take it as their
-- play-through plays it with --play-through. Its lines: "in the main city"
-- once settled there, one line for each screen in words, and at the end
-- "completed" or "failed: <why>".
local MapTour = {}

local kMaxWaitFrames = 60 * 120
-- Frames a screen is left to run before it is played, and the main city
-- before the next screen (the loading panel closes).
local kSettleFrames = 30

local Steps = GameRequire("play.Steps")
local steps = Steps.New()
local panelShows = {}  -- how often each panel was shown, by name
local panelParams = {} -- the parameters each panel was last shown with

local function report(line) steps:Report(line) end

local function waitFor(what, done) Steps.WaitFor(what, done, kMaxWaitFrames) end
local waitFrames = Steps.WaitFrames

-- The active object at the path from its root, or nil.
local function object(path) return ZarnEngine.SceneObject.FindByPath(path) end

local function must(path)
  local o = object(path)
  if o == nil then error("no active object \"" .. path .. "\"", 0) end
  return o
end

local function tap(path) must(path):Click() end

local function loader() return ZarnDaemon.AsyncLoadSceneManager.Instance end

-- The scene change to the scene, done once its root object is there.
local function visit(scene, root)
  if not loader():AsyncLoadScene(scene) then error("the scene change to \"" .. scene .. "\" was refused", 0) end
  waitFor("the scene \"" .. scene .. "\"", function() return loader().CurrentAsyncLoadScene == scene and object(root) ~= nil end)
  waitFrames(kSettleFrames)
end

local function backToTheCity()
  local shows = panelShows.MainScenePanel or 0
  visit("MainScene", "main_ui")
  waitFor("the main city's header", function() return (panelShows.MainScenePanel or 0) > shows end)
end

-- The names of the objects under the folder that are active, in order.
local function shown(folder, names)
  local out = {}
  for _, name in ipairs(names) do
    if object(folder .. "/" .. name) ~= nil then out[#out + 1] = name end
  end
  return table.concat(out, " ")
end

local function secretArea()
  visit("SecretAreaScene", "SecretArea")
  local nodes, lineFolder = "SecretArea/NodeMap/Nodes", "SecretArea/NodeMap/Lines"
  local all, allLines = { "start", "monster_a", "monster_b", "boss" }, { "start_a", "a_b", "a_boss" }
  local seen = {}
  local function step(what)
    seen[#seen + 1] = ("%s: %s / %s"):format(what, shown(nodes, all), shown(lineFolder, allLines))
  end
  tap("SecretArea/Controls/StartBattle")
  step("battle")
  tap(nodes .. "/start")
  step("start fought")
  tap(nodes .. "/monster_a")
  step("monster_a fought")
  tap("SecretArea/Controls/MateFought")
  tap("SecretArea/Controls/ResetMap")
  step("reset")
  report("secret area nodes: " .. table.concat(seen, "; "))

  tap("SecretArea/Controls/ShowRoute")
  waitFrames(kSettleFrames)
  report("secret area patrol: its route control tapped")

  local points = SecretMapPointManager.Of(must("SecretArea/MissionMap"))
  local function describe()
    local out = {}
    for _, point in ipairs(points.PointList) do out[#out + 1] = point.Id .. " " .. point:GetTypeString() end
    return table.concat(out, ", ")
  end
  points:RefreshId()
  local before = describe()
  points.PointList[3]:SetType(ZarnAux.SecretMissionMapPointType.kItem)
  points:RemoveAtIndex(1)
  report(("secret area mission map: %s; then %s"):format(before, describe()))
  backToTheCity()
end

local kTalentStates = { "Lock", "Unlock", "Full", "Active", "Disable" }

local function talentTree()
  visit("TalentTreeScene", "TalentTree")
  local tree = ZarnAux.TalentNodeManagerBehaviour.Of(must("TalentTree"))
  local names = { "root", "attack", "guard", "mastery" }
  local nodes = {}
  for _, name in ipairs(names) do nodes[name] = ZarnAux.TalentNodeBehaviour.Of(must("TalentTree/" .. name)) end
  local seen = {}
  local function step(what)
    local out = {}
    for _, name in ipairs(names) do
      local node = nodes[name]
      out[#out + 1] = ("%s %s %d/%d"):format(name, kTalentStates[node.NodeState], node.CurrLevel, node.MaxLevel)
    end
    seen[#seen + 1] = what .. ": " .. table.concat(out, ", ")
  end
  tree:ResetState()
  step("reset")
  nodes.root:UpLevel()
  step("root up")
  nodes.attack:UpLevel()
  step("attack up")
  nodes.attack:UpLevel()
  step("attack up")
  report("talent tree: " .. table.concat(seen, "; "))
  backToTheCity()
end

-- Taps the control, waits for the level information panel that it opens
-- (at once when the panel is loaded already) and closes it; its map level.
local function levelInfo(control)
  local shows = panelShows.MapLevelInfoPanel or 0
  control:Click()
  waitFor("the level information", function() return (panelShows.MapLevelInfoPanel or 0) > shows end)
  local params = panelParams.MapLevelInfoPanel
  waitFrames(kSettleFrames)
  ZarnGameUI.UIManager.CloseUIPanelByName("MapLevelInfoPanel", false, false)
  waitFrames(kSettleFrames)
  return params and params[1]
end

local function chapterMap()
  visit("ChapterMapScene", "ChapterMap")
  ZarnAux.ChapterLevelBehaviour.Of(must("ChapterMap")):Init()
  local chapterLevel = levelInfo(must("ChapterMap/Elite/level_9803"))

  local shows = panelShows.LevelMapPanel or 0
  ZarnGameUI.UIManager.ShowUIPanel("LevelMapPanel", true, {})
  waitFor("the level map", function() return (panelShows.LevelMapPanel or 0) > shows end)
  waitFrames(kSettleFrames)
  local panels = GameRequire("ui.Panels")
  local chapter = panels.shown.LevelMapPanel.panel:FindChild("Map_Panel/Grid/Chapter_1")
  ZarnAux.GameLevelsBehaviour.Of(chapter):Init()
  local gridLevel = levelInfo(chapter:FindChild("level_1"))
  report(("chapter map: level information of %s; level grid: level information of %s, the level map %s"):format(
    tostring(chapterLevel), tostring(gridLevel), panels.showing.LevelMapPanel and "still open" or "closed"))
  backToTheCity()
end

local function worldMap()
  visit("WorldMapScene", "WorldMapRoot")
  local map = "WorldMapRoot/WorldMap"
  local opened = object(map) ~= nil
  tap(map .. "/North")
  local places = object(map .. "/North/North_places") ~= nil
  tap(map .. "/North/North_places/Harbour")
  waitFor("the demonstration scene", function() return object("DemoGround") ~= nil end)
  report(("world map: %s, the North's places %s, the Harbour leads to %s"):format(opened and "shown" or "hidden",
    places and "shown" or "hidden", loader().CurrentAsyncLoadScene))
  backToTheCity()
end

local function runningHero()
  visit("RunningHeroScene", "RunningHero")
  local game = RunningHeroManager.Instance
  if game == nil then error("the running-hero game has no manager", 0) end
  local hero = RunningHeroActor.Of(must("RunningHero/Heroes/hero_0"))
  local defeated
  game.OnDefeatAction = function(actor) defeated = actor end
  game.Speed = game.RunningSpeed
  Obstacles.Of(must("RunningHero/Lanes/lane_0/rock")):StartRun(game.RunningSpeed, ZarnEngine.Vector3.New(-1, 0, 0))
  local jumped, again = hero:Jump(), hero:Jump()
  waitFor("the hero's defeat", function() return defeated ~= nil end)
  game:Defeat()
  game:Reset()
  game.OnDefeatAction = nil
  report(("running hero: speed %g, the jump %s, a second jump %s, the hero defeated by the obstacle"):format(
    game.Speed, jumped and "taken" or "refused", again and "taken" or "refused"))
  backToTheCity()
end

local function flyingBird()
  visit("FlyingBirdScene", "FlyingBird")
  local pipes, triggers, landed = 0, 0, nil
  Wingdash.Pipe.Of(must("FlyingBird/Pipes/pipe_0")).onTriggerExited = function(other) pipes = pipes + 1 end
  Wingdash.MoveTrigger.Of(must("FlyingBird/MoveTrigger")).onTriggerEntered = function(trigger, other)
    triggers = triggers + 1
  end
  Wingdash.PipeTopAndBottom.Of(must("FlyingBird/Pipes/pipe_0_top")).onCollisionEntered = function(other, point)
    landed = landed or "a pipe"
  end
  Wingdash.Floor.Of(must("FlyingBird/Floor")).onCollisionEntered = function(other, point)
    landed = landed or ("the floor (" .. other.name .. ")")
  end
  waitFor("the bird's fall", function() return landed ~= nil end)
  report(("flying bird: through %d pipe, %d move trigger, down on %s"):format(pipes, triggers, landed))
  backToTheCity()
end

local function tour()
  waitFrames(kSettleFrames)
  report("in the main city")
  coroutine.yield()
  secretArea()
  talentTree()
  chapterMap()
  worldMap()
  runningHero()
  flyingBird()
end

function MapTour.Start()
  panelShows, panelParams = {}, {}
  steps:Start(tour)
end

function MapTour.OnFrame() steps:OnFrame() end
function MapTour.TakeLines() return steps:TakeLines() end

function MapTour.OnPanelShown(name, params)
  panelShows[name] = (panelShows[name] or 0) + 1
  panelParams[name] = params
end

function MapTour.OnEvent(eventId) end

return MapTour
