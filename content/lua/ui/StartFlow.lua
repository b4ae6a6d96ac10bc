-- What "Main" does before the scripts report they are up: reads the start-up
-- settings with the native modules the client offers. The content ships this
-- file enciphered.
local cjson = require("cjson")
local struct = require("struct")

local StartFlow = {}

function StartFlow.Start()
  local settings = cjson.decode('{"firstPanel": "LoginPanel", "version": 1}')
  local header = struct.pack("<I2I2", settings.version, 0)
  StartFlow.firstPanel = settings.firstPanel
  StartFlow.headerSize = #header
end

return StartFlow
