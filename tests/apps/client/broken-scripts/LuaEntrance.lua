-- A script tree whose "Main" fails: the client logs the error with its
-- traceback and goes on into the main scene.
local function fail() error("main broke on purpose") end
function Main() fail() end
