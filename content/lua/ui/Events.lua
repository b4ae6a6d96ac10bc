-- Numbered events and pushes from the client, counted by id.
local Events = { counts = {} }

function Events.Distribute(eventId, args)
  Events.counts[eventId] = (Events.counts[eventId] or 0) + 1
end
function Events.Push(route, message) end

return Events
