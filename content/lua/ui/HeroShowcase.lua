-- The hero showcase panels of the sample content: the recruit show of a
-- newly gained hero ("HeroDrunbyPanel") and the hero's information with its
-- turning model ("HeroInfoPanelNew", opened by a tap on a hero of the city).
-- In the sample player's data a hero's instance id is its character id.
local HeroShowcase = {}

local function instances() return ZarnGamePlay.InstanceDataManager.GetInstance() end

-- The first hero gained since the city last showed, or nil.
function HeroShowcase.NextNewHero()
  local heroes = instances().TempNewHeros
  return heroes and heroes[1]
end

-- Opens the recruit show of the next newly gained hero; false when there is none.
function HeroShowcase.ShowNextNewHero()
  local cid = HeroShowcase.NextNewHero()
  if cid == nil then return false end
  ZarnGameUI.UIManager.ShowUIPanel("HeroDrunbyPanel", true, { cid })
  return true
end

-- The hero a panel was shown for (its one parameter) and the showcase
-- component of the panel's child, or nil when either is missing.
local function heroAndScreen(panel, params, class, child)
  local cid = params and params[1]
  local screen = class.Of(panel:FindChild(child))
  if cid == nil or screen == nil then return nil end
  return cid, screen
end

-- The recruit show on its panel: the hero was not owned before. At its end
-- the hero is no longer new and the panel closes; back in the city the next
-- new hero has its show.
function HeroShowcase.ShowRecruit(panel, params)
  local cid, screen = heroAndScreen(panel, params, ZarnGameUI.HeroDrunbySceneUI, "Show")
  if cid == nil then return end
  screen.IsNewHero = true
  screen.OnFinish = function()
    local manager = instances()
    local left = {}
    for _, id in ipairs(manager.TempNewHeros) do
      if id ~= cid then left[#left + 1] = id end
    end
    manager.TempNewHeros = left
    ZarnGameUI.UIManager.BackUIPanel()
  end
  screen:StartYouShow(cid)
end

-- The hero's information: its model turns by a drag and plays the hero's
-- show once, unless the player chose to skip it.
function HeroShowcase.ShowInfo(panel, params)
  local cid, spin = heroAndScreen(panel, params, ZarnGameUI.SpinHero, "HeroModel")
  if cid == nil then return end
  spin.CurrHeroId = cid
  spin.CurrShowHeroId = cid
  spin:PlayShowAction(0)
end

return HeroShowcase
