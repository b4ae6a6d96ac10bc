-- The Lua panels the sample content knows: what each was last shown with.
local Panels = { shown = {} }

function Panels.Show(name, panel, isNewPanel, params)
  Panels.shown[name] = { panel = panel, isNew = isNewPanel, params = params }
end
function Panels.Refresh(name) end
function Panels.Close(name) Panels.shown[name] = nil end
function Panels.Unload(name) Panels.shown[name] = nil end

return Panels
