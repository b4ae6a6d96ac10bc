-- The sample scripts with their map tour as the play-through.
return GameRequire("play.MapTour")
