-- The Lua panels of the sample content: what each was last shown with, and
-- which are on screen now.
local Panels = { shown = {}, showing = {} }

function Panels.Show(name, panel, isNewPanel, params)
  Panels.shown[name] = { panel = panel, isNew = isNewPanel, params = params }
  Panels.showing[name] = true
  if name == "MainScenePanel" then GameRequire("ui.MainCity").Show(panel, isNewPanel) end
  if name == "HeroDrunbyPanel" then GameRequire("ui.HeroShowcase").ShowRecruit(panel, params) end
  if name == "HeroInfoPanelNew" then GameRequire("ui.HeroShowcase").ShowInfo(panel, params) end
  -- The rewards' glow stays inside their scroll view while the panel shows.
  if name == "BattleVictoryPanel" then
    local rewards = ZarnGameUI.ScrollViewScissor.Of(panel:FindChild("Rewards"))
    if rewards then rewards:Scissor() end
  end
end
function Panels.Refresh(name) end
function Panels.Close(name) Panels.showing[name] = nil end
function Panels.Unload(name)
  Panels.shown[name] = nil
  Panels.showing[name] = nil
end
-- The device back key on the top panel: back to the one below it.
function Panels.Back(name) ZarnGameUI.UIManager.BackUIPanel() end

return Panels
