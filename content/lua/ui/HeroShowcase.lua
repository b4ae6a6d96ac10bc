-- The hero showcase panels of the sample content: the recruit show of a
-- newly gained hero ("HeroDrunbyPanel") and the hero's information with its
-- turning model ("HeroInfoPanelNew", opened by a tap on a hero of the city).
-- In the sample player's data a hero's instance id is its character id.
local HeroShowcase = { recruitShows = 0, infoShows = 0 }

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

-- The recruit show on its panel: the hero was not owned before. At its end
-- the hero is no longer new and the panel closes; back in the city the next
-- new hero has its show.
function HeroShowcase.ShowRecruit(panel, params)
  local cid = params and params[1]
  local screen = ZarnGameUI.HeroDrunbySceneUI.Of(panel:FindChild("Show"))
  if cid == nil or screen == nil then return end
  HeroShowcase.recruitShows = HeroShowcase.recruitShows + 1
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
  local cid = params and params[1]
  local spin = ZarnGameUI.SpinHero.Of(panel:FindChild("HeroModel"))
  if cid == nil or spin == nil then return end
  HeroShowcase.infoShows = HeroShowcase.infoShows + 1
  spin.CurrHeroId = cid
  spin.CurrShowHeroId = cid
  spin:PlayShowAction(0)
end

return HeroShowcase
