-- The main city's screen: when the header shows over the city, the city
-- takes its look back (again by theme when the settings asked for it), looks
-- through its own camera pose and puts the first formation on its slots; a
-- hero gained since the city last showed has its recruit show first.
local MainCity = { shown = 0 }

function MainCity.City() return ZarnGameUI.UIManager.MainSceneUI end

function MainCity.Show(header, isNewPanel)
  local city = MainCity.City()
  if city == nil then return end
  MainCity.shown = MainCity.shown + 1
  MainCity.header = header
  city:ResetSceneRenderingController()
  city:ResetCamera()
  city:CheckHeroData()
  GameRequire("ui.HeroShowcase").ShowNextNewHero()
end

return MainCity
